/*
 * Runs desktop programs as child processes and works out the folders a plug-in needs. Two paths
 * lead to Spawn: StartProgram leaves the child running and records its pid in gChildren, while
 * RunProgram blocks the calling thread until the child's output has ended and the child has
 * exited. The dialog functions choose zenity or kdialog, build its arguments and take the answer
 * from RunProgram's text or, for message boxes, from success alone. ReapChildren must be called
 * now and then, because nothing else collects what StartProgram left behind. The folder functions
 * keep no state and answer with an empty string when they find nothing.
 */
#include "editor/x11/DesktopServices.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cindermill::x11 {

namespace {

// Counted in bytes, with the final '/' included for the folders that keep one.
constexpr std::size_t kMaxFolderLength = 255;

// Guards gChildren, which is shared by all callers in the process that use this copy of the code.
// It is not recursive, so ReapChildren must not be called while it is held.
std::mutex gChildrenMutex;
std::vector<pid_t> gChildren;

// The result borrows the characters of argv, so argv must stay alive and unchanged while the
// pointers are in use. The const_cast only satisfies the signature of posix_spawnp, which does not
// write to the strings.
std::vector<char*> ArgumentVector(const std::vector<std::string>& argv) {
    std::vector<char*> result;
    result.reserve(argv.size() + 1);
    for (const std::string& argument : argv) {
        result.push_back(const_cast<char*>(argument.c_str()));
    }
    // The null pointer marks the end of the list for posix_spawnp; without it the call would read
    // past the vector.
    result.push_back(nullptr);
    return result;
}

// Standard input and error of started programs are /dev/null; standard output goes to outputFd when
// it is not -1 (and also to /dev/null otherwise).
bool Spawn(const std::vector<std::string>& argv, int outputFd, pid_t& pid) {
    // argv[0] is both the program looked up on PATH and the name the program sees for itself, so
    // an empty one cannot be started.
    if (argv.empty() || argv[0].empty()) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    // The child performs these actions in the order they are added, before the program begins.
    // With /dev/null as input, a program that reads gets end of file at once and cannot take input
    // meant for the host.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0) {
        // The duplicate on standard output does not inherit the close-on-exec flag of outputFd, so
        // it survives into the program. The original number is closed after the copy has been
        // made; the other order would leave nothing to copy.
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, outputFd);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> arguments = ArgumentVector(argv);
    // posix_spawnp returns the error number itself rather than setting errno, so 0 is the one
    // successful result. The child gets the host's current environment.
    const int result = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0;
}

// HOME wins when it is an absolute path; otherwise the user database is asked for the real user
// id. pw_dir points into the local buffer, so it has to be copied into the returned string before
// the function ends.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

// A folder that is too long becomes empty rather than being cut, since a shortened path would name
// a different folder: 255 bytes pass, 256 give an empty string.
std::string Limited(std::string folder) {
    return folder.size() <= kMaxFolderLength ? folder : std::string();
}

// An XDG base folder: the variable's value when it is an absolute path, else home + fallback.
std::string BaseFolder(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
        return value;
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + fallback;
}

// The calling thread waits here for as long as the dialog is open.
std::optional<std::string> RunDialog(const std::vector<std::string>& argv) {
    return RunProgram(argv);
}

// Dialog programs end their answer with a newline that is not part of it. Only line ends at the
// back are removed, so blanks at the end of a file name stay.
std::string TrimLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// Reads the forms "#rrggbb", "rgb(r,g,b)" and "rgba(r,g,b,a)". For example "#ff8000" gives 255,
// 128, 0.
std::optional<Rgb> ParseColour(const std::string& text) {
    Rgb colour;
    unsigned int red = 0, green = 0, blue = 0;
    if (std::sscanf(text.c_str(), "#%2x%2x%2x", &red, &green, &blue) == 3) {
        colour = {static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue)};
        return colour;
    }
    int r = 0, g = 0, b = 0;
    // The second pattern is needed because "rgba(" fails the first at the 'a'. It stops after
    // blue, so the alpha value is ignored. Decimal values are clamped: "rgb(300,0,12)" gives 255,
    // 0, 12.
    if (std::sscanf(text.c_str(), "rgb(%d,%d,%d)", &r, &g, &b) == 3 ||
        std::sscanf(text.c_str(), "rgba(%d,%d,%d", &r, &g, &b) == 3) {
        colour = {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
        return colour;
    }
    return std::nullopt;
}

} // namespace

bool StartProgram(const std::vector<std::string>& argv) {
    // Clears out children that ended since the last call, so the list does not grow with each
    // start. It comes before the lock below because ReapChildren takes the same mutex.
    ReapChildren();
    pid_t pid = 0;
    if (!Spawn(argv, -1, pid)) {
        return false;
    }
    const std::lock_guard lock(gChildrenMutex);
    gChildren.push_back(pid);
    return true;
}

void ReapChildren() {
    const std::lock_guard lock(gChildrenMutex);
    // Each recorded pid is asked for by itself; waiting for any child would also collect children
    // that belong to the host. With WNOHANG a running child answers 0 and stays in the list.
    std::erase_if(gChildren, [](pid_t pid) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // Gone, or already collected by the host (for example by its own SIGCHLD handling).
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

std::optional<std::string> RunProgram(const std::vector<std::string>& argv) {
    int pipeFds[2];
    // Close-on-exec keeps both ends of the pipe out of other programs that the host may start at
    // the same moment. A stray copy of the writing end would delay the end of file awaited below.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    pid_t pid = 0;
    const bool started = Spawn(argv, pipeFds[1], pid);
    // The parent must give up its own writing end before reading. Otherwise the pipe would still
    // have a writer after the child ended, and read would block forever.
    close(pipeFds[1]);
    if (!started) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[1024];
    for (;;) {
        const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
        if (count > 0) {
            // Output beyond the limit is still read but dropped, so that the child does not block
            // on a full pipe. The test precedes the append, so the text can pass 65536 by up to
            // one buffer less a byte.
            if (output.size() < 65536) {
                output.append(buffer, static_cast<std::size_t>(count));
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
    close(pipeFds[0]);
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Dialog programs report a cancel through a status other than 0, so callers see a cancel, a
    // crash and a failed start alike as no value.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return output;
}

bool IsOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // A name with a '/' would not be looked up on PATH when started, so it does not count as
    // found.
    if (path == nullptr || program.empty() || program.find('/') != std::string::npos) {
        return false;
    }
    std::string folders = path;
    std::size_t start = 0;
    // The comparison includes equality so that an empty last entry is seen too: for "/bin:" the
    // second round starts at 5, the length, and checks the empty entry. An empty entry stands for
    // the current folder, hence the ".".
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool OpenWebAddress(const std::string& address) {
    // A leading '-' would be read as an option of xdg-open, not as an address.
    if (address.empty() || address[0] == '-') {
        return false;
    }
    return StartProgram({"xdg-open", address});
}

// PATH is searched anew on each call, so a dialog program installed while the host runs is found
// the next time.
std::string DialogProgram() {
    if (IsOnPath("zenity")) {
        return "zenity";
    }
    if (IsOnPath("kdialog")) {
        return "kdialog";
    }
    return {};
}

std::optional<std::string> AskForFilePath(bool saving, const std::string& directory,
                                          const std::string& fileName, const std::string& extensions) {
    const std::string program = DialogProgram();
    if (program.empty()) {
        return std::nullopt;
    }
    // Folder and name are joined into one starting path: "/home/u" and "a.fxp" give
    // "/home/u/a.fxp". With an empty name the path ends in '/' and so names the folder itself.
    std::string start = directory;
    if (!start.empty() && start.back() != '/') {
        start += '/';
    }
    start += fileName;
    // "txt fxp" becomes the pattern list "*.txt *.fxp".
    std::string patterns;
    std::size_t position = 0;
    while (position < extensions.size()) {
        const std::size_t end = std::min(extensions.find(' ', position), extensions.size());
        // Skips the empty pieces that repeated, leading or trailing blanks produce, which would
        // otherwise become the pattern "*.".
        if (end > position) {
            patterns += (patterns.empty() ? "*." : " *.") + extensions.substr(position, end - position);
        }
        position = end + 1;
    }
    std::vector<std::string> argv;
    if (program == "zenity") {
        argv = {"zenity", "--file-selection", "--filename=" + start};
        if (saving) {
            argv.emplace_back("--save");
            argv.emplace_back("--confirm-overwrite");
        }
        if (!patterns.empty()) {
            // The whole list travels as a single argument, blanks included; no shell is there to
            // split it.
            argv.push_back("--file-filter=" + patterns);
        }
    } else {
        argv = {"kdialog", saving ? "--getsavefilename" : "--getopenfilename", start.empty() ? "." : start};
        if (!patterns.empty()) {
            argv.push_back(patterns);
        }
    }
    const std::optional<std::string> output = RunDialog(argv);
    if (!output) {
        return std::nullopt;
    }
    std::string path = TrimLineEnd(*output);
    // A dialog that succeeds but prints nothing is treated like a cancelled one.
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<Rgb> AskForRgb(const Rgb& start, const std::string& prompt) {
    const std::string program = DialogProgram();
    if (program.empty()) {
        return std::nullopt;
    }
    // Exactly '#', six digits and the terminating zero. The clamping below keeps each part to two
    // digits: 255, 128, 0 gives "#ff8000".
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", std::clamp(start.red, 0, 255),
                  std::clamp(start.green, 0, 255), std::clamp(start.blue, 0, 255));
    std::vector<std::string> argv;
    if (program == "zenity") {
        argv = {"zenity", "--color-selection", std::string("--color=") + hex};
        if (!prompt.empty()) {
            argv.push_back("--title=" + prompt);
        }
    } else {
        argv = {"kdialog", "--getcolor", "--default", hex};
        if (!prompt.empty()) {
            argv.emplace_back("--title");
            argv.push_back(prompt);
        }
    }
    const std::optional<std::string> output = RunDialog(argv);
    if (!output) {
        return std::nullopt;
    }
    // An answer in a form ParseColour does not know also ends as no value, just like a cancel.
    return ParseColour(TrimLineEnd(*output));
}

int ShowMessage(const std::string& text, const std::string& caption, int type) {
    constexpr int kOk = 1, kCancel = 2, kYes = 6, kNo = 7;
    // The low four bits select the buttons; higher bits, such as the icon, are dropped. For
    // example 0x24 (Yes/No with a question icon) leaves 4.
    const int buttons = type & 0xF;
    const bool yesNo = buttons == 3 || buttons == 4;
    const int cancelled = buttons == 4 ? kNo : kCancel;
    const std::string program = DialogProgram();
    if (program.empty()) {
        return cancelled;
    }
    std::vector<std::string> argv;
    if (program == "zenity") {
        argv = {"zenity", buttons == 0 ? "--info" : "--question", "--text=" + text, "--title=" + caption};
    } else {
        argv = {"kdialog", "--title", caption,
                buttons == 0 ? "--msgbox" : (yesNo ? "--yesno" : "--warningcontinuecancel"), text};
    }
    // Only success matters here. A confirmed dialog usually prints nothing, so the returned text
    // may be empty, and has_value still tells it from a refusal.
    const bool confirmed = RunDialog(argv).has_value();
    if (buttons == 0) {
        return kOk;
    }
    if (yesNo) {
        return confirmed ? kYes : cancelled;
    }
    return confirmed ? kOk : kCancel;
}

// For example "/opt/a/b.so" gives "/opt/a/" and "/b" gives "/".
std::string FolderOfFile(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos || slash + 1 == path.size()) {
        return {};
    }
    return path.substr(0, slash + 1);
}

std::string ModuleFolder() {
    Dl_info info{};
    // The address of a function of this module makes dladdr name the binary that contains it,
    // which is the plug-in's library rather than the host's executable when the code is loaded as
    // one.
    if (dladdr(reinterpret_cast<const void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::string path = info.dli_fname;
    // Follows symbolic links, so a linked plug-in reports the folder of the real file. If that
    // fails, the loader's name is used as it is. realpath allocates the result when given null,
    // hence the free.
    if (char* resolved = realpath(info.dli_fname, nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    return Limited(FolderOfFile(path));
}

std::string HostFolder() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return {};
    }
    // readlink does not add a terminating zero, so the string is built from the returned length.
    return Limited(FolderOfFile(std::string(buffer, static_cast<std::size_t>(length))));
}

std::string DesktopFolder() {
    const std::string home = HomeFolder();
    // The user's folder names as xdg-user-dirs keeps them: XDG_DESKTOP_DIR="$HOME/Desktop".
    std::ifstream names(BaseFolder("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
    std::string line;
    while (std::getline(names, line)) {
        const std::string key = "XDG_DESKTOP_DIR=\"";
        // The length test rejects a line that ends right after the opening quote: there the last
        // character is that same quote, and the subtraction below would wrap below zero.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') {
            continue;
        }
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Only a leading $HOME is replaced, by dropping its five characters: with the home
        // "/home/u", "$HOME/Desktop" becomes "/home/u/Desktop".
        if (value.rfind("$HOME", 0) == 0) {
            value = home + value.substr(5);
        }
        if (!value.empty() && value[0] == '/') {
            // Strips trailing separators but leaves a lone "/" intact.
            while (value.size() > 1 && value.back() == '/') {
                value.pop_back();
            }
            return Limited(value);
        }
    }
    // Reached when the file is absent or holds no usable entry.
    return home.empty() ? std::string() : Limited(home + "/Desktop");
}

std::string AppDataFolder() {
    std::string folder = BaseFolder("XDG_DATA_HOME", "/.local/share");
    // A value such as "/data//" from the environment becomes "/data", as the other folders without
    // a final separator do.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return Limited(folder);
}

} // namespace cindermill::x11
