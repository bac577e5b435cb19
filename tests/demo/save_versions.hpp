// Numbered versions of the demo's data for the save tests that run many
// saves in child processes: version k is recognisable from its first line,
// so a file read back tells which save wrote it and whether it is whole.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo_form.hpp"
#include "listbox.hpp"
#include "numericupdown.hpp"

namespace saveversions {

inline const char* const dataFile = "widgetItems.txt";
inline const char* const confirmation = "file letrehozva!";

// Version k: the values k and -k, a first list whose length and items depend
// on k (tens of kilobytes, so that a kill or another save often lands inside
// a save), and a short second list.
inline std::vector<std::string> firstList(long long k) {
    std::vector<std::string> items;
    for (long long j = 0; j < 1500 + k % 1000; ++j)
        items.push_back("v" + std::to_string(k) + "-" + std::to_string(j) + std::string((k + j) % 40, 'x'));
    return items;
}

inline std::string versionText(long long k) {
    std::string s = std::to_string(k) + "\n" + std::to_string(-k) + "\n";
    for (const std::string& item : firstList(k)) s += item + "\n";
    return s + "fixed\n" + "last " + std::to_string(k) + "\n";
}

// Saves the widgets holding value a, value b and the items, as F1 does.
inline void saveItems(int a, int b, const std::vector<std::string>& items) {
    NumericUpDown num1(0, 0, 60, 30, a, a);
    NumericUpDown num2(0, 0, 60, 30, b, b);
    ListBox list1(0, 0, 200, 210, items, 7);
    ListBox list2(0, 0, 200, 150, {}, 5);
    makeFileFromWidgets(&num1, &num2, &list1, &list2);
}

inline void saveVersion(long long k) {
    NumericUpDown num1(0, 0, 60, 30, static_cast<int>(k), static_cast<int>(k));
    NumericUpDown num2(0, 0, 60, 30, static_cast<int>(-k), static_cast<int>(-k));
    ListBox list1(0, 0, 200, 210, firstList(k), 7);
    ListBox list2(0, 0, 200, 150, {"fixed", "last " + std::to_string(k)}, 5);
    makeFileFromWidgets(&num1, &num2, &list1, &list2);
}

// The version a file holds, or -1 when it is not one whole version.
inline long long wholeVersion(const std::string& text) {
    if (text.empty() || text.find('\n') == std::string::npos) return -1;
    long long k = 0;
    try {
        k = std::stoll(text.substr(0, text.find('\n')));
    } catch (const std::exception&) {
        return -1;
    }
    return k >= 0 && text == versionText(k) ? k : -1;
}

inline std::string readFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace saveversions
