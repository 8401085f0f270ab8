// /proc/locks lists each flock as "<n>: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> ...",
// the device numbers in hex and the inode in decimal. A holder's time is fields 14 and 15 of
// /proc/<pid>/stat, counted after the command name, which may itself hold spaces and parentheses.
#include "core/config/LockHolder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace qb {

namespace {

template <typename Number>
bool parse(std::string_view text, Number& out, int base = 10) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return error == std::errc() && end == text.data() + text.size();
}

// "<major>:<minor>:<inode>" names the file `info` describes.
bool namesFile(std::string_view field, const struct stat& info) {
    const std::size_t first = field.find(':');
    const std::size_t second = field.find(':', first == std::string_view::npos ? 0 : first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return false;
    unsigned major = 0, minor = 0;
    std::uint64_t inode = 0;
    return parse(field.substr(0, first), major, 16) && parse(field.substr(first + 1, second - first - 1), minor, 16) &&
           parse(field.substr(second + 1), inode) && major == ::major(info.st_dev) && minor == ::minor(info.st_dev) &&
           inode == info.st_ino;
}

std::uint64_t cpuTicksOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    const std::size_t name = line.rfind(')');
    if (name == std::string::npos) return 0;
    std::istringstream fields(line.substr(name + 1));
    std::string field;
    std::uint64_t ticks = 0;
    // After the name: state is field 3, utime 14 and stime 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        std::uint64_t value = 0;
        if (index >= 14 && parse(field, value)) ticks += value;
    }
    return ticks;
}

}  // namespace

LockHolder LockHolder::of(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {};
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        if (!(fields >> number >> kind >> mode >> access >> pid >> file)) continue;
        // A waiter blocked in flock is listed as "-> FLOCK ...": one field more, and not a holder.
        if (kind != "FLOCK") continue;
        int holder = 0;
        if (!parse(pid, holder) || holder <= 0 || !namesFile(file, info)) continue;
        return {holder, holder == ::getpid() ? 0 : cpuTicksOf(holder)};
    }
    return {};
}

}  // namespace qb
