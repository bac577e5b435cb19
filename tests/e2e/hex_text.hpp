// Bytes written as text in lower-case hex, two digits a byte ("f52080" for
// "\xF5 \x80"): how the Windows clipboard probe takes its texts on the
// command line and prints what it read, and how its test reads that back.
#pragma once

#include <string>

namespace e2e {

inline std::string hex_of(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out.push_back(digits[static_cast<unsigned char>(c) >> 4]);
        out.push_back(digits[static_cast<unsigned char>(c) & 15]);
    }
    return out;
}

// The bytes that hex writes; false when it is no such text.
inline bool bytes_of(const std::string& hex, std::string* out) {
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    if (hex.size() % 2) return false;
    out->clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

}  // namespace e2e
