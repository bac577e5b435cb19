// The demo's data file: both values and both lists, written on F1.
#pragma once

#include "listbox.hpp"
#include "numericupdown.hpp"
#include "save_file.hpp"  // ignoreFileSizeSignal, called once as the program starts

// Rewrites widgetItems.txt in the working directory: the two values, then
// every item of both lists, one per line, "\n" at each end on every system.
// The file is always one whole version that a save finished, and saves of
// one file by several processes take turns, through a lock held from the
// first byte written to the confirmation (saveFileAtomically).
//
// On POSIX systems the new contents go to a temporary file of this save's
// own beside the file, renamed over it under a lock on the file's directory;
// the file keeps its owner, group and permissions, and a new one gets 0666
// less the umask. A link at the name is written through, to the file the
// links end at (made there if it is missing), in that file's directory.
// Where the directory takes no new file (or not with the file's owner), the
// disk has no room for a second copy, or the file has more than one name,
// the file is rewritten in place instead, without that guarantee against a
// crash; that rewrite is not begun when the new contents would not fit. A
// save that would not fit the process's file-size limit is not begun.
//
// On Windows the temporary file, written through to the disk, is renamed
// over the old one under a named mutex for the file's path, after it took
// over the old file's hidden, system and not-indexed attributes, its
// creation time and its access list (its owner is the saving user). A link
// at the name is written through to the file it leads to. A read-only file
// is left as it is. A full disk, or a directory that takes no new file,
// leaves the old file whole and unsaved: nothing is rewritten in place, and
// so the other names of a file with more than one (hard links) keep the
// old data.
//
// "file letrehozva!" is printed only when everything was written and flushed
// and the file holds this save's data. A file this process may not write is
// left as it is, and so is anything at the name but a file. A save that
// cannot be done leaves the old file untouched and prints nothing.
void makeFileFromWidgets(NumericUpDown* num1, NumericUpDown* num2, ListBox* list1, ListBox* list2);
