// The clipboard between a text field and a real X client, xclip, both ways:
// text copied in the field is what `xclip -o -selection clipboard` reads,
// as UTF-8, as ISO 8859-1 and with the list of targets; text that xclip
// holds is what Ctrl+V pastes into the field. Keys come from xdotool, so
// Ctrl+A, Ctrl+C and Ctrl+V take the real path from the keyboard.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server_suite.hpp"
#include "x11session.hpp"

using namespace e2e;

namespace {

class Clipboard : public ServerSuite {
protected:
    // The probe with `text` in its field, the pointer over the field (so the
    // keyboard goes there: there is no window manager) and the field active.
    void start(const std::string& text) {
        probe = std::make_unique<demo>(*server, CLIPBOARD_PROBE, ::testing::TempDir(), demo_options{false, -1, {text}});
        std::string why;
        ASSERT_TRUE(probe->started(&why)) << why;
        ASSERT_TRUE(probe->wait_for("ready", 1, 20000)) << probe->output();
        ASSERT_EQ(server->xdotool({"mousemove", "--window", probe->window(), "150", "25", "click", "1"}).status, 0);
    }

    // Keys through xdotool; waits until the probe has handled the last one, whose code is `last`.
    void keys(const std::vector<std::string>& names, int last) {
        std::vector<std::string> args = {"key", "--clearmodifiers"};
        args.insert(args.end(), names.begin(), names.end());
        ASSERT_EQ(server->xdotool(args).status, 0);
        const std::string line = "key " + std::to_string(last) + "\n";
        ASSERT_TRUE(probe->wait_for(line, ++handled[last], 20000)) << "no " << line << "in " << probe->output();
    }

    // xclip on the test's server, given a shell command line that calls it.
    run_result xclip(const std::string& command) const {
        return run({"/bin/sh", "-c", command}, {"DISPLAY=" + server->display(), "PATH=/usr/bin:/bin"});
    }

    std::unique_ptr<demo> probe;
    std::map<int, int> handled;
};

const std::string text = "T\xC5\xB1z \xC5\x91r \xE2\x82\xAC 5";  // "Tűz őr € 5" in UTF-8

TEST_F(Clipboard, CopiedTextReachesXclip) {
    ASSERT_NO_FATAL_FAILURE(start(text));
    ASSERT_NO_FATAL_FAILURE(keys({"ctrl+a", "ctrl+c"}, 3));
    const struct {
        const char* target;
        std::string want;
    } reads[] = {
        {"UTF8_STRING", text},
        // ISO 8859-1 has neither ű, ő nor €.
        {"STRING", "T?z ?r ? 5"},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.target);
        const run_result got = xclip(std::string("timeout 10 xclip -o -selection clipboard -t ") + r.target + " 2>&1");
        EXPECT_EQ(got.status, 0) << describe_status(got.status) << ": " << got.out;
        EXPECT_EQ(got.out, r.want);
    }
    const run_result targets = xclip("timeout 10 xclip -o -selection clipboard -t TARGETS 2>&1");
    EXPECT_EQ(targets.status, 0) << targets.out;
    for (const char* t : {"TARGETS", "UTF8_STRING", "STRING"})
        EXPECT_NE(targets.out.find(t), std::string::npos) << "TARGETS lists " << t << ": " << targets.out;
    // Home, then Shift+Right twice: the first two characters.
    ASSERT_NO_FATAL_FAILURE(keys({"Home", "shift+Right", "shift+Right", "ctrl+c"}, 3));
    EXPECT_EQ(xclip("timeout 10 xclip -o -selection clipboard").out, "T\xC5\xB1");
}

TEST_F(Clipboard, XclipsTextPastesIntoTheField) {
    ASSERT_NO_FATAL_FAILURE(start("old"));
    const std::string pasted = "\xC3\x9Cnnep: \xC5\x91 \xC3\xA9s \xE2\x82\xAC";  // "Ünnep: ő és €"
    // xclip keeps serving the selection from the background until another
    // program takes it, or the server goes.
    const run_result set =
        xclip("printf '%s' '" + pasted + "' | timeout 10 xclip -i -selection clipboard >/dev/null 2>&1; echo $?");
    ASSERT_EQ(set.out, "0\n");
    // xclip hands its request for the selection to the server from the background: read it back first.
    std::string held;
    for (int i = 0; i < 100 && held != pasted; ++i) {
        held = xclip("timeout 10 xclip -o -selection clipboard 2>/dev/null").out;
        if (held != pasted) sleep_ms(50);
    }
    ASSERT_EQ(held, pasted) << "xclip does not hold the text";
    ASSERT_NO_FATAL_FAILURE(keys({"ctrl+a", "ctrl+v"}, 22));
    EXPECT_NE(probe->output().find("text " + pasted + "\n"), std::string::npos) << probe->output();

    // Pasted at the caret, next to what the field held: both ways in one text.
    ASSERT_NO_FATAL_FAILURE(keys({"End", "space", "ctrl+v"}, 22));
    EXPECT_NE(probe->output().find("text " + pasted + " " + pasted + "\n"), std::string::npos) << probe->output();
}

}  // namespace
