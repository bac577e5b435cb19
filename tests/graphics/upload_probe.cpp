// A window on the X server in DISPLAY whose frames go straight into it:
// prints, one "name value" a line, what its uploads sent, what they waited
// for and what the window shows, for upload_test.cpp.
//
//   upload_probe                 the window in a process as it starts
//   upload_probe --odd-maps DIR  first maps two files made under DIR (which
//                                must exist) whose paths are longer than
//                                512 bytes, the second's ending in what
//                                reads as the line of a System V segment that
//                                holds every address, and makes that
//                                segment, filled with another colour; prints
//                                "odd_maps 1" once the map shows them so
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "frame.hpp"
#include "graphics.hpp"
#include "platform.hpp"
#include "x11/x11.hpp"

using namespace genv;

namespace {

constexpr int w = 200, h = 100;
struct place {
    int x, y;
};
constexpr place a{20, 20}, b{150, 60};

void frame(std::uint32_t at_a, std::uint32_t at_b) {
    const auto rgb = [](std::uint32_t c) { return color(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF); };
    gout << move_to(0, 0) << color(0, 0, 255) << box(w, h);
    gout << move_to(a.x, a.y) << rgb(at_a) << box(20, 20);
    gout << move_to(b.x, b.y) << rgb(at_b) << box(20, 20) << refresh;
}

// How many pixels of the X window differ from the last frame's.
long wrong_pixels(Display* d, unsigned long win, std::uint32_t at_a, std::uint32_t at_b) {
    XSync(d, False);
    XImage* img = XGetImage(d, win, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!img) return -1;
    long wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t want = 0x0000FF;
            if (x >= a.x && x < a.x + 20 && y >= a.y && y < a.y + 20) want = at_a;
            if (x >= b.x && x < b.x + 20 && y >= b.y && y < b.y + 20) want = at_b;
            if ((XGetPixel(img, x, y) & 0xFFFFFF) != want) ++wrong;
        }
    XDestroyImage(img);
    return wrong;
}

// ---- Odd paths in the memory map -----------------------------------------------------

// A file of one page at dir/rest, made with its folders, mapped at (or
// near) the address asked for; null when any step fails.
const void* map_file(const std::string& dir, const std::string& rest, void* near) {
    for (std::size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/', slash + 1)) {
        if (mkdir((dir + "/" + rest.substr(0, slash)).c_str(), 0700) != 0 && errno != EEXIST) return nullptr;
    }
    const int fd = ::open((dir + "/" + rest).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return nullptr;
    void* at = ftruncate(fd, 4096) == 0 ? mmap(near, 4096, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    return at == MAP_FAILED ? nullptr : at;
}

// The line of the memory map for the mapping that starts at p; "" if none.
std::string map_line(const void* p) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long from = 0;
        if (std::sscanf(line.c_str(), "%lx-", &from) == 1 && from == reinterpret_cast<std::uintptr_t>(p)) return line;
    }
    return "";
}

// Where a reader that takes the map in pieces of 512 bytes (a terminating
// zero included) starts its second piece of a long line.
constexpr std::size_t cut = 511;

// The two mappings. The second lies low in the address space, so its line
// comes before the lines of whatever the window maps later; a folder of its
// path is renamed until the part of its line from `cut` on is a segment's
// line holding every address, naming a segment of the probe's own that the
// window does not use. True once the map shows both as meant.
bool map_odd_paths(const std::string& dir) {
    const int stranger = shmget(IPC_PRIVATE, 65536, IPC_CREAT | 0600);
    if (stranger < 0) return false;
    void* mem = shmat(stranger, nullptr, 0);
    shmctl(stranger, IPC_RMID, nullptr);  // it goes with the probe, however that ends
    if (mem == reinterpret_cast<void*>(-1)) return false;
    for (std::size_t i = 0; i < 65536 / 4; ++i) static_cast<std::uint32_t*>(mem)[i] = 0xFF00FF;

    if (!map_file(dir,
                  std::string(200, 'f') + "/" + std::string(200, 'g') + "/" + std::string(200, 'h') + "/a long path",
                  nullptr))
        return false;

    // A line's path starts some 73 bytes in; the folder leaves the pad
    // some 180 bytes, for a dir of up to some 430.
    const std::string folder(dir.size() < 255 ? 256 - dir.size() : 1, 'f');
    const std::string fake = "1000-7ffffffff000 rw-s 00000000 00:01 " + std::to_string(stranger) + " ";
    const std::string tail = "/" + fake + "/SYSV00000000 (deleted)";
    const std::string pad(180, 'p');
    const void* low = map_file(dir, folder + "/" + pad + tail, reinterpret_cast<void*>(std::uintptr_t{1} << 33));
    if (!low) return false;
    const std::string line = map_line(low);
    const std::size_t path_at = line.find(dir);
    const std::size_t before_pad = dir.size() + 1 + folder.size() + 1;
    if (path_at == std::string::npos || path_at + before_pad + 2 > cut) return false;
    const std::string fitted(cut - path_at - before_pad - 1, 'p');
    if (fitted.size() > 255) return false;
    const std::string base = dir + "/" + folder + "/";
    if (fitted != pad && std::rename((base + pad).c_str(), (base + fitted).c_str()) != 0) return false;
    const std::string now = map_line(low);
    return now.size() > cut && now.compare(cut, std::string::npos, fake + "/SYSV00000000 (deleted)") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--odd-maps") == 0) {
        if (!map_odd_paths(argv[2])) {
            std::printf("odd_maps 0\n");
            return 1;
        }
        std::printf("odd_maps 1\n");
    }
    if (!gout.open(w, h, false)) {
        std::printf("open 0\n");
        return 1;
    }
    Display* d = nullptr;
    unsigned long win = 0;
    if (!detail::sdl_x11_window(&d, &win) || !d) {
        std::printf("x11 0\n");
        return 1;
    }
    std::printf("direct %d\nshared %d\n", detail::direct_active() ? 1 : 0, detail::direct_shared() ? 1 : 0);
    frame(0xFF0000, 0x00FF00);
    detail::direct_sync();

    // A changed frame: its requests go out, and no reply is waited for.
    const unsigned long heard = LastKnownRequestProcessed(d), sent = NextRequest(d);
    frame(0xFFFF00, 0x00FF00);
    std::printf("frame_requests %lu\n", NextRequest(d) - sent);
    std::printf("frame_round_trip %d\n", LastKnownRequestProcessed(d) != heard ? 1 : 0);

    // At once, a change elsewhere: the rectangle put last is not drawn on.
    unsigned long waits = detail::direct_waits();
    frame(0xFFFF00, 0xFFFFFF);
    std::printf("waits_elsewhere %lu\n", detail::direct_waits() - waits);

    // At once, the same place again: the server may not have read it yet.
    waits = detail::direct_waits();
    frame(0x00FFFF, 0xFFFFFF);
    std::printf("waits_same_place %lu\n", detail::direct_waits() - waits);

    // The same place after the server answered a later request.
    XSync(d, False);
    waits = detail::direct_waits();
    frame(0xFF00FF, 0xFFFFFF);
    std::printf("waits_after_answer %lu\n", detail::direct_waits() - waits);
    std::printf("wrong_pixels %ld\n", wrong_pixels(d, win, 0xFF00FF, 0xFFFFFF));

    // Drawing that is not recorded may write anywhere at once: each upload waits.
    gout.set_recording(false);
    waits = detail::direct_waits();
    frame(0x808080, 0x404040);
    frame(0x102030, 0x404040);
    std::printf("waits_unrecorded %lu\n", detail::direct_waits() - waits);
    std::printf("wrong_pixels_unrecorded %ld\n", wrong_pixels(d, win, 0x102030, 0x404040));

    std::printf("sdl_uploads %lu\n", detail::uploads_through_sdl());
    return 0;
}
