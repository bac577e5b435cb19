// Frames written straight into the X window over SDL2 (see x11_window.hpp).
#include "x11_window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstring>

#include "keys.hpp"
#include "wait.hpp"

namespace genv {

namespace {

struct direct_state {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;  // over the pixels of the window's surface, which SDL owns
    SDL_Surface* surface = nullptr;
};
direct_state direct;

bool host_is_lsb_first() {
    const unsigned one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

void release() {
    if (direct.image) {
        direct.image->data = nullptr;  // the pixels are SDL's
        XDestroyImage(direct.image);
    }
    if (direct.gc) XFreeGC(direct.display, direct.gc);
    direct = direct_state{};
}

// A window that shows the surface pixel for pixel, in the canvas's words:
// its own size, a true-colour visual with 8 bits a channel at the canvas's
// places, and 32 bits a pixel in the server's images of its depth.
bool shows_surface_as_is(Display* d, Window w, const SDL_Surface* s, XWindowAttributes* a) {
    if (!XGetWindowAttributes(d, w, a)) return false;
    if (a->width != s->w || a->height != s->h) return false;
    const Visual* v = a->visual;
    if (!v || v->c_class != TrueColor || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF)
        return false;
    return a->depth == 24 || a->depth == 32;
}

}  // namespace

void detail::prefer_plain_renderer() {
    if (!sdl_over_sdl2()) return;
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!sdl2) return;
    // SDL_HINT_DEFAULT: the program's environment still decides where it set either.
    using set_hint_fn = int (*)(const char*, const char*, int);
    if (auto set_hint = reinterpret_cast<set_hint_fn>(dlsym(sdl2, "SDL_SetHintWithPriority"))) {
        set_hint("SDL_RENDER_DRIVER", "software", 0);
        set_hint("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    }
    dlclose(sdl2);
}

bool detail::direct_open(SDL_Surface* window) {
    release();
    if (!window || !sdl_over_sdl2()) return false;
    if ((window->flags & SDL_FULLSCREEN) || window->format->BytesPerPixel != 4 || SDL_MUSTLOCK(window)) return false;
    union {
        SDL_SysWMinfo info;
        unsigned char room[1024];
    } wm;
    std::memset(&wm, 0, sizeof wm.info);
    SDL_VERSION(&wm.info.version);
    if (SDL_GetWMInfo(&wm.info) != 1 || wm.info.subsystem != SDL_SYSWM_X11) return false;
    Display* d = wm.info.info.x11.display;
    const Window w = wm.info.info.x11.window;
    XWindowAttributes a;
    if (!d || !w || !shows_surface_as_is(d, w, window, &a)) return false;
    XImage* image = XCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, 0,
                                 static_cast<char*>(window->pixels), static_cast<unsigned>(window->w),
                                 static_cast<unsigned>(window->h), 32, window->pitch);
    if (!image) return false;
    if (image->bits_per_pixel != 32) {
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    // The words are the machine's own; Xlib swaps them for a server of the other order.
    image->byte_order = host_is_lsb_first() ? LSBFirst : MSBFirst;
    direct.display = d;
    direct.window = w;
    direct.image = image;
    direct.surface = window;
    direct.gc = XCreateGC(d, w, 0, nullptr);
    if (!direct.gc) {
        release();
        return false;
    }
    return true;
}

void detail::direct_close() {
    // Once SDL's video has stopped, its display is closed, and the GC with it.
    if (direct.gc && !SDL_WasInit(SDL_INIT_VIDEO)) direct.gc = nullptr;
    release();
}

bool detail::direct_active() { return direct.image != nullptr; }

void detail::direct_upload(const SDL_Rect* rects, int n) {
    if (!direct.image) return;
    // The surface keeps its pixels while the mode stands; reading the
    // pointer each time costs nothing and never writes from freed memory.
    direct.image->data = static_cast<char*>(direct.surface->pixels);
    const unsigned long before = NextRequest(direct.display);
    for (int i = 0; i < n; ++i) {
        const SDL_Rect& r = rects[i];
        if (r.w == 0 || r.h == 0) continue;
        XPutImage(direct.display, direct.window, direct.gc, direct.image, r.x, r.y, r.x, r.y, r.w, r.h);
    }
    XFlush(direct.display);
    note_own_requests(direct.display, before);
}

void detail::window_exposed() {
    if (!direct.image) return;
    const SDL_Rect all = {0, 0, static_cast<Uint16>(direct.surface->w), static_cast<Uint16>(direct.surface->h)};
    direct_upload(&all, 1);
}

}  // namespace genv
