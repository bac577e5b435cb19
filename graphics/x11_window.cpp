// Frames written straight into the X window over SDL2 (see x11_window.hpp).
#include "x11_window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

#include "keys.hpp"
#include "wait.hpp"

namespace genv {

namespace {

// The window's pixels, as the frames draw them and as the X server reads
// them. With shared memory (a local server that offers it) they lie in a
// segment the server reads from, in a surface of the library's own; the
// server is handed only the rectangles' places. Otherwise they are SDL's
// window surface, and each rectangle travels through the connection.
struct direct_state {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    SDL_Surface* drawn = nullptr;  // what the frames are drawn on
    SDL_Surface* own = nullptr;    // drawn, when it is ours in shared memory
    XShmSegmentInfo segment = {};
    bool shared = false;
};
direct_state direct;

bool host_is_lsb_first() {
    const unsigned one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Once SDL's video has stopped its display is closed, and everything the
// server held for us with it; only our own memory is left to free.
void release() {
    const bool display_open = direct.display && SDL_WasInit(SDL_INIT_VIDEO);
    if (direct.shared) {
        // The server may still read the segment for requests it has not run.
        if (display_open) {
            XShmDetach(direct.display, &direct.segment);
            XSync(direct.display, False);
        }
        shmdt(direct.segment.shmaddr);
    }
    if (direct.image) {
        direct.image->data = nullptr;  // the pixels are the segment's or SDL's
        XDestroyImage(direct.image);
    }
    if (direct.own) SDL_FreeSurface(direct.own);
    if (direct.gc && display_open) XFreeGC(direct.display, direct.gc);
    direct = direct_state{};
}

// A window that shows the surface pixel for pixel, in the canvas's words:
// its own size, a visual of 8 bits a channel at the canvas's places, and a
// depth whose images have 32 bits a pixel. SDL2 gives its window a
// direct-colour visual where there is one, with a linear ramp in its
// colour map, so such pixels show as they would through SDL itself.
bool shows_surface_as_is(Display* d, Window w, const SDL_Surface* s, XWindowAttributes* a) {
    if (!XGetWindowAttributes(d, w, a)) return false;
    if (a->width != s->w || a->height != s->h) return false;
    const Visual* v = a->visual;
    if (!v || (v->c_class != TrueColor && v->c_class != DirectColor) || v->red_mask != 0xFF0000 ||
        v->green_mask != 0xFF00 || v->blue_mask != 0xFF)
        return false;
    return a->depth == 24 || a->depth == 32;
}

// An attach fails only asynchronously, on a server that cannot reach the
// segment (a remote one), so it is tried under an error handler of its own.
bool attach_failed = false;
int on_attach_error(Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

// The window's pixels in a shared segment: an image over it and a surface
// of the canvas's layout drawn on in its place. False, with nothing left
// behind, where the server cannot share memory.
bool open_shared(Display* d, const XWindowAttributes& a, int w, int h) {
    if (!XShmQueryExtension(d)) return false;
    XImage* image = XShmCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &direct.segment,
                                    static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!image) return false;
    if (image->bits_per_pixel != 32 || image->bytes_per_line != w * 4) {
        XDestroyImage(image);
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(h);
    direct.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (direct.segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    void* mem = shmat(direct.segment.shmid, nullptr, 0);
    if (mem == reinterpret_cast<void*>(-1)) {
        shmctl(direct.segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return false;
    }
    direct.segment.shmaddr = image->data = static_cast<char*>(mem);
    direct.segment.readOnly = True;
    XSync(d, False);
    attach_failed = false;
    XErrorHandler before = XSetErrorHandler(on_attach_error);
    const bool attached = XShmAttach(d, &direct.segment) && (XSync(d, False), !attach_failed);
    XSetErrorHandler(before);
    // Marked for removal now, the segment goes when the last process leaves it.
    shmctl(direct.segment.shmid, IPC_RMID, nullptr);
    SDL_Surface* own =
        attached ? SDL_CreateRGBSurfaceFrom(mem, w, h, 32, image->bytes_per_line, 0xFF0000, 0xFF00, 0xFF, 0) : nullptr;
    if (!own) {
        if (attached) {
            XShmDetach(d, &direct.segment);
            XSync(d, False);
        }
        shmdt(mem);
        image->data = nullptr;
        XDestroyImage(image);
        direct.segment = {};
        return false;
    }
    image->byte_order = host_is_lsb_first() ? LSBFirst : MSBFirst;
    direct.image = image;
    direct.own = own;
    direct.drawn = own;
    direct.shared = true;
    return true;
}

// The window's pixels are SDL's surface; each upload sends its rectangles.
bool open_plain(Display* d, const XWindowAttributes& a, SDL_Surface* window) {
    XImage* image =
        XCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, 0, static_cast<char*>(window->pixels),
                     static_cast<unsigned>(window->w), static_cast<unsigned>(window->h), 32, window->pitch);
    if (!image) return false;
    if (image->bits_per_pixel != 32) {
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    // The words are the machine's own; Xlib swaps them for a server of the other order.
    image->byte_order = host_is_lsb_first() ? LSBFirst : MSBFirst;
    direct.image = image;
    direct.drawn = window;
    return true;
}

}  // namespace

// SDL writes the record of its own build; the room around ours keeps even
// a larger one inside our storage.
bool detail::sdl_x11_window(Display** display, unsigned long* window) {
    union {
        SDL_SysWMinfo info;
        unsigned char room[1024];
    } wm;
    std::memset(&wm, 0, sizeof wm.info);
    SDL_VERSION(&wm.info.version);
    if (SDL_GetWMInfo(&wm.info) != 1 || wm.info.subsystem != SDL_SYSWM_X11) return false;
    if (display) *display = wm.info.info.x11.display;
    if (window) *window = wm.info.info.x11.window;
    return true;
}

void detail::prefer_plain_renderer() {
    if (!sdl_over_sdl2()) return;
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!sdl2) return;
    // SDL_HINT_DEFAULT: where the program's environment sets either, it decides.
    using set_hint_fn = int (*)(const char*, const char*, int);
    if (auto set_hint = reinterpret_cast<set_hint_fn>(dlsym(sdl2, "SDL_SetHintWithPriority"))) {
        set_hint("SDL_RENDER_DRIVER", "software", 0);
        set_hint("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    }
    dlclose(sdl2);
}

SDL_Surface* detail::direct_open(SDL_Surface* window) {
    release();
    if (!window || !sdl_over_sdl2()) return nullptr;
    if ((window->flags & SDL_FULLSCREEN) || window->format->BytesPerPixel != 4 || SDL_MUSTLOCK(window)) return nullptr;
    Display* d = nullptr;
    Window w = 0;
    if (!sdl_x11_window(&d, &w)) return nullptr;
    XWindowAttributes a;
    if (!d || !w || !shows_surface_as_is(d, w, window, &a)) return nullptr;
    direct.display = d;
    direct.window = w;
    direct.gc = XCreateGC(d, w, 0, nullptr);
    if (!direct.gc || !(open_shared(d, a, window->w, window->h) || open_plain(d, a, window))) {
        release();
        return nullptr;
    }
    return direct.drawn;
}

void detail::direct_close() { release(); }

bool detail::direct_active() { return direct.image != nullptr; }

void detail::direct_upload(const SDL_Rect* rects, int n) {
    if (!direct.image) return;
    if (!direct.shared) direct.image->data = static_cast<char*>(direct.drawn->pixels);
    const unsigned long before = NextRequest(direct.display);
    for (int i = 0; i < n; ++i) {
        const SDL_Rect& r = rects[i];
        if (r.w == 0 || r.h == 0) continue;
        if (direct.shared)
            XShmPutImage(direct.display, direct.window, direct.gc, direct.image, r.x, r.y, r.x, r.y, r.w, r.h, False);
        else
            XPutImage(direct.display, direct.window, direct.gc, direct.image, r.x, r.y, r.x, r.y, r.w, r.h);
    }
    XFlush(direct.display);
    note_own_requests(direct.display, before);
}

void detail::direct_sync() {
    if (direct.image) XSync(direct.display, False);
}

void detail::window_exposed() {
    if (!direct.image) return;
    const SDL_Rect all = {0, 0, static_cast<Uint16>(direct.drawn->w), static_cast<Uint16>(direct.drawn->h)};
    direct_upload(&all, 1);
}

}  // namespace genv
