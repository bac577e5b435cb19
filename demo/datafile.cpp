// The data file written on F1.
#include "datafile.hpp"

#include <fcntl.h>
#include <signal.h>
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

}  // namespace

void makeFileFromWidgets(NumericUpDown* num1, NumericUpDown* num2, ListBox* list1, ListBox* list2) {
    std::string data = std::to_string(num1->getValue()) + "\n" + std::to_string(num2->getValue()) + "\n";
    for (ListBox* list : {list1, list2})
        for (unsigned int i = 0; i < list->getContainerSize(); ++i) data += list->getContainerElement(i) + "\n";

    // A file too large for the process's limit must fail the write, not end the program.
    struct keep_signal {
        void (*old)(int) = signal(SIGXFSZ, SIG_IGN);
        ~keep_signal() { signal(SIGXFSZ, old); }
    } xfsz;
    // One fixed temporary name: a save that was cut short leaves at most
    // this one file, which the next save replaces. O_EXCL after the unlink
    // never follows a link planted there.
    ::unlink(temp_name);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const int fd = ::open(temp_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666 & ~mask);
    if (fd < 0) return;
    bool ok = write_all(fd, data);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // rename replaces a link at the target name rather than following it
    if (!ok || std::rename(temp_name, file_name) != 0) {
        ::unlink(temp_name);
        return;
    }
    // The rename itself is on disk once the directory is.
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    std::cout << "file letrehozva!" << std::endl;
}
