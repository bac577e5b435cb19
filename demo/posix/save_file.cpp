// The data file's save on POSIX systems: a temporary file renamed over the
// old one under a lock on the directory, or the old file rewritten in place
// where no second file can go beside it (datafile.hpp tells when).
#include "save_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

namespace {

// A save's temporary file is the data file's name, ".tmp." and six letters
// or digits of its own, so that no two saves ever write one file.
const char* const temp_mark = ".tmp.";
const std::size_t temp_letters = 6;

// Where the save lands: the name that a chain of links at widgetItems.txt
// ends at, as open() would follow it, split into its directory and name.
struct place {
    std::string dir;
    std::string name;
};

// Follows the links at path; false for a loop (or a chain longer than the
// kernel follows) and for a name that ends in "/".
bool resolve(std::string path, place* out) {
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hops == 40) return false;
        std::vector<char> buf(static_cast<std::size_t>(st.st_size) + 2);
        ssize_t n;
        while ((n = ::readlink(path.c_str(), buf.data(), buf.size())) == static_cast<ssize_t>(buf.size()))
            buf.resize(buf.size() * 2);
        if (n <= 0) return false;
        const std::string link(buf.data(), static_cast<std::size_t>(n));
        // a relative link names a path from the directory the link lies in
        const std::size_t slash = path.rfind('/');
        path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    const std::size_t slash = path.rfind('/');
    out->dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    out->name = slash == std::string::npos ? path : path.substr(slash + 1);
    return !out->name.empty();
}

bool write_all(int fd, const char* p, std::size_t left, off_t at) {
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, left, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whether a file of this size may be written under the process's file-size
// limit. Checked before anything is touched, so that a save that cannot fit
// never starts, and no write of the save ever raises SIGXFSZ.
bool fits_size_limit(std::size_t size) {
    rlimit lim{};
    if (::getrlimit(RLIMIT_FSIZE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return true;
    return size <= lim.rlim_cur;
}

bool denied(int err) { return err == EACCES || err == EPERM; }
bool disk_full(int err) { return err == ENOSPC || err == EDQUOT; }

std::string temp_name_for(const std::string& name) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[temp_letters];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned long counter = 0;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 16) ^
                            (++counter * 2654435761UL);
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005UL + 1442695040888963407UL;
        }
    }
    std::string s = name + temp_mark;
    for (unsigned char b : bytes) s += letters[b % (sizeof letters - 1)];
    return s;
}

bool is_temp_name(const std::string& entry, const std::string& name) {
    const std::string head = name + temp_mark;
    if (entry.size() != head.size() + temp_letters || entry.compare(0, head.size(), head) != 0) return false;
    for (std::size_t i = head.size(); i < entry.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
    return true;
}

// Removes the temporary files of saves that were killed before they ended.
// Only called under the directory's lock: every save makes its temporary
// file while it holds that lock, so one found then belongs to no live save.
void remove_leftovers(int dir, const std::string& name) {
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* const d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    std::vector<std::string> dead;
    while (const dirent* e = ::readdir(d))
        if (is_temp_name(e->d_name, name)) dead.push_back(e->d_name);
    ::closedir(d);
    for (const std::string& n : dead) {
        struct stat st {};
        if (::fstatat(dir, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
            ::unlinkat(dir, n.c_str(), 0);
    }
}

enum class temp_result { written, refused, no_room };

// Writes the data to a temporary file of this save's own beside the data
// file. An existing file's owner, group and permissions go to the temporary
// file, so that the rename keeps them; its permissions are set before any
// byte is written. A new file gets 0666 less the umask, applied by open.
// no_room: the directory lets no new file in, the owner cannot be kept, or
// the disk is full; refused: anything else went wrong.
temp_result write_temp(int dir, const std::string& name, const std::string& data, const struct stat* old,
                       std::string* temp, struct stat* made) {
    int fd = -1;
    // O_EXCL: a name that is taken, by a file or a link, is never opened
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        *temp = temp_name_for(name);
        fd = ::openat(dir, temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666);
        // a name too long for the file system once ".tmp.…" is added: no file can go beside it
        if (fd < 0 && errno != EEXIST)
            return denied(errno) || disk_full(errno) || errno == ENAMETOOLONG ? temp_result::no_room
                                                                              : temp_result::refused;
    }
    if (fd < 0) return temp_result::refused;
    temp_result result = temp_result::written;
    if (::fstat(fd, made) != 0) result = temp_result::refused;
    if (old && result == temp_result::written) {
        if ((made->st_uid != old->st_uid || made->st_gid != old->st_gid) && ::fchown(fd, old->st_uid, old->st_gid) != 0)
            result = denied(errno) ? temp_result::no_room : temp_result::refused;
        else if (::fchmod(fd, old->st_mode & 0777) != 0)
            result = temp_result::refused;
    }
    if (result == temp_result::written) {
        bool ok = write_all(fd, data.data(), data.size(), 0);
        ok = ok && ::fsync(fd) == 0;
        if (!ok) result = disk_full(errno) ? temp_result::no_room : temp_result::refused;
    }
    if (::close(fd) != 0 && result == temp_result::written)
        result = disk_full(errno) ? temp_result::no_room : temp_result::refused;
    // a failed temporary file goes at once: on a full disk its room is what the rewrite needs
    if (result != temp_result::written) ::unlinkat(dir, temp->c_str(), 0);
    return result;
}

// Whether the new contents will fit in the file's place. The blocks are
// reserved where the file system can (the file keeps its size and bytes);
// elsewhere the free room is compared with what the file lacks.
bool room_to_rewrite(int fd, std::size_t size, const struct stat& old) {
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
    if (disk_full(errno)) return false;
    struct statvfs fs {};
    if (::fstatvfs(fd, &fs) != 0 || fs.f_frsize == 0) return true;
    const unsigned long long block = fs.f_frsize;
    const unsigned long long want = (size + block - 1) / block * block;
    const unsigned long long have = static_cast<unsigned long long>(old.st_blocks) * 512;
    return want <= have || want - have <= static_cast<unsigned long long>(fs.f_bavail) * block;
}

bool cut_to(int fd, off_t size) { return ::ftruncate(fd, size) == 0; }

// Rewrites the open file from its first byte and cuts it to the new length.
// Nothing is overwritten before the new contents are known to fit, and the
// part past the old end is written first: if that fails the old bytes are
// still all there, and the file is cut back to them.
bool rewrite_in_place(int fd, const std::string& data, const struct stat& old) {
    if (!room_to_rewrite(fd, data.size(), old)) return false;
    const std::size_t old_size = static_cast<std::size_t>(old.st_size);
    if (data.size() > old_size && !write_all(fd, data.data() + old_size, data.size() - old_size, old.st_size)) {
        cut_to(fd, old.st_size);
        return false;
    }
    bool ok = write_all(fd, data.data(), std::min(data.size(), old_size), 0);
    ok = ok && cut_to(fd, static_cast<off_t>(data.size()));
    return ok && ::fsync(fd) == 0;
}

// Whether the name holds the file this save made, that is, its data.
bool holds(int dir, const std::string& name, const struct stat& made) {
    struct stat now {};
    return ::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev &&
           now.st_ino == made.st_ino;
}

}  // namespace

bool saveFileAtomically(const char* file_name, const std::string& data, void (*confirm)()) {
    if (!fits_size_limit(data.size())) return false;

    // A link at the name is written through: the save goes to the file the
    // links end at, in that file's directory, or creates it there.
    place at;
    if (!resolve(file_name, &at)) return false;
    const char* const name = at.name.c_str();

    // The lock that orders saves of this file is on its directory, the one
    // object no save replaces: the file itself gives way to a new one at
    // every save, so that a lock on it would be held on a file no longer
    // there while the next save locks its successor. A directory that this
    // process may not read, or one on a file system without such locks,
    // cannot be locked: saves in it are not ordered, but each still renames
    // only its own whole file and confirms only while the name holds it. The
    // lock is held from before the first byte is written until the
    // confirmation is printed.
    int dir = ::open(at.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool locked = false;
    if (dir >= 0) {
        int r;
        while ((r = ::flock(dir, LOCK_EX)) != 0 && errno == EINTR) {
        }
        locked = r == 0;
    } else {
        dir = ::open(at.dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return false;
    }

    // An existing regular file is opened for writing first, without
    // truncating it: the open itself is the test of whether this process may
    // write it, done by the kernel on the file the save goes on to replace.
    // A directory, a pipe or anything else at the name is left alone.
    struct stat old {};
    int old_fd = -1;
    bool go;
    if (::fstatat(dir, name, &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(old.st_mode)) old_fd = ::openat(dir, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        go = old_fd >= 0 && ::fstat(old_fd, &old) == 0 && S_ISREG(old.st_mode);
    } else {
        go = errno == ENOENT;
    }

    bool saved = false;
    if (go) {
        if (locked) remove_leftovers(dir, at.name);
        // A file with more than one name is rewritten where it is, so that
        // every name sees the new data; so is one where no file can take its
        // place (a directory without write permission, a shared one with the
        // sticky bit, a full disk). A crash can leave such a file half new.
        bool in_place = old_fd >= 0 && old.st_nlink > 1;
        if (!in_place) {
            std::string temp;
            struct stat made {};
            const temp_result t = write_temp(dir, at.name, data, old_fd >= 0 ? &old : nullptr, &temp, &made);
            if (t == temp_result::written) {
                // the name goes from the old file to the new one in one step
                if (::renameat(dir, temp.c_str(), dir, name) == 0) {
                    // The rename itself is on disk once the directory is.
                    ::fsync(dir);
                    saved = holds(dir, at.name, made);
                } else {
                    in_place = denied(errno) || disk_full(errno);
                    ::unlinkat(dir, temp.c_str(), 0);
                }
            } else {
                in_place = t == temp_result::no_room;
            }
            in_place = in_place && old_fd >= 0;
        }
        if (in_place) saved = rewrite_in_place(old_fd, data, old);
    }
    if (old_fd >= 0) saved = ::close(old_fd) == 0 && saved;
    if (saved) confirm();
    ::close(dir);
    return saved;
}

void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
