/*
 * Checks the settings file on Windows: where it lives, how its folder is derived from the path,
 * and how it is saved, reloaded and recovered. The file tests work in a folder of their own under
 * the temporary directory, which the fixture names beforehand and clears away afterwards. What was
 * written is checked on disk or through a second SettingsFile, not through the object that wrote
 * it.
 */
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/atomic_file.h"
#include "host/settings_file.h"

namespace tolvane::host {
namespace {

// For a file directly under a drive the backslash must stay: "C:" alone means the current folder
// of that drive, not its root. A bare file name gives ".", the current folder.
TEST(WindowsFolderOf, TakesEitherSeparatorAndKeepsTheDrivesRoot) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\Users\\a\\settings.ini", "C:\\Users\\a"},
        {"C:\\settings.ini", "C:\\"},
        {"C:/Users/a/settings.ini", "C:/Users/a"},
        {"settings.ini", "."},
        {"\\\\server\\share\\settings.ini", "\\\\server\\share"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.folder, folderOf(c.path)) << c.path;
}

TEST(WindowsSettingsPath, IsTolvaneInTheRoamingApplicationData) {
    const char* before = std::getenv("APPDATA");
    // Copied before the variable is changed, since the pointer from getenv may not outlast that;
    // the copy is put back at the end.
    const std::string kept = before != nullptr ? before : "";
    ::_putenv_s("APPDATA", "C:\\Users\\someone\\AppData\\Roaming");
    EXPECT_EQ("C:\\Users\\someone\\AppData\\Roaming\\Tolvane\\settings.ini", defaultSettingsPath());
    ::_putenv_s("APPDATA", kept.c_str());
}

// Binary mode keeps line ends as they are on disk, so the text can be compared byte for byte. A
// file that cannot be opened gives an empty text.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only names the folder; nothing is created, so a test can check that the first save makes it.
class WindowsSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        ASSERT_GT(::GetTempPathA(MAX_PATH, temp), 0u);
        // The process number keeps test programs running side by side apart. GetTempPathA ends its
        // answer with a backslash, so none is added here.
        folder = std::string(temp) + "tolvane-settings-" + std::to_string(::GetCurrentProcessId());
        path = folder + "\\Tolvane\\settings.ini";
    }
    // RemoveDirectoryA takes only an empty folder, hence the files first, then the inner folder,
    // then the outer. A test that leaves a file of another name must delete it itself.
    void TearDown() override {
        for (const char* name : {"settings.ini", "settings.ini.damaged", "settings.lock"})
            ::DeleteFileA((folder + "\\Tolvane\\" + name).c_str());
        ::RemoveDirectoryA((folder + "\\Tolvane").c_str());
        ::RemoveDirectoryA(folder.c_str());
    }
    std::string folder;
    std::string path;
};

TEST_F(WindowsSettingsFile, SavesReplaceTheFileAndKeepEveryKey) {
    {
        // The inner block ends this object before the file is opened again, so the values read
        // below come from the disk.
        SettingsFile settings(path, nullptr);
        int value = 115200;
        // The folder is made on the first save; the second replaces the file it made.
        ASSERT_EQ(0, settings.writeText("Tolvane", "PortName", "COM12"));
        ASSERT_EQ(0, settings.writeInt("Tolvane", "Speed", value));
        EXPECT_TRUE(settings.lastError().empty()) << settings.lastError();
    }
    SettingsFile again(path, nullptr);
    char port[32] = "";
    again.readText("Tolvane", "PortName", "", port, sizeof port);
    EXPECT_STREQ("COM12", port);
    // The fallback differs from the speed saved, so a lost key would show as 0.
    int none = 0;
    EXPECT_EQ(115200, again.readInt("Tolvane", "Speed", none));
    EXPECT_TRUE(again.loadProblem().empty()) << again.loadProblem();
}

TEST_F(WindowsSettingsFile, ADamagedFileIsSetAsideOnTheNextSave) {
    std::string problem;
    // ofstream makes no folders, so this one must exist before the damaged file can be written.
    ASSERT_TRUE(makeFolders(folder + "\\Tolvane", problem)) << problem;
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // SettingsFile loads it.
    std::ofstream(path, std::ios::binary) << "[Tolvane\nno section's end\n";
    SettingsFile settings(path, nullptr);
    EXPECT_NE(std::string::npos, settings.loadProblem().find("is damaged")) << settings.loadProblem();
    ASSERT_EQ(0, settings.writeText("Tolvane", "PortName", "COM3"));
    // The damaged text must survive unchanged beside the new file.
    EXPECT_EQ("[Tolvane\nno section's end\n", fileText(path + ".damaged"));
    EXPECT_NE(std::string::npos, fileText(path).find("PortName=COM3"));
}

TEST_F(WindowsSettingsFile, AFolderInThePlaceOfTheFileIsRefusedNotWritten) {
    std::string problem;
    // Makes a folder with the settings file's own name. The test removes it itself at the end,
    // because the fixture's DeleteFileA cannot delete a folder.
    ASSERT_TRUE(makeFolders(path, problem)) << problem;
    SettingsFile settings(path, nullptr);
    EXPECT_NE(std::string::npos, settings.loadProblem().find("is a directory")) << settings.loadProblem();
    EXPECT_NE(0, settings.writeText("Tolvane", "PortName", "COM3"));
    ::RemoveDirectoryA(path.c_str());
}

}  // namespace
}  // namespace tolvane::host
