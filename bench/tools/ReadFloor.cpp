// A floor of the command-line benchmark for commands that read a large config.toml: reads the
// file into memory as the tool does (one read into a buffer of the file's size) and writes a
// line for each web-app table in it, with nothing parsed or decoded. No reader of the file can
// cost less.
//
//   qb_bench_read_floor FILE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return 1;
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t used = 0;
    for (ssize_t count; (count = ::read(fd, text.data() + used, text.size() - used)) > 0;) used += static_cast<std::size_t>(count);
    text.resize(used);
    std::string out;
    constexpr std::string_view header = "\n[apps.";
    for (std::size_t at = text.find(header); at != std::string::npos; at = text.find(header, at + 1)) {
        const std::size_t end = text.find(']', at);
        out.append(text, at + header.size(), end - at - header.size());
        out += '\n';
    }
    return ::write(STDOUT_FILENO, out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1;
}
