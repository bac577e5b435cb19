// The Windows clipboard under Wine against a real X client, xclip, both
// ways: a Windows probe sets and reads the clipboard through the toolkit
// (Windows-1250 bytes, lines ending in "\n"), Wine carries it to and from
// X's CLIPBOARD selection, and xclip writes and reads that as UTF-8.
//
// Wine takes the selection, and notices another owner's, in a process of
// its own a moment after the change: each side is read until it shows the
// text or five seconds have passed. The probe's standard output is a text
// stream, whose lines end with CR LF on Windows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hex_text.hpp"
#include "wine.hpp"
#include "wine_suite.hpp"
#include "x11session.hpp"

using namespace e2e;

namespace {

constexpr int settle_ms = 5000;

struct clip_case {
    std::string toolkit;  // the probe's bytes, Windows-1250
    std::string x;        // what X's clients read and write, UTF-8
    const char* what;
};

class WineClipboard : public WineSuite {
protected:
    void SetUp() override {
        WineSuite::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(expect_built(WINDOWS_CLIPBOARD_PROBE));
    }

    // The probe with the texts as its arguments, its window focused.
    void start(const std::vector<std::string>& texts) {
        std::vector<std::string> args;
        for (const std::string& t : texts) args.push_back(hex_of(t));
        probe = std::make_unique<wine_program>(*server, *wine, WINDOWS_CLIPBOARD_PROBE, ::testing::TempDir(), args);
        std::string why;
        ASSERT_TRUE(probe->started(200, 100, &why)) << why;
        ASSERT_TRUE(probe->wait_for("ready\r\n", 1, 20000)) << probe->output();
    }

    void key(const std::string& name) {
        const run_result r = server->xdotool({"key", name});
        ASSERT_EQ(r.status, 0) << "xdotool key " << name << ": " << describe_status(r.status);
    }

    // Key n, then the wait for the probe's answer; true when it set the clipboard.
    bool set(int n) {
        key(std::to_string(n));
        const std::string line = "set " + std::to_string(n) + " ";
        const int count = ++sets[n];
        EXPECT_TRUE(probe->wait_for(line, count, 20000)) << "no " << line << "in " << probe->output();
        const std::size_t at = nth(probe->output(), line, count);
        return at != std::string::npos && probe->output().compare(at + line.size(), 3, "1\r\n") == 0;
    }

    // Key g, then the clipboard's bytes as the probe read them.
    std::string get() {
        key("g");
        const std::string line = "got " + std::to_string(++gets) + " ";
        EXPECT_TRUE(probe->wait_for(line, 1, 20000)) << "no " << line << "in " << probe->output();
        const std::string& out = probe->output();
        const std::size_t at = out.find(line);
        if (at == std::string::npos) return "<no answer>";
        const std::size_t start = at + line.size();
        const std::string hex = out.substr(start, out.find('\r', start) - start);
        std::string bytes;
        if (!bytes_of(hex, &bytes)) return "<not hex: " + hex + ">";
        return bytes;
    }

    // The probe's reads until one gives `want` or settle_ms passed; the last.
    std::string get_until(const std::string& want) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(settle_ms);
        std::string got = get();
        while (got != want && std::chrono::steady_clock::now() < end) {
            sleep_ms(100);
            got = get();
        }
        return got;
    }

    // A shell command line that calls xclip, on the test's server.
    run_result xclip(const std::string& command) const {
        return run({"/bin/sh", "-c", command}, {"DISPLAY=" + server->display(), "PATH=/usr/bin:/bin"});
    }

    // What xclip reads of the selection as UTF-8, read until it is `want`
    // or settle_ms passed; the last read.
    std::string xclip_until(const std::string& want) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(settle_ms);
        std::string got;
        for (;;) {
            got = xclip("timeout 10 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null").out;
            if (got == want || std::chrono::steady_clock::now() >= end) return got;
            sleep_ms(50);
        }
    }

    static std::size_t nth(const std::string& s, const std::string& needle, int n) {
        std::size_t at = std::string::npos;
        for (int i = 0; i < n; ++i) {
            at = s.find(needle, at == std::string::npos ? 0 : at + 1);
            if (at == std::string::npos) break;
        }
        return at;
    }

    std::unique_ptr<wine_program> probe;
    std::map<int, int> sets;
    int gets = 0;
};

TEST_F(WineClipboard, SetTextReachesXclipAsUtf8) {
    const std::vector<clip_case> cases = {
        {"\xF5 \x80", "\xC5\x91 \xE2\x82\xAC", "ő and €"},
        // the toolkit's line end is "\n" on Windows too, where the clipboard holds CR LF
        {"\xFB \x80\n2nd line", "\xC5\xB1 \xE2\x82\xAC\n2nd line", "two lines"},
        {"T\xFBz \xF5r 5 \xE9s \xDC", "T\xC5\xB1z \xC5\x91r 5 \xC3\xA9s \xC3\x9C", "ű, ő, é, Ü"},
    };
    std::vector<std::string> texts;
    for (const clip_case& c : cases) texts.push_back(c.toolkit);
    ASSERT_NO_FATAL_FAILURE(start(texts));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_TRUE(set(static_cast<int>(i) + 1)) << "set_clipboard failed: " << probe->output();
        EXPECT_EQ(xclip_until(cases[i].x), cases[i].x) << "xclip -o -t UTF8_STRING";
        // and the program reads its own text back as it was set
        EXPECT_EQ(get(), cases[i].toolkit) << "clipboard() after set_clipboard";
    }
}

// Windows keeps the clipboard's text once the program that set it has ended.
TEST_F(WineClipboard, SetTextOutlivesTheProgram) {
    const std::string text = "\xF5r \x80 5";
    ASSERT_NO_FATAL_FAILURE(start({text}));
    ASSERT_TRUE(set(1)) << "set_clipboard failed: " << probe->output();
    ASSERT_EQ(xclip_until("\xC5\x91r \xE2\x82\xAC 5"), "\xC5\x91r \xE2\x82\xAC 5") << "while the probe runs";
    std::string why;
    ASSERT_TRUE(close_window(*server, probe->window(), &why)) << why;
    const int status = probe->ended(20000);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "expected exit status 0 after the close, got " << describe_status(status);
    EXPECT_EQ(xclip_until("\xC5\x91r \xE2\x82\xAC 5"), "\xC5\x91r \xE2\x82\xAC 5") << "after the probe ended";
}

TEST_F(WineClipboard, XclipsTextReachesTheProgramAsWindows1250) {
    const std::vector<clip_case> cases = {
        {"\xFB \x80\n2nd line", "\xC5\xB1 \xE2\x82\xAC\n2nd line", "ű and € on two lines"},
        {"\xDCnnep: \xF5 \xE9s \x80", "\xC3\x9Cnnep: \xC5\x91 \xC3\xA9s \xE2\x82\xAC", "Ü, ő, é, €"},
        // a character that Windows-1250 lacks
        {"snow ? 3", "snow \xE2\x98\x83 3", "☃"},
    };
    ASSERT_NO_FATAL_FAILURE(start({}));
    for (const clip_case& c : cases) {
        SCOPED_TRACE(c.what);
        // xclip keeps serving the selection from the background until
        // another program takes it, or the server goes; read it back first.
        const run_result set =
            xclip("printf '%s' '" + c.x + "' | timeout 10 xclip -i -selection clipboard >/dev/null 2>&1; echo $?");
        ASSERT_EQ(set.out, "0\n");
        ASSERT_EQ(xclip_until(c.x), c.x) << "xclip does not hold the text";
        EXPECT_EQ(get_until(c.toolkit), c.toolkit) << "clipboard() in the probe";
    }
}

}  // namespace
