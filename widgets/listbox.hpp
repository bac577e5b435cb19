// A list of text items in rows 30 pixels high, a fixed number of rows at a
// time, the selected item on a red face; while the list is longer than the
// view, a white track with a black thumb runs down the right edge. The
// constructor writes the number of rows in view, and deleteElement the new
// selection and a line end, to standard output.
//   Up / Down                 move the selection; the view follows by one line
//   PgUp / PgDn, wheel        scroll one line, the selection stays
//   left press on a row       select that row's item (pointer strictly inside a slot)
//   anything else             ignored, releases and motion included
#pragma once

#include <string>
#include <vector>

#include "widget.hpp"

class ListBox : public Widget {
    // With n the number of items in container, the operations keep three rules:
    //  - view: liveContainer holds the items actualLine .. actualLine + rowNumber - 1
    //    while n > rowNumber, the whole list otherwise; liveContainerRefresh rebuilds
    //    it after every change of container or actualLine, never draw.
    //  - scroll: actualLine + rowNumber <= n while n > rowNumber, actualLine 0
    //    otherwise. Only ScrollUp and ScrollDown change actualLine.
    //  - selection: selectedItem < n while the list is not empty, 0 while it is.
    //    It need not lie in the view: scrolling leaves it alone.
    std::vector<std::string> container;
    std::vector<std::string> liveContainer;
    unsigned int rowNumber;
    unsigned int actualLine;
    unsigned int selectedItem;

public:
    ListBox(int x, int y, int sx, int sy, std::vector<std::string> c, unsigned int rn);

    void draw() const override;
    void handle(genv::event ev) override;
    // Copies of the items [startIndex, endIndex); the caller keeps 0 <= start <= end <= n.
    virtual std::vector<std::string> subVector(int startIndex, int endIndex);
    virtual void ScrollDown();
    virtual void ScrollUp();
    virtual void addElement(std::string stringToAdd);
    virtual unsigned int getContainerSize();
    // Checked: an index past the end throws std::out_of_range.
    virtual std::string getContainerElement(unsigned int index);
    virtual void deleteElement();
    void liveContainerRefresh();
};
