// The data file written on F1.
#include "datafile.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

const char* const file_name = "widgetItems.txt";
const char* const temp_name = "widgetItems.txt.tmp";

bool write_all(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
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

enum class temp_result { written, refused, no_room };

// Writes the data to the temporary file. An existing file's owner, group and
// permissions go to the temporary file, so that the rename keeps them; its
// permissions are set before any byte is written. A new file gets 0666 less
// the umask, applied by open. no_room: the directory lets no new file in, or
// the owner cannot be kept; refused: anything else went wrong.
temp_result write_temp(const std::string& data, const struct stat* old) {
    // One fixed temporary name: a save that was cut short leaves at most
    // this one file, which the next save replaces. O_EXCL after the unlink
    // never follows a link planted there.
    const int unlink_err = ::unlink(temp_name) == 0 ? 0 : errno;
    const int fd = ::open(temp_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666);
    if (fd < 0) {
        // EEXIST after a refused unlink: someone else's temporary file in a sticky directory
        const bool no_room = denied(errno) || (errno == EEXIST && denied(unlink_err));
        return no_room ? temp_result::no_room : temp_result::refused;
    }
    temp_result result = temp_result::written;
    struct stat made {};
    if (old && ::fstat(fd, &made) != 0) result = temp_result::refused;
    if (old && result == temp_result::written) {
        if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) && ::fchown(fd, old->st_uid, old->st_gid) != 0)
            result = denied(errno) ? temp_result::no_room : temp_result::refused;
        else if (::fchmod(fd, old->st_mode & 0777) != 0)
            result = temp_result::refused;
    }
    if (result == temp_result::written) {
        bool ok = write_all(fd, data);
        ok = ::fsync(fd) == 0 && ok;
        if (!ok) result = temp_result::refused;
    }
    if (::close(fd) != 0 && result == temp_result::written) result = temp_result::refused;
    if (result != temp_result::written) ::unlink(temp_name);
    return result;
}

// Rewrites the open file from its first byte and cuts it to the new length.
bool rewrite_in_place(int fd, const std::string& data) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    bool ok = write_all(fd, data);
    ok = ok && ::ftruncate(fd, static_cast<off_t>(data.size())) == 0;
    return ok && ::fsync(fd) == 0;
}

void sync_directory() {
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

void makeFileFromWidgets(NumericUpDown* num1, NumericUpDown* num2, ListBox* list1, ListBox* list2) {
    std::string data = std::to_string(num1->getValue()) + "\n" + std::to_string(num2->getValue()) + "\n";
    for (ListBox* list : {list1, list2})
        for (unsigned int i = 0; i < list->getContainerSize(); ++i) data += list->getContainerElement(i) + "\n";
    if (!fits_size_limit(data.size())) return;

    // An existing regular file is opened for writing first, without
    // truncating it: the open itself is the test of whether this process may
    // write it, done by the kernel on the file the save goes on to replace.
    // A link, a directory or anything else at the name is not opened.
    struct stat old {};
    int old_fd = -1;
    if (::lstat(file_name, &old) == 0 && S_ISREG(old.st_mode)) {
        old_fd = ::open(file_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (old_fd < 0) return;  // read-only for us: left as it is
        if (::fstat(old_fd, &old) != 0 || !S_ISREG(old.st_mode)) {
            ::close(old_fd);
            return;
        }
    }

    bool saved = false;
    const temp_result temp = write_temp(data, old_fd >= 0 ? &old : nullptr);
    if (temp == temp_result::written) {
        // rename replaces a link at the target name rather than following it
        if (std::rename(temp_name, file_name) == 0) {
            saved = true;
            // The rename itself is on disk once the directory is.
            sync_directory();
        } else {
            ::unlink(temp_name);
        }
        if (old_fd >= 0) ::close(old_fd);
    } else if (old_fd >= 0) {
        // No file can take its place with its owner (a directory without
        // write permission, a shared one with the sticky bit): the file
        // itself is rewritten, which a crash can leave half new, half old.
        if (temp == temp_result::no_room) saved = rewrite_in_place(old_fd, data);
        saved = ::close(old_fd) == 0 && saved;
    }
    if (saved) std::cout << "file letrehozva!" << std::endl;
}

void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }
