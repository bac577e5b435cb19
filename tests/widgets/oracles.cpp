#include "oracles.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "support.hpp"

using namespace genv;
using namespace support;

namespace rob {

namespace {

// What twidth gives for s in the built-in font: 8 pixels per byte of its longest line.
long long builtinWidth(const std::string& s) {
    long long longest = 0, current = 0;
    for (char c : s) {
        current = c == '\n' ? 0 : current + 1;
        longest = std::max(longest, current);
    }
    return 8 * longest;
}

bool onWindow(long long x, long long y) { return 0 <= x && x < 600 && 0 <= y && y < 600; }

// Whether the glyph cell k of a text whose origin is (x0, baseline) lies on
// the widget's black face (which ends at column faceRight) and on the window.
bool cellOnFace(const Rect& r, long long x0, long long baseline, long long k, long long faceRight) {
    const long long left = x0 + 8 * k;
    return left + 7 <= faceRight && onWindow(left, baseline - 13) && onWindow(left + 7, baseline + 3) &&
           baseline - 13 >= static_cast<long long>(r.y) + 1 && baseline + 3 <= static_cast<long long>(r.y) + r.h - 2;
}

std::string literal(const std::string& s) {
    std::ostringstream os;
    os << '"';
    for (unsigned char c : s) {
        if (c >= 32 && c < 127 && c != '"')
            os << c;
        else
            os << "\\x"
               << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
    }
    os << '"';
    return os.str();
}

}  // namespace

void TextModel::handle(const event& ev) {
    if (ev.type == ev_mouse) {
        if (ev.button == btn_left) active = strictlyInside(r, ev.pos_x, ev.pos_y);
        return;
    }
    if (ev.type != ev_key || !active) return;
    if (ev.keycode == key_backspace) {
        if (!typed.empty()) typed.pop_back();
    } else if (32 <= ev.keycode && ev.keycode <= 255 && roomForOneMore()) {
        typed.push_back(static_cast<char>(ev.keycode));
    }
}

// The text as drawn while active ends in the marker, and the marker counts.
bool TextModel::roomForOneMore() const { return builtinWidth(typed + "|") + 5 < r.w; }

std::string checkTextBox(TextBox& box, const TextModel& m, bool pixels) {
    const std::string got = box.getIncludedText();
    if (got != m.typed)
        return "getIncludedText gave " + literal(got) + ", expected " + literal(m.typed) +
               (m.active ? " (active)" : " (inactive)");
    // The marker rule, as drawn: the cell right after the text holds "|"
    // exactly while the box is active, and nothing follows the marker.
    if (!pixels || m.typed.find('\n') != std::string::npos) return {};
    const long long x0 = static_cast<long long>(m.r.x) + 2, baseline = static_cast<long long>(m.r.y) + 20;
    const long long faceRight = static_cast<long long>(m.r.x) + m.r.w - 2, k = m.typed.size();
    auto cell = [&](long long i, unsigned char c) -> std::string {
        if (!cellOnFace(m.r, x0, baseline, i, faceRight)) return {};
        return cellMismatch(gout, static_cast<int>(x0 + 8 * i), static_cast<int>(baseline), c, black);
    };
    std::string bad = cell(k, m.active ? '|' : ' ');
    if (bad.empty() && m.active) bad = cell(k + 1, ' ');
    if (bad.empty() && k > 0) bad = cell(k - 1, static_cast<unsigned char>(m.typed.back()));
    if (!bad.empty())
        return std::string(m.active ? "active" : "inactive") + " box, text " + literal(m.typed) + ": " + bad;
    return {};
}

int askedStep(const Rect& r, const event& ev) {
    if (ev.type == ev_key) {
        if (ev.keycode == key_up) return 1;
        if (ev.keycode == key_down) return -1;
        if (ev.keycode == key_pgup) return 10;
        if (ev.keycode == key_pgdn) return -10;
        return 0;
    }
    if (ev.type != ev_mouse || ev.button != btn_left) return 0;
    // The buttons are squares of half the height (of the signed height,
    // rounded toward zero) at the right end, up above down. A press counts
    // strictly inside one: the column where they start, the row between them
    // and the outer edges belong to neither.
    const long long half = r.h / 2, right = static_cast<long long>(r.x) + r.w, top = r.y;
    if (!(right - half < ev.pos_x && ev.pos_x < right)) return 0;
    if (top < ev.pos_y && ev.pos_y < top + half) return 1;
    if (top + half < ev.pos_y && ev.pos_y < top + r.h) return -1;
    return 0;
}

void NumModel::handle(const event& ev) {
    const int step = askedStep(r, ev);
    if (step == 0) return;
    const long long result = static_cast<long long>(value) + step;
    const bool single = step == 1 || step == -1;
    if (single ? lo <= result && result <= hi : lo < result && result < hi) value = static_cast<int>(result);
}

std::string checkNumeric(NumericUpDown& num, const NumModel& m, bool pixels) {
    const int v = num.getValue();
    std::ostringstream os;
    if (m.lo <= m.hi && (v < m.lo || v > m.hi)) {
        os << "value " << v << " left the bounds " << m.lo << ".." << m.hi;
        return os.str();
    }
    if (v != m.value) {
        os << "value " << v << ", expected " << m.value << " (bounds " << m.lo << ".." << m.hi << ")";
        return os.str();
    }
    if (!pixels) return {};
    // The shown text is the value's, up to where the buttons cover it.
    const std::string shown = std::to_string(v) + " ";
    const long long x0 = static_cast<long long>(m.r.x) + 2, baseline = static_cast<long long>(m.r.y) + 20;
    const long long buttons = static_cast<long long>(m.r.x) + m.r.w - m.r.h / 2 - 1;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (!cellOnFace(m.r, x0, baseline, k, buttons)) break;
        const std::string bad = cellMismatch(gout, static_cast<int>(x0 + 8 * k), static_cast<int>(baseline),
                                             static_cast<unsigned char>(shown[k]), black);
        if (!bad.empty()) return "value " + std::to_string(v) + " shown wrongly: " + bad;
    }
    return {};
}

void ListModel::scrollOneLine(bool down) {
    if (down && top < lastTop())
        ++top;
    else if (!down && top > 0)
        --top;
}

void ListModel::handle(const event& ev) {
    const std::uint64_t n = items.size();
    const bool key = ev.type == ev_key, mouse = ev.type == ev_mouse;
    if ((key && ev.keycode == key_pgup) || (mouse && ev.button == btn_wheelup)) {
        scrollOneLine(false);
    } else if ((key && ev.keycode == key_pgdn) || (mouse && ev.button == btn_wheeldown)) {
        scrollOneLine(true);
    } else if (key && ev.keycode == key_up) {
        if (sel == 0) return;
        --sel;
        if (sel < top) scrollOneLine(false);
    } else if (key && ev.keycode == key_down) {
        if (sel + 1 >= n) return;
        ++sel;
        if (sel >= top + rows) scrollOneLine(true);
    } else if (mouse && ev.button == btn_left) {
        // Row slot i lies strictly between the pixel rows Y + 30i and
        // Y + 30(i + 1) and strictly between the left and right edges; the
        // slots go on below the widget's height if it is short of them.
        if (!(r.x < ev.pos_x && ev.pos_x < static_cast<long long>(r.x) + r.w)) return;
        const long long dy = static_cast<long long>(ev.pos_y) - r.y;
        if (dy <= 0 || dy % 30 == 0) return;
        const std::uint64_t slot = static_cast<std::uint64_t>(dy / 30);
        if (slot < rows && top + slot < n) sel = top + slot;
    }
}

void ListModel::add(const std::string& s) { items.push_back(s); }

std::string ListModel::remove() {
    if (items.empty()) return {};
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(sel));
    const std::uint64_t n = items.size();
    sel = n == 0 ? 0 : std::min(sel, n - 1);
    if (n >= rows && sel + rows > n) scrollOneLine(false);  // among the last rows - 1 items
    if (sel >= top + rows) scrollOneLine(true);             // below the view
    // A view that showed the end of the list while the selection lay above
    // it is still one line past the end; it comes back to the last full view.
    top = std::min(top, lastTop());
    return std::to_string(sel) + "\n";
}

std::string checkList(ListBox& list, ListModel& m, bool pixels, bool everyItem) {
    const std::uint64_t n = m.items.size();
    std::ostringstream os;
    if (list.getContainerSize() != n) {
        os << "getContainerSize gave " << list.getContainerSize() << " after the adds and deletes that leave " << n;
        return os.str();
    }
    if (everyItem) {
        for (unsigned i = 0; i < n; ++i)
            if (list.getContainerElement(i) != m.items[i])
                return "item " + std::to_string(i) + " is " + literal(list.getContainerElement(i)) + ", expected " +
                       literal(m.items[i]);
        try {
            list.getContainerElement(static_cast<unsigned>(n));
            return "getContainerElement past the end returned an item";
        } catch (const std::out_of_range&) {
        }
    }
    if (!pixels) return {};

    const int X = m.r.x, Y = m.r.y, W = m.r.w, H = m.r.h;
    const std::uint64_t shown = std::min(n, m.rows);
    os << "list of " << n << " items, " << m.rows << " rows, expected view at line " << m.top << ", selection " << m.sel
       << ": ";

    // The view: exactly the first `shown` row slots are drawn.
    for (long long i = 0; i < static_cast<long long>(m.rows) && Y + 30 * i + 30 < 600; ++i) {
        const int y = static_cast<int>(Y + 30 * i);
        const bool drawn = at(X + 1, y + 29) == white && at(X + 1, y + 30) == white;
        if (static_cast<std::uint64_t>(i) < shown && !drawn) {
            os << "row " << i << " is not drawn (no white line at (" << X + 1 << ", " << y + 29 << "))";
            return os.str();
        }
        if (static_cast<std::uint64_t>(i) >= shown && y + 29 <= Y + H - 2 && at(X + 1, y + 29) != black) {
            os << "row " << i << " is drawn although only " << shown << " are in view";
            return os.str();
        }
    }

    // The scroll position, read from the thumb where the list is longer than the view.
    const bool track = at(X + W - 10, Y + 2) == white;
    if (track != (n > m.rows)) {
        os << (track ? "a scroll track is drawn" : "no scroll track is drawn");
        return os.str();
    }
    if (n > m.rows) {
        const std::uint64_t height = static_cast<unsigned>(H), step = height / n;
        if (step > 0) {
            // A pixel or more per line: the thumb moves H / n per line and is
            // H * rows / n high (a box of no height fills one pixel row).
            const std::uint64_t length = height * m.rows / n;
            const long long top = Y + static_cast<long long>(m.top * step) + 1;
            const long long bottom = top + static_cast<long long>(length == 0 ? 1 : length) - 1;
            long long firstBlack = -1;
            for (int y = Y + 1; y <= Y + H - 1 && y < 600; ++y) {
                const std::uint32_t got = at(X + W - 5, y);
                if (got == black && firstBlack < 0) firstBlack = y;
                const std::uint32_t want = top <= y && y <= bottom ? black : white;
                if (got != want) {
                    os << "the thumb at (" << X + W - 5 << ", " << y << ") expected " << hex(want) << ", got "
                       << hex(got);
                    return os.str();
                }
            }
            if (firstBlack >= 0) {
                const std::uint64_t line = static_cast<std::uint64_t>(firstBlack - Y - 1) / step;
                if (line + m.rows > n) {
                    os << "the thumb shows the view at line " << line << ", past the last full view";
                    return os.str();
                }
            }
        } else {
            // More items than the box is tall: the thumb still moves with the
            // view and stays visible, one black run on the white track.
            long long first = -1, last = -1;
            for (int y = Y + 1; y <= Y + H - 1 && y < 600; ++y) {
                const std::uint32_t got = at(X + W - 5, y);
                if (got == black && first >= 0 && last != y - 1) {
                    os << "the thumb is broken: black again at (" << X + W - 5 << ", " << y << ")";
                    return os.str();
                }
                if (got == black) {
                    if (first < 0) first = y;
                    last = y;
                } else if (got != white) {
                    os << "the track at (" << X + W - 5 << ", " << y << ") is " << hex(got);
                    return os.str();
                }
            }
            if (Y + 1 <= Y + H - 1 && first < 0) {
                os << "no thumb on the track";
                return os.str();
            }
            if (first >= 0) {
                if (m.top == 0 && first != Y + 1) {
                    os << "the first view puts the thumb at row " << first << ", not at the top " << Y + 1;
                    return os.str();
                }
                if (m.top == m.lastTop() && first == Y + 1 && last - first + 1 < H - 1) {
                    os << "the last full view leaves the thumb at the top";
                    return os.str();
                }
                if (m.seen.n == n && m.seen.y >= 0 &&
                    (m.top > m.seen.top   ? first < m.seen.y
                     : m.top < m.seen.top ? first > m.seen.y
                                          : first != m.seen.y)) {
                    os << "the thumb went from row " << m.seen.y << " at line " << m.seen.top << " to row " << first
                       << " at line " << m.top;
                    return os.str();
                }
                m.seen = {n, m.top, first};
            }
        }
    }

    // The selection: the red face marks it exactly when it is in view.
    long long red = -1;
    for (std::uint64_t i = 0; i < shown && Y + 30 * static_cast<long long>(i) + 2 < 600; ++i) {
        const int y = static_cast<int>(Y + 30 * static_cast<long long>(i) + 2);
        const std::uint32_t face = at(X + 1, y);
        if (face == selected_red) {
            if (red >= 0) {
                os << "rows " << red << " and " << i << " are both red";
                return os.str();
            }
            red = static_cast<long long>(i);
        } else if (face != black) {
            os << "row " << i << " has the face " << hex(face);
            return os.str();
        }
    }
    const long long wantRed = m.sel >= m.top && m.sel < m.top + shown ? static_cast<long long>(m.sel - m.top) : -1;
    if (red != wantRed) {
        os << "the red row is " << red << ", expected " << wantRed;
        return os.str();
    }

    // Row i shows item top + i.
    for (std::uint64_t i = 0; i < shown && Y + 30 * static_cast<long long>(i) + 23 < 600; ++i) {
        const std::string& item = m.items[m.top + i];
        const unsigned char first = item.empty() ? ' ' : static_cast<unsigned char>(item[0]);
        const std::string bad = cellMismatch(gout, X + 2, static_cast<int>(Y + 30 * i + 20), first,
                                             static_cast<long long>(i) == red ? selected_red : black);
        if (!bad.empty()) {
            os << "row " << i << " does not show item " << m.top + i << " " << literal(item) << ": " << bad;
            return os.str();
        }
    }
    return {};
}

}  // namespace rob
