// A settings dialog: a name, a font size and two check boxes, and behind an
// "Advanced" box a section that shows only while it is ticked. Apply is
// greyed, and no Tab stop, until a field differs from the settings in force;
// it puts them in force and greys again, as does changing a field back. OK
// applies and ends the dialog, Cancel ends it as it is. The name field edits
// as text fields do elsewhere: the caret keys, Shift to select, Ctrl+A, and
// Ctrl+X/C/V through the clipboard other programs share. The program prints
// the settings in force when it ends.
#include <functional>
#include <initializer_list>
#include <iostream>
#include <string>

#include "button.hpp"
#include "checkbox.hpp"
#include "form.hpp"
#include "graphics.hpp"
#include "label.hpp"
#include "numericupdown.hpp"
#include "textfield.hpp"

using namespace genv;

namespace {

struct Settings {
    std::string name;
    int fontSize = 12;
    bool sounds = true;
    int cacheMegabytes = 64;
    bool logFile = false;

    bool operator==(const Settings& o) const {
        return name == o.name && fontSize == o.fontSize && sounds == o.sounds && cacheMegabytes == o.cacheMegabytes &&
               logFile == o.logFile;
    }
    bool operator!=(const Settings& o) const { return !(*this == o); }
};

void print(const Settings& s) {
    const auto onOff = [](bool on) { return on ? "on" : "off"; };
    std::cout << "name: " << to_utf8(s.name) << '\n'
              << "font size: " << s.fontSize << '\n'
              << "sounds: " << onOff(s.sounds) << '\n'
              << "cache: " << s.cacheMegabytes << " MB\n"
              << "log file: " << onOff(s.logFile) << '\n';
}

}  // namespace

int main() {
    gout.open(420, 320, false);
    gout.set_title("Settings");
    gin.key_repeat(500, 30);  // a held key repeats in the name field

    Settings inForce;
    inForce.name = from_utf8("Réka");  // the source is UTF-8, the toolkit's text Windows-1250

    Label nameCaption(20, 15, 0, 0, "Name");
    TextField name(130, 15, 270, 30, inForce.name);
    name.setMaxLength(24);
    Label fontCaption(20, 55, 0, 0, "Font size");
    NumericUpDown fontSize(130, 55, 80, 30, 8, 32);
    fontSize.setValue(inForce.fontSize);
    CheckBox sounds(130, 100, 20, 20);
    sounds.setChecked(inForce.sounds);
    Label soundsCaption(160, 98, 0, 0, "Sounds");
    CheckBox advanced(130, 135, 20, 20);
    Label advancedCaption(160, 133, 0, 0, "Advanced");

    Label cacheCaption(20, 175, 0, 0, "Cache (MB)");
    NumericUpDown cache(130, 175, 80, 30, 16, 1024);
    cache.setValue(inForce.cacheMegabytes);
    CheckBox logFile(130, 220, 20, 20);
    Label logFileCaption(160, 218, 0, 0, "Write a log file");
    Widget* const advancedSection[] = {&cacheCaption, &cache, &logFile, &logFileCaption};

    Form form;
    const auto shown = [&] {
        Settings s;
        s.name = name.getText();
        s.fontSize = fontSize.getValue();
        s.sounds = sounds.is_checked();
        s.cacheMegabytes = cache.getValue();
        s.logFile = logFile.is_checked();
        return s;
    };
    std::function<void()> refresh;  // Apply greyed while nothing differs; set once Apply is there
    Button ok(220, 275, 80, 30, "OK", [&] {
        inForce = shown();
        form.stop();
    });
    Button cancel(310, 275, 90, 30, "Cancel", [&] { form.stop(); });
    Button apply(130, 275, 80, 30, "Apply", [&] {
        inForce = shown();
        refresh();
        form.setFocus(ok);  // Apply greys; the keys go on to OK
    });
    refresh = [&] { apply.setEnabled(shown() != inForce); };
    for (Button* b : {&apply, &ok, &cancel}) {
        b->setKeyboardPress(true);  // Enter or Space on the focused button...
        b->setActOnRelease(true);   // ...acts on its release, as a click does
    }

    name.setOnChange(refresh);
    fontSize.setOnChange(refresh);
    sounds.setOnChange(refresh);
    cache.setOnChange(refresh);
    logFile.setOnChange(refresh);
    const auto showAdvanced = [&] {
        for (Widget* w : advancedSection) w->setVisible(advanced.is_checked());
    };
    advanced.setOnChange(showAdvanced);
    showAdvanced();
    refresh();

    form.setBackground(0, 0, 0);    // a hidden section leaves nothing behind
    form.setTabFocus(true);         // Tab passes over labels, hidden widgets and a greyed Apply
    form.setFocusOnClick(true);     // the pointer passing over a widget leaves the focus alone
    form.setFocusActivation(true);  // the name field shows its caret whenever it has the focus
    form.setFocusMarker(true);
    for (Widget* w : std::initializer_list<Widget*>{&nameCaption, &name, &fontCaption, &fontSize, &sounds,
                                                    &soundsCaption, &advanced, &advancedCaption, &cacheCaption, &cache,
                                                    &logFile, &logFileCaption, &apply, &ok, &cancel})
        form.add(*w);
    form.setFocus(name);
    form.run();  // until OK, Cancel or the window's close

    print(inForce);
    return 0;
}
