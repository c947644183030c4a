// Fuzz target: a sequence of host calls of any shape on one effect instance — set-ups with odd rates
// and block sizes, speaker arrangements, bus activation, process calls with any buffers, block lengths
// and parameter changes, state streams, conversions and value texts. Every output sample stays finite,
// and after every call what the host is shown agrees with what the effect saves: each parameter's
// normalised value converts to the saved plain value, the stepped ones show the saved value's text, and
// the host bypass reads as the saved bypass word.

#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"
#include "tests/fuzz/FuzzInput.h"
#include "tools/hostkit/HostBlock.h"
#include "tools/hostkit/MemoryStream.h"
#include "tools/hostkit/ParameterChanges.h"
#include "vst3/IEffectVST3.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace vst3;
using cindermill::fuzz::FuzzInput;

// Length of the host buffers and upper limit of a process call's frames. Process relies on it to
// keep the effect inside the memory it is given.
constexpr int kBufferFrames = 4096;
// CheckAgreement asks for the host bypass under this id, so it has to be the one the effect uses.
constexpr ParamID kHostBypassId = 0x62706173;
constexpr ParamID kProgramChangeId = 0x70727374;

// Host buffers of each sample size: two input and two output channels.
struct HostBuffers {
    cindermill::hostkit::HostBlock<float> block32{kBufferFrames, 0.25f, 0.25f};
    cindermill::hostkit::HostBlock<double> block64{kBufferFrames, 0.25, 0.25};

    // Looks at the full length of both sample sizes, whichever the last call used, so a bad value
    // written beyond the requested frames but inside the buffer is found too.
    [[nodiscard]] bool OutputsFinite() const {
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < kBufferFrames; ++i) {
                if (!std::isfinite(block32.out[c][i]) || !std::isfinite(block64.out[c][i])) {
                    return false;
                }
            }
        }
        return true;
    }
};

ParamID AnyParameter(uint8_t selector) {
    // Half of the selectors go to the two special ids. The rest spread over 0 to 10, where 9 and
    // 10 name no parameter: 42 leaves 2 here and 9 below.
    switch (selector % 4) {
    case 0:
        return kHostBypassId;
    case 1:
        return kProgramChangeId;
    default:
        return selector % 11; // the effect's parameters and two beyond the list
    }
}

void Process(IAudioProcessor& processor, FuzzInput& input, HostBuffers& buffers, int32 sampleSize) {
    cindermill::hostkit::ParameterChanges changes;
    // At most five changes. Their values are raw bytes read as doubles, so NaN, infinities and
    // numbers outside 0 to 1 all occur.
    const int count = input.Take<uint8_t>() % 6;
    for (int i = 0; i < count; ++i) {
        const ParamID id = AnyParameter(input.Take<uint8_t>());
        changes.AddChange(id, input.Take<double>(), input.Take<int8_t>());
    }
    AudioBusBuffers inBus{};
    AudioBusBuffers outBus{};
    // Gives -1 to 2 channels. Two is the limit because the host blocks hold two channel pointers;
    // -1 is a count no proper host sends.
    inBus.numChannels = input.Take<uint8_t>() % 4 - 1;
    outBus.numChannels = input.Take<uint8_t>() % 4 - 1;
    // A null buffer list can come together with a positive channel count. A used-up input reads as
    // zeros, so such a call gets null inputs, -1 channels and no frames.
    const bool nullInputs = input.Take<uint8_t>() % 5 == 0;
    if (sampleSize == kSample64) {
        inBus.channelBuffers64 = nullInputs ? nullptr : buffers.block64.inPointers;
        outBus.channelBuffers64 = buffers.block64.outPointers;
    } else {
        inBus.channelBuffers32 = nullInputs ? nullptr : buffers.block32.inPointers;
        outBus.channelBuffers32 = buffers.block32.outPointers;
    }
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = sampleSize;
    // The +1 lets a full buffer occur. The length is independent of the announced block size, so a
    // call may be longer than the set-up promised.
    data.numSamples = input.Take<uint16_t>() % (kBufferFrames + 1);
    // The bus pointers below are set even when the count is 0.
    data.numInputs = input.Take<uint8_t>() % 2;
    data.numOutputs = input.Take<uint8_t>() % 2;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = input.Take<uint8_t>() % 4 == 0 ? nullptr : &changes;
    // The result is ignored, as refusing a call is allowed; only the output is judged.
    processor.process(data);
    if (!buffers.OutputsFinite()) {
        std::abort();
    }
}

// Aborts instead of using assert, so the check also works in builds that define NDEBUG, and a
// fuzzing engine records the input as a crash.
void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The core of the instance, as the module makes it: the effect with its (headless) editor.
std::unique_ptr<cindermill::IEffectBase> MakeCore(cindermill::IEffectHost& host) {
    return cindermill::CreateCindermill(host, &cindermill::BuildCindermillEditor);
}

// Compares the two views a host has of the effect: the bytes it would save and the values it is
// shown. The state is the version code, nine doubles from byte 4 and the bypass word at byte 76,
// 80 bytes together.
void CheckAgreement(cindermill::IEffectVST3& effect) {
    auto* stream = new cindermill::hostkit::MemoryStream();
    const bool saved = effect.getState(stream) == kResultOk;
    const std::span<const uint8_t> state = stream->Bytes();
    Check(saved && state.size() == 80);
    for (ParamID id = 0; id < 9; ++id) {
        double plain = 0.0;
        // Copied out because the values start at byte 4 and so are not aligned for a double; Mix,
        // id 5, lies at 44.
        std::memcpy(&plain, state.data() + 4 + 8 * id, sizeof(plain));
        const ParamValue shown = effect.normalizedParamToPlain(id, effect.getParamNormalized(id));
        // The value has gone to normalised and back, so a rounding error is allowed: 1e-9 up to a
        // size of 1, and in proportion above it, 1e-7 for 100. A NaN fails the comparison and
        // aborts.
        Check(std::fabs(shown - plain) <= 1e-9 * std::max(1.0, std::fabs(plain)));
        const cindermill::IParameter& param = *effect.Core().GetParam(static_cast<int>(id));
        if (param.Kind() != cindermill::kParamDouble) {
            String128 text{};
            char expected[cindermill::kParamTextSize] = {};
            param.FormatValueText(plain, expected);
            Check(effect.getParamStringByValue(id, effect.getParamNormalized(id), text) == kResultOk);
            // Running up to and including the terminator makes sure the shown text also ends where
            // the expected one does. The cast keeps bytes above 127 from turning negative when
            // widened.
            for (std::size_t i = 0; i <= std::strlen(expected); ++i) {
                Check(text[i] == static_cast<unsigned char>(expected[i]));
            }
        }
    }
    Check(effect.getParamNormalized(kHostBypassId) == (state[76] != 0 ? 1.0 : 0.0));
    // Released last, since the state read above is a view of the stream's bytes.
    stream->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A new instance for each input, so a failing input reproduces alone. The three references
    // below are interfaces of this one object, which the release at the end gives up.
    auto* effect = new cindermill::IEffectVST3(&MakeCore);
    IComponent& component = *effect;
    IAudioProcessor& processor = *effect;
    IEditController& controller = *effect;
    component.initialize(nullptr);
    FuzzInput input(data, size);
    HostBuffers buffers;
    int32 sampleSize = kSample32;
    // Each round takes at least the selector byte, so the loop ends. An input that runs out within
    // a call supplies zeros for the rest.
    while (!input.Empty()) {
        switch (input.Take<uint8_t>() % 7) {
        case 0: {
            // Sample sizes 0 to 2 include one that is neither 32 nor 64 bit, and the block size
            // may be 0.
            ProcessSetup setup{kRealtime, input.Take<uint8_t>() % 3, input.Take<uint16_t>() % 5000, 0.0};
            const uint8_t rate = input.Take<uint8_t>();
            // Most set-ups get a plausible rate, from 22050 up to 383692.7 for 199; bytes from 200
            // on take any double, NaN included.
            setup.sampleRate = rate < 200 ? 22050.0 + rate * 1817.3 : input.Take<double>();
            // Only an accepted set-up changes the sample size, so later process calls use buffers
            // of the kind the effect agreed to.
            if (processor.setupProcessing(setup) == kResultOk) {
                sampleSize = setup.symbolicSampleSize;
            }
            break;
        }
        case 1: {
            SpeakerArrangement inputs[2] = {input.Take<uint64>(), input.Take<uint64>()};
            SpeakerArrangement outputs[2] = {input.Take<uint64>(), input.Take<uint64>()};
            // Counts of 0 to 2 stay within the two-element arrays.
            processor.setBusArrangements(inputs, input.Take<uint8_t>() % 3, outputs,
                                         input.Take<uint8_t>() % 3);
            break;
        }
        case 2:
            // The signed bus index can be negative or far too large.
            component.activateBus(input.Take<uint8_t>() % 2, input.Take<uint8_t>() % 2, input.Take<int8_t>(),
                                  input.Take<uint8_t>() % 2);
            break;
        case 3:
            Process(processor, input, buffers, sampleSize);
            break;
        case 4: {
            // Up to 99 bytes, so a complete 80-byte state, a cut one and one with extra bytes can
            // all arise.
            const std::span<const uint8_t> bytes = input.TakeBytes(input.Take<uint8_t>() % 100);
            auto* stream = new cindermill::hostkit::MemoryStream(bytes);
            if (input.Take<uint8_t>() % 2 == 0) {
                controller.setEditorState(stream);
            } else {
                component.setState(stream);
            }
            stream->release();
            break;
        }
        case 5: {
            String128 text{};
            // Only the first eight of 128 characters are filled, so the text is always terminated.
            for (int i = 0; i < 8; ++i) {
                text[i] = input.Take<uint8_t>();
            }
            ParamValue value = 0.0;
            controller.getParamValueByString(AnyParameter(input.Take<uint8_t>()), text, value);
            controller.getParamStringByValue(AnyParameter(input.Take<uint8_t>()), input.Take<double>(), text);
            controller.normalizedParamToPlain(AnyParameter(input.Take<uint8_t>()), input.Take<double>());
            controller.plainParamToNormalized(AnyParameter(input.Take<uint8_t>()), input.Take<double>());
            controller.setParamNormalized(AnyParameter(input.Take<uint8_t>()), input.Take<double>());
            break;
        }
        // Remainder 6. Activation is not tied to processing, so process calls also reach an
        // inactive effect.
        default:
            component.setActive(input.Take<uint8_t>() % 2);
            break;
        }
        // Runs after refused calls too, which must leave the shown and the saved values in
        // agreement.
        CheckAgreement(*effect);
    }
    component.terminate();
    component.release();
    return 0;
}
