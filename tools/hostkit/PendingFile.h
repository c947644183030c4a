#pragma once
// A file that appears under its final name only when it is complete: it is written as a hidden
// temporary file beside the target and renamed over the target on Commit. If it is not committed
// (an error, an interruption) the temporary file is removed and the target is left as it was.

#include <span>
#include <string>

namespace cindermill::hostkit {

class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    /// Removes the temporary file unless it was committed.
    ~PendingFile();

    /// Creates the temporary file for target; false with a reason when the folder is missing or not
    /// writable, or the target is a folder.
    bool Create(const std::string& target, std::string& error);
    /// The open descriptor of the temporary file (-1 before Create); it stays owned by this object.
    [[nodiscard]] int Descriptor() const { return mDescriptor; }
    /// Writes all of bytes through the descriptor.
    bool WriteAll(std::span<const unsigned char> bytes, std::string& error);
    /// Closes the descriptor, gives the file the usual permissions and renames it to the target.
    bool Commit(std::string& error);
    /// Closes and removes the temporary file.
    void Discard() noexcept;

    [[nodiscard]] const std::string& Target() const { return mTarget; }
    [[nodiscard]] const std::string& TemporaryPath() const { return mTemporary; }

private:
    std::string mTarget;
    std::string mTemporary;
    int mDescriptor = -1;
    bool mOpen = false;
};

/// Writes bytes to path through a PendingFile.
bool WriteFileAtomically(const std::string& path, std::span<const unsigned char> bytes, std::string& error);

} // namespace cindermill::hostkit
