// Frames written straight into the X window, where SDL's own way to the
// screen would show them late or at a high cost.
//
// SDL 1.2.15 writes an update into the X window as it is asked to, but then
// waits for the X server to have drawn it (XSync): one round trip for every
// frame. The SDL 1.2 API over SDL2 copies the rectangles into a texture and
// presents that texture whole, through a renderer, and for part of the
// window only some 16 ms after its last present, from a later pump. So on
// an X11 window whose pixels are the canvas's own words, under either SDL,
// the window puts its rectangles into the X window itself, with MIT-SHM
// where the server offers it and XPutImage elsewhere, hands them to the
// server and goes on; over SDL2 it also answers the X server's exposures,
// which SDL 1.2.15 answers from its own surface, the one drawn on.
#include "x11.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "keys.hpp"
#include "platform.hpp"

namespace genv {

namespace {

// The window's pixels, as the frames draw them and as the X server reads
// them. With shared memory (a local server that offers it) they lie in a
// segment the server reads from, and the server is handed only the
// rectangles' places: over SDL2 a segment and a surface of the library's
// own; under SDL 1.2.15 SDL's own window surface, which SDL keeps in a
// segment already and puts into the window again itself when the server
// lost it. Otherwise they are SDL's window surface, and each rectangle
// travels through the connection.
//
// The server reads a shared segment when it carries out the request, some
// time after the upload returns. Until then the rectangles put last must
// not be drawn on again: the request's number is kept, and a frame about to
// write inside those rectangles first waits for the server (one round trip)
// unless Xlib has already read an event or reply that the server sent after
// carrying the request out. Input that comes after a frame carries such a
// number, so a frame drawn in answer to it waits for nothing.
struct direct_state {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    SDL_Surface* drawn = nullptr;  // what the frames are drawn on
    SDL_Surface* own = nullptr;    // drawn, when it is ours in shared memory
    XShmSegmentInfo segment = {};
    bool shared = false;
    bool borrowed = false;  // the segment is SDL's: ours is only the server's attachment
    // The shared rectangles put last, while the server may still read them:
    // an upload puts at most 32 (more are joined into one); past the room
    // here, the last one stands for the whole window.
    unsigned long last_put = 0;  // the number of the last request that reads them
    int unread = 0;              // how many of them
    SDL_Rect unread_rects[33] = {};
    unsigned long waits = 0;  // round trips made before drawing
};
direct_state direct;

bool host_is_lsb_first() {
    const unsigned one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// An image over pixels it does not own (the segment's or SDL's), let go
// without them.
void drop_image(XImage* image) {
    image->data = nullptr;
    XDestroyImage(image);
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
        if (!direct.borrowed) shmdt(direct.segment.shmaddr);
    }
    if (direct.image) drop_image(direct.image);
    if (direct.own) SDL_FreeSurface(direct.own);
    if (direct.gc && display_open) XFreeGC(direct.display, direct.gc);
    const unsigned long waits = direct.waits;
    direct = direct_state{};
    direct.waits = waits;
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

// Whether the server could attach direct.segment, which it may then read.
bool attach(Display* d) {
    XSync(d, False);
    attach_failed = false;
    XErrorHandler before = XSetErrorHandler(on_attach_error);
    const bool attached = XShmAttach(d, &direct.segment) && (XSync(d, False), !attach_failed);
    XSetErrorHandler(before);
    return attached;
}

// The image the uploads go through, over the pixels the frames are drawn on
// in drawn. The words are the machine's own; Xlib swaps them for a server
// of the other order.
void use_image(XImage* image, SDL_Surface* drawn) {
    image->byte_order = host_is_lsb_first() ? LSBFirst : MSBFirst;
    direct.image = image;
    direct.drawn = drawn;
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
    const bool attached = attach(d);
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
        drop_image(image);
        direct.segment = {};
        return false;
    }
    use_image(image, own);
    direct.own = own;
    direct.shared = true;
    return true;
}

// Whether segment id is the one SDL made for its window surface, which the
// map shows attached at `from` with the surface's bytes at `at`: made by
// this process, attached, and holding all of the surface's bytes from
// where they start in it. A segment that fails any of these is not used,
// and the uploads go through the connection.
bool is_surface_segment(int id, std::uintptr_t from, std::uintptr_t at, std::size_t bytes) {
    shmid_ds about{};
    if (shmctl(id, IPC_STAT, &about) != 0) return false;
    return about.shm_cpid == getpid() && about.shm_nattch > 0 && about.shm_segsz >= bytes && at >= from &&
           at - from <= about.shm_segsz - bytes;
}

// The System V segment that holds the address p, as the process's map of
// its memory shows it: a mapping named /SYSV<key>, whose inode is the
// segment's id. Its id and first address; false when p lies in no segment
// SDL made for the surface. The map's lines are read whole: a mapped file
// may have a path of any length, and whatever its path holds is never
// read as a line of its own.
bool segment_holding(const void* p, std::size_t bytes, int* id, char** start) {
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long from = 0, to = 0, inode = 0;
        int name_at = -1;
        if (std::sscanf(line.c_str(), "%lx-%lx %*s %*s %*s %lu %n", &from, &to, &inode, &name_at) != 3 || name_at < 0)
            continue;
        if (at < from || at >= to) continue;
        if (line.compare(static_cast<std::size_t>(name_at), 5, "/SYSV") != 0 || bytes > to - at ||
            inode > static_cast<unsigned long>(INT_MAX) ||
            !is_surface_segment(static_cast<int>(inode), from, at, bytes))
            return false;
        *id = static_cast<int>(inode);
        *start = reinterpret_cast<char*>(from);
        return true;
    }
    return false;
}

// SDL 1.2.15's window surface, in the segment SDL shares with the server:
// the server attaches it once more for the library's own uploads. False,
// with nothing left behind, where SDL keeps the surface elsewhere.
bool open_sdl_shared(Display* d, const XWindowAttributes& a, SDL_Surface* window) {
    if (!XShmQueryExtension(d)) return false;
    int id = -1;
    char* start = nullptr;
    const std::size_t bytes = static_cast<std::size_t>(window->pitch) * static_cast<std::size_t>(window->h);
    if (!segment_holding(window->pixels, bytes, &id, &start)) return false;
    XImage* image =
        XShmCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, static_cast<char*>(window->pixels),
                        &direct.segment, static_cast<unsigned>(window->w), static_cast<unsigned>(window->h));
    if (!image) return false;
    direct.segment.shmid = id;
    direct.segment.shmaddr = start;
    direct.segment.readOnly = True;
    if (image->bits_per_pixel != 32 || image->bytes_per_line != window->pitch || !attach(d)) {
        drop_image(image);
        direct.segment = {};
        return false;
    }
    use_image(image, window);
    direct.shared = true;
    direct.borrowed = true;
    return true;
}

// The window's pixels are SDL's surface; each upload sends its rectangles.
bool open_plain(Display* d, const XWindowAttributes& a, SDL_Surface* window) {
    XImage* image =
        XCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, 0, static_cast<char*>(window->pixels),
                     static_cast<unsigned>(window->w), static_cast<unsigned>(window->h), 32, window->pitch);
    if (!image) return false;
    if (image->bits_per_pixel != 32) {
        drop_image(image);
        return false;
    }
    use_image(image, window);
    return true;
}

}  // namespace

// SDL writes the record of its own build; the room around ours keeps even
// a larger one inside our storage.
bool detail::sdl_x11_window(Display** display, unsigned long* window, unsigned long* frame,
                            unsigned long* full_screen) {
    union {
        SDL_SysWMinfo info;
        unsigned char room[1024];
    } wm;
    std::memset(&wm, 0, sizeof wm.info);
    SDL_VERSION(&wm.info.version);
    if (SDL_GetWMInfo(&wm.info) != 1 || wm.info.subsystem != SDL_SYSWM_X11) return false;
    if (display) *display = wm.info.info.x11.display;
    if (window) *window = wm.info.info.x11.window;
    if (frame) *frame = wm.info.info.x11.wmwindow;
    if (full_screen) *full_screen = wm.info.info.x11.fswindow;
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
    if (!window) return nullptr;
    if ((window->flags & SDL_FULLSCREEN) || window->format->BytesPerPixel != 4 || SDL_MUSTLOCK(window)) return nullptr;
    Display* d = nullptr;
    Window w = 0;
    if (!sdl_x11_window(&d, &w)) return nullptr;
    XWindowAttributes a;
    if (!d || !w || !shows_surface_as_is(d, w, window, &a)) return nullptr;
    direct.display = d;
    direct.window = w;
    direct.gc = XCreateGC(d, w, 0, nullptr);
    // Over SDL2 nothing but the library reads SDL's window surface; SDL
    // 1.2.15 puts it into the window itself after an exposure.
    const bool shared = sdl_over_sdl2() ? open_shared(d, a, window->w, window->h) : open_sdl_shared(d, a, window);
    if (!direct.gc || !(shared || open_plain(d, a, window))) {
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
        if (direct.shared) {
            XShmPutImage(direct.display, direct.window, direct.gc, direct.image, r.x, r.y, r.x, r.y, r.w, r.h, False);
            constexpr int room = sizeof direct.unread_rects / sizeof direct.unread_rects[0];
            if (direct.unread < room)
                direct.unread_rects[direct.unread++] = r;
            else
                direct.unread_rects[room - 1] = {0, 0, static_cast<Uint16>(direct.drawn->w),
                                                 static_cast<Uint16>(direct.drawn->h)};
        } else {
            XPutImage(direct.display, direct.window, direct.gc, direct.image, r.x, r.y, r.x, r.y, r.w, r.h);
        }
    }
    if (direct.unread > 0) direct.last_put = NextRequest(direct.display) - 1;
    XFlush(direct.display);
    note_own_requests(direct.display, before);
}

void detail::direct_before_write(int x0, int y0, int x1, int y1) {
    if (direct.unread == 0) return;
    // Xlib's count of the requests the server has answered for, from
    // whatever it read last; unsigned, so the difference survives a wrap.
    if (static_cast<long>(LastKnownRequestProcessed(direct.display) - direct.last_put) >= 0) {
        direct.unread = 0;
        return;
    }
    bool meets = false;
    for (int i = 0; i < direct.unread && !meets; ++i) {
        const SDL_Rect& r = direct.unread_rects[i];
        meets = r.x < x1 && x0 < r.x + r.w && r.y < y1 && y0 < r.y + r.h;
    }
    if (!meets) return;
    const unsigned long before = NextRequest(direct.display);
    XSync(direct.display, False);
    ++direct.waits;
    direct.unread = 0;
    note_own_requests(direct.display, before);
}

unsigned long detail::direct_waits() { return direct.waits; }

bool detail::direct_shared() { return direct.shared; }

void detail::direct_sync() {
    if (!direct.image) return;
    XSync(direct.display, False);
    direct.unread = 0;
}

void detail::window_exposed() {
    if (!direct.image) return;
    const SDL_Rect all = {0, 0, static_cast<Uint16>(direct.drawn->w), static_cast<Uint16>(direct.drawn->h)};
    direct_upload(&all, 1);
}

}  // namespace genv
