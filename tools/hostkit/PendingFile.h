#pragma once
// Where a program's output goes, so that a target is replaced only by a complete file.
//
// A regular file (or a name that does not exist yet) is written as a hidden temporary file beside it
// and renamed over it on Commit, keeping the permissions of the file it replaces; a symbolic link is
// followed and the file it points to is the one replaced. A device or a FIFO is written in place as the
// data comes (nothing to rename), and "-" is standard output. Anything else (a folder, a socket) is
// refused. Uncommitted temporary files are removed, also when the program is interrupted
// (InterruptCleanup).

#include <atomic>
#include <span>
#include <string>
#include <vector>

namespace cindermill::hostkit {

enum class TargetKind {
    kFile,           // a temporary file, renamed over the final file on Commit
    kDirect,         // a device or a FIFO, written in place
    kStandardOutput, // "-"
};

class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    /// Removes the temporary file unless it was committed.
    ~PendingFile();

    /// Opens where the bytes for target go. False with a reason when the folder is missing or not
    /// writable, or the target is of a kind that is not replaced. Opening a FIFO waits for a reader.
    /// regularOnly: a target that exists as anything but a regular file (a FIFO, a device) is refused,
    /// so nothing waits and nothing is written in place.
    bool Create(const std::string& target, std::string& error, bool regularOnly = false);
    /// The descriptor the bytes go to (-1 before Create); it stays owned by this object.
    [[nodiscard]] int Descriptor() const { return mDescriptor; }
    [[nodiscard]] TargetKind Kind() const { return mKind; }
    /// Whether the descriptor can seek back (temporary files and devices such as /dev/null can; FIFOs
    /// and pipes cannot).
    [[nodiscard]] bool Seekable() const { return mSeekable; }
    /// Writes all of bytes through the descriptor.
    bool WriteAll(std::span<const unsigned char> bytes, std::string& error);
    /// Brings the data to disk and closes the descriptor, so that Commit only renames. Nothing to do
    /// for direct targets but closing (standard output stays open).
    bool Finish(std::string& error);
    /// Renames the finished temporary file over the final file (Finish first when it was not called).
    bool Commit(std::string& error);
    /// Closes and removes the temporary file; a direct target keeps what it was sent.
    void Discard() noexcept;

    /// The target as given.
    [[nodiscard]] const std::string& Target() const { return mTarget; }
    /// The file that is replaced: the target with its symbolic links followed.
    [[nodiscard]] const std::string& FinalPath() const { return mFinal; }
    [[nodiscard]] const std::string& TemporaryPath() const { return mTemporary; }

private:
    bool CreateTemporary(const std::string& folder, bool replaces, unsigned mode, unsigned owner,
                         unsigned group, std::string& error);
    void Close() noexcept;

    std::string mTarget;
    std::string mFinal;
    std::string mTemporary;
    TargetKind mKind = TargetKind::kFile;
    int mDescriptor = -1;
    int mSlot = -1;
    bool mSeekable = false;
    bool mOpen = false;
    bool mFinished = false;
};

/// Finishes every file, then, only when all of them finished, renames them one after the other with
/// the interrupt signals held back. False with a reason (and every file discarded) when one fails.
/// committed (when given) is counted up once all are renamed, with the signals still held back.
bool CommitTogether(std::span<PendingFile* const> files, std::string& error,
                    std::atomic<int>* committed = nullptr);

/// Writes bytes to path through a PendingFile.
bool WriteFileAtomically(const std::string& path, std::span<const unsigned char> bytes, std::string& error);

} // namespace cindermill::hostkit
