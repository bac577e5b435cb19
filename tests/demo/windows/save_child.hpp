// What the Windows save tests share: child processes that save in a
// directory of the test's (a support::TempDir). A child is this same test
// program started again with the child flag and a role (save_child.cpp has
// the roles and the program's main); its working directory is that
// directory, its standard output a pipe the parent reads.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <string>

namespace savechild {

// Roles, each followed by its numbers on the command line:
//   once K              saves version K, printing the confirmation
//   forever BASE        prints "r", then saves versions BASE, BASE+1, ... with
//                       the confirmations thrown away, until it is killed
//   checked CHILD SAVES saves this child's versions 0 .. SAVES-1, checking at
//                       every confirmation that the file holds that save's
//                       data, then prints "confirmed wrong first-wrong"
inline const char* const childFlag = "--save-child";

// A running child; it is killed, if still running, when the object goes.
class Child {
public:
    // Starts this program as a child in role, its working directory dir.
    Child(const std::string& role, const std::filesystem::path& dir);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return process != nullptr; }
    // Up to n bytes of its output, fewer only at its end.
    std::string read(std::size_t n);
    // Everything it prints until it ends.
    std::string readAll();
    // Ends it at once, wherever it is, as a crash would, and waits until it is gone.
    bool kill();
    // Waits for it to end by itself: its exit code, or -1.
    long wait();
    HANDLE handle() const { return process; }

private:
    HANDLE process = nullptr;
    HANDLE out = nullptr;
};

// Reads a file as another program would while saves replace it, sharing it
// for reading, writing and deleting: ERROR_SUCCESS, or why it could not.
DWORD readShared(const std::filesystem::path& p, std::string* text);

}  // namespace savechild
