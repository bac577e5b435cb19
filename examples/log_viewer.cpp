// A log of 50,000 lines and a search box over it: each change of the search
// text shows the lines that hold it (a plain, case-sensitive substring) and
// their count, in red when no line does. Tab goes between the box and the
// list; in the list Up, Down, Home, End, PgUp and PgDn select, and the wheel
// scrolls. Rows too long for the list are cut at its frame. When the window
// closes the program prints the search text and the line selected.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "form.hpp"
#include "graphics.hpp"
#include "label.hpp"
#include "listbox.hpp"
#include "textfield.hpp"

using namespace genv;

namespace {

const int lineCount = 50000;

// Line n (1 ..): its number and a clock from 08:00:00 at one line a second;
// every 7th an ERROR, of the others every 3rd a WARN and the rest INFO; the component
// by n mod 4. Errors carry a message too long for the list.
std::string logLine(int n) {
    static const char* const components[] = {"net ", "disk", "ui  ", "db  "};
    const int seconds = 8 * 3600 + n;
    char head[40];
    std::snprintf(head, sizeof head, "%05d %02d:%02d:%02d ", n, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    std::string line = head;
    line += n % 7 == 0 ? "ERROR " : n % 3 == 0 ? "WARN  " : "INFO  ";
    line += components[n % 4];
    if (n % 7 == 0)
        line += " connection to 10.0." + std::to_string(n % 256) + "." + std::to_string(n * 7 % 256) +
                " reset by peer, retrying in 5 s";
    else
        line += " request " + std::to_string(n * 37 % 1000) + " took " + std::to_string(n % 250) + " ms";
    return line;
}

}  // namespace

int main() {
    gout.open(480, 520, false);
    gout.set_title("Log");
    gin.key_repeat(500, 30);  // a held key repeats, in the box and in the list

    std::vector<std::string> log;
    log.reserve(lineCount);
    for (int n = 1; n <= lineCount; ++n) log.push_back(logLine(n));

    Label searchCaption(10, 10, 0, 0, "Find");
    TextField search(60, 10, 250, 30, "");
    search.setMaxLength(40);
    Label count(320, 10, 0, 0, "");
    ListBox lines(10, 50, 460, 450, {}, 15, ListBox::quiet);  // 15 rows of 30 pixels, filled by the filter
    lines.setClipRows(true);
    lines.setNavigationKeys(true);

    const auto filter = [&] {
        const std::string wanted = search.getText();
        std::vector<std::string> matches;
        if (wanted.empty()) {
            matches = log;
        } else {
            for (const std::string& line : log)
                if (line.find(wanted) != std::string::npos) matches.push_back(line);
        }
        const std::size_t found = matches.size();
        lines.setItems(std::move(matches));
        if (found == 0) {
            count.setText("no line matches");
            count.setColor(255, 0, 0);
        } else {
            count.setText(std::to_string(found) + (wanted.empty() ? " lines" : " found"));
            count.setColor(255, 255, 255);
        }
    };
    search.setOnChange(filter);
    filter();

    Form form;
    form.setBackground(0, 0, 0);    // the count's text changes length
    form.setTabFocus(true);         // Tab: the box, the list
    form.setFocusOnClick(true);     // the pointer passing over the list leaves the keys in the box
    form.setFocusActivation(true);  // the box shows its caret whenever it has the focus
    form.setFocusMarker(true);
    form.add(searchCaption);
    form.add(search);
    form.add(count);
    form.add(lines);
    form.setFocus(search);
    form.run();  // until the window's close

    std::cout << "search: \"" << to_utf8(search.getText()) << "\"\n";
    const int selected = lines.getSelectedIndex();
    std::cout << "selected: " << (selected < 0 ? "none" : lines.getContainerElement(selected)) << '\n';
    return 0;
}
