// The holder from /proc/locks (FileLocks); its time is fields 14 and 15 of /proc/<pid>/stat,
// counted after the command name, which may itself hold spaces and parentheses.
#include "core/config/LockHolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/paths/FileLocks.h"

namespace qb {

namespace {

template <typename Number>
bool parse(std::string_view text, Number& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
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
    // Several can only be told apart by the device, which the file system did not list: none
    // of them is sure to be the holder.
    const std::vector<pid_t> holders = FileLocks::holdersOf(info);
    if (holders.size() != 1) return {};
    const pid_t pid = holders.front();
    return {pid, pid == ::getpid() ? 0 : cpuTicksOf(pid)};
}

}  // namespace qb
