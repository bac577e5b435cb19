// The demo's data file: both values and both lists, written on F1.
#pragma once

#include "listbox.hpp"
#include "numericupdown.hpp"

// Rewrites widgetItems.txt in the working directory: the two values, then
// every item of both lists, one per line. The new contents are written to a
// temporary file beside it and renamed over it, so the file is always a
// whole old or a whole new version; the file keeps its owner, group and
// permissions, and a new one gets 0666 less the umask. A file this process
// may not write is left as it is. Where the directory takes no new file (or
// not with the file's owner) but the file itself is writable, the file is
// rewritten in place instead, without that guarantee against a crash.
// "file letrehozva!" is printed only when everything was written and flushed.
// A save that cannot be done leaves the old file untouched and prints
// nothing; one that would not fit the file-size limit is not begun.
void makeFileFromWidgets(NumericUpDown* num1, NumericUpDown* num2, ListBox* list1, ListBox* list2);

// For the whole run: a write past the process's file-size limit fails with
// EFBIG instead of ending the program with SIGXFSZ. Under SDL2 the OpenGL
// driver preallocates its shader cache as the window opens, more than a
// small limit allows; it copes with the failure, the save never gets there.
void ignoreFileSizeSignal();
