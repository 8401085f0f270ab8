// skill paths, skill install and skill uninstall through the parser and router: outputs,
// files on disk and the resulting [agents] table.
#include <gtest/gtest.h>

#include "RouterFixture.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// The comments and the custom folder are there to be preserved: a comparison of the whole text
// shows whether a command changed more than the installed list.
constexpr std::string_view agentsText =
    "# agents\n"
    "[agents]\n"
    "installed = [] # where the skill went\n"
    "custom_folders = [\"~/custom/skills\"]\n";

// The folder in the payload is the one typed on the command line, with its tilde and any trailing
// slash, not the expanded path.
CommandOutput folderOutput(std::string message, const std::string& folder) {
    return CommandOutput{0, std::move(message), JSONValue::Object{{"folder", folder}}};
}

TEST_F(RouterTest, SkillInstallWritesTheFileAndRecordsTheFolderAsTyped) {
    setConfig(agentsText);
    EXPECT_EQ(run({"skill", "install", "~/.tools"}), folderOutput("Installed the Quillbay skill in ~/.tools.", "~/.tools"));
    // The tilde is expanded only for the disk. The file goes into a quillbay subfolder of the
    // given folder, while the configuration keeps "~/.tools".
    EXPECT_EQ(read(fs::path(home) / ".tools/quillbay/SKILL.md"), skillText);
    EXPECT_EQ(text(),
              "# agents\n"
              "[agents]\n"
              "installed = [\"~/.tools\"] # where the skill went\n"
              "custom_folders = [\"~/custom/skills\"]\n");

    // Twice into the same folder keeps one entry; the expanded path is a second entry.
    skillText = "newer\n";
    EXPECT_TRUE(run({"skill", "install", "~/.tools"}).ok());
    EXPECT_EQ(read(fs::path(home) / ".tools/quillbay/SKILL.md"), "newer\n");
    // This path already ends in the quillbay folder, so no second one may be added below it; the
    // last check of the test looks for exactly that. The entry is recorded with its trailing
    // slash.
    EXPECT_TRUE(run({"skill", "install", home + "/.tools/quillbay/"}).ok());
    EXPECT_EQ(file.decode().agents.installed, (std::vector<std::string>{"~/.tools", home + "/.tools/quillbay/"}));
    EXPECT_FALSE(fs::exists(fs::path(home) / ".tools/quillbay/quillbay"));
}

TEST_F(RouterTest, SkillUninstallDropsEveryEntryForTheRemovedFile) {
    setConfig(agentsText);
    // The first three spellings lead to the same SKILL.md, the fourth to a different one. All four
    // are recorded separately, which gives the uninstall below several entries to drop at once.
    for (const std::string& folder : std::vector<std::string>{"~/.tools", home + "/.tools", "~/.tools/quillbay", "~/.other"}) {
        ASSERT_TRUE(run({"skill", "install", folder}).ok()) << folder;
    }
    // A second file keeps this skill folder from becoming empty when its SKILL.md is removed later
    // in the test.
    write(fs::path(home) / ".other/quillbay/notes.md", "kept");

    // "~/.tools/" with the slash was never recorded in that form. Entries must therefore be
    // matched by the file they lead to, not by their text, and all three spellings disappear
    // together.
    EXPECT_EQ(run({"skill", "uninstall", "~/.tools/", "--yes"}),
              folderOutput("Removed the Quillbay skill from ~/.tools/.", "~/.tools/"));
    // The quillbay folder goes once it is empty, but the folder the user named stays, even though
    // nothing is left in it.
    EXPECT_FALSE(fs::exists(fs::path(home) / ".tools/quillbay"));
    EXPECT_TRUE(fs::exists(fs::path(home) / ".tools"));
    EXPECT_EQ(text(),
              "# agents\n"
              "[agents]\n"
              "installed = [\"~/.other\"] # where the skill went\n"
              "custom_folders = [\"~/custom/skills\"]\n");

    EXPECT_TRUE(run({"skill", "uninstall", "~/.other", "--yes"}).ok());
    // Only SKILL.md belongs to the command. With notes.md still present, the quillbay folder and
    // that file survive, while the entry is dropped all the same.
    EXPECT_EQ(read(fs::path(home) / ".other/quillbay/notes.md"), "kept");
    EXPECT_FALSE(fs::exists(fs::path(home) / ".other/quillbay/SKILL.md"));
    EXPECT_EQ(file.decode().agents, (AgentConfig{{}, {"~/custom/skills"}}));
}

TEST_F(RouterTest, SkillUninstallOfAFolderWithoutTheFileSucceeds) {
    EXPECT_EQ(run({"skill", "uninstall", "~/.nothing", "--yes"}),
              folderOutput("Removed the Quillbay skill from ~/.nothing.", "~/.nothing"));
    // Even with nothing to delete the command writes the agents table, so an empty document gains
    // both keys with empty lists.
    EXPECT_EQ(text(), "[agents]\ninstalled = []\ncustom_folders = []\n");
    EXPECT_EQ(run({"skill", "uninstall", "~/.nothing"}), failure(7, "Pass --yes to confirm.", "cancelled"));
}

TEST_F(RouterTest, FailedSkillUninstallLeavesAgentsUnchanged) {
    setConfig(agentsText);
    ASSERT_TRUE(run({"skill", "install", "~/.tools"}).ok());
    // Taken after the install, so the text contains an entry that a failed uninstall could wrongly
    // drop.
    std::string before = text();
    // A folder named SKILL.md with content cannot be deleted as a file.
    fs::remove(fs::path(home) / ".tools/quillbay/SKILL.md");
    // The helper creates SKILL.md as a folder on the way to the inner file, which is why the real
    // file had to be removed first.
    write(fs::path(home) / ".tools/quillbay/SKILL.md/inner", "x");
    CommandOutput output = run({"skill", "uninstall", "~/.tools", "--yes"});
    // Only the exit code and payload are compared, so the wording of the failure is left open
    // here.
    EXPECT_EQ(output.exitCode, 8);
    EXPECT_EQ(output.payload, (JSONValue::Object{{"code", "failed"}}));
    // The entry may go only after the file is gone. Otherwise a failed delete would leave a skill
    // on disk that the configuration no longer knows about.
    EXPECT_EQ(text(), before);
}

TEST_F(RouterTest, SkillPathsListsManifestThenCustomFolders) {
    setConfig(agentsText);
    manifestFolders = {"~/.claude/skills", "~/.absent", "~/.made"};
    // Only the parent of ~/.claude/skills is created, and that folder is still reported as found.
    // ~/.absent also has an existing parent, the home folder, but is missing, so an existing
    // parent is not enough for every folder.
    fs::create_directories(fs::path(home) / ".claude");
    fs::create_directories(fs::path(home) / ".made");
    EXPECT_EQ(run({"skill", "paths"}),
              (CommandOutput{0,
                             "found\t~/.claude/skills\nmissing\t~/.absent\nfound\t~/.made\nmissing\t~/custom/skills",
                             JSONValue::Object{{"folders", JSONValue::Array{
                                                               JSONValue::Object{{"folder", "~/.claude/skills"}, {"present", true}},
                                                               JSONValue::Object{{"folder", "~/.absent"}, {"present", false}},
                                                               JSONValue::Object{{"folder", "~/.made"}, {"present", true}},
                                                               JSONValue::Object{{"folder", "~/custom/skills"}, {"present", false}},
                                                           }}}}));
    manifestFolders.clear();
    setConfig("");
    // Without folders the payload still has the key with an empty array, so a reader of the JSON
    // need not handle its absence.
    EXPECT_EQ(run({"skill", "paths"}), (CommandOutput{0, "", JSONValue::Object{{"folders", JSONValue::Array{}}}}));
}

}  // namespace
}  // namespace qb
