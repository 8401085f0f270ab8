// Real folders for the tests of where Quillbay may keep its files: a scratch root under /tmp
// that other users can reach, folders made in it with the mode a case needs, and the XDG
// variables a case sets.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/paths/UserFolders.h"

namespace qb::test {

// The folders of `home` with exactly these environment variables set.
inline UserFolders withVariables(const std::string& home, std::map<std::string, std::string> variables) {
    return UserFolders::fromEnvironment(home, [variables](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(std::string(name));
        if (found == variables.end()) return std::nullopt;
        return found->second;
    });
}

class ScratchFolders : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb-folders-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Others must reach the folders below, as they would a home's.
        ::chmod(root_.c_str(), 0755);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Makes root/name (and what is missing above it) and gives it `mode`.
    std::filesystem::path folder(const std::string& name, mode_t mode) {
        const std::filesystem::path path = root_ / name;
        std::filesystem::create_directories(path);
        ::chmod(path.c_str(), mode);
        return path;
    }

    std::filesystem::path root_;
};

}  // namespace qb::test
