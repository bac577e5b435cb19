// The README's tour shows the code of examples/tour.cpp, which the build
// compiles: every code block of the tour names the parts it shows, and must
// hold exactly those parts, unindented, one blank line between two parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const char* path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

std::string trim_front(const std::string& s) { return s.substr(std::min(s.find_first_not_of(' '), s.size())); }

// The parts of the source: name -> lines, less the indentation of the part's opening line.
std::map<std::string, std::string> parts_of(const std::vector<std::string>& source) {
    std::map<std::string, std::string> parts;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const std::string head = trim_front(source[i]);
        if (!starts_with(head, "// tour: ")) continue;
        const std::size_t indent = source[i].size() - head.size();
        std::string body;
        for (++i; i < source.size() && trim_front(source[i]) != "// end of tour part"; ++i) {
            const std::string& line = source[i];
            body += (line.size() >= indent ? line.substr(indent) : trim_front(line)) + "\n";
        }
        parts[head.substr(9)] = body;
    }
    return parts;
}

TEST(ReadmeTour, EveryCodeBlockOfTheTourIsTheCompiledCode) {
    const std::vector<std::string> readme = lines_of(README_MD);
    const std::map<std::string, std::string> parts = parts_of(lines_of(TOUR_CPP));
    ASSERT_FALSE(readme.empty()) << README_MD;
    ASSERT_FALSE(parts.empty()) << TOUR_CPP;

    const std::string marker = "<!-- from examples/tour.cpp:";
    std::map<std::string, int> shown;
    bool in_tour = false;
    for (std::size_t i = 0; i < readme.size(); ++i) {
        if (starts_with(readme[i], "## ")) in_tour = readme[i] == "## A short tour";
        if (!in_tour || readme[i] != "```cpp") continue;
        ASSERT_TRUE(i > 0 && starts_with(readme[i - 1], marker))
            << "README.md line " << i + 1 << ": a code block of the tour without the parts it shows";

        // The names between the marker and "-->".
        std::istringstream names(readme[i - 1].substr(marker.size()));
        std::string want;
        for (std::string name; names >> name && name != "-->";) {
            const auto part = parts.find(name);
            ASSERT_NE(part, parts.end()) << "README.md line " << i << ": no part \"" << name << "\" in tour.cpp";
            want += (want.empty() ? "" : "\n") + part->second;
            ++shown[name];
        }
        std::string got;
        for (++i; i < readme.size() && readme[i] != "```"; ++i) got += readme[i] + "\n";
        EXPECT_EQ(got, want) << "README.md, the block ending on line " << i + 1;
    }
    for (const auto& part : parts) EXPECT_EQ(shown[part.first], 1) << "tour.cpp's part \"" << part.first << "\"";
}

}  // namespace
