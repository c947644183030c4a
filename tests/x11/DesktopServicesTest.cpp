// The desktop services of the Linux editor: folders by the XDG conventions and the dialog programs,
// started with an argument vector (stub programs on PATH stand in for zenity and xdg-open).

#include "editor/x11/DesktopServices.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace cindermill::test {
namespace {

namespace fs = std::filesystem;

// A scratch folder put first on PATH (and HOME and XDG_CONFIG_HOME pointed into it), restored afterwards.
class DesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("cindermill-desktop-" + std::to_string(getpid()));
        fs::create_directories(folder / "bin");
        // The stub folder comes before the old PATH, so a stub hides an installed program of the
        // same name while other commands are still found.
        Save("PATH", (folder / "bin").string() + ":" + Get("PATH"));
        Save("HOME", folder.string());
        Save("XDG_CONFIG_HOME", (folder / "config").string());
        // An empty value makes Save unset the variable, which leaves AppDataFolder to fall back on
        // .local/share under HOME.
        Save("XDG_DATA_HOME", "");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value.has_value) {
                setenv(name.c_str(), value.text.c_str(), 1);
            } else {
                // A variable that did not exist before is removed again, not left behind as an
                // empty one.
                unsetenv(name.c_str());
            }
        }
        fs::remove_all(folder);
    }

    // A program on PATH: writes each argument on a line of <name>.args, prints output, exits with status.
    void Stub(const std::string& name, const std::string& output, int status = 0) {
        const fs::path path = folder / "bin" / name;
        std::ofstream script(path);
        // The shell's printf repeats its format for each argument, giving one line apiece. The
        // output stands in single quotes, so it may hold newlines but no single quote.
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (folder / (name + ".args")).string()
               << "'\nprintf '%s' '" << output << "'\nexit " << status << "\n";
        // Closing flushes the script and drops the write handle; Linux refuses to execute a file
        // that is still open for writing.
        script.close();
        fs::permissions(path, fs::perms::owner_all);
    }
    // Gives an empty list while the file does not exist, which the browser test uses to wait. An
    // argument that contains a newline would come back as two lines.
    std::vector<std::string> Arguments(const std::string& name) const {
        std::ifstream file(folder / (name + ".args"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    fs::path folder;

private:
    // The flag tells a variable that was unset from one that was set to an empty text.
    struct Value {
        bool has_value = false;
        std::string text;
    };
    static std::string Get(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? value : "";
    }
    void Save(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before the change below, because the pointer from getenv may not
        // outlive it.
        saved.push_back({name, Value{old != nullptr, old != nullptr ? old : ""}});
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    std::vector<std::pair<std::string, Value>> saved;
};

TEST_F(DesktopServicesTest, FoldersFollowTheConventions) {
    struct Case {
        const char* path;
        const char* folder;
    };
    // A folder keeps its trailing separator. A path that ends in a separator and a path without
    // one both give an empty folder.
    for (const Case& c : std::vector<Case>{
             {"/plugins/x.vst3", "/plugins/"}, {"/x.so", "/"}, {"plugins/", ""}, {"x.so", ""}, {"", ""}}) {
        EXPECT_EQ(x11::FolderOfFile(c.path), c.folder) << c.path;
    }
    // This test program stands where the module would: both folders end with the separator.
    const std::string host = x11::HostFolder();
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host.back(), '/');
    EXPECT_TRUE(fs::exists(host + "cindermill_x11_services_tests"));
    EXPECT_EQ(x11::ModuleFolder(), host);

    // No user-dirs.dirs exists yet, so the desktop is the default folder under HOME. Once the file
    // is written below, its entry wins and $HOME in it is expanded.
    EXPECT_EQ(x11::DesktopFolder(), (folder / "Desktop").string());
    EXPECT_EQ(x11::AppDataFolder(), (folder / ".local/share").string());
    fs::create_directories(folder / "config");
    // The temporary stream closes at the end of the statement, so the file is complete when
    // DesktopFolder reads it.
    std::ofstream(folder / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    EXPECT_EQ(x11::DesktopFolder(), (folder / "Schreibtisch").string());
}

TEST_F(DesktopServicesTest, TheBrowserGetsTheAddressAsItsOneArgument) {
    Stub("xdg-open", "");
    // A shell would split this at the space and the semicolon and run the touch command; passed as
    // one argument, it arrives unchanged.
    const std::string address = "https://marrowline.example/a b;$(touch x)";
    ASSERT_TRUE(x11::OpenWebAddress(address));
    // The stub runs as a separate process, so its arguments file may appear late: up to 200 tries
    // of 10 ms, about two seconds.
    for (int i = 0; i < 200 && Arguments("xdg-open").empty(); ++i) {
        usleep(10000);
    }
    x11::ReapChildren();
    EXPECT_EQ(Arguments("xdg-open"), std::vector<std::string>{address});
    EXPECT_FALSE(fs::exists(folder / "x")) << "no shell read the address";
    EXPECT_FALSE(x11::OpenWebAddress("--help")) << "an option is not an address";
}

TEST_F(DesktopServicesTest, DialogsAnswerThroughZenityOrAsCancelled) {
    // No dialog program at all: every dialog is cancelled.
    if (x11::DialogProgram().empty()) {
        // The old PATH is still searched, so this part runs only on a machine without a dialog
        // program; elsewhere it is skipped.
        EXPECT_FALSE(x11::AskForFilePath(false, "/tmp", "", "txt"));
        EXPECT_FALSE(x11::AskForRgb({1, 2, 3}, "Colour"));
        EXPECT_EQ(x11::ShowMessage("Sure?", "Cindermill", 4), 7);
        EXPECT_EQ(x11::ShowMessage("Done", "Cindermill", 1), 2);
    }

    Stub("zenity", "/home/user/presets/warm.txt\n");
    // The newline that ends the program's output must not be part of the path.
    EXPECT_EQ(x11::AskForFilePath(true, "/home/user/presets", "warm.txt", "txt fxp"),
              std::optional<std::string>("/home/user/presets/warm.txt"));
    // Folder and name are joined into one --filename, the true asks for the two save options, and
    // "txt fxp" becomes the patterns *.txt *.fxp. The order counts, as whole vectors are compared.
    EXPECT_EQ(Arguments("zenity"),
              (std::vector<std::string>{"--file-selection", "--filename=/home/user/presets/warm.txt",
                                        "--save", "--confirm-overwrite", "--file-filter=*.txt *.fxp"}));

    Stub("zenity", "rgb(10,200,30)\n");
    // The colour goes out as hex, 255, 128, 0 becoming #ff8000, and comes back in the decimal
    // rgb() form.
    const std::optional<x11::Rgb> colour = x11::AskForRgb({255, 128, 0}, "Pick");
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->red, 10);
    EXPECT_EQ(colour->green, 200);
    EXPECT_EQ(colour->blue, 30);
    EXPECT_EQ(Arguments("zenity"),
              (std::vector<std::string>{"--color-selection", "--color=#ff8000", "--title=Pick"}));

    // The stub prints nothing here, so the exit status alone carries the answer: 0 gives 6 and 1
    // gives 7.
    Stub("zenity", "", 0);
    EXPECT_EQ(x11::ShowMessage("Sure?", "Cindermill", 4), 6); // yes
    Stub("zenity", "", 1);
    EXPECT_EQ(x11::ShowMessage("Sure?", "Cindermill", 4), 7); // no
    // The stub that exits with 1 is still in place, and for a file dialog that status means no
    // path.
    EXPECT_FALSE(x11::AskForFilePath(false, "/tmp", "", "")) << "cancelled";
}

} // namespace
} // namespace cindermill::test
