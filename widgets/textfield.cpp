#include "textfield.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

using namespace genv;

namespace {

// The double click: the second left press at most this long after the
// first and at most this far from it on either axis.
constexpr long long doubleClickMs = 500;
constexpr int doubleClickPixels = 4;

bool isLineBreakOrTab(unsigned char c) { return c == '\n' || c == '\r' || c == '\t'; }

// Text made fit for one line (see setText), cut at `limit` characters (< 0: no limit).
std::string oneLine(const std::string& s, long long limit) {
    std::string out;
    for (std::size_t i = 0; i < s.size() && (limit < 0 || static_cast<long long>(out.size()) < limit); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (isLineBreakOrTab(c)) {
            out.push_back(' ');
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (c >= 32 && c != 127) {
            out.push_back(s[i]);
        }
    }
    return out;
}

// The letters of Windows-1250 above ASCII: below 0xC0 the twenty listed
// (Š Ś Ť Ž Ź š ś ť ž ź Ł Ą Ş Ż ł ą ş Ľ ľ ż), from 0xC0 on all but × ÷ ˙.
bool isLetterAbove127(unsigned char c) {
    static const std::string lower = "\x8A\x8C\x8D\x8E\x8F\x9A\x9C\x9D\x9E\x9F\xA3\xA5\xAA\xAF\xB3\xB9\xBA\xBC\xBE\xBF";
    if (c >= 0xC0) return c != 0xD7 && c != 0xF7 && c != 0xFF;
    return lower.find(static_cast<char>(c)) != std::string::npos;
}

// What a double click selects a run of: 0 letters, digits and '_', 1 spaces, 2 any other sign.
int wordClass(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') return 1;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return 0;
    return isLetterAbove127(c) ? 0 : 2;
}

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TextField::TextField(int x, int y, int sx, int sy, std::string inputText) : Widget(x, y, sx, sy) {
    tracksLookAs(typeid(TextField));
    std::string text = oneLine(inputText, -1);
    const int end = static_cast<int>(text.size());
    setState(std::move(text), end, end);
}

// ---- State ------------------------------------------------------------------

void TextField::setState(std::string text, int caret, int anchor) {
    IncludedText = std::move(text);
    const int n = static_cast<int>(IncludedText.size());
    caretPos = std::clamp(caret, 0, n);
    anchorPos = std::clamp(anchor, 0, n);
    fitScroll();
    lookChanged();
}

void TextField::fitScroll() const {
    const int n = static_cast<int>(IncludedText.size());
    // The scroll rule: first as far right as the caret needs, then as far
    // left as the text's end allows. Widths grow with the span, so each
    // bound is found by bisection.
    int first = std::clamp(firstShown, 0, caretPos);
    if (width(first, caretPos) > room()) {
        int lo = first + 1, hi = caretPos;  // the least first whose span fits
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (width(mid, caretPos) <= room())
                hi = mid;
            else
                lo = mid + 1;
        }
        first = lo;
    }
    if (first > 0 && width(first - 1, n) <= room()) {
        int lo = 0, hi = first - 1;  // the least first whose span to the end fits
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (width(mid, n) <= room())
                hi = mid;
            else
                lo = mid + 1;
        }
        first = lo;
    }
    firstShown = first;
}

void TextField::moveCaret(int to, bool extend) { setState(std::move(IncludedText), to, extend ? anchorPos : to); }

bool TextField::replaceRange(int from, int to, const std::string& with) {
    if (from == to && with.empty()) return false;
    std::string text = IncludedText.substr(0, static_cast<std::size_t>(from)) + with +
                       IncludedText.substr(static_cast<std::size_t>(to));
    const int at = from + static_cast<int>(with.size());
    const bool changed = text != IncludedText;
    setState(std::move(text), at, at);
    return changed;
}

bool TextField::replaceSelection(const std::string& with) {
    return replaceRange(selectionStart(), selectionEnd(), with);
}

int TextField::selectionStart() const { return std::min(caretPos, anchorPos); }

int TextField::selectionEnd() const { return std::max(caretPos, anchorPos); }

std::string TextField::selectedText() const {
    return IncludedText.substr(static_cast<std::size_t>(selectionStart()),
                               static_cast<std::size_t>(selectionEnd() - selectionStart()));
}

void TextField::select(int anchor, int caret) { setState(std::move(IncludedText), caret, anchor); }

void TextField::setText(std::string text) {
    std::string fit = oneLine(text, maxLen > 0 ? maxLen : -1);
    if (fit == IncludedText) return;
    const int end = static_cast<int>(fit.size());
    setState(std::move(fit), end, end);
    if (onChange) onChange();
}

void TextField::setMaxLength(int characters) {
    maxLen = std::max(characters, 0);
    if (maxLen == 0 || static_cast<int>(IncludedText.size()) <= maxLen) return;
    setState(IncludedText.substr(0, static_cast<std::size_t>(maxLen)), caretPos, anchorPos);
    if (onChange) onChange();
}

void TextField::setOnChange(std::function<void()> action) { onChange = std::move(action); }

// ---- Geometry ---------------------------------------------------------------
//
// The text starts two pixels inside the left edge, as in a text box, and
// the room keeps a black column between the caret at its right end and the
// frame.

int TextField::room() const { return _size_x - 5; }

int TextField::width(int from, int to) const {
    if (to <= from) return 0;
    return gout.twidth(IncludedText.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
}

int TextField::lastShown() const {
    const int n = static_cast<int>(IncludedText.size());
    int lo = firstShown, hi = n;  // the greatest end whose span fits
    while (lo < hi) {
        const int mid = hi - (hi - lo) / 2;
        if (width(firstShown, mid) <= room())
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

int TextField::boundaryX(int pos) const { return _x + 2 + width(firstShown, pos); }

// The shown boundary nearest to column x, the left one of two as near.
// With scrollPast, a column left of the text or right of its last shown
// boundary gives the boundary one character beyond, where there is one.
int TextField::boundaryAt(int x, bool scrollPast) const {
    const int last = lastShown();
    if (scrollPast && x < _x + 2 && firstShown > 0) return firstShown - 1;
    if (scrollPast && x > boundaryX(last) && last < static_cast<int>(IncludedText.size())) return last + 1;
    int best = firstShown, bestDistance = std::abs(x - boundaryX(firstShown));
    for (int p = firstShown + 1; p <= last; ++p) {
        const int d = std::abs(x - boundaryX(p));
        if (d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

// ---- Drawing ----------------------------------------------------------------

void TextField::draw() const {
    fitScroll();
    gout << move_to(_x, _y) << lookColor(255, 255, 255) << box(_size_x, _size_y);
    gout << move_to(_x + 1, _y + 1) << color(0, 0, 0) << box(_size_x - 2, _size_y - 2);
    const int last = lastShown();
    const std::string shown =
        IncludedText.substr(static_cast<std::size_t>(firstShown), static_cast<std::size_t>(last - firstShown));
    gout << move_to(_x + 2, _y + 20) << lookColor(255, 255, 255) << text(shown);
    // A disabled field takes no keys, so it shows neither caret nor selection;
    // both come back once it is enabled.
    if (!clickedOn || !enabled()) return;

    // the selection, inverted over the rows of the font's cell, inside the face
    const int from = std::max(selectionStart(), firstShown), to = std::min(selectionEnd(), last);
    const int top = std::max(_y + 20 - gout.cascent(), _y + 1);
    const int bottom = std::min(_y + 20 + gout.cdescent(), _y + _size_y - 1);
    if (from < to && top < bottom) {
        const int x0 = boundaryX(from);
        gout << move_to(x0, top) << color(255, 255, 255) << box(boundaryX(to) - x0, bottom - top);
        gout << move_to(x0, _y + 20) << color(0, 0, 0)
             << text(IncludedText.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    }

    // The caret: the stroke of the text box's marker "|", as the built-in
    // font draws it (from 3 rows below the cell's top to the baseline), on
    // the boundary's column; black where it falls on the selection.
    const bool onSelection = from < to && from <= caretPos && caretPos < to;
    const int strokeTop = std::max(_y + 20 - gout.cascent() + 3, _y + 1);
    gout << move_to(boundaryX(caretPos), strokeTop) << (onSelection ? color(0, 0, 0) : color(255, 255, 255))
         << line(0, _y + 20 - strokeTop + 1);
}

// ---- Events -----------------------------------------------------------------

void TextField::handle(event ev) {
    fitScroll();
    if (ev.type == ev_mouse) {
        handleMouse(ev);
        return;
    }
    if (ev.type != ev_key) return;

    // keys: presses only, and only while active
    if (!clickedOn || ev.keycode <= 0) return;
    if (handleKey(ev.keycode) && onChange) onChange();
}

void TextField::handleMouse(const event& ev) {
    const bool inside = is_selected(ev.pos_x, ev.pos_y);
    // left press
    if (ev.button == btn_left) {
        if (inside) {
            pressInside(ev);
        } else if (clickedOn) {
            clickedOn = false;
            lookChanged();
            dragging = false;
            lastPress.counts = false;
        }
        return;
    }
    // left release, and motion while dragging
    if (ev.button == -btn_left) dragging = false;
    if (ev.button == 0 && dragging) moveCaret(boundaryAt(ev.pos_x, true), true);
}

void TextField::pressInside(const event& ev) {
    const bool fromEvent = ev.time != 0;
    const long long when = fromEvent ? ev.time : nowMs();
    const bool isDouble = clickedOn && lastPress.counts && lastPress.fromEvent == fromEvent &&
                          when - lastPress.when >= 0 && when - lastPress.when <= doubleClickMs &&
                          std::abs(ev.pos_x - lastPress.x) <= doubleClickPixels &&
                          std::abs(ev.pos_y - lastPress.y) <= doubleClickPixels;
    lastPress = Press{!isDouble, ev.pos_x, ev.pos_y, when, fromEvent};
    if (isDouble) {
        dragging = false;
        selectWordAt(ev.pos_x);
        return;
    }
    const bool extend = clickedOn && shiftHeld();
    clickedOn = true;
    lookChanged();
    dragging = true;
    moveCaret(boundaryAt(ev.pos_x, false), extend);
}

void TextField::selectWordAt(int x) {
    if (IncludedText.empty()) return;
    // the character whose cell holds x, or the last one shown
    int at = boundaryAt(x, false);
    if (at > firstShown && boundaryX(at) > x) --at;
    at = std::min(at, static_cast<int>(IncludedText.size()) - 1);
    const int kind = wordClass(IncludedText[static_cast<std::size_t>(at)]);
    int from = at, to = at + 1;
    while (from > 0 && wordClass(IncludedText[static_cast<std::size_t>(from - 1)]) == kind) --from;
    while (to < static_cast<int>(IncludedText.size()) && wordClass(IncludedText[static_cast<std::size_t>(to)]) == kind)
        ++to;
    select(from, to);
}

// One key press of an active field; whether the text changed.
bool TextField::handleKey(int code) {
    const int n = static_cast<int>(IncludedText.size());
    const bool selection = caretPos != anchorPos;
    const bool shift = shiftHeld();
    switch (code) {
        // caret keys
        case key_left:
            moveCaret(selection && !shift ? selectionStart() : std::max(caretPos - 1, 0), shift);
            return false;
        case key_right:
            moveCaret(selection && !shift ? selectionEnd() : std::min(caretPos + 1, n), shift);
            return false;
        case key_home:
            moveCaret(0, shift);
            return false;
        case key_end:
            moveCaret(n, shift);
            return false;
        // deleting
        case key_backspace:
            return selection ? replaceSelection("") : replaceRange(std::max(caretPos - 1, 0), caretPos, "");
        case key_delete:
            return selection ? replaceSelection("") : replaceRange(caretPos, std::min(caretPos + 1, n), "");
        // the clipboard, and Ctrl+A
        case 1:
            select(0, n);
            return false;
        case 3:
            if (selection) set_clipboard(selectedText());
            return false;
        case 24:
            if (!selection) return false;
            set_clipboard(selectedText());
            return replaceSelection("");
        case 22: {
            const int kept = n - (selectionEnd() - selectionStart());
            const std::string pasted = oneLine(clipboard(), maxLen > 0 ? std::max(maxLen - kept, 0) : -1);
            return !pasted.empty() && replaceSelection(pasted);
        }
        default:
            break;
    }
    // typing
    if (code < 32 || code > 255 || code == 127) return false;
    if (maxLen > 0 && n - (selectionEnd() - selectionStart()) >= maxLen) return false;
    return replaceSelection(std::string(1, static_cast<char>(code)));
}

void TextField::focusChanged(bool gained) {
    if (!gained) dragging = false;
    if (!focusActivation()) return;
    clickedOn = gained;
    lookChanged();
    lastPress.counts = false;
}
