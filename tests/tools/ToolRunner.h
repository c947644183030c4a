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

/// Runs program with arguments, waits for it and returns what it printed. exitCode is -1 when the
/// program could not be started or was ended by a signal, kSanitizerReport after a sanitizer report.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments);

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

} // namespace cindermill::tooltest
