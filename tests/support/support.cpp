/*
 * Compares what was drawn on the window or a canvas with what should be there, and gives tests a
 * time limit and temporary directories. Pixel checks either collect points into sets and report
 * the differences, or hold a cell against the glyph shapes that Glyphs reads once from a small
 * canvas. text_drawn_as redraws the expected text on the window itself, so it changes what later
 * checks see. Living TempDir objects are listed in live_dirs, so that remove_live can delete their
 * directories when a process ends without running destructors.
 */
#include "support.hpp"

#ifndef _WIN32
#include <pthread.h>

#include <csignal>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

using namespace genv;

namespace support {

bool has_colour(int x0, int y0, int x1, int y1, std::uint32_t colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (at(x, y) == colour) return true;
    return false;
}

// Pixels are compared unmasked, so background must be exactly the value pixel() returns for an
// untouched pixel.
std::set<point> painted(const canvas& c, std::uint32_t background) {
    std::set<point> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.pixel(x, y) != background) out.insert({x, y});
    return out;
}

// Both corners are included: rect(2, 3, 4, 3) gives the three points (2, 3), (3, 3) and (4, 3).
std::set<point> rect(int x0, int y0, int x1, int y1) {
    std::set<point> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
}

namespace {

std::string describe_points(const std::set<point>& pts) {
    std::ostringstream os;
    int n = 0;
    for (const auto& p : pts) {
        if (n++ == 12) {
            os << " ... (" << pts.size() << " in all)";
            break;
        }
        os << " (" << p.first << ", " << p.second << ")";
    }
    return pts.empty() ? " none" : os.str();
}

}  // namespace

::testing::AssertionResult same_points(const std::set<point>& got, const std::set<point>& want) {
    std::set<point> extra, missing;
    for (const auto& p : got)
        if (!want.count(p)) extra.insert(p);
    for (const auto& p : want)
        if (!got.count(p)) missing.insert(p);
    if (extra.empty() && missing.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "painted but not expected:" << describe_points(extra)
                                         << "; expected but not painted:" << describe_points(missing);
}

const Glyphs& Glyphs::get() {
    static const Glyphs g;
    return g;
}

Glyphs::Glyphs() {
    canvas cell(9, 18);
    for (int c = 0; c < 256; ++c) {
        kit::fill(cell, black);
        // With the baseline at 13 the cell starts at row 0 of the canvas. Row 2, column 3 is kept
        // as bit 2 * 8 + 3 = 19.
        cell << move_to(0, 13) << color(255, 255, 255) << text(std::string(1, char(c)));
        for (int r = 0; r < 17; ++r)
            for (int k = 0; k < 8; ++k) shapes[c][r * 8 + k] = at(cell, k, r) == white;
    }
}

std::string cellMismatch(const canvas& c, int x, int baseline, unsigned char ch, std::uint32_t face) {
    const Glyphs& g = Glyphs::get();
    for (int r = 0; r < 17; ++r)
        for (int k = 0; k < 8; ++k) {
            const std::uint32_t want = g.ink(ch, k, r) ? white : face;
            const std::string m = kit::pixel_mismatch(c, x + k, baseline - 13 + r, want);
            if (!m.empty()) {
                std::ostringstream os;
                os << "the cell of byte " << int(ch) << " at (" << x << ", " << baseline << "): " << m;
                return os.str();
            }
        }
    return {};
}

// With x = 10, cell 2 covers columns 26 to 33. The count stops at the first cell without ink, so a
// blank one hides any inked cells after it.
int inked_cells(int x, int baseline, std::uint32_t ink, int limit) {
    int k = 0;
    while (k < limit && has_colour(x + 8 * k, baseline - 13, x + 8 * k + 7, baseline + 3, ink)) ++k;
    return k;
}

::testing::AssertionResult text_drawn_as(int x0, int y0, int x1, int y1, int x, int baseline, const std::string& s,
                                         std::uint32_t face) {
    // The pixels are saved first because the drawing below overwrites them. The window is then
    // read again in the same order, so got[i] and at(xx, y) belong to the same pixel.
    std::vector<std::uint32_t> got;
    for (int y = y0; y <= y1; ++y)
        for (int xx = x0; xx <= x1; ++xx) got.push_back(at(xx, y));
    gout << move_to(x0, y0) << color(face >> 16, (face >> 8) & 0xFF, face & 0xFF) << box(x1 - x0 + 1, y1 - y0 + 1);
    gout << move_to(x, baseline) << color(255, 255, 255) << text(s);
    std::size_t i = 0;
    for (int y = y0; y <= y1; ++y)
        for (int xx = x0; xx <= x1; ++xx, ++i)
            if (got[i] != at(xx, y))
                return ::testing::AssertionFailure()
                       << "text \"" << s << "\" from (" << x << ", " << baseline << "): expected " << hex(at(xx, y))
                       << ", got " << hex(got[i]) << " at (" << xx << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

Watchdog::Watchdog(int seconds, const char* what) {
    const auto watch = [this, seconds, what] {
        std::unique_lock<std::mutex> lock(m);
        // The predicate is tested before sleeping and after each wake-up, so a spurious one does
        // no harm; a false result means the time ran out with done still unset. _Exit ends the
        // process even if another thread is stuck.
        if (!cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return done; })) {
            std::fprintf(stderr, "watchdog: %s did not happen within %d s\n", what, seconds);
            std::_Exit(3);
        }
    };
#ifdef _WIN32
    thread = std::thread(watch);
#else
    // The kernel hands a signal sent to the process to any thread that does
    // not block it; a new thread starts with its creator's mask.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    thread = std::thread(watch);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
#endif
}

Watchdog::~Watchdog() {
    {
        // done is set under the lock, so the change cannot fall between the watcher's test and its
        // sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    thread.join();
}

namespace {

std::vector<const TempDir*> live_dirs;

}  // namespace

TempDir::TempDir() {
    // Where another test running at the same time took the name, another is tried.
    std::random_device seed;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    for (int tries = 0; tries < 100; ++tries) {
        char name[40];
        std::snprintf(name, sizeof name, "velorinth-test-%08x", static_cast<unsigned>(seed()));
        const std::filesystem::path p = base / name;
        // A name already taken gives false, and the next try draws a new one. If all 100 tries
        // fail, dir stays empty and the object is not listed, which the destructor relies on to
        // return early.
        if (std::filesystem::create_directory(p, ec)) {
            std::filesystem::permissions(p, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                         ec);
            dir = p;
            live_dirs.push_back(this);
            return;
        }
    }
}

namespace {

// Windows removes no file that is read-only, POSIX systems nothing from a
// directory that is: whatever was made so is made writable first.
void remove_dir(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    // The iterator gives a directory before going into it, so the rights added in the loop body
    // are in place when the increment opens it.
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so that one entry whose rights cannot be changed does not end the
        // walk.
        std::error_code entry;
        const fs::file_type type = it->symlink_status(entry).type();
        if (type == fs::file_type::symlink) continue;  // what a link points to is not ours
        const fs::perms add = type == fs::file_type::directory ? fs::perms::owner_all : fs::perms::owner_write;
        fs::permissions(it->path(), add, fs::perm_options::add, entry);
    }
    fs::remove_all(dir, ec);
}

}  // namespace

TempDir::~TempDir() {
    if (dir.empty()) return;
    live_dirs.erase(std::find(live_dirs.begin(), live_dirs.end(), this));
    remove_dir(dir);
}

// Meant for a process about to end without unwinding: the destructor expects to find its object in
// live_dirs, which is empty after this.
void TempDir::remove_live() {
    for (const TempDir* d : live_dirs) remove_dir(d->dir);
    live_dirs.clear();
}

std::vector<std::uint32_t> surface_words(const SDL_Surface* s) {
    std::vector<std::uint32_t> out;
    if (!s) return out;
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<long>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            std::uint32_t v = 0;
            // Rows are stepped by pitch, which can exceed w * bpp. Only the pixel's own bytes go
            // into the zeroed word, so bpp must not exceed 4.
            std::memcpy(&v, row + x * bpp, static_cast<std::size_t>(bpp));
            out.push_back(v);
        }
    }
    return out;
}

std::string first_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width,
                             const char* one, const char* other) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::size_t n = 0, first = 0;
    // n++ runs only for a differing pixel, so first keeps the lowest index. With width 10, index
    // 23 is reported as (3, 2).
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && n++ == 0) first = i;
    if (n == 0) return "";
    const std::size_t w = static_cast<std::size_t>(width);
    char buf[200];
    std::snprintf(buf, sizeof buf, "%zu pixels differ, the first at (%zu, %zu): 0x%08X %s, 0x%08X %s", n, first % w,
                  first / w, static_cast<unsigned>(a[first]), one, static_cast<unsigned>(b[first]), other);
    return buf;
}

}  // namespace support
