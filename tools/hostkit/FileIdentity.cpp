/*
 * Reduces a path to something comparable: device and inode when the file exists, and a resolved
 * absolute path in either case. IdentifyFile follows links through FollowLinks before it
 * normalises, and SameFile picks the strongest evidence that both identities carry.
 */
#include "tools/hostkit/FileIdentity.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace cindermill::hostkit {

namespace fs = std::filesystem;

std::string FollowLinks(const std::string& path) {
    fs::path current(path);
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code code;
        if (!fs::is_symlink(fs::symlink_status(current, code))) {
            break;
        }
        const fs::path target = fs::read_symlink(current, code);
        if (code) {
            break;
        }
        // A relative target counts from the link's own folder: /a/link pointing to b/c gives
        // /a/b/c.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current.string();
}

FileIdentity IdentifyFile(const std::string& path) {
    FileIdentity identity;
    if (path == "-") {
        identity.standardStream = true;
        identity.path = path;
        return identity;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        identity.exists = true;
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
    }
    std::error_code code;
    // Links are followed first because weakly_canonical resolves only the part that exists: a link
    // to a missing out.wav must yield out.wav, not the link's name.
    fs::path resolved = fs::absolute(FollowLinks(path), code);
    if (!code) {
        const fs::path canonical = fs::weakly_canonical(resolved, code);
        if (!code) {
            resolved = canonical;
        }
    }
    identity.path = resolved.lexically_normal().string();
    return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.standardStream || b.standardStream) {
        return a.standardStream && b.standardStream;
    }
    if (a.exists && b.exists) {
        return a.device == b.device && a.inode == b.inode;
    }
    return a.path == b.path;
}

} // namespace cindermill::hostkit
