// The clipboard on Windows: the system's clipboard, as CF_UNICODETEXT, on
// the window's own handle, or a store of the program's own where there is
// no window (the dummy driver, before open).
//
// Text is the toolkit's bytes (Windows-1250, or UTF-8 where a program uses
// it), as on X11: it goes to UTF-16 through to_utf8 and comes back through
// from_utf8. Windows programs end lines with CR LF, the toolkit with LF, so
// the ends are turned both ways. The data is handed over whole at once;
// Windows keeps it after the program ends, and no message needs answering.
// Another program's text counts against the limit in its UTF-8 bytes, and
// one over it is refused whole, as on X11; the program's own is not cut.
#include <SDL_syswm.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "graphics.hpp"
#include "platform.hpp"

namespace genv {

namespace {

std::string held;

// The most bytes another program's text may hold (set_clipboard_limit).
std::size_t paste_limit = std::size_t{1} << 20;

HWND window() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1) return nullptr;
    return info.window;
}

// Another program may hold the clipboard open for a moment.
bool open_clipboard(HWND owner) {
    for (int tries = 0; tries < 20; ++tries) {
        if (OpenClipboard(owner)) return true;
        Sleep(5);
    }
    return false;
}

std::wstring utf16_of(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string utf8_of(const wchar_t* w, std::size_t len) {
    if (len == 0) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), s.data(), n, nullptr, nullptr);
    return s;
}

// The bytes of the text in UTF-8, counted without making it.
std::size_t utf8_size(const wchar_t* w, std::size_t len) {
    if (len == 0) return 0;
    return static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), nullptr, 0, nullptr, nullptr));
}

std::wstring with_crlf(const std::wstring& w) {
    std::wstring out;
    out.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == L'\n' && (i == 0 || w[i - 1] != L'\r')) out.push_back(L'\r');
        out.push_back(w[i]);
    }
    return out;
}

std::string with_lf(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out.push_back(s[i]);
    return out;
}

}  // namespace

void detail::clipboard_message(const SDL_SysWMmsg&) {}

bool set_clipboard(const std::string& text) {
    held = text;
    HWND owner = window();
    if (!owner) return true;
    const std::wstring w = with_crlf(utf16_of(to_utf8(text)));
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
    if (!mem) return false;
    if (void* p = GlobalLock(mem)) {
        std::memcpy(p, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(mem);
    }
    if (!open_clipboard(owner)) {
        GlobalFree(mem);
        return false;
    }
    EmptyClipboard();
    const bool given = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
    CloseClipboard();
    if (!given) GlobalFree(mem);  // the system owns it only once SetClipboardData took it
    return given;
}

std::string clipboard() {
    HWND owner = window();
    if (!owner) return held;
    if (!open_clipboard(owner)) return "";
    const bool own = GetClipboardOwner() == owner;
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* w = static_cast<const wchar_t*>(GlobalLock(data))) {
            const std::size_t cap = GlobalSize(data) / sizeof(wchar_t);
            // Each UTF-16 unit gives at least one byte of UTF-8, so the end
            // of a text is looked for no further than one unit past the limit.
            const std::size_t most = own || cap <= paste_limit ? cap : paste_limit + 1;
            std::size_t len = 0;
            while (len < most && w[len]) ++len;
            const bool within = own || (len <= paste_limit && utf8_size(w, len) <= paste_limit);
            if (within) text = from_utf8(with_lf(utf8_of(w, len)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void set_clipboard_limit(std::size_t bytes) { paste_limit = bytes; }

std::size_t clipboard_limit() { return paste_limit; }

}  // namespace genv
