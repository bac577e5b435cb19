// The data file's save on Windows: a temporary file of this save's own,
// written through to the disk beside the file, takes the old file's place in
// one step, under a named mutex for the file's path. There is no rewrite in
// place: where no second copy fits beside the old file the old file stays
// whole and the save is not confirmed.
#include "save_file.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// after windows.h, which they need
#include <aclapi.h>
#include <bcrypt.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A save's temporary file is the data file's name, ".tmp." and six letters
// or digits of its own, so that no two saves ever write one file.
const wchar_t* const temp_mark = L".tmp.";
const std::size_t temp_letters = 6;

const DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle that is closed when it goes.
class handle {
public:
    explicit handle(HANDLE h) : h(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~handle() { close(); }
    handle(const handle&) = delete;
    handle& operator=(const handle&) = delete;

    HANDLE get() const { return h; }
    explicit operator bool() const { return h != nullptr; }
    void reset(HANDLE other) {
        close();
        h = other == INVALID_HANDLE_VALUE ? nullptr : other;
    }
    bool close() {
        const bool ok = h == nullptr || ::CloseHandle(h);
        h = nullptr;
        return ok;
    }

private:
    HANDLE h;
};

// The name as the ANSI functions would read it.
std::wstring widen(const char* s) {
    const int n = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, s, -1, nullptr, 0);
    if (n <= 1) return L"";
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, s, -1, &w[0], n);
    w.resize(static_cast<std::size_t>(n - 1));
    return w;
}

// Both calls give the length with the terminating zero when the buffer is
// too small, and without it when the path is in.
std::wstring full_path(const std::wstring& name) {
    std::wstring out(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(out.size()), &out[0], nullptr);
        if (n == 0) return L"";
        if (n < out.size()) return out.substr(0, n);
        out.assign(n, L'\0');
    }
}

// The path of an open file or directory with every link, junction and
// short name on the way resolved: the one name that every spelling of the
// path leads to. Empty where the file system cannot tell.
std::wstring final_path(HANDLE h) {
    std::wstring out(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h, &out[0], static_cast<DWORD>(out.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return L"";
        if (n < out.size()) return out.substr(0, n);
        out.assign(n, L'\0');
    }
}

// Where the save lands, split into its directory (with the separator at its
// end) and the file's name.
struct place {
    std::wstring dir;
    std::wstring name;
    std::wstring path() const { return dir + name; }
};

bool split(const std::wstring& path, place* out) {
    const std::size_t sep = path.find_last_of(L"\\/");
    if (sep == std::wstring::npos || sep + 1 == path.size()) return false;
    out->dir = path.substr(0, sep + 1);
    out->name = path.substr(sep + 1);
    return true;
}

handle open_to_look(const std::wstring& path) {
    // backup semantics: a directory opens too
    return handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// A link at the name is written through, to the file it leads to, as
// opening the name would follow it. A name with nothing at it is made in its
// directory; a link that leads nowhere is left alone.
bool resolve(const std::wstring& name, place* out) {
    const std::wstring full = full_path(name);
    if (full.empty()) return false;
    if (const handle at = open_to_look(full)) {
        const std::wstring real = final_path(at.get());
        return split(real.empty() ? full : real, out);
    }
    if (::GetLastError() != ERROR_FILE_NOT_FOUND || ::GetFileAttributesW(full.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    if (!split(full, out)) return false;
    if (const handle dir = open_to_look(out->dir)) {
        std::wstring real = final_path(dir.get());
        if (!real.empty()) out->dir = real.back() == L'\\' ? real : real + L'\\';
    }
    return true;
}

// The name of the mutex that orders saves of the file at path, the same for
// every process of this session: the path in capitals, as the file system
// ignores case, with the backslashes that an object's name may not hold
// turned into slashes. A path too long for an object's name is shortened to
// a hash of it and its end; two paths that shared both would only make
// their saves take turns.
std::wstring lock_name(std::wstring path) {
    if (path.compare(0, 4, L"\\\\?\\") == 0) path.erase(0, 4);
    if (!path.empty()) {
        std::wstring upper(path.size(), L'\0');
        const int n = ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, path.c_str(), static_cast<int>(path.size()),
                                     &upper[0], static_cast<int>(upper.size()));
        if (n == static_cast<int>(path.size())) path = upper;
    }
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    const std::wstring head = L"Local\\velorinth-save:";
    const std::size_t room = MAX_PATH - head.size();
    if (path.size() > room) {
        std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
        for (wchar_t c : path) hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ULL;
        wchar_t hex[17];
        for (int i = 0; i < 16; ++i) hex[i] = L"0123456789abcdef"[(hash >> (60 - 4 * i)) & 15];
        hex[16] = L'\0';
        path = std::wstring(hex) + L":" + path.substr(path.size() - (room - 17));
    }
    return head + path;
}

std::wstring temp_name_for(const std::wstring& path) {
    static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[temp_letters];
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        static unsigned long long counter = 0;
        LARGE_INTEGER now{};
        ::QueryPerformanceCounter(&now);
        unsigned long long mix = static_cast<unsigned long long>(now.QuadPart) ^
                                 (static_cast<unsigned long long>(::GetCurrentProcessId()) << 16) ^
                                 (++counter * 2654435761ULL);
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
        }
    }
    std::wstring s = path + temp_mark;
    for (unsigned char b : bytes) s += letters[b % (sizeof letters / sizeof letters[0] - 1)];
    return s;
}

bool is_alnum(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool is_temp_name(const std::wstring& entry, const std::wstring& name) {
    const std::wstring head = name + temp_mark;
    if (entry.size() != head.size() + temp_letters) return false;
    if (::CompareStringOrdinal(entry.c_str(), static_cast<int>(head.size()), head.c_str(),
                               static_cast<int>(head.size()), TRUE) != CSTR_EQUAL)
        return false;
    for (std::size_t i = head.size(); i < entry.size(); ++i)
        if (!is_alnum(entry[i])) return false;
    return true;
}

// Removes the temporary files of saves that were killed before they ended.
// Only called under the lock: every save makes its temporary file while it
// holds it, so one found then belongs to no live save.
void remove_leftovers(const place& at) {
    WIN32_FIND_DATAW found;
    const HANDLE find = ::FindFirstFileW((at.path() + temp_mark + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> dead;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && is_temp_name(found.cFileName, at.name))
            dead.push_back(found.cFileName);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    for (const std::wstring& n : dead) ::DeleteFileW((at.dir + n).c_str());
}

bool write_all(HANDLE h, const std::string& data) {
    const char* p = data.data();
    for (std::size_t left = data.size(); left > 0;) {
        const DWORD chunk = left < (1u << 30) ? static_cast<DWORD>(left) : (1u << 30);
        DWORD n = 0;
        if (!::WriteFile(h, p, chunk, &n, nullptr) || n == 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

// Which file this is: a file keeps its volume and index when it is renamed.
struct file_id {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const file_id& o) const { return volume == o.volume && high == o.high && low == o.low; }
};

bool identify(HANDLE h, file_id* id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h, &info)) return false;
    *id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// What the new file takes over from the old one, as ReplaceFileW would
// give it: the attributes a user sets, the time the file was made, and who
// may do what with it. The owner is the saving user's, as of any file made.
struct inheritance {
    DWORD attributes = 0;  // all of the old file's; the new one takes the ones a user sets
    LARGE_INTEGER created{};
    PSECURITY_DESCRIPTOR security = nullptr;
    PACL access = nullptr;  // inside security
    bool access_protected = false;

    inheritance() = default;
    inheritance(const inheritance&) = delete;
    inheritance& operator=(const inheritance&) = delete;
    ~inheritance() {
        if (security) ::LocalFree(security);
    }
};

bool read_inheritance(HANDLE old, inheritance* k) {
    FILE_BASIC_INFO info;
    if (!::GetFileInformationByHandleEx(old, FileBasicInfo, &info, sizeof info)) return false;
    k->attributes = info.FileAttributes;
    k->created = info.CreationTime;
    if (::GetSecurityInfo(old, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &k->access, nullptr,
                          &k->security) != ERROR_SUCCESS)
        return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!::GetSecurityDescriptorControl(k->security, &control, &revision)) return false;
    k->access_protected = (control & SE_DACL_PROTECTED) != 0;
    return true;
}

// An access list that takes entries from the directory's gets them again
// from this file's directory, the same one.
bool give_inheritance(HANDLE made, const inheritance& k) {
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        (k.access_protected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    if (::SetSecurityInfo(made, SE_FILE_OBJECT, what, nullptr, nullptr, k.access, nullptr) != ERROR_SUCCESS)
        return false;
    FILE_BASIC_INFO info{};  // times of zero are left as they are
    info.CreationTime = k.created;
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    info.FileAttributes = (k.attributes & kept) | FILE_ATTRIBUTE_ARCHIVE;
    return ::SetFileInformationByHandle(made, FileBasicInfo, &info, sizeof info);
}

// Writes the data to a temporary file of this save's own beside the data
// file, through to the disk, with what it takes over from the old file.
// One that fails on the way, on a full disk as for any other reason, is
// deleted at once, and its room is free again.
bool write_temp(const place& at, const std::string& data, const inheritance* old, std::wstring* temp, file_id* made) {
    handle out(nullptr);
    const DWORD access = GENERIC_WRITE | FILE_READ_ATTRIBUTES | WRITE_DAC;
    // CREATE_NEW: a name that is taken, by a file or a link, is never opened
    for (int tries = 0; !out && tries < 100; ++tries) {
        *temp = temp_name_for(at.path());
        out.reset(::CreateFileW(temp->c_str(), access, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
        const DWORD err = ::GetLastError();
        if (!out && err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return false;
    }
    if (!out) return false;
    bool ok = write_all(out.get(), data) && (!old || give_inheritance(out.get(), *old)) &&
              ::FlushFileBuffers(out.get()) && identify(out.get(), made);
    ok = out.close() && ok;
    if (!ok) ::DeleteFileW(temp->c_str());
    return ok;
}

// Errors of a rename over a file that another process holds open without
// letting it be deleted (a reader, a virus scanner): they pass.
bool passing(DWORD err) {
    return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION || err == ERROR_ACCESS_DENIED;
}

// Puts the temporary file at the data file's name in one step: a rename
// over the old file, on the disk when it returns. (ReplaceFileW is no such
// step everywhere: Wine's moves the old file aside first, and a save killed
// then leaves no file at the name.)
bool put_in_place(const std::wstring& temp, const std::wstring& path) {
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        if (!passing(::GetLastError()) || attempt == 10) return false;
        ::Sleep(static_cast<DWORD>(5 * attempt));
    }
}

}  // namespace

bool saveFileAtomically(const char* file_name, const std::string& data, void (*confirm)()) {
    place at;
    const std::wstring name = widen(file_name);
    if (name.empty() || !resolve(name, &at)) return false;
    const std::wstring path = at.path();

    // The lock is a mutex named for the file's resolved path, held from
    // before the first byte is written until the confirmation is printed.
    // A save killed while it held it leaves it abandoned, which passes it to
    // the next one; what that save finds of the killed one is only a
    // temporary file. A mutex that this process may not use (another user
    // made it) leaves its saves unordered, but each still puts only its own
    // whole file at the name and confirms only while the name holds it.
    const handle mutex(::CreateMutexExW(nullptr, lock_name(path).c_str(), 0, SYNCHRONIZE | MUTEX_MODIFY_STATE));
    bool locked = false;
    if (mutex) {
        const DWORD r = ::WaitForSingleObject(mutex.get(), INFINITE);
        locked = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }

    // An existing file is opened for writing first: the open is the test of
    // whether this process may write it, done by the system on the file the
    // save goes on to replace. The read-only attribute is the user's word
    // that the file stays as it is, though a new file could take its place.
    // A directory or a device at the name is left alone, and so is a file
    // whose attributes and access list cannot be carried over.
    bool go = false;
    inheritance old;
    bool old_there = false;
    {
        const handle file(::CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES | READ_CONTROL, share_all,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
        if (file) {
            old_there = true;
            go = ::GetFileType(file.get()) == FILE_TYPE_DISK && read_inheritance(file.get(), &old) &&
                 !(old.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
        } else {
            go = ::GetLastError() == ERROR_FILE_NOT_FOUND;
        }
    }

    bool saved = false;
    if (go) {
        if (locked) remove_leftovers(at);
        std::wstring temp;
        file_id made;
        if (write_temp(at, data, old_there ? &old : nullptr, &temp, &made)) {
            if (put_in_place(temp, path)) {
                const handle now = open_to_look(path);
                file_id id;
                saved = now && identify(now.get(), &id) && id == made;
            } else {
                ::DeleteFileW(temp.c_str());
            }
        }
    }
    if (saved) confirm();
    if (locked) ::ReleaseMutex(mutex.get());
    return saved;
}

void ignoreFileSizeSignal() {}
