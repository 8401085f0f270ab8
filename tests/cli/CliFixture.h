// A temporary home folder for one run of the built quillbay-cli, with helpers for its files and
// for running the program there.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "core/paths/QuillbayPaths.h"

// Runs the built command-line program in a throwaway home folder and hands back its exit code and
// both output streams for comparison. GoogleTest builds a new fixture object for each test, so no
// test sees the files of another. A test usually writes files below home(), calls run(), compares
// the result with ok() or failed(), then reads the files back. The program gets a newly built
// environment, so the developer's own settings stay out of the result.
extern char** environ;

namespace qb::test {

inline void PrintTo(const ToolResult& result, std::ostream* os) {
    *os << "exit " << result.exitCode << ", stdout \"" << result.stdout << "\", stderr \"" << result.stderr << "\"";
}

inline bool operator==(const ToolResult& a, const ToolResult& b) {
    return a.exitCode == b.exitCode && a.stdout == b.stdout && a.stderr == b.stderr;
}

inline std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, so only a comparison with non-empty
    // text shows that it exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    // The stream below does not create folders, and its failure would go unnoticed here.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // the tool starts.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline bool exists(const std::string& path) {
    struct stat status {};
    // lstat looks at the link itself, so a dangling link counts as existing.
    return ::lstat(path.c_str(), &status) == 0;
}

inline ino_t inodeOf(const std::string& path) {
    struct stat status {};
    // 0 stands for "no such file".
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class CliTest : public testing::Test {
protected:
    CliTest() {
        // Short, so the socket path stays well within the address limit.
        char name[] = "/tmp/qbcli-XXXXXX";
        // mkdtemp fills in the X's in place, which is why the name is a writable array.
        if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
        home_ = name;
    }
    ~CliTest() override {
        // With an error code remove_all reports failure instead of throwing, and a throwing
        // destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    const std::string& home() const { return home_; }
    std::string path(const std::string& name) const { return home_ + "/" + name; }
    std::string configPath() const { return QuillbayPaths::configFile(UserFolders(home_)); }
    std::string socketPath() const { return QuillbayPaths::resolvedSocketFile(UserFolders(home_)); }

    // The whole environment of the program: the temporary home, a plain PATH and the
    // sanitizers' settings of this process.
    std::vector<std::string> environment() const {
        std::vector<std::string> list{"HOME=" + home_, "PATH=/usr/bin:/bin"};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            if (text.starts_with("ASAN_OPTIONS=") || text.starts_with("UBSAN_OPTIONS=") ||
                text.starts_with("LSAN_OPTIONS=")) {
                list.emplace_back(text);
            }
        }
        return list;
    }

    ToolOptions options() const {
        ToolOptions options;
        options.environment = environment();
        options.workingDirectory = home_;
        return options;
    }

    ToolResult run(const std::vector<std::string>& arguments) const { return runTool(QB_CLI_PROGRAM, arguments, options()); }
    // These options replace the default ones entirely, so start from options() and change that, or
    // the temporary home is lost.
    ToolResult run(const std::vector<std::string>& arguments, const ToolOptions& options) const {
        return runTool(QB_CLI_PROGRAM, arguments, options);
    }

private:
    std::string home_;
};

// Comparing with ok() also demands an empty standard error, as failed() demands an empty standard
// output.
inline ToolResult ok(std::string stdout) { return ToolResult{0, std::move(stdout), ""}; }
inline ToolResult failed(int exitCode, std::string stderr) { return ToolResult{exitCode, "", std::move(stderr)}; }

}  // namespace qb::test
