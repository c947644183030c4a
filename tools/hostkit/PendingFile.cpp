#include "tools/hostkit/PendingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace cindermill::hostkit {

namespace {

std::string SystemError() {
    return std::strerror(errno);
}

// The permissions a newly created file would get: 0666 less the process's umask.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

PendingFile::~PendingFile() {
    Discard();
}

bool PendingFile::Create(const std::string& target, std::string& error) {
    Discard();
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::path targetPath(target);
    if (target.empty() || !targetPath.has_filename()) {
        error = "not a file name: \"" + target + "\"";
        return false;
    }
    if (fs::is_directory(targetPath, code)) {
        error = "output is a folder: " + target;
        return false;
    }
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, code)) {
        error = "output folder does not exist: " + folder.string();
        return false;
    }
    std::string pattern = (folder / ("." + targetPath.filename().string() + ".partial-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        error = "cannot create a file in " + folder.string() + ": " + SystemError();
        return false;
    }
    mTarget = target;
    mTemporary = name.data();
    mDescriptor = descriptor;
    mOpen = true;
    return true;
}

bool PendingFile::WriteAll(std::span<const unsigned char> bytes, std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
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

bool PendingFile::Commit(std::string& error) {
    if (!mOpen) {
        error = "nothing to commit for " + mTarget;
        return false;
    }
    const bool closed = close(mDescriptor) == 0;
    mDescriptor = -1;
    if (!closed) {
        error = "cannot finish writing " + mTarget + ": " + SystemError();
        Discard();
        return false;
    }
    // mkstemp creates the file readable by its owner only.
    chmod(mTemporary.c_str(), NewFileMode());
    if (std::rename(mTemporary.c_str(), mTarget.c_str()) != 0) {
        error = "cannot rename the finished file to " + mTarget + ": " + SystemError();
        Discard();
        return false;
    }
    mOpen = false;
    return true;
}

void PendingFile::Discard() noexcept {
    if (mDescriptor >= 0) {
        close(mDescriptor);
    }
    mDescriptor = -1;
    if (mOpen) {
        unlink(mTemporary.c_str());
        mOpen = false;
    }
}

bool WriteFileAtomically(const std::string& path, std::span<const unsigned char> bytes, std::string& error) {
    PendingFile file;
    return file.Create(path, error) && file.WriteAll(bytes, error) && file.Commit(error);
}

} // namespace cindermill::hostkit
