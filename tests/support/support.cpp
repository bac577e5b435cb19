#include "support.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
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

std::set<point> painted(const canvas& c, std::uint32_t background) {
    std::set<point> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.pixel(x, y) != background) out.insert({x, y});
    return out;
}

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

int inked_cells(int x, int baseline, std::uint32_t ink, int limit) {
    int k = 0;
    while (k < limit && has_colour(x + 8 * k, baseline - 13, x + 8 * k + 7, baseline + 3, ink)) ++k;
    return k;
}

::testing::AssertionResult text_drawn_as(int x0, int y0, int x1, int y1, int x, int baseline, const std::string& s,
                                         std::uint32_t face) {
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

std::string inChild(const std::function<std::string()>& f) {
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

const passwd* nobody() { return ::getpwnam("nobody"); }

bool become_nobody() {
    const passwd* who = nobody();
    return who && ::setgroups(0, nullptr) == 0 && ::setgid(who->pw_gid) == 0 && ::setuid(who->pw_uid) == 0 &&
           ::geteuid() != 0;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velorinth-test-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir = pattern;
}

TempDir::~TempDir() {
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir, ec);
}

std::vector<std::uint32_t> surface_words(const SDL_Surface* s) {
    std::vector<std::uint32_t> out;
    if (!s) return out;
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<long>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            std::uint32_t v = 0;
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
