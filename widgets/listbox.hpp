// A list of text items in rows 30 pixels high, a fixed number of rows at a
// time, the selected item on a red face; while the list is longer than the
// view, a white track with a black thumb runs down the right edge. The
// constructor writes the number of rows in view, and deleteElement the new
// selection and a line end, to standard output.
//   Up / Down                 move the selection; the view follows by one line
//   PgUp / PgDn, wheel        scroll one line, the selection stays
//   left press on a row       select that row's item (pointer strictly inside a slot)
//   anything else             ignored, releases and motion included
// The change notice runs after each change of the selection or of the items,
// by handle or by an operation; scrolling alone changes neither.
//
// After setNavigationKeys(true) these keys select, and after each of them the
// selection is in view, the view following by the fewest lines; a page is
// the rows in view:
//   Home / End                select the first / the last item
//   PgUp / PgDn               move the selection a page up / down, stopping at the ends
//   Up / Down                 move the selection one item
//   wheel, clicks             as above; the wheel still scrolls without selecting
//
// For long lists: setItems replaces every item at once, topItem and
// setTopItem read and set the scroll position alone, and the constructor
// with ListBox::quiet writes nothing. Disabled, the list is drawn greyed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "widget.hpp"

class ListBox : public Widget {
    // With n the number of items in container, the operations keep three rules:
    //  - view: liveContainer holds the items actualLine .. actualLine + rowNumber - 1
    //    while n > rowNumber, the whole list otherwise; liveContainerRefresh rebuilds
    //    it after every change of container or actualLine, never draw.
    //  - scroll: actualLine + rowNumber <= n while n > rowNumber, actualLine 0
    //    otherwise. ScrollUp and ScrollDown change actualLine by one line;
    //    setSelectedIndex, removeElement and clear set it within the rule.
    //  - selection: selectedItem < n while the list is not empty, 0 while it is.
    //    It need not lie in the view: scrolling leaves it alone.
    std::vector<std::string> container;
    std::vector<std::string> liveContainer;
    unsigned int rowNumber;
    unsigned int actualLine;
    unsigned int selectedItem;
    std::function<void()> onChange;
    bool navigationKeys = false;
    bool printing = true;   // false for a list box built quiet
    bool clipRows = false;  // setClipRows

    void removeAt(unsigned int index, bool print);
    void scrollTo(unsigned int line);
    void scrollIntoView(unsigned int index);
    bool navigate(int keycode);
    void drawRowsClipped(bool track) const;

public:
    ListBox(int x, int y, int sx, int sy, std::vector<std::string> c, unsigned int rn);
    // The same list box, but it never writes to standard output: neither the
    // rows in view here nor the new selection in deleteElement.
    //   ListBox log(10, 50, 580, 540, {}, 18, ListBox::quiet);
    struct Quiet {};
    static constexpr Quiet quiet{};
    ListBox(int x, int y, int sx, int sy, std::vector<std::string> c, unsigned int rn, Quiet);

    void draw() const override;
    void handle(genv::event ev) override;
    // Copies of the items [startIndex, endIndex); the caller keeps 0 <= start <= end <= n.
    virtual std::vector<std::string> subVector(int startIndex, int endIndex);
    virtual void ScrollDown();
    virtual void ScrollUp();
    virtual void addElement(std::string stringToAdd);
    virtual unsigned int getContainerSize() const;
    // Checked: an index past the end throws std::out_of_range.
    virtual std::string getContainerElement(unsigned int index) const;
    virtual void deleteElement();
    void liveContainerRefresh();

    // -1 while the list is empty.
    int getSelectedIndex() const;
    // Selects item index and scrolls it into view by the fewest lines; an
    // index past the end is ignored.
    void setSelectedIndex(unsigned int index);
    // Removes item index: the selected item as deleteElement removes it, any
    // other keeping the selection on its item. Prints nothing; an index past
    // the end is ignored.
    void removeElement(unsigned int index);
    void clear();
    void setOnChange(std::function<void()> action);
    // Off by default: Home, End and the page keys select, and the keys keep
    // the selection in view. A page is rowNumber items, at least one.
    void setNavigationKeys(bool on);

    // Replaces every item with these, rebuilding the view once, and starts
    // over as a new list box does: the first item selected and in the top
    // row. The notice runs once, unless the list was empty and stays so.
    // Pass a vector that is not needed any more with std::move, and the items
    // are not copied at all.
    void setItems(std::vector<std::string> items);

    // The index of the item in the top row: the scroll position.
    int topItem() const;
    // Scrolls so that item line is in the top row, as far as the view can
    // go: clamped to 0 .. n - rowNumber while the list is longer than the
    // view, always 0 otherwise. The selection stays, so no notice runs.
    void setTopItem(int line);

    // Off by default, when a row's frame and face may reach one row below the
    // list and its text as far right as it goes. On, the rows and the thumb
    // stay inside the frame: a row is cut at the bottom of the interior, and
    // its text ends before the frame, or before the track while it shows,
    // with the last character that fits whole; only its first line is drawn,
    // and only in a row whose face fits whole.
    void setClipRows(bool on);
};
