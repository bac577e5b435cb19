// What the window's frames hold in memory: a frame of many copies keeps at
// most a few windows' worth of them, and drawing that finds no memory for
// its frame is drawn at once rather than lost. Either way every pixel is
// what drawing at once on a plain canvas makes it.
//
// Each scenario runs in a child process of its own, so that its memory and
// the limits it sets touch nothing else.
#include <SDL.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "graphics.hpp"
#include "support.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ASAN 1
#endif
#ifdef UNDER_ASAN
// The sanitizer's own count, as its allocator interface declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace genv;

namespace {

constexpr int side = 600;
constexpr std::size_t window_bytes = std::size_t{side} * side * 4;

// The program's memory now, in bytes: what is resident, or under the
// address sanitizer, which keeps freed blocks resident for a while, what is allocated.
std::size_t memory_in_use() {
#ifdef UNDER_ASAN
    return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize;
#else
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
#endif
}

// "" when every pixel of the window equals the canvas's, else the first that differs.
std::string window_mismatch(const canvas& want) {
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint32_t w = kit::at(want, x, y);
            const std::string m = kit::pixel_mismatch(gout, x, y, w);
            if (!m.empty()) return "window: " + m;
        }
    return "";
}

// A canvas in one colour, with a black square in the middle that a
// transparent copy leaves out.
void paint(canvas& c, int r, int g, int b) {
    c << move_to(0, 0) << color(r, g, b) << box(c.width(), c.height());
    c << move_to(c.width() / 4, c.height() / 4) << color(0, 0, 0) << box(c.width() / 2, c.height() / 2);
}

TEST(FrameMemory, ManyCopiesInOneFrameKeepAFewWindowsAtMost) {
    const std::string why = support::inChild([] {
        if (!gout.open(side, side, false)) return std::string("no window");
        canvas grey(side, side), keyed(side, side), red(side / 2, side / 2), want(side, side);
        paint(grey, 128, 128, 128);
        paint(keyed, 0, 90, 200);
        keyed.set_transparent(true);
        paint(red, 255, 0, 0);
        // 300 copies of the whole window in one frame, some of them transparent,
        // a few boxes among them, and a smaller copy and a text on top
        const auto frame = [&](canvas& on, const std::function<void()>& after_copy) {
            on << move_to(0, 0) << color(20, 20, 20) << box(side, side);
            for (int i = 0; i < 300; ++i) {
                on.blitfrom(i % 3 == 2 ? keyed : grey, -1, -1, -1, -1, i % 7, i % 5);
                if (i % 50 == 0) on << move_to(i, i) << color(i, 255 - i, 7) << box(30, 30);
                after_copy();
            }
            on.blitfrom(red, -1, -1, -1, -1, 250, 250);
            on << move_to(10, 590) << color(255, 255, 255) << text("the last line");
        };
        frame(want, [] {});
        gout << refresh;
        const std::size_t before = memory_in_use();
        std::size_t peak = before;
        // once after the window's first frame, once after itself
        for (int pass = 0; pass < 2; ++pass) {
            frame(gout, [&] { peak = std::max(peak, memory_in_use()); });
            gout << refresh;
            const std::string m = window_mismatch(want);
            if (!m.empty()) return "pass " + std::to_string(pass) + ": " + m;
        }
        // the pending frame and the last one shown, a few windows each
        const double windows = static_cast<double>(peak - before) / static_cast<double>(window_bytes);
        std::printf("300 copies of the whole window in one frame: %.1f windows more memory at the peak\n", windows);
        std::fflush(stdout);
        if (windows > 10) return "a frame of 300 copies took " + std::to_string(windows) + " windows of memory";
        return std::string();
    });
    EXPECT_EQ(why, "");
}

#ifndef _WIN32
std::size_t address_space() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Drawing under an address-space limit that leaves no room for what the
// frame would have to allocate next.
struct starved_case {
    const char* what;
    int needs_w, needs_h;  // a surface the limit must leave no room for; 0: none to check
    std::function<void(canvas&)> draw;
};

std::string starved(const starved_case& c) {
    if (!gout.open(side, side, false)) return "no window";
    canvas grey(side, side), want(side, side);
    paint(grey, 128, 128, 128);
    const auto before = [&](canvas& on) {
        on << move_to(0, 0) << color(40, 40, 40) << box(side, side);
        for (int i = 0; i < 3; ++i) on.blitfrom(grey, -1, -1, -1, -1, 0, 0);
    };
    before(want);
    c.draw(want);
    before(gout);
    gout << refresh;
    before(gout);

    rlimit old;
    if (::getrlimit(RLIMIT_AS, &old) != 0) return "no address-space limit to read";
    rlimit tight = old;
    tight.rlim_cur = address_space() + (64u << 10);
    if (::setrlimit(RLIMIT_AS, &tight) != 0) return "the address-space limit could not be set";
    if (c.needs_w > 0) {
        if (SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, c.needs_w, c.needs_h, 32, 0, 0, 0, 0)) {
            SDL_FreeSurface(s);
            ::setrlimit(RLIMIT_AS, &old);
            return "the limit left room for a surface of " + std::to_string(c.needs_w) + " x " +
                   std::to_string(c.needs_h);
        }
    }
    std::string m;
    try {
        c.draw(gout);
        gout << refresh;
    } catch (const std::exception& e) {
        m = std::string("drawing threw ") + e.what();
    }
    ::setrlimit(RLIMIT_AS, &old);
    if (!m.empty()) return m;
    m = window_mismatch(want);
    if (!m.empty()) return m;
    // the next frame, with room again, is recorded and shown as usual
    gout << move_to(0, 0) << color(1, 2, 3) << box(side, side) << refresh;
    return kit::area_mismatch(gout, 0, 0, side - 1, side - 1, 0x010203);
}

#endif

TEST(FrameMemory, DrawingWithoutRoomForItsFrameIsDrawnAtOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no address-space limit that a process sets on itself";
#else
#ifdef UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer's allocator takes its memory up front and ends the program when it runs out";
#endif
    canvas red(side, side);
    paint(red, 255, 0, 0);
    const starved_case cases[] = {
        {"a copy whose snapshot finds no memory", side, side,
         [&red](canvas& on) {
             on.blitfrom(red, -1, -1, -1, -1, 0, 0);
             on << move_to(5, 5) << color(0, 255, 0) << box(10, 10);
         }},
        {"a copy of part of a canvas, its key set", 300, 300,
         [&red](canvas& on) {
             red.set_transparent(true);
             on.blitfrom(red, 100, 100, 300, 300, 200, 150);
             red.set_transparent(false);
         }},
        {"more commands than the frame has room for", 0, 0,
         [](canvas& on) {
             for (int i = 0; i < 40000; ++i) {
                 on << move_to(i % side, i / side * 3) << color(i & 0xFF, i >> 8 & 0xFF, 99);
                 on.draw_dot();
             }
         }},
        {"more text than the frame has room for", 0, 0,
         [](canvas& on) {
             const std::string line(4000, 'W');
             for (int i = 0; i < 60; ++i) on << move_to(i % 9, 20 + i * 9) << color(200, i * 4, 0) << text(line);
         }},
    };
    for (const starved_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(support::inChild([&c] { return starved(c); }), "");
    }
#endif
}

}  // namespace
