#pragma once
// Which file a path names, so that a program can tell whether two paths (any spelling, symbolic links,
// hard links) are the same file before it reads one and writes the other.

#include <string>
#include <sys/types.h>

namespace cindermill::hostkit {

struct FileIdentity {
    // "-": standard input or output.
    bool standardStream = false;
    // The file exists (after following links); device and inode are then set.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    // Absolute and normalised, with the symbolic links that exist resolved.
    std::string path;
};

// Follows a chain of symbolic links to the path it ends at (which may not exist); a path that is not a
// link is returned unchanged. A loop ends after 40 links.
[[nodiscard]] std::string FollowLinks(const std::string& path);

[[nodiscard]] FileIdentity IdentifyFile(const std::string& path);

// The same file: the same device and inode, or (for files that do not exist yet) the same resolved
// path, or both standard streams.
[[nodiscard]] bool SameFile(const FileIdentity& a, const FileIdentity& b);

} // namespace cindermill::hostkit
