// Pixel checks: single pixels and areas against a colour, whole canvases
// against golden BMP images.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include "testing.hpp"

namespace genv::testing {

namespace {

// Each surface in these checks is held by a surface_ptr, so an early return frees it. unique_ptr
// does not call the deleter on null.
struct surface_deleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using surface_ptr = std::unique_ptr<SDL_Surface, surface_deleter>;

// A software surface whose pixels are 32-bit words 0x00RRGGBB, rows without gaps.
surface_ptr rgb_surface(int w, int h) {
    // The last mask is 0, so the surface has no alpha and the top byte of a word means nothing.
    // SDL gives null on failure, which callers check.
    return surface_ptr(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0));
}

// The pitch counts bytes, so the step is made on a byte pointer and cast afterwards. Only surfaces
// of 32 bits a pixel may be passed.
std::uint32_t* row(SDL_Surface* s, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// The golden image as 0x00RRGGBB words, whatever depth the BMP was written in.
surface_ptr load_rgb(const std::string& file) {
    surface_ptr bmp(SDL_LoadBMP(file.c_str()));
    if (!bmp) return nullptr;
    // This one pixel is never shown or read: it only lends its format to the conversion, which
    // makes a new surface.
    surface_ptr like = rgb_surface(1, 1);
    if (!like) return nullptr;
    return surface_ptr(SDL_ConvertSurface(bmp.get(), like->format, SDL_SWSURFACE));
}

std::string where(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

std::string size(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// Only the exact value 1 switches updating on; unset, empty or any other text leaves the
// comparison running.
bool update_mode() {
    const char* v = std::getenv("VELORINTH_UPDATE_GOLDEN");
    return v && std::strcmp(v, "1") == 0;
}

// Written beside and then renamed over the golden, so a failed write never
// leaves half an image in its place.
std::string write_golden(const canvas& c, const std::string& golden) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(golden).parent_path();
    // A bare file name has no directory to make. An error here is not reported by itself, since
    // the save below then fails.
    if (!dir.empty()) fs::create_directories(dir, ec);
    const std::string tmp = golden + ".new";
    if (!c.save(tmp)) {
        fs::remove(tmp, ec);
        return "could not write the golden image " + golden;
    }
    fs::rename(tmp, golden, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return "could not write the golden image " + golden;
    }
    return "";
}

// Golden | canvas | the differing pixels in magenta over the golden at a
// quarter of its brightness.
bool write_diff(const canvas& c, SDL_Surface* golden, const std::string& file) {
    // The golden's size bounds both images, so the caller must have found the canvas equal in
    // size.
    const int w = golden->w, h = golden->h;
    surface_ptr out = rgb_surface(3 * w, h);
    if (!out) return false;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* g = row(golden, y);
        std::uint32_t* o = row(out.get(), y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t want = g[x] & 0xFFFFFF, got = at(c, x, y);
            o[x] = want;
            o[w + x] = got;
            // The shift quarters all three channels at once and the mask drops the bits that slid
            // in from the channel above: 0xFF8040 becomes 0x3FE010, then 0x3F2010.
            o[2 * w + x] = want == got ? (want >> 2) & 0x3F3F3F : 0xFF00FF;
        }
    }
    return SDL_SaveBMP(out.get(), file.c_str()) == 0;
}

}  // namespace

bool open_window(unsigned w, unsigned h) {
    // Without a window system SDL paints its own cursor into the frame.
    gout.showmouse(false);
    // A window already of this size is kept, along with whatever was drawn on it before.
    if (gout.width() == static_cast<int>(w) && gout.height() == static_cast<int>(h)) return true;
    return gout.open(w, h, false);
}

void fill(canvas& c, std::uint32_t colour) {
    c << move_to(0, 0) << color(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF) << box(c.width(), c.height());
}

// The top byte is dropped here, as it is from golden pixels, so that only colour decides equality.
std::uint32_t at(const canvas& c, int x, int y) { return c.pixel(x, y) & 0xFFFFFF; }

std::string hex(std::uint32_t colour) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06X", static_cast<unsigned>(colour));
    return buf;
}

// An empty string means a match. A place off the canvas is a mismatch and is never read.
std::string pixel_mismatch(const canvas& c, int x, int y, std::uint32_t want) {
    if (x < 0 || y < 0 || x >= c.width() || y >= c.height())
        return where(x, y) + " is off the " + size(c.width(), c.height()) + " canvas";
    const std::uint32_t got = at(c, x, y);
    if (got == want) return "";
    return "expected " + hex(want) + ", got " + hex(got) + " at " + where(x, y);
}

// Both ends are included: columns 10..19 are ten. The scan stops at the first mismatch, row by
// row, and an area with x1 < x0 or y1 < y0 matches.
std::string area_mismatch(const canvas& c, int x0, int y0, int x1, int y1, std::uint32_t want) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (std::string m = pixel_mismatch(c, x, y, want); !m.empty())
                return "in columns " + std::to_string(x0) + ".." + std::to_string(x1) + ", rows " + std::to_string(y0) +
                       ".." + std::to_string(y1) + ": " + m;
    return "";
}

std::string compare(const canvas& c, const std::string& golden_bmp) {
    // Checked before update mode, so that an empty canvas cannot replace a golden image.
    if (c.width() == 0) return "the canvas has no surface to compare with " + golden_bmp;
    if (update_mode()) return write_golden(c, golden_bmp);

    std::error_code ec;
    if (!std::filesystem::exists(golden_bmp, ec))
        return "no golden image " + golden_bmp + " (VELORINTH_UPDATE_GOLDEN=1 writes it)";
    surface_ptr golden = load_rgb(golden_bmp);
    if (!golden) return "cannot read the golden image " + golden_bmp + ": " + SDL_GetError();
    // The loop below reads both images at the same places, so unequal sizes must end here.
    if (golden->w != c.width() || golden->h != c.height())
        return "the canvas is " + size(c.width(), c.height()) + ", the golden image " + golden_bmp + " is " +
               size(golden->w, golden->h);

    std::size_t differ = 0;
    int fx = 0, fy = 0;
    std::uint32_t fwant = 0, fgot = 0;
    for (int y = 0; y < golden->h; ++y) {
        const std::uint32_t* g = row(golden.get(), y);
        for (int x = 0; x < golden->w; ++x) {
            const std::uint32_t want = g[x] & 0xFFFFFF, got = at(c, x, y);
            if (want == got) continue;
            // The count is 0 only at the first difference, whose place and colours are kept for
            // the message.
            if (differ++ == 0) fx = x, fy = y, fwant = want, fgot = got;
        }
    }
    const std::string diff = golden_bmp + ".diff.bmp";
    if (differ == 0) {
        std::filesystem::remove(diff, ec);  // a diff left from an earlier failure no longer holds
        return "";
    }
    std::string m = std::to_string(differ) + " pixels differ, first at " + where(fx, fy) + ": expected " + hex(fwant) +
                    ", got " + hex(fgot);
    // Failing to write the diff image only adds to the message; the mismatch is reported either
    // way.
    if (!write_diff(c, golden.get(), diff)) m += " (the diff image " + diff + " could not be written)";
    return m;
}

}  // namespace genv::testing
