// The tool finds the web-host program beside its own executable, as it lies in the app bundle.
#include "CliFixture.h"

namespace qb::test {
namespace {

using HostProgramTest = CliTest;

// The tool is copied into a made-up bundle because the host is looked for relative to the running
// executable. Started from its build folder, it would not see the script written here.
TEST_F(HostProgramTest, AppAddCopiesTheHostProgramShippedBesideTheTool) {
    const std::string macos = path("Quillbay.app/Contents/MacOS");
    std::filesystem::create_directories(macos);
    std::filesystem::copy_file(QB_CLI_PROGRAM, macos + "/quillbay-cli");
    writeFile(macos + "/QuillbayWebHost", "#!/bin/sh\n# stand-in host\n");
    std::filesystem::permissions(macos + "/QuillbayWebHost", std::filesystem::perms(0755));
    // Started through a link on the PATH, as users do.
    std::filesystem::create_directories(path("bin"));
    // The bin folder holds no host, so the copy checked below proves that the link was followed to
    // the real executable in Contents/MacOS.
    std::filesystem::create_symlink(macos + "/quillbay-cli", path("bin/quillbay"));

    const ToolResult result =
        runTool(path("bin/quillbay"), {"app", "add", "https://mail.example.com", "--name", "Mail"}, options());
    ASSERT_EQ(result.exitCode, 0) << result.stderr;
    const std::string bundle = QuillbayPaths::appsDirectory(UserFolders(home())) + "/Mail.app";
    EXPECT_EQ(result.stdout, "Added Mail\n  " + bundle + "\n");
    EXPECT_EQ(readFile(bundle + "/Contents/MacOS/QuillbayWebHost"), "#!/bin/sh\n# stand-in host\n");
}

// A missing host is no error for app add: it exits with 0, writes the bundle's Info.plist and
// records the app's URL in the config, leaving only the executable out.
TEST_F(HostProgramTest, WithoutAHostProgramTheBundleIsWrittenWithoutIt) {
    const ToolResult result = run({"app", "add", "https://mail.example.com", "--name", "Mail"});
    ASSERT_EQ(result.exitCode, 0) << result.stderr;
    const std::string bundle = QuillbayPaths::appsDirectory(UserFolders(home())) + "/Mail.app";
    EXPECT_TRUE(exists(bundle + "/Contents/Info.plist"));
    EXPECT_FALSE(exists(bundle + "/Contents/MacOS/QuillbayWebHost"));
    EXPECT_NE(readFile(configPath()).find("https://mail.example.com"), std::string::npos);
}

}  // namespace
}  // namespace qb::test
