#include "tools/hostkit/PendingFile.h"

#include "tools/hostkit/FileIdentity.h"
#include "tools/hostkit/InterruptCleanup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace cindermill::hostkit {

namespace {

std::string SystemError() {
    return std::strerror(errno);
}

// Creates a new file of a random name from pattern (ending in XXXXXX) with the given mode, which the
// kernel lessens by the umask as for any new file. The umask itself is never read: reading it means
// setting it, for the whole process, while other threads may be creating files.
int CreateUniqueFile(std::string& pattern, mode_t mode) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::size_t at = pattern.size() - 6;
    std::random_device random;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        for (std::size_t i = 0; i < 6; ++i) {
            pattern[at + i] = kLetters[random() % (sizeof(kLetters) - 1)];
        }
        const int descriptor = open(pattern.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    errno = EEXIST;
    return -1;
}

bool IsSeekable(int descriptor) {
    return lseek(descriptor, 0, SEEK_CUR) >= 0;
}

} // namespace

PendingFile::~PendingFile() {
    Discard();
}

bool PendingFile::Create(const std::string& target, std::string& error, bool regularOnly) {
    Discard();
    namespace fs = std::filesystem;
    mTarget = target;
    mFinished = false;
    if (target == "-") {
        mKind = TargetKind::kStandardOutput;
        mFinal = target;
        mDescriptor = STDOUT_FILENO;
        mSeekable = IsSeekable(mDescriptor);
        mOpen = true;
        return true;
    }
    if (target.empty() || !fs::path(target).has_filename()) {
        error = "not a file name: \"" + target + "\"";
        return false;
    }
    mFinal = FollowLinks(target);
    struct stat status {};
    if (stat(mFinal.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            error = "output is a folder: " + target;
            return false;
        }
        if (regularOnly && !S_ISREG(status.st_mode)) {
            error = "the output " + target + " is " +
                    (S_ISFIFO(status.st_mode)                             ? "a FIFO"
                     : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                                                                          : "not a regular file") +
                    "; only regular files are written here, and none of another kind is replaced";
            return false;
        }
        if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode)) {
            // Written in place; opening a FIFO waits for its reader.
            const int descriptor = open(mFinal.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (descriptor < 0) {
                error = "cannot open " + target + " for writing: " + SystemError();
                return false;
            }
            mKind = TargetKind::kDirect;
            mDescriptor = descriptor;
            mSeekable = IsSeekable(descriptor);
            mOpen = true;
            return true;
        }
        if (!S_ISREG(status.st_mode)) {
            error = "output is neither a file, a device nor a FIFO: " + target;
            return false;
        }
    }
    const fs::path finalPath(mFinal);
    const fs::path folder = finalPath.has_parent_path() ? finalPath.parent_path() : fs::path(".");
    std::error_code code;
    if (!fs::is_directory(folder, code)) {
        error = "output folder does not exist: " + folder.string();
        return false;
    }
    const bool exists = S_ISREG(status.st_mode);
    return CreateTemporary(folder.string(), exists, status.st_mode & 07777, status.st_uid, status.st_gid,
                           error);
}

bool PendingFile::CreateTemporary(const std::string& folder, bool replaces, unsigned mode, unsigned owner,
                                  unsigned group, std::string& error) {
    const std::string name = std::filesystem::path(mFinal).filename().string();
    std::string pattern = (std::filesystem::path(folder) / ("." + name + ".partial-XXXXXX")).string();
    {
        // The file is registered for removal before any signal can end the program.
        InterruptHold hold;
        // A new file gets the permissions any new file gets (0666 less the umask); one that replaces a
        // file starts as the owner's only and takes the old file's permissions below.
        const int descriptor = CreateUniqueFile(pattern, replaces ? 0600 : 0666);
        if (descriptor < 0) {
            error = "cannot create a file in " + folder + ": " + SystemError();
            return false;
        }
        mSlot = RegisterTemporaryFile(pattern.c_str());
        if (mSlot < 0) {
            // A file the interrupt handler does not know of could stay behind.
            close(descriptor);
            unlink(pattern.c_str());
            error = "cannot create a file in " + folder + ": too many files are being written at once";
            return false;
        }
        mDescriptor = descriptor;
    }
    mTemporary = pattern;
    mKind = TargetKind::kFile;
    mSeekable = true;
    mOpen = true;
    // The finished file gets the permissions (and, where allowed, the owner) of the file it replaces.
    if (!replaces) {
        return true;
    }
    if (fchown(mDescriptor, owner, group) != 0) {
        // Only a privileged process may give a file away; the file stays the writer's.
    }
    if (fchmod(mDescriptor, static_cast<mode_t>(mode)) != 0) {
        error = "cannot set the permissions of " + mTemporary + ": " + SystemError();
        Discard();
        return false;
    }
    return true;
}

bool PendingFile::WriteAll(std::span<const unsigned char> bytes, std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked: if it takes 60 of 100, the next call sends the
        // last 40. A signal that arrives before anything is written gives EINTR, and the call is
        // repeated.
        const ssize_t wrote = write(mDescriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            error = "cannot write " + mTarget + ": " + SystemError();
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

void PendingFile::Close() noexcept {
    if (mDescriptor >= 0 && mKind != TargetKind::kStandardOutput) {
        close(mDescriptor);
    }
    mDescriptor = -1;
}

bool PendingFile::Finish(std::string& error) {
    if (!mOpen) {
        error = "nothing to finish for " + mTarget;
        return false;
    }
    // CommitTogether finishes all files first and Commit then calls Finish again; this keeps the
    // second call from syncing and closing twice.
    if (mFinished) {
        return true;
    }
    if (mKind == TargetKind::kFile) {
        // Synced before the rename, so that after a crash the final name does not lead to data
        // that never reached the disk. EINVAL is let pass because it means that the descriptor
        // does not support syncing.
        if (fsync(mDescriptor) != 0 && errno != EINVAL) {
            error = "cannot finish writing " + mTarget + ": " + SystemError();
            Discard();
            return false;
        }
        const bool closed = close(mDescriptor) == 0;
        // Cleared even when close fails, so that Discard does not close a number that may by then
        // belong to another file.
        mDescriptor = -1;
        if (!closed) {
            error = "cannot finish writing " + mTarget + ": " + SystemError();
            Discard();
            return false;
        }
    }
    mFinished = true;
    return true;
}

bool PendingFile::Commit(std::string& error) {
    if (!Finish(error)) {
        return false;
    }
    if (mKind == TargetKind::kFile) {
        InterruptHold hold;
        if (std::rename(mTemporary.c_str(), mFinal.c_str()) != 0) {
            error = "cannot rename the finished file to " + mFinal + ": " + SystemError();
            Discard();
            return false;
        }
        UnregisterTemporaryFile(mSlot);
        mSlot = -1;
    } else {
        Close();
    }
    mOpen = false;
    return true;
}

void PendingFile::Discard() noexcept {
    Close();
    if (mOpen && mKind == TargetKind::kFile) {
        InterruptHold hold;
        unlink(mTemporary.c_str());
        UnregisterTemporaryFile(mSlot);
        mSlot = -1;
    }
    mOpen = false;
    mFinished = false;
}

bool CommitTogether(std::span<PendingFile* const> files, std::string& error, std::atomic<int>* committed) {
    const auto discardAll = [&files] {
        for (PendingFile* file : files) {
            file->Discard();
        }
    };
    for (PendingFile* file : files) {
        if (!file->Finish(error)) {
            discardAll();
            return false;
        }
    }
    InterruptHold hold;
    for (PendingFile* file : files) {
        if (!file->Commit(error)) {
            discardAll();
            return false;
        }
    }
    // Counted under the same hold as the renames, so that an interruption's report never misses them.
    if (committed != nullptr) {
        committed->fetch_add(1);
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, std::span<const unsigned char> bytes, std::string& error) {
    PendingFile file;
    // The first step that fails ends the chain, and the destructor of file then removes the
    // temporary file.
    return file.Create(path, error) && file.WriteAll(bytes, error) && file.Commit(error);
}

} // namespace cindermill::hostkit
