// Fuzz target: preset text, host state and state chunks of any shape go into the effect; afterwards
// every parameter is finite and within its range, a refused host state has changed nothing, and a
// processed block is finite.

#include "effect/Cindermill.h"
#include "tests/fuzz/FuzzInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

using cindermill::CindermillCore;

// One instance, built on first use and kept for the whole run, so parameters and audio history
// carry over between inputs. The block size matches the 64 frames processed at the end.
CindermillCore& Effect() {
    static CindermillCore* effect = [] {
        auto* created = new CindermillCore();
        created->RecallPreset(0);
        created->SetMaxBlockSize(64);
        return created;
    }();
    return *effect;
}

// Aborting makes a failed check visible to a fuzzing engine in any build type.
void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    CindermillCore& effect = Effect();
    cindermill::fuzz::FuzzInput input(data, size);
    // The first byte picks the format; the rest is the data.
    const auto target = input.Take<uint8_t>() % 3;
    const std::span<const uint8_t> bytes = input.Rest();
    if (target == 0) {
        effect.ApplyPresetTextFromEditor(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            cindermill::kCindermillParamEnumNames);
    } else if (target == 1) {
        // A refused host state changes nothing.
        cindermill::IStateChunk before;
        cindermill::IStateChunk after;
        Check(effect.SaveHostState(before));
        if (!effect.LoadHostState(bytes)) {
            // The instance may hold values from earlier inputs, so the comparison is with the
            // state saved just before, not with the defaults.
            Check(effect.SaveHostState(after));
            Check(before.Bytes().size() == after.Bytes().size() &&
                  std::equal(before.Bytes().begin(), before.Bytes().end(), after.Bytes().begin()));
        }
    } else {
        cindermill::IStateChunk chunk;
        chunk.AppendBytes(bytes);
        // Start positions run from -2 to 5. The byte used is also the first of the version code:
        // 10002 begins with 18, which gives position 0. An empty input has no such byte and starts
        // at 0.
        effect.LoadState(chunk, bytes.empty() ? 0 : bytes[0] % 8 - 2);
    }
    // Applies to refused and partly read data as well as to accepted data.
    for (int i = 0; i < effect.GetDeclaredParameterCount(); ++i) {
        const cindermill::IParameter& param = *effect.GetParam(i);
        Check(std::isfinite(param.Value()) && param.Value() >= param.Minimum() &&
              param.Value() <= param.Maximum());
    }
    double left[64], right[64], outLeft[64], outRight[64];
    for (int i = 0; i < 64; ++i) {
        left[i] = 0.5;
        right[i] = -0.5;
    }
    const double* inputs[2] = {left, right};
    double* outputs[2] = {outLeft, outRight};
    effect.ProcessDoubleBlock(inputs, outputs, 64);
    for (int i = 0; i < 64; ++i) {
        // The output arrays start without values, so the effect has to fill all 64 frames of both
        // channels.
        Check(std::isfinite(outLeft[i]) && std::isfinite(outRight[i]));
    }
    return 0;
}
