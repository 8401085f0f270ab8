// A folder on a small file system that is full: a 64 KiB tmpfs (or one of another size)
// mounted over it and filled to the last block (or left with its room), after the files a test needs were written into it. Mounting needs root and
// the right to mount (CI's container may lack it); mount() then says no and the test injects
// its write failure some other way. Unmounted when the object goes.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace qb::test {

class FullDisk {
public:
    FullDisk() = default;
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk() {
        if (!folder_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
    }

    // Mounts a file system of `size` over `folder` (made when missing), writes `files` (name,
    // bytes) into it and, with `fill`, fills the rest. False when nothing could be mounted.
    bool mount(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files,
               const std::string& size = "64k", bool fill = true) {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + size + ",mode=0755";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) return false;
        folder_ = folder;
        for (const auto& [name, bytes] : files) std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        if (!fill) return true;
        const int filler = ::open((folder + "/.filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::string block(4096, 'x');
        while (filler >= 0 && ::write(filler, block.data(), block.size()) > 0) {
        }
        if (filler >= 0) ::close(filler);
        return true;
    }

private:
    std::string folder_;
};

}  // namespace qb::test
