// A bounded integer: a framed field showing the value, with an up and a down
// button stacked at its right end, each a square of half the height marked
// with a chevron. It starts at its lower bound and never steps past a bound.
//   left press on the up / down button, Up / Down    one step, reaching the bound exactly
//   PgUp / PgDn                                      ten steps, only if the result stays strictly inside
//   anything else                                    refreshes the shown text only
// setValue sets it, clamped to the bounds. The change notice runs after each
// change of the value by handle or setValue; incValue and decValue are the
// raw steps and, like the shown text, tell nobody. Disabled, the frames,
// the value and the chevrons are drawn grey.
#pragma once

#include <functional>
#include <string>

#include "widget.hpp"

class NumericUpDown : public Widget {
    // handle keeps minValue <= numericValue <= maxValue once it holds; the
    // bounds are never compared with each other, so with minValue > maxValue
    // the value simply stays at minValue. stringValue is what draw shows: the
    // text of numericValue after the constructor and after every handle, but
    // not after a direct incValue or decValue until setStringValue runs.
    int numericValue;
    int minValue;
    int maxValue;
    std::string stringValue;
    std::function<void()> onChange;

public:
    NumericUpDown(int x, int y, int sx, int sy, int minv, int maxv);

    void draw() const override;
    void handle(genv::event ev) override;
    virtual void incValue(int i);
    virtual void decValue(int i);
    virtual void setStringValue();
    virtual int getValue() const;
    // Strictly inside the upper / lower button: the column where the buttons
    // start, the row between them and the outer edges belong to neither.
    virtual bool onUp(int pos_x, int pos_y);
    virtual bool onDown(int pos_x, int pos_y);

    // Clamped to [minValue, maxValue]; with minValue > maxValue the value stays at minValue.
    void setValue(int value);
    int getMinValue() const;
    int getMaxValue() const;
    void setOnChange(std::function<void()> action);
};
