// What the robustness tests share: the window opened once, events built field
// by field, the built-in font's glyph shapes as reference, glyph cells and
// pixels read back from a canvas, standard output caught around a call, and
// temporary directories that clean up after themselves.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "graphics.hpp"

namespace rob {

constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t pressed_red = 0xFF0000;   // a pressed button's face
constexpr std::uint32_t selected_red = 0xFA0000;  // the selected list row's face
constexpr std::uint32_t backdrop = 0x103050;      // what the tests clear to; no widget paints it

inline std::uint32_t at(const genv::canvas& c, int x, int y) { return c.pixel(x, y) & 0xFFFFFF; }
inline std::uint32_t at(int x, int y) { return at(genv::gout, x, y); }

inline std::string hex(std::uint32_t c) {
    std::ostringstream os;
    os << "0x" << std::hex << c;
    return os.str();
}

inline void openWindow() {
    if (genv::gout.width() != 600) genv::gout.open(600, 600, false);
}

inline void fill(genv::canvas& c, std::uint32_t colour) {
    c << genv::move_to(0, 0) << genv::color(colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF)
      << genv::box(c.width(), c.height());
}

inline genv::event makeEvent(int type, int keycode, int x, int y, int button, int time) {
    genv::event ev;
    ev.keycode = keycode;
    ev.pos_x = x;
    ev.pos_y = y;
    ev.button = button;
    ev.time = time;
    ev.type = type;
    return ev;
}
inline genv::event key(int code) { return makeEvent(genv::ev_key, code, 0, 0, 0, 0); }
inline genv::event mouse(int x, int y, int button) { return makeEvent(genv::ev_mouse, 0, x, y, button, 0); }

inline std::string describe(const genv::event& ev) {
    std::ostringstream os;
    os << "{type " << ev.type << ", keycode " << ev.keycode << ", pos " << ev.pos_x << "," << ev.pos_y << ", button "
       << ev.button << ", time " << ev.time << "}";
    return os.str();
}

// The shape of every glyph of the built-in font, bit r * 8 + k for column k
// of row r, read back from a small canvas it was drawn on.
class Glyphs {
public:
    static const Glyphs& get() {
        static const Glyphs g;
        return g;
    }
    bool ink(unsigned char c, int k, int r) const { return shapes[c][r * 8 + k]; }
    bool blank(unsigned char c) const { return shapes[c].none(); }

private:
    Glyphs() {
        genv::canvas cell(9, 18);
        for (int c = 0; c < 256; ++c) {
            fill(cell, black);
            cell << genv::move_to(0, 13) << genv::color(255, 255, 255) << genv::text(std::string(1, char(c)));
            for (int r = 0; r < 17; ++r)
                for (int k = 0; k < 8; ++k) shapes[c][r * 8 + k] = at(cell, k, r) == white;
        }
    }
    std::array<std::bitset<136>, 256> shapes;
};

// Whether the 8 x 17 cell of the built-in font whose origin is (x, baseline)
// shows byte c in white over `face`; empty when it does, else what differs.
inline std::string cellMismatch(const genv::canvas& c, int x, int baseline, unsigned char ch, std::uint32_t face) {
    const Glyphs& g = Glyphs::get();
    for (int r = 0; r < 17; ++r)
        for (int k = 0; k < 8; ++k) {
            const std::uint32_t want = g.ink(ch, k, r) ? white : face;
            const std::uint32_t got = at(c, x + k, baseline - 13 + r);
            if (got != want) {
                std::ostringstream os;
                os << "the cell of byte " << int(ch) << " at (" << x << ", " << baseline << "): at (" << x + k << ", "
                   << baseline - 13 + r << ") expected " << hex(want) << ", got " << hex(got);
                return os.str();
            }
        }
    return {};
}

// Runs f in a child process and gives back what it returned, or how the
// child died: a crash then fails one check instead of ending every test.
inline std::string inChild(const std::function<std::string()>& f) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string r = f();
        const ssize_t n = ::write(fds[1], r.data(), r.size());
        ::_exit(n == static_cast<ssize_t>(r.size()) ? 0 : 2);
    }
    ::close(fds[1]);
    std::string r;
    char buf[4096];
    for (ssize_t k; (k = ::read(fds[0], buf, sizeof buf)) > 0;) r.append(buf, static_cast<std::size_t>(k));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return r + "the child died of signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return r + "the child ended with status " + std::to_string(WEXITSTATUS(status));
    return r;
}

// Catches what std::cout receives while it lives.
class CoutCapture {
public:
    CoutCapture() : old(std::cout.rdbuf(buffer.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(old); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;
    std::string take() {
        std::string s = buffer.str();
        buffer.str("");
        return s;
    }

private:
    std::ostringstream buffer;
    std::streambuf* old;
};

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velorinth-rob-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return dir; }

private:
    std::filesystem::path dir;
};

}  // namespace rob
