// The audio-processor face of IEffectVST3: bus arrangements, processing set-up and the per-block call.
#include "vst3/IEffectVST3.h"
#include "vst3/SpeakerArrangements.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace cindermill {

using namespace vst3;

namespace {

// Longest piece the scratch buffers are sized for. Longer blocks, and blocks longer than the host's
// announced maximum, are processed in pieces of at most this many samples.
constexpr int32 kMaxScratchFrames = 1 << 16;

// Gives bus 0 of the list channels channels (and the name) unless it already has that many. The bus
// keeps its place and its active state, so a host that activated it need not do so again.
void ReshapeFirstBus(BusList& list, int channels, const TChar* name) {
    AudioBus* bus = list.at(0);
    if (bus == nullptr || bus->getChannelCount() == channels) {
        return;
    }
    bus->setArrangement(ArrangementForChannels(channels));
    bus->setName(name);
}

} // namespace

tresult PLUGIN_API IEffectVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts) noexcept {
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) ||
        (numOuts > 0 && outputs == nullptr)) {
        return kInvalidArgument;
    }
    try {
        std::lock_guard lock(GetMutex());
        ConnectInputs(0, NumInputChannels(), false);
        ConnectOutputs(0, NumOutputChannels(), false);
        const int inputChannels = numIns > 0 ? SpeakerArr::getChannelCount(inputs[0]) : 0;
        const int outputChannels = numOuts > 0 ? SpeakerArr::getChannelCount(outputs[0]) : 0;
        if (!LegalIO(inputChannels, outputChannels)) {
            return kResultFalse;
        }
        ReshapeFirstBus(getAudioInputs(), inputChannels, u"Input");
        ReshapeFirstBus(getAudioOutputs(), outputChannels, u"Output");
        return numIns == 1 ? kResultOk : kResultFalse;
    } catch (...) {
        return kInternalError;
    }
}

tresult PLUGIN_API IEffectVST3::canProcessSampleSize(int32 symbolicSampleSize) noexcept {
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API IEffectVST3::getLatencySamples() noexcept {
    return static_cast<uint32>(std::max(GetLatency(), 0));
}

uint32 PLUGIN_API IEffectVST3::getTailSamples() noexcept {
    return kNoTail;
}

tresult PLUGIN_API IEffectVST3::setupProcessing(ProcessSetup& setup) noexcept {
    if (static_cast<uint32>(setup.symbolicSampleSize) > 1) {
        return kResultFalse;
    }
    // A rate or block size the filters cannot be designed for is refused, leaving the set-up as it was.
    if (!std::isfinite(setup.sampleRate) || !(setup.sampleRate > 0.0) || setup.maxSamplesPerBlock <= 0) {
        return kResultFalse;
    }
    try {
        // Under the mutex: a block in progress on the audio thread must not see its scratch buffers move.
        std::lock_guard lock(GetMutex());
        SetBypassed(false);
        SetSampleRate(setup.sampleRate);
        SetMaxBlockSize(std::min(setup.maxSamplesPerBlock, kMaxScratchFrames));
        if (GetBlockSize() <= 0) {
            return kOutOfMemory;
        }
        OnReset();
        return SingleComponentEffect::setupProcessing(setup);
    } catch (...) {
        return kInternalError;
    }
}

tresult PLUGIN_API IEffectVST3::process(ProcessData& data) noexcept {
    try {
        std::lock_guard lock(GetMutex());
        if (data.processContext != nullptr) {
            mProcessContext = *data.processContext;
        }
        ApplyParameterChanges(data.inputParameterChanges);

        // The buffers are of the size the host set up; a block that claims another size is not read.
        const int32 sampleSize = getProcessSetup().symbolicSampleSize;
        if ((sampleSize != kSample32 && sampleSize != kSample64) || data.symbolicSampleSize != sampleSize ||
            !HasAudioToProcess(data)) {
            return kResultOk;
        }
        ConnectBlockChannels(data);
        const int maxFrames = GetBlockSize();
        for (int offset = 0; offset < data.numSamples; offset += maxFrames) {
            ProcessPiece(data, offset, std::min(maxFrames, data.numSamples - offset),
                         sampleSize == kSample64);
        }
    } catch (...) {
        // Nothing on this path throws; a failure to take the mutex leaves the block unprocessed.
    }
    return kResultOk;
}

void IEffectVST3::ApplyParameterChanges(IParameterChanges* changes) {
    if (changes == nullptr) {
        return;
    }
    const int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (queue == nullptr) {
            continue;
        }
        // Only the last point counts; it applies to the whole block.
        const int32 points = queue->getPointCount();
        int32 sampleOffset = 0;
        ParamValue value = 0.0;
        if (points <= 0 || queue->getPoint(points - 1, sampleOffset, value) != kResultTrue) {
            continue;
        }
        ApplyParameterChange(queue->getParameterId(), value);
    }
}

void IEffectVST3::ApplyParameterChange(ParamID id, ParamValue value) {
    if (!std::isfinite(value)) {
        return;
    }
    if (id == kHostBypassParamId) {
        SetBypassed(HostBypassOf(value));
        return;
    }
    if (id == kProgramChangeParamId) {
        // 1.0 gives an index one past the last preset, which selects nothing.
        if (value >= 0.0 && value <= 1.0) {
            RecallPreset(static_cast<int>(value * GetPresetCount()));
        }
        return;
    }
    if (!IsCoreParameter(id)) {
        return;
    }
    ChangeParameter(static_cast<int>(id), value, IChangeOrigin::kHostAutomation);
}

bool IEffectVST3::HasAudioToProcess(const ProcessData& data) const {
    // Zero samples, no output buses or absent channel buffers: a parameter flush.
    if (data.numSamples <= 0 || GetBlockSize() <= 0 || data.numOutputs <= 0 || data.outputs == nullptr ||
        data.numInputs < 0 || (data.numInputs > 0 && data.inputs == nullptr)) {
        return false;
    }
    auto hasBuffers = [](const AudioBusBuffers& bus) {
        return bus.numChannels >= 0 && (bus.numChannels == 0 || bus.channelBuffers32 != nullptr);
    };
    if (data.numInputs > 0 && !hasBuffers(data.inputs[0])) {
        return false;
    }
    return std::all_of(data.outputs, data.outputs + data.numOutputs, hasBuffers);
}

void IEffectVST3::ConnectBlockChannels(const ProcessData& data) {
    const int inputs = NumInputChannels();
    const int outputs = NumOutputChannels();
    // Without an input bus every input is connected to silence (attached per piece).
    const int hostInputs = data.numInputs > 0 ? std::min(data.inputs[0].numChannels, inputs) : inputs;
    ConnectInputs(0, hostInputs, true);
    ConnectInputs(hostInputs, inputs - hostInputs, false);

    ConnectOutputs(0, outputs, false);
    int first = 0;
    for (int32 b = 0; b < data.numOutputs && first < outputs; ++b) {
        const int channels = std::min(data.outputs[b].numChannels, outputs - first);
        const AudioBus* bus = getAudioOutputs().at(b);
        ConnectOutputs(first, channels, bus != nullptr && bus->isActive());
        first += channels;
    }
}

void IEffectVST3::ProcessPiece(const ProcessData& data, int offset, int frames, bool doubles) {
    const int inputs = NumInputChannels();
    const int outputs = NumOutputChannels();
    auto at = [offset](auto* buffer) { return buffer != nullptr ? buffer + offset : nullptr; };

    if (data.numInputs > 0) {
        const AudioBusBuffers& bus = data.inputs[0];
        const int channels = std::min(bus.numChannels, inputs);
        for (int c = 0; c < channels; ++c) {
            if (doubles) {
                mDoubleInputs[static_cast<std::size_t>(c)] = at(bus.channelBuffers64[c]);
            } else {
                mFloatInputs[static_cast<std::size_t>(c)] = at(bus.channelBuffers32[c]);
            }
        }
        if (doubles) {
            AttachDoubleInputs(0, inputs, mDoubleInputs.data());
        } else {
            AttachFloatInputs(0, inputs, mFloatInputs.data(), frames);
        }
    } else {
        AttachFloatInputs(0, inputs, nullptr, frames);
    }

    int first = 0;
    for (int32 b = 0; b < data.numOutputs && first < outputs; ++b) {
        const AudioBusBuffers& bus = data.outputs[b];
        const int channels = std::min(bus.numChannels, outputs - first);
        for (int c = 0; c < channels; ++c) {
            if (doubles) {
                mDoubleOutputs[static_cast<std::size_t>(c)] = at(bus.channelBuffers64[c]);
            } else {
                mFloatOutputs[static_cast<std::size_t>(c)] = at(bus.channelBuffers32[c]);
            }
        }
        if (doubles) {
            AttachDoubleOutputs(first, channels, mDoubleOutputs.data());
        } else {
            AttachFloatOutputs(first, channels, mFloatOutputs.data());
        }
        first += channels;
    }

    const ISampleFormat format = doubles ? ISampleFormat::kFloat64 : ISampleFormat::kFloat32;
    if (IsBypassed()) {
        PassThroughBlock(frames, format);
    } else {
        ProcessBlock(frames, format);
    }
}

} // namespace cindermill
