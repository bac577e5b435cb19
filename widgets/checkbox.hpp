// A box with a white frame two pixels wide around a black interior; while
// ticked, a white X of two-pixel strokes is drawn corner to corner inside it.
// It has no caption: put a Label beside it. Disabled, the frame and the X
// are grey.
//   left press strictly inside     tick / clear
//   Enter, Space (focused)         tick / clear
//   anything else                  ignored (releases, motion, other buttons and keys)
// setChecked sets the state; the change notice runs after each change, by
// handle or by setChecked.
#pragma once

#include <functional>

#include "widget.hpp"

class CheckBox : public Widget {
protected:
    bool _checked;  // only handle and setChecked change it; starts clear

public:
    CheckBox(int x, int y, int sx, int sy);

    void draw() const override;
    void handle(genv::event ev) override;
    virtual bool is_checked() const;

    void setChecked(bool checked);
    void setOnChange(std::function<void()> action);

private:
    std::function<void()> onChange;
};
