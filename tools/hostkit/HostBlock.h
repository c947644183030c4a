#pragma once
// One block of audio as a host hands it over: input and output buffers of one sample size for up to
// two channels, one bus on each side pointing at them, and the process data for the block. The
// buffers are allocated once, so filling and processing a block allocates nothing.

#include "vst3/sdk/AudioProcessor.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace cindermill::hostkit {

inline constexpr int kMaxBlockChannels = 2;

template <class Sample>
struct HostBlock {
    static_assert(std::is_same_v<Sample, float> || std::is_same_v<Sample, double>);

    // frames: the capacity and the initial numSamples; channels: 1 or 2 (the bus width).
    HostBlock(std::size_t frames, Sample inputFill, Sample outputFill, int channels = kMaxBlockChannels) {
        for (int c = 0; c < kMaxBlockChannels; ++c) {
            in[c].assign(frames, inputFill);
            out[c].assign(frames, outputFill);
            inPointers[c] = in[c].data();
            outPointers[c] = out[c].data();
        }
        inBus.numChannels = channels;
        outBus.numChannels = channels;
        if constexpr (std::is_same_v<Sample, float>) {
            inBus.channelBuffers32 = inPointers;
            outBus.channelBuffers32 = outPointers;
        } else {
            inBus.channelBuffers64 = inPointers;
            outBus.channelBuffers64 = outPointers;
        }
        data.processMode = vst3::kRealtime;
        data.symbolicSampleSize = std::is_same_v<Sample, float> ? vst3::kSample32 : vst3::kSample64;
        data.numSamples = static_cast<vst3::int32>(frames);
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
    }
    HostBlock(const HostBlock&) = delete;
    HostBlock& operator=(const HostBlock&) = delete;

    [[nodiscard]] std::size_t Capacity() const { return in[0].size(); }
    [[nodiscard]] int Channels() const { return inBus.numChannels; }

    std::vector<Sample> in[kMaxBlockChannels];
    std::vector<Sample> out[kMaxBlockChannels];
    Sample* inPointers[kMaxBlockChannels] = {};
    Sample* outPointers[kMaxBlockChannels] = {};
    vst3::AudioBusBuffers inBus{};
    vst3::AudioBusBuffers outBus{};
    vst3::ProcessData data{};
};

} // namespace cindermill::hostkit
