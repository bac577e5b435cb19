// The spare that the save keeps beside a data file, as the save tests see it
// from outside: a regular file of one name under the data file's name with
// ".spare", with the data file's owner, group and permissions, and disk
// blocks for at least the data file's bytes.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace sparecheck {

inline std::string spareOf(const std::string& file) { return file + ".spare"; }

inline std::string modeText(mode_t m) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%o", static_cast<unsigned>(m & 07777));
    return buf;
}

// "" when the spare beside file could take a save of the file's present
// size, else what is wrong with it.
inline std::string spareProblem(const std::string& file) {
    struct stat data {
    }, spare{};
    if (::stat(file.c_str(), &data) != 0) return "no data file " + file;
    if (::lstat(spareOf(file).c_str(), &spare) != 0) return "no spare beside " + file;
    if (!S_ISREG(spare.st_mode)) return "the spare is no regular file";
    if (spare.st_nlink != 1) return "the spare has " + std::to_string(spare.st_nlink) + " names";
    if (spare.st_uid != data.st_uid || spare.st_gid != data.st_gid)
        return "the spare belongs to " + std::to_string(spare.st_uid) + ":" + std::to_string(spare.st_gid) +
               ", the file to " + std::to_string(data.st_uid) + ":" + std::to_string(data.st_gid);
    if ((spare.st_mode & 07777) != (data.st_mode & 07777))
        return "the spare's mode is " + modeText(spare.st_mode) + ", the file's " + modeText(data.st_mode);
    if (static_cast<long long>(spare.st_blocks) * 512 < static_cast<long long>(data.st_size))
        return "the spare holds " + std::to_string(static_cast<long long>(spare.st_blocks) * 512) +
               " bytes of disk for a file of " + std::to_string(static_cast<long long>(data.st_size));
    return "";
}

}  // namespace sparecheck
