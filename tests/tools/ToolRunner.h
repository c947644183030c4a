#pragma once
// Runs a built tool as a child process and collects its exit status and output, and gives each
// test a scratch folder of its own.

#include <filesystem>
#include <string>
#include <vector>

namespace cindermill::tooltest {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// exitCode of a run whose stderr holds a sanitizer report.
inline constexpr int kSanitizerReport = -2;

/// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    [[nodiscard]] const std::filesystem::path& Path() const { return mPath; }
    [[nodiscard]] std::string File(const std::string& name) const { return (mPath / name).string(); }
    /// Names of the entries of the folder, sorted.
    [[nodiscard]] std::vector<std::string> Entries() const;

private:
    std::filesystem::path mPath;
};

/// Where a tool runs: its working folder (empty: the test's) and what its standard input and output
/// are (empty: /dev/null for input, a capture file for output).
struct ToolSetup {
    std::string folder;
    std::string input;
    std::string output;
};

/// Runs program with arguments, waits for it and returns what it printed. exitCode is -1 when the
/// program could not be started or was ended by a signal, kSanitizerReport after a sanitizer report.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const ToolSetup& setup = {});

/// A tool started in the background, to be signalled while it runs.
class ToolProcess {
public:
    ToolProcess(const std::string& program, const std::vector<std::string>& arguments,
                const ToolSetup& setup = {});
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;
    /// Kills the process if it still runs.
    ~ToolProcess();

    [[nodiscard]] bool Started() const { return mChild > 0; }
    /// Waits up to seconds until the process waits in a kernel function whose name holds part (as
    /// /proc/<pid>/wchan tells, such as "wait_for_partner" in a FIFO's open or "pipe_read"); false when
    /// it did not.
    [[nodiscard]] bool WaitUntilWaitingIn(const std::string& part, double seconds) const;
    /// Sends signal to the process.
    void Signal(int signal) const;
    /// Waits for the end and returns what it printed.
    ToolRun Wait();

private:
    ScratchFolder mCapture;
    int mChild = -1;
    std::string mProgram;
    std::string mOutPath;
    std::string mErrPath;
    bool mOwnOutput = true;
};

} // namespace cindermill::tooltest
