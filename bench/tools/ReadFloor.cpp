// A floor of the command-line benchmark for commands that read a large config.toml: reads the
// file into memory as the tool does (one read into a buffer of the file's size) and writes a
// line for each web-app table in it, with nothing parsed or decoded. No reader of the file can
// cost less. Only the C library, as the do-nothing program: what it costs is the reading.
//
//   qb_bench_read_floor FILE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return 1;
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    auto* text = static_cast<char*>(std::calloc(size + 1, 1));
    auto* out = static_cast<char*>(std::malloc(size + 1));
    if (text == nullptr || out == nullptr) return 1;
    std::size_t used = 0;
    for (ssize_t count; used < size && (count = ::read(fd, text + used, size - used)) > 0;) used += static_cast<std::size_t>(count);
    std::size_t written = 0;
    constexpr char header[] = "\n[apps.";
    for (const char* at = std::strstr(text, header); at != nullptr; at = std::strstr(at + 1, header)) {
        const char* name = at + sizeof header - 1;
        const char* end = std::strchr(name, ']');
        if (end == nullptr) break;
        std::memcpy(out + written, name, static_cast<std::size_t>(end - name));
        written += static_cast<std::size_t>(end - name);
        out[written++] = '\n';
    }
    return ::write(STDOUT_FILENO, out, written) == static_cast<ssize_t>(written) ? 0 : 1;
}
