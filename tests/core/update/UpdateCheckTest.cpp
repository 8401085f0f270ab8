#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/paths/QuillbayPaths.h"
#include "core/update/ServiceEndpoints.h"
#include "core/update/UpdateHTTP.h"
#include "core/update/UpdateStamp.h"
#include "core/update/UpdateWire.h"
#include "core/update/VersionNumber.h"

namespace qb {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

TEST(VersionNumber, PartsAndComparison) {
    const std::vector<std::pair<std::string, std::vector<std::int64_t>>> parts = {
        {"1.2.3", {1, 2, 3}},
        {"  V2.0\n", {2, 0}},
        {"1.2.3-beta", {1, 2, 3}},
        {"--1.4-rc-2", {1, 4}},
        {"1..x.+7", {1, 0, 7}},
        {"99999999999999999999.1", {0, 1}},
        {"", {}},
        {"---", {0}},
        {"v", {}},
    };
    for (const auto& [text, expected] : parts) EXPECT_EQ(versionParts(text), expected) << text;

    // first, second, first newer, second newer
    const std::vector<std::tuple<std::string, std::string, bool, bool>> pairs = {
        {"1.10", "1.9", true, false},
        {"1.2", "1.2.0", false, false},
        {"v2.0", "1.9.9", true, false},
        {"1.2.3-beta", "1.2.3", false, false},
        {"1.x", "1.0", false, false},
        {"1.0.1", "1", true, false},
        {"1.0.2", "1.0.2", false, false},
    };
    for (const auto& [a, b, aNewer, bNewer] : pairs) {
        EXPECT_EQ(isVersion(a, b), aNewer) << a << " vs " << b;
        EXPECT_EQ(isVersion(b, a), bNewer) << b << " vs " << a;
    }
}

TEST(UpdateWire, ShouldCheckOncePerInterval) {
    const sys_seconds last = sys_days(std::chrono::year(2026) / 12 / 16) + 10h;
    EXPECT_TRUE(UpdateWire::shouldCheck(std::nullopt, last));
    EXPECT_TRUE(UpdateWire::shouldCheck(last, last + 86400s));
    EXPECT_FALSE(UpdateWire::shouldCheck(last, last + 86399s));
    EXPECT_FALSE(UpdateWire::shouldCheck(last, last - 5s));
    EXPECT_TRUE(UpdateWire::shouldCheck(last, last + 10s, 10));
    EXPECT_EQ(UpdateWire::interval, 86400);
}

TEST(UpdateWire, UrlReplacesTheWholeQuery) {
    const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> cases = {
        {"https://example.org/feed.json", "1.0.2", "https://example.org/feed.json?version=1.0.2"},
        {"https://example.org/feed.json?channel=beta&x=1", "1.0.2", "https://example.org/feed.json?version=1.0.2"},
        {"https://example.org:8443/f?q#top", "1.0", "https://example.org:8443/f?version=1.0#top"},
        {"https://example.org/f", "1.0&admin=1 #x", "https://example.org/f?version=1.0%26admin%3D1%20%23x"},
        {"https://example.org/a%20b", "1", "https://example.org/a%20b?version=1"},
        {"/relative/feed", "1", "/relative/feed?version=1"},
        {"https://exa mple.org/", "1", std::nullopt},
        {"https://example.org/%zz", "1", std::nullopt},
        {"https://example.org:80x/", "1", std::nullopt},
        {"1http://example.org/", "1", std::nullopt},
        {"https://example.org/#a#b", "1", std::nullopt},
        {"", "1", std::nullopt},
    };
    for (const auto& [feed, version, expected] : cases) {
        EXPECT_EQ(UpdateWire::url(feed, version), expected) << feed;
    }
}

TEST(UpdateHTTP, RequestIsAGetWithTimeoutAndUserAgent) {
    EXPECT_EQ(UpdateHTTP::request("https://example.org/feed?old=1", "1.0.2"),
              (UpdateRequest{"https://example.org/feed?version=1.0.2", "GET", 60, {{"User-Agent", "Quillbay"}}}));
    EXPECT_EQ(UpdateHTTP::request("https://bad host/", "1"), std::nullopt);
    EXPECT_EQ(ServiceEndpoints::updateFeedURL(), std::nullopt);
}

TEST(UpdateWire, DecodeReadsTheFeed) {
    const std::vector<std::pair<std::string, UpdateFeed>> cases = {
        {R"({"version":"1.1.0","downloadURL":"https://d/1","notes":"Fixes.","extra":[1]})",
         {"1.1.0", "https://d/1", "Fixes."}},
        {R"({"version":"2","downloadURL":5,"url":"https://u/2"})", {"2", "https://u/2", std::nullopt}},
        {R"({"version":"2","url":"https://u/2","downloadURL":"https://d/2"})", {"2", "https://d/2", std::nullopt}},
        {R"({"version":"3","notes":null,"url":false})", {"3", std::nullopt, std::nullopt}},
    };
    for (const auto& [body, expected] : cases) EXPECT_EQ(UpdateWire::decode(body), expected) << body;
}

TEST(UpdateWire, DecodeRefusesWhatIsNotAFeed) {
    for (const std::string body : {R"({"version":""})", R"({"version":1.2})", R"(["1.0"])", R"({"notes":"x"})"}) {
        try {
            UpdateWire::decode(body);
            ADD_FAILURE() << body;
        } catch (const UpdateFeedError& error) {
            EXPECT_EQ(error.reason, UpdateFeedError::Case::unreadable);
            EXPECT_EQ(error.message, "The update feed could not be read.");
            EXPECT_EQ(error.exitCode, 8);
        }
    }
    // Not JSON at all, or a bare value where a document must be an object or an array: a parse
    // error in the JSON reader's words, not the feed error.
    const std::vector<std::pair<std::string, std::string>> notDocuments = {
        {"<html>", "Invalid JSON at byte 1"},
        {R"("1.0")", "Invalid JSON at byte 1: the top level must be an object or an array."},
        {" 2", "Invalid JSON at byte 2: the top level must be an object or an array."},
    };
    for (const auto& [body, message] : notDocuments) {
        try {
            UpdateWire::decode(body);
            ADD_FAILURE() << body;
        } catch (const UpdateFeedError&) {
            ADD_FAILURE() << "a parse error must pass through unchanged: " << body;
        } catch (const QuillbayError& error) {
            EXPECT_EQ(error.code, "failed");
            EXPECT_EQ(error.message.rfind(message, 0), 0u) << error.message;
        }
    }
}

class UpdateStampTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("qb-stamp-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        path = QuillbayPaths::updateStampFile(UserFolders(root.string()));
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    void write(const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::filesystem::path root;
    std::string path;
    const sys_seconds when = sys_days(std::chrono::year(2026) / 12 / 16) + 9h + 5min + 7s;
};

TEST_F(UpdateStampTest, SaveWritesSortedPrettyJsonAndLoadsBack) {
    const UpdateStamp full{when, "1.1.0", "https://example.org/q\"b"};
    UpdateDisk::save(full, path);
    EXPECT_EQ(read(),
              "{\n"
              "  \"downloadURL\" : \"https://example.org/q\\\"b\",\n"
              "  \"lastAttemptAt\" : \"2026-12-16T09:05:07Z\",\n"
              "  \"latestVersion\" : \"1.1.0\"\n"
              "}\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(UpdateDisk::load(path), full);

    const UpdateStamp bare{when, std::nullopt, std::nullopt};
    UpdateDisk::save(bare, path);
    EXPECT_EQ(read(), "{\n  \"lastAttemptAt\" : \"2026-12-16T09:05:07Z\"\n}\n");
    EXPECT_EQ(UpdateDisk::load(path), bare);
}

TEST_F(UpdateStampTest, LoadIgnoresOtherKeysAndRefusesBadStamps) {
    const std::vector<std::pair<std::string, std::optional<UpdateStamp>>> cases = {
        {R"({"lastAttemptAt":"2026-12-16T09:05:07Z","other":1})", UpdateStamp{when, std::nullopt, std::nullopt}},
        {R"({"lastAttemptAt":"2026-12-16T10:05:07+01:00","latestVersion":null})",
         UpdateStamp{when, std::nullopt, std::nullopt}},
        {R"({"latestVersion":"1.0"})", std::nullopt},
        {R"({"lastAttemptAt":"2026-12-16"})", std::nullopt},
        {R"({"lastAttemptAt":"2026-02-30T00:00:00Z"})", std::nullopt},
        {R"({"lastAttemptAt":"2026-12-16T09:05:07.5Z"})", std::nullopt},
        {R"({"lastAttemptAt":1781600000})", std::nullopt},
        {R"({"lastAttemptAt":"2026-12-16T09:05:07Z","latestVersion":2})", std::nullopt},
        {R"([])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto& [bytes, expected] : cases) {
        write(bytes);
        EXPECT_EQ(UpdateDisk::load(path), expected) << bytes;
    }
    EXPECT_EQ(UpdateDisk::load((root / "missing.json").string()), std::nullopt);
    EXPECT_EQ(UpdateDisk::load(root.string()), std::nullopt);  // a folder
}

}  // namespace
}  // namespace qb
