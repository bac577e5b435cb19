// The data file's save on POSIX systems: a new file renamed over the old one
// under a lock on the directory, so that the name holds one whole version at
// every moment. The new file is a temporary file of the save's own or, where
// the disk has no room for one, the spare that the last save reserved beside
// the data file (datafile.hpp tells when). No file is ever rewritten in place.
#include "save_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>  // renameat2
#include <string>
#include <vector>

namespace {

// A save's temporary file is the data file's name, ".tmp." and six letters
// or digits of its own, so that no two saves ever write one file.
const char* const temp_mark = ".tmp.";
const std::size_t temp_letters = 6;

// The spare: the data file's name and ".spare", a file whose blocks are
// reserved for the next save's data. Its bytes mean nothing; only the saves
// of that data file touch it, and only under the directory's lock.
const char* const spare_mark = ".spare";
// A spare holds the last save's size rounded up to this, so that a save a
// little longer than the last one still fits in it.
const off_t spare_step = 4096;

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

// What a spare reserves after a save of this size: the size rounded up to
// the step, one step at least.
off_t spare_size_for(std::size_t size) {
    return std::max<off_t>(1, (static_cast<off_t>(size) + spare_step - 1) / spare_step) * spare_step;
}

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

// Gives the open file the owner, group and permissions of `of`; now is what
// the open file has, and what it has after. False: they cannot be kept.
bool keep_owner(int fd, const struct stat& of, struct stat* now) {
    if ((now->st_uid != of.st_uid || now->st_gid != of.st_gid) && ::fchown(fd, of.st_uid, of.st_gid) != 0) return false;
    if ((now->st_mode & 07777) != (of.st_mode & 0777) && ::fchmod(fd, of.st_mode & 0777) != 0) return false;
    return ::fstat(fd, now) == 0;
}

enum class temp_result { written, refused, full };

// Writes the data to a temporary file of this save's own beside the data
// file. An existing file's owner, group and permissions go to the temporary
// file, so that the rename keeps them; its permissions are set before any
// byte is written. A new file gets 0666 less the umask, applied by open.
// full: the disk (or the user's quota) has no room or no inode for it;
// refused: anything else went wrong, the owner that cannot be kept included.
temp_result write_temp(int dir, const std::string& name, const std::string& data, const struct stat* old,
                       std::string* temp, struct stat* made) {
    int fd = -1;
    // O_EXCL: a name that is taken, by a file or a link, is never opened
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        *temp = temp_name_for(name);
        fd = ::openat(dir, temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return disk_full(errno) ? temp_result::full : temp_result::refused;
    }
    if (fd < 0) return temp_result::refused;
    temp_result result = temp_result::written;
    if (::fstat(fd, made) != 0 || (old && !keep_owner(fd, *old, made))) result = temp_result::refused;
    if (result == temp_result::written) {
        bool ok = write_all(fd, data.data(), data.size(), 0);
        ok = ok && ::fsync(fd) == 0;
        if (!ok) result = disk_full(errno) ? temp_result::full : temp_result::refused;
    }
    if (::close(fd) != 0 && result == temp_result::written)
        result = disk_full(errno) ? temp_result::full : temp_result::refused;
    // a failed temporary file goes at once: on a full disk its room is what the spare may need
    if (result != temp_result::written) ::unlinkat(dir, temp->c_str(), 0);
    return result;
}

// Opens the spare for writing only, which is all a save needs of the data
// file too: a regular file with no other name (writing one that has another
// would change that file too). A link, a directory or anything else at the
// spare's name is never opened, and so never a spare.
int open_spare(int dir, const std::string& spare, struct stat* st) {
    if (::fstatat(dir, spare.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st->st_mode)) return -1;
    const int fd = ::openat(dir, spare.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || st->st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes the data into the spare, in the blocks it holds and those that
// fallocate adds where the data is longer: the old file's owner, group and
// permissions first, then the data, cut to its length and flushed. False
// when there is no spare, it cannot take the owner, or it cannot grow to the
// data's size; the spare is still a spare then, whatever it now holds.
bool write_spare(int dir, const std::string& spare, const std::string& data, const struct stat& old,
                 struct stat* made) {
    const int fd = open_spare(dir, spare, made);
    if (fd < 0) return false;
    const off_t size = static_cast<off_t>(data.size());
    bool ok = keep_owner(fd, old, made) && ::ftruncate(fd, size) == 0;
    // a file system that reserves no blocks leaves the write to find them
    ok = ok && (::fallocate(fd, 0, 0, size) == 0 || errno == EOPNOTSUPP);
    ok = ok && write_all(fd, data.data(), data.size(), 0) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

// Puts the written spare at the name in one step. RENAME_EXCHANGE leaves the
// old file at the spare's name, its blocks kept for the next spare, and
// tells so through swapped; a file system without it gets a plain rename,
// which frees them, and the spare is made anew after the save (make_spare).
bool spare_over(int dir, const std::string& spare, const std::string& name, bool* swapped) {
    *swapped = ::renameat2(dir, spare.c_str(), dir, name.c_str(), RENAME_EXCHANGE) == 0;
    if (*swapped) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    return ::renameat(dir, spare.c_str(), dir, name.c_str()) == 0;
}

// After a save: the spare beside the file holds blocks for at least the data
// just written, with the file's owner, group and permissions (those it gets
// when it takes the file's place). An existing spare is kept, a missing one
// is made. A spare that cannot get that owner or its blocks is removed: the
// save has landed all the same, there is just no spare until a later save
// finds room for one. The blocks are reserved past the spare's end, so that
// its size stays within the file-size limit and its bytes stay as they
// are: after an exchange the spare is the file that
// was at the name until now, and a reader that opened it then still reads
// that whole version (until the next save writes the spare). Such a spare
// keeps more blocks than it needs until that save; any other one is cut
// down to them first. Nothing is flushed: a spare that a crash left short
// or stale is still a spare.
void make_spare(int dir, const std::string& spare, const struct stat& file, std::size_t size, bool was_file) {
    struct stat st {};
    int fd = open_spare(dir, spare, &st);
    if (fd < 0) {
        // only a name that is free becomes a spare
        if (::fstatat(dir, spare.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return;
        fd = ::openat(dir, spare.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0) ::close(fd);
            return;
        }
    }
    const off_t want = spare_size_for(size);
    bool ok = keep_owner(fd, file, &st);
    ok = ok && (was_file || st.st_size <= want || ::ftruncate(fd, want) == 0);
    ok = ok && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, want) == 0;
    ::close(fd);
    if (!ok) ::unlinkat(dir, spare.c_str(), 0);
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
    // only its own whole file and confirms only while the name holds it (and
    // none of them touches the spare). The lock is held from before the first
    // byte is written until the confirmation is printed and the next spare
    // is reserved.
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
    // It is closed again at once, so that the old file's blocks are free as
    // soon as the rename takes its name. A directory, a pipe or anything else
    // at the name is left alone, and so is a file with more than one name: a
    // new file at this name would part it from the others, and rewriting it
    // where it is could leave it torn.
    struct stat old {};
    bool has_old = false;
    bool go;
    if (::fstatat(dir, name, &old, AT_SYMLINK_NOFOLLOW) == 0) {
        has_old = true;
        const int fd = S_ISREG(old.st_mode) ? ::openat(dir, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
        go = fd >= 0 && ::fstat(fd, &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink == 1;
        if (fd >= 0) ::close(fd);
    } else {
        go = errno == ENOENT;
    }

    bool saved = false;
    if (go) {
        if (locked) remove_leftovers(dir, at.name);
        const std::string spare = at.name + spare_mark;
        std::string temp;
        struct stat made {};
        // The name goes from the old file to the new one in one step, or not
        // at all: a temporary file of this save's own, or where the disk has
        // no room for one, the spare. Only a save holding the lock uses the
        // spare, so no two saves ever write it at once. A file not yet there
        // is made only from a temporary file.
        bool renamed = false, swapped = false;
        const temp_result t = write_temp(dir, at.name, data, has_old ? &old : nullptr, &temp, &made);
        if (t == temp_result::written) {
            renamed = ::renameat(dir, temp.c_str(), dir, name) == 0;
            if (!renamed) ::unlinkat(dir, temp.c_str(), 0);
        } else if (t == temp_result::full && has_old && locked) {
            renamed = write_spare(dir, spare, data, old, &made) && spare_over(dir, spare, at.name, &swapped);
        }
        if (renamed) {
            // The rename itself is on disk once the directory is.
            ::fsync(dir);
            saved = holds(dir, at.name, made);
        }
        if (saved) confirm();
        if (saved && locked) make_spare(dir, spare, made, data.size(), swapped);
    }
    ::close(dir);
    return saved;
}

void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
