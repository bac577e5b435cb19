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
// After each save a spare is kept beside the file, under the file's name
// with ".spare" (widgetItems.txt.spare): a file with the same owner, group
// and permissions whose disk blocks are reserved for at least the data just
// written, rounded up to 4 KiB. Where the disk has no room for a temporary
// file, the next save writes into the spare (grown first if the data is
// longer), flushes it and swaps it with the old file in one rename; the old
// file's blocks become the next spare. So a disk with room for the file and
// its spare still takes every save that fits in the spare and the free
// room. Where no spare can be reserved (no room for it, a file system that
// reserves no blocks, a directory that cannot be locked) there is none,
// and the save has landed all the same. Blocks that go back and forth
// between the two names are written again: a reader that keeps the file
// open while the next two saves go through the spare can see the second
// one's bytes in it (never at the name). Whatever file lies at the spare's
// name is taken for the spare and its bytes are lost; a link, a directory
// or anything else but a file with one name is left alone and is no spare.
//
// The file is never rewritten in place. A save is refused, the old file
// untouched and nothing printed, where no temporary file fits and the spare
// cannot take the data (there is none, it cannot grow to the new size, or
// there is no old file for it to replace); where the directory takes no
// new file (no write permission, or a shared one with the sticky bit and
// another user's file) or the file's owner cannot be kept; where the name
// is too long to take the temporary file's ending; and where the file has
// more than one name (hard links), since a new file would part it from the
// others. A save that would not fit the process's file-size limit is not
// begun, and a spare never grows past that limit.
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
