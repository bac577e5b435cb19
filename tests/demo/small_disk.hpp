// A small disk of a test's own: a tmpfs mounted in a mount namespace of the
// calling child process's own (root's, or one in a user namespace of its own
// otherwise), so that nothing outlives the child.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace smalldisk {

// What a child hands back when it could not have its disk.
inline const char* const skipMark = "SKIP ";

inline bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

// In the child: a tmpfs with these mount options at dir. An empty string
// when that worked, else skipMark and why not.
inline std::string mountSmallDisk(const std::filesystem::path& dir, const std::string& options) {
    if (::getuid() != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string(skipMark) + "no user namespace: " + std::strerror(errno);
        if (!writeText("/proc/self/setgroups", "deny") ||
            !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return std::string(skipMark) + "no identity in the user namespace";
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return std::string(skipMark) + "no mount namespace: " + std::strerror(errno);
    }
    // Keeps the tmpfs from showing outside this namespace. Inside a chroot
    // "/" is no mount point and this fails; a tmpfs that shows outside then
    // is unmounted there by the parent (unmountIfShown).
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string(skipMark) + "no tmpfs: " + std::strerror(errno);
    return "";
}

// In the parent, once the child is gone: a tmpfs of the child's that shows
// in this namespace too is unmounted.
inline void unmountIfShown(const std::filesystem::path& dir) {
    struct stat here {
    }, above{};
    if (::stat(dir.c_str(), &here) == 0 && ::stat((dir / "..").c_str(), &above) == 0 && here.st_dev != above.st_dev)
        ::umount2(dir.c_str(), MNT_DETACH);
}

inline bool skipped(const std::string& childSaid) { return childSaid.rfind(skipMark, 0) == 0; }

}  // namespace smalldisk
