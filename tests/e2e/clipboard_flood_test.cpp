// The clipboard of a text field against other X clients that do not play
// by the rules: a client that floods the program with selection requests,
// forged or real, while it waits for a paste or sits idle owning the
// clipboard; requests that name the program's own windows or a window that
// is gone by the time of the answer; an owner that answers with more text
// than the program takes; a client that destroys the clipboard's window.
// The program keeps its second for a paste, hands on its own input at
// once after a flood, never writes onto its own windows, reads no more
// than its limit, and lets its own X errors reach its handler as before.
//
// The times bound faults of seconds with limits that a correct program
// meets many times over; each test prints what it measured.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "clipboard_flood.hpp"
#include "server_suite.hpp"
#include "x11session.hpp"

using namespace e2e;

namespace {

constexpr int f1 = 0x20001, f2 = 0x20002, f3 = 0x20003;  // genv's key_f1, key_f2 and key_f3

double seconds_between(steady::time_point a, steady::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

class ClipboardFlood : public ServerSuite {
protected:
    // The probe with `text` in its field and `options` after it, the
    // pointer over the field (so the keyboard goes there: there is no
    // window manager) and the field active.
    void start(const std::string& text, std::vector<std::string> options = {}) {
        std::vector<std::string> args = {text};
        args.insert(args.end(), options.begin(), options.end());
        handled.clear();
        probe = std::make_unique<demo>(*server, CLIPBOARD_PROBE, ::testing::TempDir(), demo_options{false, -1, args});
        std::string why;
        ASSERT_TRUE(probe->started(&why)) << why;
        ASSERT_TRUE(probe->wait_for("ready", 1, 20000)) << probe->output();
        ASSERT_EQ(server->xdotool({"mousemove", "--window", probe->window(), "150", "25", "click", "1"}).status, 0);
        peer = std::make_unique<x_peer>(server->display());
        ASSERT_TRUE(peer->connected());
    }

    // Keys through xdotool, left running; the caller reaps it.
    pid_t send_keys(const std::vector<std::string>& names) {
        std::vector<std::string> args = {"key", "--clearmodifiers"};
        args.insert(args.end(), names.begin(), names.end());
        return server->xdotool_async(args);
    }
    // Waits until the probe has handled the key whose code is `last`, up to timeout_ms.
    bool handled_key(int last, int timeout_ms) {
        return probe->wait_for("key " + std::to_string(last) + "\n", ++handled[last], timeout_ms);
    }
    void keys(const std::vector<std::string>& names, int last) {
        const pid_t pid = send_keys(names);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(handled_key(last, 30000)) << "no key " << last << " in " << probe->output();
        int status = -1;
        ASSERT_TRUE(reap(pid, 10000, &status));
    }

    // Ctrl+A, Ctrl+C: the probe owns the clipboard with its field's text; its window for that.
    Window own_the_clipboard() {
        keys({"ctrl+a", "ctrl+c"}, 3);
        Window owner = None;
        for (int i = 0; i < 100 && owner == None; ++i) {
            owner = peer->clipboard_owner();
            if (owner == None) sleep_ms(20);
        }
        return owner;
    }

    run_result xclip(const std::string& command) const {
        return run({"/bin/sh", "-c", command}, {"DISPLAY=" + server->display(), "PATH=/usr/bin:/bin"});
    }

    bool shows(const std::string& text) const {
        return probe->output().find("text " + text + "\n") != std::string::npos;
    }

    std::unique_ptr<demo> probe;
    std::unique_ptr<x_peer> peer;
    std::map<int, int> handled;
};

// Another client floods the window that owned the clipboard with 200,000
// forged requests a second, from the moment the paste asks the owner. The
// paste ends within its second all the same (a wait that answers each
// with a round trip takes ten times that), with the owner's text where
// that comes in time, and it costs no memory to speak of.
TEST_F(ClipboardFlood, APasteKeepsItsSecondUnderAFlood) {
    const struct {
        const char* what;
        int answer_ms;  // when the owner answers, -1 never
        int flood_ms;
        bool pasted;
    } rows[] = {
        {"an owner that answers after 300 ms, a 1 s flood", 300, 1000, true},
        {"an owner that never answers, a 1 s flood", -1, 1000, false},
        {"an owner that never answers, a flood that outlasts the wait", -1, 2500, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_NO_FATAL_FAILURE(start("old"));
        const Window mine = own_the_clipboard();
        ASSERT_NE(mine, static_cast<Window>(None));
        const std::string fresh = "fresh \xC3\xA9s \xC5\x91";  // "fresh és ő"
        clipboard_owner owner(server->display(), fresh, std::chrono::milliseconds(r.answer_ms));
        ASSERT_TRUE(owner.owns(5000));
        const long rss_before = peak_rss_kb(probe->pid());

        const pid_t paste = send_keys({"ctrl+v"});
        steady::time_point asked;
        ASSERT_TRUE(owner.first_request(10000, &asked)) << "the paste never asked the owner";
        long sent = 0;
        std::thread flooder([&] {
            sent = flood(server->display(), mine, flood_kind::forged, std::chrono::milliseconds(r.flood_ms), 200000);
        });
        const bool done = handled_key(22, 60000);
        const steady::time_point end = steady::now();
        // What the flood cost the paste, not what its rest costs the idle program.
        const long grew_kb = peak_rss_kb(probe->pid()) - rss_before;
        flooder.join();
        int status = -1;
        reap(paste, 10000, &status);
        ASSERT_TRUE(done) << probe->output();

        const double took = seconds_between(asked, end);
        std::printf("[ measured ] %s: the paste took %.3f s under %ld forged requests; peak memory +%ld kB\n", r.what,
                    took, sent, grew_kb);
        EXPECT_GT(sent, 1000) << "the flood hardly flooded";
        EXPECT_LT(took, 1.5) << "clipboard() must end within its second, plus a margin";
        EXPECT_EQ(shows(fresh), r.pasted) << probe->output();
        EXPECT_LT(grew_kb, 16 * 1024) << "peak memory grew by " << grew_kb << " kB";
    }
}

// While the program owns the clipboard and waits for input, a second's
// flood of requests of each kind is answered or dropped at once: the key
// pressed right after it is handled no later than after a flood of as
// many client messages that mean nothing to the clipboard, within three
// times that and half a second. Reading the flood is all it costs; a
// round trip a request costs 30 times that, and answering every real
// request 3 to 6 times. The program still gives its text after it.
TEST_F(ClipboardFlood, AnIdleOwnerHandsOnItsInputRightAfterAFlood) {
    const struct {
        const char* what;
        flood_kind kind;
    } rows[] = {
        {"forged requests", flood_kind::forged},
        {"real requests", flood_kind::real},
        {"real requests from windows gone before the answer", flood_kind::vanishing},
    };
    ASSERT_NO_FATAL_FAILURE(start("held"));
    const Window mine = own_the_clipboard();
    ASSERT_NE(mine, static_cast<Window>(None));

    // The delay after a flood of `kind`, and how many it sent.
    auto flood_then_key = [&](flood_kind kind, long* sent) {
        *sent = flood(server->display(), mine, kind, std::chrono::milliseconds(1000));
        const steady::time_point flooded = steady::now();
        const pid_t key = send_keys({"F1"});
        const bool done = key > 0 && handled_key(f1, 280000);
        const double delay = seconds_between(flooded, steady::now());
        int status = -1;
        if (key > 0) reap(key, 10000, &status);
        EXPECT_TRUE(done) << probe->output();
        return delay;
    };
    long messages = 0;
    const double reading = flood_then_key(flood_kind::unrelated, &messages);
    ASSERT_GT(messages, 1000) << "the flood hardly flooded";
    const double reading_each = reading / static_cast<double>(messages);
    std::printf("[ measured ] client messages: F1 handled %.3f s after a 1 s flood of %ld (%.2f us each)\n", reading,
                messages, reading_each * 1e6);

    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        long sent = 0;
        const double delay = flood_then_key(r.kind, &sent);
        std::printf("[ measured ] %s: F1 handled %.3f s after a 1 s flood of %ld (%.2f us each)\n", r.what, delay, sent,
                    delay / static_cast<double>(sent) * 1e6);
        EXPECT_GT(sent, 1000) << "the flood hardly flooded";
        EXPECT_LT(delay, 0.5 + 3 * reading_each * static_cast<double>(sent));
        const run_result got = xclip("timeout 10 xclip -o -selection clipboard 2>&1");
        EXPECT_EQ(got.status, 0) << describe_status(got.status) << ": " << got.out;
        EXPECT_EQ(got.out, "held");
    }
}

// Only the server passes on real selection events; a client that sends
// them itself gets no answer, and cannot talk the program out of owning
// the clipboard.
TEST_F(ClipboardFlood, ForgedSelectionEventsChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(start("old"));
    const Window mine = own_the_clipboard();
    ASSERT_NE(mine, static_cast<Window>(None));
    const Atom utf8 = peer->atom("UTF8_STRING"), forged = peer->atom("FORGED"), real = peer->atom("REAL");

    // A forged request, then a real one: the first answer is the real one's.
    peer->forge(mine, peer->window(), utf8, forged);
    peer->convert(peer->window(), utf8, real);
    XSelectionEvent answer{};
    ASSERT_TRUE(peer->next_notify(10000, &answer)) << "no answer to the real request";
    EXPECT_EQ(answer.property, real) << "the forged request was answered";
    EXPECT_EQ(peer->property(real), "old");
    EXPECT_FALSE(peer->has_property(peer->window(), forged)) << "the forged request was answered";

    // A forged SelectionClear: the program still owns the clipboard, so it
    // pastes its own text, and others still get it.
    XEvent clear{};
    clear.xselectionclear.type = SelectionClear;
    clear.xselectionclear.window = mine;
    clear.xselectionclear.selection = peer->atom("CLIPBOARD");
    clear.xselectionclear.time = CurrentTime;
    XSendEvent(peer->display(), mine, False, NoEventMask, &clear);
    XSync(peer->display(), False);
    ASSERT_NO_FATAL_FAILURE(keys({"End", "ctrl+v"}, 22));
    EXPECT_TRUE(shows("oldold")) << probe->output();
    EXPECT_EQ(xclip("timeout 10 xclip -o -selection clipboard 2>&1").out, "old");
}

// A request may name any window as the one to answer into. The program
// answers only into windows of others: its clipboard window and SDL's
// windows stay as they were.
TEST_F(ClipboardFlood, RequestsNamingTheProgramsOwnWindowsAreRefused) {
    ASSERT_NO_FATAL_FAILURE(start("old"));
    const Window mine = own_the_clipboard();
    ASSERT_NE(mine, static_cast<Window>(None));
    std::vector<Window> own = peer->tree(std::stoul(probe->window()));
    own.push_back(mine);
    const Atom hostile = peer->atom("HOSTILE"), marker = peer->atom("MARKER");
    for (const Window w : own) peer->convert(w, peer->atom("UTF8_STRING"), hostile);
    // The program answers in order: once the marker's answer is here, so are the others.
    peer->convert(peer->window(), peer->atom("TARGETS"), marker);
    XSelectionEvent answer{};
    ASSERT_TRUE(peer->next_notify(10000, &answer)) << "no answer to the marker";
    EXPECT_EQ(answer.property, marker);
    for (const Window w : own) EXPECT_FALSE(peer->has_property(w, hostile)) << "window 0x" << std::hex << w;
}

// The limit on pasted text: the default is 1 MiB; a text up to the limit
// pastes, one byte more pastes nothing and leaves the field as it was, and
// a 24 MiB text is never read: the program's peak memory hardly moves.
TEST_F(ClipboardFlood, PastedTextIsBoundedByTheLimit) {
    const struct {
        const char* what;
        std::vector<std::string> options;
        std::size_t limit, size;
    } rows[] = {
        {"the default limit, a small text", {}, 1u << 20, 100},
        {"the default limit, a text of just the limit", {}, 1u << 20, 1u << 20},
        {"the default limit, a byte more", {}, 1u << 20, (1u << 20) + 1},
        {"the default limit, 24 MiB", {}, 1u << 20, 24u << 20},
        {"a limit of 10, 10 bytes", {"--limit=10"}, 10, 10},
        {"a limit of 10, 11 bytes", {"--limit=10"}, 10, 11},
        {"a limit of 0, a byte", {"--limit=0"}, 0, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_NO_FATAL_FAILURE(start("old", r.options));
        EXPECT_NE(probe->output().find("limit " + std::to_string(r.limit) + "\n"), std::string::npos)
            << probe->output();
        std::string text(r.size, 'x');
        for (std::size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
        clipboard_owner owner(server->display(), text, std::chrono::milliseconds(0));
        ASSERT_TRUE(owner.owns(5000));
        const long rss_before = peak_rss_kb(probe->pid());
        ASSERT_NO_FATAL_FAILURE(keys({"ctrl+a", "ctrl+v"}, 22));
        const long grew_kb = peak_rss_kb(probe->pid()) - rss_before;
        std::printf("[ measured ] %s: peak memory +%ld kB\n", r.what, grew_kb);
        const bool pasted = r.size <= r.limit;
        EXPECT_EQ(shows(text), pasted) << "expected the text " << (pasted ? "pasted" : "refused");
        if (!pasted) {
            EXPECT_EQ(probe->output().find("text "), std::string::npos) << "the field changed";
            EXPECT_LT(grew_kb, 8 * 1024) << "peak memory grew by " << grew_kb << " kB";
        }
    }
}

// The program's own X errors reach the handler that was there before the
// clipboard's, after a flood whose answers failed: a handler of the
// program's own sees its error and none of the clipboard's; without one,
// Xlib's default ends the program, as on any X error.
TEST_F(ClipboardFlood, TheProgramsOwnXErrorsStillReachItsHandler) {
    for (const bool own_handler : {true, false}) {
        // Over SDL2 the default behind the clipboard's handler is SDL2's,
        // and an error does not end the program: only a handler of the
        // program's own is looked at there.
        if (!own_handler && SDL_Linked_Version()->patch >= 50) continue;
        SCOPED_TRACE(own_handler ? "with a handler of the program's own" : "with Xlib's default handler");
        ASSERT_NO_FATAL_FAILURE(
            start("old", own_handler ? std::vector<std::string>{"--x-errors"} : std::vector<std::string>{}));
        const Window mine = own_the_clipboard();
        ASSERT_NE(mine, static_cast<Window>(None));
        flood(server->display(), mine, flood_kind::vanishing, std::chrono::milliseconds(200));
        ASSERT_NO_FATAL_FAILURE(keys({"F1"}, f1));
        EXPECT_EQ(probe->output().find("x error"), std::string::npos) << "the clipboard's errors reached the program";
        const pid_t key = send_keys({"F2"});
        ASSERT_GT(key, 0);
        int status = -1;
        reap(key, 10000, &status);
        if (own_handler) {
            EXPECT_TRUE(probe->wait_for("x error 3\n", 1, 20000)) << probe->output();  // BadWindow
            EXPECT_TRUE(handled_key(f2, 20000)) << probe->output();
        } else {
            EXPECT_FALSE(handled_key(f2, 5000)) << probe->output();
            EXPECT_EQ(describe_status(probe->terminate(5000)), "exit status 1");
        }
    }
}

// Another client may destroy the clipboard's window; the next copy makes
// a new one, with the clipboard's error handler in front of whatever is in
// place then, even a handler that hands errors back to the clipboard's. An
// error of the program's own goes round that circle once, to Xlib's
// handler, which ends the program, instead of round it for ever.
TEST_F(ClipboardFlood, AWindowMadeAgainLeavesNoCircleOfHandlers) {
    // Over SDL2 the handlers behind the clipboard's are SDL2's, and the
    // error does not end the program: there is no end to look for.
    if (SDL_Linked_Version()->patch >= 50) GTEST_SKIP() << "over SDL2 an X error does not end the program";
    ASSERT_NO_FATAL_FAILURE(start("old"));
    const Window first = own_the_clipboard();
    ASSERT_NE(first, static_cast<Window>(None));
    ASSERT_NO_FATAL_FAILURE(keys({"F3"}, f3));
    XDestroyWindow(peer->display(), first);
    XSync(peer->display(), False);
    ASSERT_NO_FATAL_FAILURE(keys({"ctrl+c"}, 3));
    const Window second = peer->clipboard_owner();
    EXPECT_NE(second, static_cast<Window>(None));
    EXPECT_NE(second, first);
    EXPECT_EQ(xclip("timeout 10 xclip -o -selection clipboard 2>&1").out, "old");

    const pid_t key = send_keys({"F2"});
    ASSERT_GT(key, 0);
    int status = -1;
    reap(key, 10000, &status);
    EXPECT_FALSE(handled_key(f2, 5000)) << probe->output();
    EXPECT_EQ(describe_status(probe->terminate(5000)), "exit status 1");
    std::size_t printed = 0;
    for (std::size_t at = probe->output().find("x error"); at != std::string::npos;
         at = probe->output().find("x error", at + 1))
        ++printed;
    EXPECT_EQ(printed, 1u) << probe->output();
}

}  // namespace
