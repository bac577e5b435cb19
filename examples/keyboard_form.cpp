// A form used from the keyboard alone, from the first key to the last: type a
// message, Tab to the list and pick whom it goes to with Up, Down, Home, End,
// PgUp and PgDn, Tab to Send and press Enter. The message box takes the focus
// back for the next one. Escape, or Enter on Close, ends the form, and the
// program prints what it sent. A red ring shows where the keys go; the mouse
// works too, but the focus moves only where it presses.
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "button.hpp"
#include "form.hpp"
#include "graphics.hpp"
#include "label.hpp"
#include "listbox.hpp"
#include "textbox.hpp"

using namespace genv;

namespace {

// Only the focused widget hears a key, so each widget that can have the
// focus hands Escape to the form, which ends run after this pass.
template <class W>
class EscapeEnds : public W {
    Form& form;

public:
    template <class... Args>
    explicit EscapeEnds(Form& f, Args&&... args) : W(std::forward<Args>(args)...), form(f) {}

    void handle(event ev) override {
        if (ev.type == ev_key && ev.keycode == key_escape)
            form.stop();
        else
            W::handle(ev);
    }
};

}  // namespace

int main() {
    gout.open(400, 280, false);
    gout.set_title("Message");

    Form form;
    std::vector<std::string> sent;

    Label messageCaption(20, 0, 0, 0, "Message");
    EscapeEnds<TextBox> message(form, 20, 25, 360, 30, "");
    Label toCaption(20, 58, 0, 0, "To");
    const std::vector<std::string> names = {"Anna", "Bence", "Csilla", "Dani",  "Emese", "Feri",
                                            "Gabi", "Hanna", "Imre",   "Jutka", "Kata",  "Laci"};
    EscapeEnds<ListBox> recipients(form, 20, 85, 250, 150, names, 5u);
    // The list box has written its rows in view, as its constructor does; the
    // messages sent follow on lines of their own.
    std::cout << std::endl;
    Label status(20, 240, 0, 0, "Escape ends");
    status.setBackground(0, 0, 0);  // the text changes: clear the old one

    EscapeEnds<Button> send(form, 290, 85, 90, 30, "Send", [&] {
        const std::string text = message.getIncludedText();
        if (text.empty()) {
            status.setText("Type a message first");
        } else {
            const std::string to = recipients.getContainerElement(recipients.getSelectedIndex());
            sent.push_back(to + ": " + text);
            status.setText("Sent to " + to);
            message.setText("");
        }
        form.setFocus(message);  // the next message is typed straight away
    });
    EscapeEnds<Button> close(form, 290, 125, 90, 30, "Close", [&] { form.stop(); });

    for (Button* b : {&send, &close}) {
        b->setKeyboardPress(true);  // Enter and Space press the focused button...
        b->setActOnRelease(true);   // ...on their release, as a click acts on its own
    }
    recipients.setNavigationKeys(true);  // Home, End, and a page at a time

    form.setTabFocus(true);         // Tab: message, list, Send, Close; labels are passed over
    form.setFocusOnClick(true);     // the pointer passing over a widget leaves the focus alone
    form.setFocusActivation(true);  // the message box shows its caret whenever it has the focus
    form.setFocusMarker(true);      // and every widget its red ring
    form.add(messageCaption);
    form.add(message);
    form.add(toCaption);
    form.add(recipients);
    form.add(status);
    form.add(send);
    form.add(close);
    form.setFocus(message);  // typing goes to the message box from the first key
    form.run();              // the first frame at once, then until Escape, Close or the window's close

    for (const std::string& line : sent) std::cout << line << '\n';
    return 0;
}
