// Numbered versions of the demo's data for the save tests that run many
// saves in child processes: version k is recognisable from its first line,
// so a file read back tells which save wrote it and whether it is whole.
// And data of a size given to the byte, for the tests that fill a disk.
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

// Items whose data file, after the values a and b, is exactly size bytes
// (more than the two values take): lines of letter.
inline std::vector<std::string> itemsOfSize(std::size_t size, int a, int b, char letter) {
    std::size_t left = size - (std::to_string(a) + "\n" + std::to_string(b) + "\n").size();
    std::vector<std::string> items;
    for (; left >= 100; left -= 100) items.push_back(std::string(99, letter));
    if (left > 0) items.push_back(std::string(left - 1, letter));
    return items;
}

// The data file that saveItems(a, b, items) writes.
inline std::string textOf(int a, int b, const std::vector<std::string>& items) {
    std::string s = std::to_string(a) + "\n" + std::to_string(b) + "\n";
    for (const std::string& item : items) s += item + "\n";
    return s;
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
