// Standard output caught at file descriptor 1, so that printf, std::cout
// and plain writes all land in the capture. Only the descriptor calls that
// POSIX systems and Windows' C library share are used.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "testing.hpp"

namespace genv::testing {

namespace {

// Whatever stdio and the C++ streams still buffer goes to the descriptor
// before it is switched or read.
void flush_all() {
    std::cout.flush();
    std::fflush(stdout);
}

}  // namespace

capture_stdout::capture_stdout() {
    flush_all();
    file = std::tmpfile();
    if (!file) return;
    saved = ::dup(1);
    if (saved < 0 || ::dup2(::fileno(file), 1) < 0) {
        if (saved >= 0) ::close(saved);
        saved = -1;
        std::fclose(file);
        file = nullptr;
    }
}

capture_stdout::~capture_stdout() { stop(); }

std::string capture_stdout::stop() {
    if (!file) return "";
    std::string rest = take();
    ::dup2(saved, 1);
    ::close(saved);
    std::fclose(file);
    saved = -1;
    file = nullptr;
    taken = 0;
    return rest;
}

std::string capture_stdout::take() {
    if (!file) return "";
    flush_all();
    // Descriptor 1 shares the file's offset: reading to the end leaves it
    // where the next write goes.
    const int fd = ::fileno(file);
    std::string out;
    if (::lseek(fd, taken, SEEK_SET) < 0) return out;
    char buf[4096];
    for (int n; (n = static_cast<int>(::read(fd, buf, sizeof buf))) > 0;) out.append(buf, static_cast<std::size_t>(n));
    taken += static_cast<long>(out.size());
    return out;
}

}  // namespace genv::testing
