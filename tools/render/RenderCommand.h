#pragma once
// What cindermill-render does with a parsed command line: load the module, apply the settings,
// list, render, save; every output appears complete or not at all.

#include "tools/render/RenderOptions.h"
#include "tools/render/Renderer.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cindermill::render {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

/// Runs the command and returns the exit status. Messages go to stderr, the listing and the summary
/// to stdout (to stderr when stdout carries the audio). Several inputs, an input folder or an output
/// folder make a batch (RunBatch).
int RunRender(const RenderOptions& options);

/// Where the lines of a render go: the batch's console (which keeps them apart from its progress bar
/// and from the other workers' lines), or straight to the stream.
class Console {
public:
    virtual ~Console() = default;
    virtual void Print(std::FILE* stream, const std::string& text) = 0;
};

/// How one file of a batch is rendered; a single render uses the defaults.
struct FileContext {
    /// Prefixes the messages of the file (its input's name); empty for a single render.
    std::string label;
    Console* console = nullptr;
    /// The state to load, read once for the whole batch; null: read options.loadState.
    const std::vector<uint8_t>* state = nullptr;
    /// The batch's count of processed frames; null: the render shows its own progress bar.
    std::atomic<int64_t>* progress = nullptr;
    const std::atomic<bool>* stop = nullptr;
    /// Receives the render's result when it succeeded.
    RenderResult* result = nullptr;
    /// The input and the output must be regular files (or a new name): a batch neither waits on a FIFO
    /// nor writes into one.
    bool regularFilesOnly = false;
    /// Counted up when the file's outputs are committed (null: not counted).
    std::atomic<int>* committed = nullptr;
};

/// Renders options.input into options.output (with the other outputs of options) as RunRender does for
/// one input, and returns the exit status. With a label, the file's summary is one line.
int RenderFile(const RenderOptions& options, const FileContext& context);

} // namespace cindermill::render
