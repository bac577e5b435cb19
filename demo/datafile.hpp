// The demo's data file: both values and both lists, written on F1.
#pragma once

#include "listbox.hpp"
#include "numericupdown.hpp"

// Rewrites widgetItems.txt in the working directory: the two values, then
// every item of both lists, one per line. The new contents are written to a
// temporary file beside it and renamed over it, so the file is always a
// whole old or a whole new version; "file letrehozva!" is printed only when
// everything was written, and on any failure the old file stays untouched.
void makeFileFromWidgets(NumericUpDown* num1, NumericUpDown* num2, ListBox* list1, ListBox* list2);
