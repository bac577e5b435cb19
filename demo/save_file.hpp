// How the data file reaches the disk: the one part of the demo that each
// system does its own way, in posix/save_file.cpp and windows/save_file.cpp.
#pragma once

#include <string>

// Makes the file at name hold data, exactly those bytes, so that a crash at
// any moment leaves it one whole version, the old one or this save's: the
// file is replaced by a whole new one, never rewritten in place. Where the
// disk has no room for the new file beside the old one, a POSIX system
// writes the spare that the last save reserved beside it (datafile.hpp).
// Saves of one file by several processes take turns through a lock that is
// held from before the first byte is written until the save is over. While
// it is still held, and only when the data is in the file, flushed, and the
// name holds the file this save made, confirm is called; true then. A save
// that cannot be done returns false without calling it and leaves the old
// file as it was; a read-only file and anything at the name but a file are
// left alone.
bool saveFileAtomically(const char* name, const std::string& data, void (*confirm)());

// For the whole run: a write past the process's file-size limit fails with
// EFBIG instead of ending the program with SIGXFSZ. Under SDL2 the OpenGL
// driver preallocates its shader cache as the window opens, more than a
// small limit allows; it copes with the failure, the save never gets there.
// Where there is no such signal it does nothing.
void ignoreFileSizeSignal();
