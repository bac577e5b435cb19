// What the demo form is made of, as its tests see it from outside: points
// strictly inside its widgets, its item lists, and the data file it writes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace demotest {

// Points strictly inside the widgets, and one that lies on none of them.
struct point {
    int x, y;
};
constexpr point on_text_box{50, 65};
constexpr point on_add{180, 65};
constexpr point on_del{250, 65};
constexpr point spin1_up{72, 97};
constexpr point spin1_down{72, 112};
constexpr point spin1_field{30, 100};
constexpr point spin2_up{72, 137};
constexpr point spin2_down{72, 152};
constexpr point spin2_field{30, 140};
constexpr point on_days{400, 100};
constexpr point on_names{400, 300};
constexpr point empty_spot{590, 590};
// row slot i of the first list box
constexpr point days_row(int i) { return {400, 10 + 30 * i + 15}; }

const std::vector<std::string> days_months = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",  "Sunday",  "January",  "February", "March",
    "April",  "May",     "June",      "July",     "August", "September", "October", "November", "December"};
const std::vector<std::string> girl_names = {"Anastasia", "Eve",  "Emily",    "Rose",
                                             "Natalie",   "Emma", "Caroline", "Keira"};

// The data file for these values and lists.
inline std::string file_of(int v1, int v2, const std::vector<std::string>& l1, const std::vector<std::string>& l2) {
    std::string s = std::to_string(v1) + "\n" + std::to_string(v2) + "\n";
    for (const auto& item : l1) s += item + "\n";
    for (const auto& item : l2) s += item + "\n";
    return s;
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace demotest
