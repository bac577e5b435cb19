// The clipboard with no window that the system shows (the dummy driver,
// before the window opens and after): the program's own store. It gives
// back the toolkit's bytes exactly as they were set, line ends and bytes of
// the code page included, and it leaves the system's clipboard alone: on
// Windows the text that another program put there stays.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstring>
#include <string>

#include "graphics.hpp"
#include "testing.hpp"

namespace {

TEST(OwnClipboard, GivesBackTheBytesAsTheyWereSet) {
    const struct {
        const char* what;
        std::string text;
    } rows[] = {
        {"plain text", "abc"},
        {"an empty text", ""},
        {"LF line ends", "one\ntwo\n"},
        {"CR LF line ends, kept as they are", "one\r\ntwo\r\n"},
        {"a lone CR", "a\rb"},
        {"Windows-1250 letters", "\xF5\xFB\x8A\xE1"},
        {"UTF-8", "\xC5\x91\xC5\xB1"},
        {"the bytes the code page leaves unassigned", "\x81\x83\x88\x90\x98"},
        {"100,000 bytes", std::string(100000, 'x')},
    };
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "after the window opened" : "before the window opened");
        if (opened) {
            ASSERT_TRUE(genv::testing::open_window(100, 100));
        }
        for (const auto& r : rows) {
            SCOPED_TRACE(r.what);
            EXPECT_TRUE(genv::set_clipboard(r.text));
            EXPECT_EQ(genv::clipboard(), r.text);
        }
    }
}

#ifdef _WIN32
// The text on the system's clipboard, as CF_UNICODETEXT; "" when it holds none.
std::wstring system_text() {
    if (!OpenClipboard(nullptr)) return L"(not opened)";
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* w = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = w;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool set_system_text(const std::wstring& text) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!mem) return false;
    if (void* p = GlobalLock(mem)) {
        std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(mem);
    }
    if (!OpenClipboard(nullptr)) {
        GlobalFree(mem);
        return false;
    }
    EmptyClipboard();
    const bool given = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
    CloseClipboard();
    if (!given) GlobalFree(mem);
    return given;
}

TEST(OwnClipboard, LeavesTheSystemsClipboardAlone) {
    const std::wstring before = system_text();
    if (!set_system_text(L"another program's text")) GTEST_SKIP() << "the system's clipboard takes no text";
    EXPECT_TRUE(genv::set_clipboard("ours"));
    EXPECT_EQ(genv::clipboard(), "ours");
    EXPECT_EQ(system_text(), L"another program's text") << "the system's clipboard changed";
    genv::set_clipboard("");
    EXPECT_EQ(system_text(), L"another program's text") << "the system's clipboard changed";
    set_system_text(before);
}
#endif

}  // namespace
