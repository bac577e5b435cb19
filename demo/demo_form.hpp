// The demonstration form, one pass of its event loop, and its data file.
//
//   heading, a text box with "Hozzáad" (append its text to the first list)
//   and "Töröl" (delete the selected item of the first list), two numeric
//   up-downs (5..100 and -20..50) with captions, two list boxes, and F1,
//   which saves both values and both lists to widgetItems.txt.
#pragma once

#include <vector>

#include "graphics.hpp"
#include "listbox.hpp"
#include "numericupdown.hpp"
#include "datafile.hpp"
#include "widget.hpp"

// Creates the form's widgets, appends them to w in drawing order and sets
// the four widgets whose data F1 saves.
void buildForm(std::vector<Widget*>& w, NumericUpDown*& num1, NumericUpDown*& num2, ListBox*& list1, ListBox*& list2);

// One pass of the loop for the event ev, Form's pass with every option off:
// a mouse event gives the focus to the last widget under it (a miss keeps
// the old focus, -1 for none), the focused widget handles the event, every
// widget is drawn in list order, the frame is shown (a widget whose look is
// as it was keeps its drawing, and a pass that leaves every look as it was
// shows no frame: the pixels are the same); then the press of F1 saves the
// data file.
void loopPass(const genv::event& ev, const std::vector<Widget*>& w, int& focus, NumericUpDown* num1,
              NumericUpDown* num2, ListBox* list1, ListBox* list2);
