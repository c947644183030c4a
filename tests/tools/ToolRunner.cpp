/*
 * Starts a program with posix_spawn and ties its standard streams to files, so a child can print a
 * lot without blocking on a reader. The constructor launches it, Wait collects the status and
 * reads the captured files, and RunTool does both in one call. mChild links the steps: it is
 * positive while there is a child to signal or reap and -1 otherwise. Captures live in a
 * ScratchFolder owned by the process object, so they must be read before that object is destroyed.
 */
#include "tests/tools/ToolRunner.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace cindermill::tooltest {

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

ToolProcess::ToolProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ToolSetup& setup)
    : mProgram(program) {
    mOutPath = setup.output.empty() ? mCapture.File("stdout") : setup.output;
    mOwnOutput = setup.output.empty();
    mErrPath = mCapture.File("stderr");

    // argv needs writable strings that stay put, so the list is completed before any pointer into
    // it is taken.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so relative input and output paths are
    // resolved in this folder.
    if (!setup.folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, setup.folder.c_str());
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO,
                                     setup.input.empty() ? "/dev/null" : setup.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, mOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, mErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child = 0;
    // posix_spawn returns an error number, with 0 for success; on failure mChild stays -1.
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        mChild = child;
    }
    posix_spawn_file_actions_destroy(&actions);
}

ToolProcess::~ToolProcess() {
    if (mChild > 0) {
        kill(mChild, SIGKILL);
        int status = 0;
        // Reaps the killed child so that no zombie remains; the capture folder is removed only
        // after this body.
        waitpid(mChild, &status, 0);
    }
}

void ToolProcess::Signal(int signal) const {
    // The check matters: kill with -1 would signal every process the user may signal.
    if (mChild > 0) {
        kill(mChild, signal);
    }
}

bool ToolProcess::WaitUntilWaitingIn(const std::string& part, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const std::string channel = "/proc/" + std::to_string(mChild) + "/wchan";
    while (mChild > 0 && std::chrono::steady_clock::now() < end) {
        if (ReadText(channel).find(part) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

ToolRun ToolProcess::Wait() {
    ToolRun run;
    if (mChild <= 0) {
        run.err = "cannot start " + mProgram;
        return run;
    }
    int status = 0;
    while (waitpid(mChild, &status, 0) < 0) {
    }
    // Once reaped, the process id may be reused, so it is forgotten before the destructor or
    // Signal can act on it.
    mChild = -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Output sent to the caller's own file is not read back, and run.out stays empty.
    if (mOwnOutput) {
        run.out = ReadText(mOutPath);
    }
    run.err = ReadText(mErrPath);
    // A sanitizer report ends the program with an ordinary failure status, which tests of bad input
    // expect; make it stand out.
    if (run.err.find("Sanitizer") != std::string::npos) {
        run.exitCode = kSanitizerReport;
    }
    return run;
}

ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const ToolSetup& setup) {
    ToolProcess process(program, arguments, setup);
    return process.Wait();
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cindermill-tools-XXXXXX").string();
    // mkdtemp replaces the X characters in place. If it fails, mPath stays empty and the
    // destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) {
        mPath = pattern;
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code code;
    if (!mPath.empty()) {
        std::filesystem::remove_all(mPath, code);
    }
}

std::vector<std::string> ScratchFolder::Entries() const {
    std::vector<std::string> names;
    // With an error code, a folder that cannot be opened gives an empty list where the plain
    // constructor would throw.
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(mPath, code)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace cindermill::tooltest
