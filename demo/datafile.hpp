// The demo's data file: both values and both lists, written on F1.
#pragma once

#include "listbox.hpp"
#include "numericupdown.hpp"

// Rewrites widgetItems.txt in the working directory: the two values, then
// every item of both lists, one per line. The new contents are written to a
// temporary file of this save's own beside it and renamed over it, so the
// file is always one whole version that a save finished; the file keeps its
// owner, group and permissions, and a new one gets 0666 less the umask.
// Saves of one file by several processes take turns, through a lock on the
// file's directory held from the first byte written to the confirmation.
// A link at the name is written through, to the file the links end at (made
// there if it is missing), in that file's directory. A file this process may
// not write is left as it is, and so is anything at the name but a file.
// Where the directory takes no new file (or not with the file's owner), the
// disk has no room for a second copy, or the file has more than one name,
// the file is rewritten in place instead, without that guarantee against a
// crash; that rewrite is not begun when the new contents would not fit.
// "file letrehozva!" is printed only when everything was written and flushed
// and the file holds this save's data. A save that cannot be done leaves the
// old file untouched and prints nothing; one that would not fit the
// file-size limit is not begun.
void makeFileFromWidgets(NumericUpDown* num1, NumericUpDown* num2, ListBox* list1, ListBox* list2);

// For the whole run: a write past the process's file-size limit fails with
// EFBIG instead of ending the program with SIGXFSZ. Under SDL2 the OpenGL
// driver preallocates its shader cache as the window opens, more than a
// small limit allows; it copes with the failure, the save never gets there.
void ignoreFileSizeSignal();
