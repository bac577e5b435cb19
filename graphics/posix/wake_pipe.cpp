// The wake pipe (see wake_pipe.hpp).
#include "wake_pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform.hpp"

namespace genv::detail {

namespace {
int wake_pipe[2] = {-1, -1};
}

void open_wake() {
    if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
}

int wake_fd() { return wake_pipe[0]; }

void wake_up() {
    if (wake_pipe[1] < 0) return;
    const char b = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &b, 1);  // a full pipe is awake already
}

void drain_wake_pipe() {
    char buf[64];
    while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

}  // namespace genv::detail
