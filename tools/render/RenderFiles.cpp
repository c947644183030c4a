/*
 * Gathers the paths a render reads and the paths it writes into two lists, each entry holding a
 * label, the path and a file identity. CheckPairs then compares identities rather than text, so
 * two spellings of one file still count as a clash, and the first clash ends the check with a
 * message naming both sides. Reading a state file is handed on to hostkit::ReadSmallFile.
 */
#include "tools/render/RenderFiles.h"

#include "tools/hostkit/FileIdentity.h"
#include "tools/hostkit/ModuleLoader.h"
#include "tools/hostkit/SmallFile.h"

namespace cindermill::render {

namespace {

// A file the command reads or writes, for the checks that no file is written over another one.
struct NamedPath {
    std::string what; // "the input file", "--output" ...
    std::string path;
    hostkit::FileIdentity identity;
};

// Every written file differs from every read file and from every other written file.
bool CheckPairs(const std::vector<NamedPath>& reads, const std::vector<NamedPath>& writes,
                std::string& error) {
    // Each written file is compared with the reads and then only with the writes before it, so no
    // file meets itself and no pair is tested twice: three writes give the pairs 1-0, 2-0 and 2-1.
    for (std::size_t i = 0; i < writes.size(); ++i) {
        for (const NamedPath& read : reads) {
            if (hostkit::SameFile(writes[i].identity, read.identity)) {
                error =
                    writes[i].what + " " + writes[i].path + " would overwrite " + read.what + " " + read.path;
                return false;
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (hostkit::SameFile(writes[i].identity, writes[j].identity)) {
                error = writes[j].what + " and " + writes[i].what + " name the same file: " + writes[j].path +
                        (writes[j].path != writes[i].path ? " and " + writes[i].path : std::string());
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool CheckWrittenPaths(const RenderOptions& options, const std::string& modulePath, std::string& error) {
    std::vector<NamedPath> reads;
    std::vector<NamedPath> writes;
    const auto add = [](std::vector<NamedPath>& list, std::string what, const std::string& path) {
        // An empty path means there is no such file, so it must not enter the comparison.
        if (!path.empty()) {
            list.push_back({std::move(what), path, hostkit::IdentifyFile(path)});
        }
    };
    add(reads, "the input file", options.input);
    add(reads, "the state file", options.loadState);
    std::string moduleError;
    // The reason in moduleError is not passed on; if the resolved path is empty, add leaves the
    // module out.
    add(reads, "the module", hostkit::ModuleLoader::ResolveLibraryPath(modulePath, moduleError));
    add(writes, "--output", options.output);
    add(writes, "--save-input", options.saveInput);
    add(writes, "--save-state", options.saveState);
    add(writes, "--save-preset", options.savePreset);
    return CheckPairs(reads, writes, error);
}

bool ReadStateFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    return hostkit::ReadSmallFile(path, false, "the state file", "state of an effect", bytes, error);
}

} // namespace cindermill::render
