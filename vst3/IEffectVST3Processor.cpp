// The audio-processor face of IEffectVST3: bus arrangements, processing set-up and the per-block call.
#include "vst3/IEffectVST3.h"
#include "vst3/SpeakerArrangements.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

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

// The host's channel buffers of a bus in the sample type Sample.
template <typename Sample>
Sample** ChannelBuffers(const AudioBusBuffers& bus) {
    if constexpr (std::is_same_v<Sample, float>) {
        return bus.channelBuffers32;
    } else {
        return bus.channelBuffers64;
    }
}

template <typename Sample>
constexpr int32 kSymbolicSize = std::is_same_v<Sample, float> ? kSample32 : kSample64;

// Fills every output buffer the host gave for the block with silence.
template <typename Sample>
void SilenceOutputs(const ProcessData& data) {
    if (data.outputs == nullptr || data.numSamples <= 0) {
        return;
    }
    for (int32 b = 0; b < data.numOutputs; ++b) {
        Sample** buffers = ChannelBuffers<Sample>(data.outputs[b]);
        for (int32 c = 0; buffers != nullptr && c < data.outputs[b].numChannels; ++c) {
            if (buffers[c] != nullptr) {
                std::fill_n(buffers[c], data.numSamples, Sample{0});
            }
        }
    }
}

} // namespace

tresult PLUGIN_API IEffectVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts) noexcept {
    const bool argumentsValid = numIns >= 0 && numOuts >= 0 && (numIns == 0 || inputs != nullptr) &&
                                (numOuts == 0 || outputs != nullptr);
    return Entry({.argumentsValid = argumentsValid, .locked = true}, [&] {
        mCore->ConnectInputs(0, mCore->NumInputChannels(), false);
        mCore->ConnectOutputs(0, mCore->NumOutputChannels(), false);
        const int inputChannels = numIns > 0 ? SpeakerArr::getChannelCount(inputs[0]) : 0;
        const int outputChannels = numOuts > 0 ? SpeakerArr::getChannelCount(outputs[0]) : 0;
        if (!mCore->LegalIO(inputChannels, outputChannels)) {
            return kResultFalse;
        }
        ReshapeFirstBus(getAudioInputs(), inputChannels, u"Input");
        ReshapeFirstBus(getAudioOutputs(), outputChannels, u"Output");
        return numIns == 1 ? kResultOk : kResultFalse;
    });
}

tresult PLUGIN_API IEffectVST3::canProcessSampleSize(int32 symbolicSampleSize) noexcept {
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API IEffectVST3::getLatencySamples() noexcept {
    return static_cast<uint32>(std::max(mCore->GetLatency(), 0));
}

uint32 PLUGIN_API IEffectVST3::getTailSamples() noexcept {
    return kNoTail;
}

tresult PLUGIN_API IEffectVST3::setupProcessing(ProcessSetup& setup) noexcept {
    // A sample size, rate or block size the effect cannot process is refused, leaving the set-up as it was.
    const bool usable = static_cast<uint32>(setup.symbolicSampleSize) <= 1 &&
                        std::isfinite(setup.sampleRate) && setup.sampleRate > 0.0 &&
                        setup.maxSamplesPerBlock > 0;
    // Under the mutex: a block in progress on the audio thread must not see its scratch buffers move. The
    // host bypass is left as it is: the host sends only changes, so it still shows what it set.
    return Entry({.stateAllows = usable, .locked = true}, [&] {
        mCore->SetSampleRate(setup.sampleRate);
        mCore->SetMaxBlockSize(std::min(setup.maxSamplesPerBlock, kMaxScratchFrames));
        if (mCore->GetBlockSize() <= 0) {
            return kOutOfMemory;
        }
        mCore->OnReset();
        return SingleComponentEffect::setupProcessing(setup);
    });
}

tresult PLUGIN_API IEffectVST3::process(ProcessData& data) noexcept {
    // The parameter that moved the latency in this block, and its value, if one did.
    std::optional<std::pair<ParamID, ParamValue>> latencyParameter;
    const tresult result = Entry({.locked = true}, [&] {
        if (data.processContext != nullptr) {
            mProcessContext = *data.processContext;
        }
        const int latency = mCore->GetLatency();
        if (data.symbolicSampleSize == kSample64) {
            ProcessAudio<double>(data);
        } else if (data.symbolicSampleSize == kSample32) {
            ProcessAudio<float>(data);
        } else {
            IParameterQueueWalk::ApplyLastPoints(
                data.inputParameterChanges,
                [this](ParamID id, ParamValue v) { ApplyParameterChange(id, v); });
        }
        if (mCore->GetLatency() != latency) {
            const int paramIndex = mCore->GetLatencyParameter();
            if (IsCoreParameter(static_cast<ParamID>(paramIndex))) {
                latencyParameter.emplace(static_cast<ParamID>(paramIndex),
                                         mCore->GetParam(paramIndex)->GetNormalizedValue());
            }
        }
        return kResultOk;
    });
    // A latency change made here (automation, a program change) is not announced from the audio
    // thread: getLatencySamples answers it at once, and restartComponent waits for the host's UI
    // thread. The parameter that made it goes out with the block (written after the lock, as every
    // call on the host's objects), so that a host updating its controller from the output changes
    // calls setParamNormalized there, which announces it.
    if (latencyParameter && data.outputParameterChanges != nullptr) {
        int32 queueIndex = 0;
        if (IParamValueQueue* queue =
                data.outputParameterChanges->addParameterData(latencyParameter->first, queueIndex)) {
            int32 pointIndex = 0;
            queue->addPoint(0, latencyParameter->second, pointIndex);
        }
    }
    return result;
}

void IEffectVST3::ApplyParameterChange(ParamID id, ParamValue value) {
    if (!std::isfinite(value)) {
        return;
    }
    if (id == kHostBypassParamId) {
        mCore->SetBypassed(HostBypassOf(value));
        return;
    }
    if (id == kProgramChangeParamId) {
        // 1.0 gives an index one past the last preset, which selects nothing.
        if (value >= 0.0 && value <= 1.0) {
            mCore->RecallPreset(static_cast<int>(value * mCore->GetPresetCount()));
        }
        return;
    }
    if (IsCoreParameter(id)) {
        mCore->ChangeParameter(static_cast<int>(id), value, IChangeOrigin::kHostAutomation);
    }
}

template <typename Sample>
bool IEffectVST3::CanProcessAudio(const ProcessData& data) const {
    // The buffers are of the size the host set up: a block that claims another size, or one before
    // setupProcessing, is not read.
    if (getProcessSetup().symbolicSampleSize != kSymbolicSize<Sample> || mCore->GetBlockSize() <= 0 ||
        data.numSamples <= 0 || data.numOutputs <= 0 || data.outputs == nullptr || data.numInputs < 0 ||
        (data.numInputs > 0 && data.inputs == nullptr)) {
        return false;
    }
    auto hasBuffers = [](const AudioBusBuffers& bus) {
        return bus.numChannels >= 0 && (bus.numChannels == 0 || ChannelBuffers<Sample>(bus) != nullptr);
    };
    if (data.numInputs > 0 && !hasBuffers(data.inputs[0])) {
        return false;
    }
    return std::all_of(data.outputs, data.outputs + data.numOutputs, hasBuffers);
}

template <typename Sample>
void IEffectVST3::ProcessAudio(const ProcessData& data) {
    const auto apply = [this](ParamID id, ParamValue value) { ApplyParameterChange(id, value); };
    if (!CanProcessAudio<Sample>(data)) {
        // Without audio every change applies at once, the last point of each queue.
        IParameterQueueWalk::ApplyLastPoints(data.inputParameterChanges, apply);
        // Whatever the host had in its output buffers must not come out.
        SilenceOutputs<Sample>(data);
        return;
    }
    ConnectBlockChannels(data);
    // Each point applies at its sample offset; the effect's own parameters follow the host's line between
    // points, the host bypass and the program change take their points alone. The engine's output does not
    // depend on how a block is cut, so running it piece by piece between the points changes nothing else.
    mQueueWalk.Begin(data.inputParameterChanges, data.numSamples,
                     [this](ParamID id) { return IsCoreParameter(id); });
    for (int32 position = 0; position < data.numSamples;) {
        const int32 next = mQueueWalk.ApplyAt(position, apply);
        ProcessRange<Sample>(data, position, next - position);
        position = next;
    }
}

template <typename Sample>
void IEffectVST3::ProcessRange(const ProcessData& data, int offset, int frames) {
    const int maxFrames = mCore->GetBlockSize();
    for (int done = 0; done < frames; done += maxFrames) {
        ProcessPiece<Sample>(data, offset + done, std::min(maxFrames, frames - done));
    }
}

void IEffectVST3::ConnectBlockChannels(const ProcessData& data) {
    const int inputs = mCore->NumInputChannels();
    const int outputs = mCore->NumOutputChannels();
    // Without an input bus every input reads silence; channels the input bus lacks read silence too.
    const int hostInputs = data.numInputs > 0 ? std::clamp(data.inputs[0].numChannels, 0, inputs) : 0;
    mCore->ConnectInputs(0, hostInputs, true);
    mCore->ConnectInputs(hostInputs, inputs - hostInputs, false);

    mCore->ConnectOutputs(0, outputs, false);
    int first = 0;
    for (int32 b = 0; b < data.numOutputs && first < outputs; ++b) {
        const int channels = std::min(data.outputs[b].numChannels, outputs - first);
        const AudioBus* bus = getAudioOutputs().at(b);
        mCore->ConnectOutputs(first, channels, bus != nullptr && bus->isActive());
        first += channels;
    }
}

template <typename Sample>
void IEffectVST3::ProcessPiece(const ProcessData& data, int offset, int frames) {
    auto& hostInputs = HostBuffers<Sample>(mHostInputs);
    auto& hostOutputs = HostBuffers<Sample>(mHostOutputs);
    const int inputs = mCore->NumInputChannels();
    const int outputs = mCore->NumOutputChannels();
    auto at = [offset](Sample* buffer) { return buffer != nullptr ? buffer + offset : nullptr; };

    const int channelsIn = data.numInputs > 0 ? std::clamp(data.inputs[0].numChannels, 0, inputs) : 0;
    for (int c = 0; c < channelsIn; ++c) {
        hostInputs[static_cast<std::size_t>(c)] = at(ChannelBuffers<Sample>(data.inputs[0])[c]);
    }
    mCore->AttachInputs(0, inputs, hostInputs.data(), frames);

    int first = 0;
    for (int32 b = 0; b < data.numOutputs && first < outputs; ++b) {
        const AudioBusBuffers& bus = data.outputs[b];
        const int channels = std::clamp(bus.numChannels, 0, outputs - first);
        for (int c = 0; c < channels; ++c) {
            hostOutputs[static_cast<std::size_t>(c)] = at(ChannelBuffers<Sample>(bus)[c]);
        }
        mCore->AttachOutputs(first, channels, hostOutputs.data());
        first += channels;
    }

    constexpr ISampleFormat format =
        std::is_same_v<Sample, float> ? ISampleFormat::kFloat32 : ISampleFormat::kFloat64;
    mCore->RunBlock(frames, format);
}

} // namespace cindermill
