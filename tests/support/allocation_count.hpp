// Heap allocations of the whole program, counted by a replaced global
// operator new: a program that links allocation_count.cpp counts them.
#pragma once

namespace support {

// Calls of operator new since the program started.
long allocation_count();

}  // namespace support
