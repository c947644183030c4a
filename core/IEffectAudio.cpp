// Channel records and the processing entry of IEffectBase.
#include "core/IEffectBase.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace cindermill {

namespace {

// The channels [begin, end) of [first, first + count) that exist among channelCount.
struct IChannelRange {
    int begin;
    int end;
};

IChannelRange ClipRange(int first, int count, int channelCount) {
    const int64_t begin = std::max<int64_t>(first, 0);
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(first) + std::max(count, 0), channelCount);
    return begin < end ? IChannelRange{static_cast<int>(begin), static_cast<int>(end)} : IChannelRange{0, 0};
}

template <typename Channel>
void UseScratch(Channel& channel) {
    *channel.dataSlot = channel.scratch.data();
}

// Calls use(channel, buffer) for every connected channel in [first, first + count) that exists, handing
// each the next of the host's buffers (null when the host gave none). Disconnected channels take no buffer;
// each is handed to disconnected(channel) instead.
template <typename Channel, typename Buffer, typename Use, typename Disconnected>
void ForEachChannel(std::vector<Channel>& channels, int first, int count, Buffer* const* buffers, Use use,
                    Disconnected disconnected) {
    const IChannelRange range = ClipRange(first, count, static_cast<int>(channels.size()));
    int next = 0;
    for (int i = range.begin; i < range.end; ++i) {
        Channel& channel = channels[static_cast<std::size_t>(i)];
        if (channel.connected) {
            use(channel, buffers != nullptr ? buffers[next] : nullptr);
            ++next;
        } else {
            disconnected(channel);
        }
    }
}

template <typename Channel, typename Buffer, typename Use>
void ForEachConnected(std::vector<Channel>& channels, int first, int count, Buffer* const* buffers, Use use) {
    ForEachChannel(channels, first, count, buffers, use, [](Channel&) {});
}

// An input without a host buffer reads frames samples of silence from its scratch buffer.
void ReadSilence(IInputChannel& channel, std::size_t frames) {
    std::fill_n(channel.scratch.begin(), std::min(frames, channel.scratch.size()), 0.0);
    UseScratch(channel);
}

// Copies input i to output i for every i below both counts and zeroes the other outputs; a null
// input counts as silence, a null output is skipped.
template <typename Sample>
void CopyChannels(const Sample* const* inputs, Sample* const* outputs, int frames, int inputCount,
                  int outputCount) {
    if (inputs == nullptr || outputs == nullptr || frames <= 0) {
        return;
    }
    const int shared = std::min(inputCount, outputCount);
    for (int i = 0; i < outputCount; ++i) {
        Sample* out = outputs[i];
        if (out == nullptr) {
            continue;
        }
        const Sample* in = i < shared ? inputs[i] : nullptr;
        if (in == out) {
            continue;
        }
        if (in != nullptr) {
            std::copy_n(in, frames, out);
        } else {
            std::fill_n(out, frames, Sample{0});
        }
    }
}

} // namespace

void IEffectBase::SetMaxBlockSize(int frames) {
    if (frames < 0 || frames == mBlockSize) {
        return;
    }
    // Channels that read or write their scratch must follow it to its new storage.
    auto resize = [frames](auto& channel) {
        const bool onScratch = !channel.connected || *channel.dataSlot == channel.scratch.data();
        channel.scratch.assign(static_cast<std::size_t>(frames), 0.0);
        if (onScratch) {
            UseScratch(channel);
        }
    };
    const auto length = static_cast<std::size_t>(frames);
    try {
        std::for_each(mInputChannels.begin(), mInputChannels.end(), resize);
        std::for_each(mOutputChannels.begin(), mOutputChannels.end(), resize);
        mDryScratch.assign(length * mOutputChannels.size(), 0.0);
        for (std::size_t j = 0; j < mDryData.size(); ++j) {
            mDryData[j] = mDryScratch.data() + j * length;
        }
        mBlockSize = frames;
    } catch (const std::bad_alloc&) {
        // Without memory no block can be processed: leave every channel on an empty scratch buffer, and
        // a block size of 0 so that every block but an empty one is refused.
        auto release = [](auto& channel) {
            channel.scratch = {};
            UseScratch(channel);
        };
        std::for_each(mInputChannels.begin(), mInputChannels.end(), release);
        std::for_each(mOutputChannels.begin(), mOutputChannels.end(), release);
        mDryScratch = {};
        std::fill(mDryData.begin(), mDryData.end(), nullptr);
        mBlockSize = 0;
    }
}

void IEffectBase::ClearScratchBuffers() {
    for (IInputChannel& channel : mInputChannels) {
        std::fill(channel.scratch.begin(), channel.scratch.end(), 0.0);
    }
    for (IOutputChannel& channel : mOutputChannels) {
        std::fill(channel.scratch.begin(), channel.scratch.end(), 0.0);
    }
}

bool IEffectBase::CreateBypassDelayLine() {
    if (mInputChannels.empty()) {
        return false;
    }
    mDelayLine = std::make_unique<IBypassDelayLine>(NumInputChannels(), NumOutputChannels(), mLatency);
    mDelayLine->Reserve(mMaxLatency);
    return true;
}

void IEffectBase::ConnectEveryChannel() {
    ConnectInputs(0, NumInputChannels(), true);
    ConnectOutputs(0, NumOutputChannels(), true);
    CreateBypassDelayLine();
}

void IEffectBase::ConnectInputs(int first, int count, bool connected) {
    const IChannelRange range = ClipRange(first, count, NumInputChannels());
    for (int i = range.begin; i < range.end; ++i) {
        IInputChannel& channel = mInputChannels[static_cast<std::size_t>(i)];
        channel.connected = connected;
        if (!connected) {
            UseScratch(channel);
        }
    }
}

void IEffectBase::ConnectOutputs(int first, int count, bool connected) {
    const IChannelRange range = ClipRange(first, count, NumOutputChannels());
    for (int i = range.begin; i < range.end; ++i) {
        IOutputChannel& channel = mOutputChannels[static_cast<std::size_t>(i)];
        channel.connected = connected;
        if (!connected) {
            UseScratch(channel);
            channel.floatDestination = nullptr;
        }
    }
}

bool IEffectBase::AttachFloatInputs(int first, int count, const float* const* buffers, int frames) {
    if (!FitsBlock(frames)) {
        return false;
    }
    const auto length = static_cast<std::size_t>(frames);
    ForEachChannel(
        mInputChannels, first, count, buffers,
        [length](IInputChannel& channel, const float* source) {
            if (source != nullptr) {
                std::copy_n(source, length, channel.scratch.data());
                UseScratch(channel);
            } else {
                ReadSilence(channel, length);
            }
        },
        [length](IInputChannel& channel) { ReadSilence(channel, length); });
    return true;
}

void IEffectBase::AttachDoubleInputs(int first, int count, double* const* buffers, int frames) {
    // Only the samples the block reads are silenced, not the whole scratch buffer in every block.
    const auto length = static_cast<std::size_t>(FitsBlock(frames) ? frames : mBlockSize);
    ForEachChannel(
        mInputChannels, first, count, buffers,
        [length](IInputChannel& channel, double* source) {
            if (source != nullptr) {
                *channel.dataSlot = source;
            } else {
                ReadSilence(channel, length);
            }
        },
        [length](IInputChannel& channel) { ReadSilence(channel, length); });
}

void IEffectBase::AttachFloatOutputs(int first, int count, float* const* buffers) {
    ForEachConnected(mOutputChannels, first, count, buffers, [](IOutputChannel& channel, float* destination) {
        UseScratch(channel);
        channel.floatDestination = destination;
    });
}

void IEffectBase::AttachDoubleOutputs(int first, int count, double* const* buffers) {
    ForEachConnected(mOutputChannels, first, count, buffers,
                     [](IOutputChannel& channel, double* destination) {
                         channel.floatDestination = nullptr;
                         if (destination != nullptr) {
                             *channel.dataSlot = destination;
                         } else {
                             UseScratch(channel);
                         }
                     });
}

void IEffectBase::ConvertOutputsToFloat(int frames) {
    for (IOutputChannel& channel : mOutputChannels) {
        const double* source = *channel.dataSlot;
        float* destination = channel.floatDestination;
        if (!channel.connected || source == nullptr || destination == nullptr) {
            continue;
        }
        for (int k = 0; k < frames; ++k) {
            destination[k] = static_cast<float>(source[k]);
        }
    }
}

bool IEffectBase::ProcessBlock(int frames, ISampleFormat format) {
    if (!FitsBlock(frames)) {
        return false;
    }
    ProcessDoubleBlock(mInputData.data(), mOutputData.data(), frames);
    if (format == ISampleFormat::kFloat32) {
        ConvertOutputsToFloat(frames);
    }
    return true;
}

bool IEffectBase::PassThroughBlock(int frames, ISampleFormat format) {
    if (!FitsBlock(frames)) {
        return false;
    }
    RunBypassPath(mOutputData.data(), frames);
    if (format == ISampleFormat::kFloat32) {
        ConvertOutputsToFloat(frames);
    }
    return true;
}

void IEffectBase::RunBypassPath(double* const* outputs, int frames) {
    if (mLatency != 0 && mDelayLine) {
        mDelayLine->Run(mInputData.data(), outputs, frames);
    } else {
        CopyInputsToOutputs(mInputData.data(), outputs, frames);
    }
}

bool IEffectBase::RunBlock(int frames, ISampleFormat format) {
    if (!FitsBlock(frames)) {
        return false;
    }
    const bool bypassed = IsBypassed();
    mHostBypassFade.SetTarget(bypassed);
    if (!mBlockRun) {
        mHostBypassFade.Settle();
        mBlockRun = true;
    }
    if (bypassed && mHostBypassFade.Settled()) {
        // Only the dry signal is heard, so the effect rests and the bypass path writes the outputs.
        mEffectResting = true;
        RunBypassPath(mOutputData.data(), frames);
        OnRestingBlock(frames);
    } else {
        // The dry signal first: the effect may write its outputs over the inputs (64-bit blocks in place).
        TakeDrySignal(frames);
        if (mEffectResting) {
            // What the effect still holds from before the bypass must pass unheard: the dry signal
            // plays on until the effect's output comes wholly from the input since it resumed.
            mEffectResting = false;
            mHostBypassFade.Hold(ResumeHoldSamples());
            OnResumeAfterBypass();
        }
        ProcessDoubleBlock(mInputData.data(), mOutputData.data(), frames);
        if (bypassed || !mHostBypassFade.Settled()) {
            MixDrySignal(frames);
        }
    }
    if (format == ISampleFormat::kFloat32) {
        ConvertOutputsToFloat(frames);
    }
    return true;
}

void IEffectBase::ActivateAudio(bool active) {
    std::lock_guard lock(mMutex);
    if (active && mBlockRun) {
        if (mDelayLine) {
            mDelayLine->Clear();
        }
        std::fill(mDryScratch.begin(), mDryScratch.end(), 0.0);
        mBlockRun = false;
        mEffectResting = false;
    }
    OnActivate(active);
}

void IEffectBase::TakeDrySignal(int frames) {
    if (mDryData.empty() || mDryData.front() == nullptr) {
        return;
    }
    // The delay line is fed in every block, heard or not; a plain copy only when it is heard.
    if ((mLatency != 0 && mDelayLine) || mHostBypassFade.Target() || !mHostBypassFade.Settled()) {
        RunBypassPath(mDryData.data(), frames);
    }
}

void IEffectBase::MixDrySignal(int frames) {
    // One weight per sample, the same for every channel.
    for (int k = 0; k < frames; ++k) {
        const double weight = mHostBypassFade.Next();
        if (weight <= 0.0) {
            continue;
        }
        for (std::size_t j = 0; j < mOutputData.size() && j < mDryData.size(); ++j) {
            double* out = mOutputData[j];
            const double* dry = mDryData[j];
            if (out != nullptr && dry != nullptr) {
                out[k] = dsp::SwitchCrossfade::Mix(out[k], dry[k], weight);
            }
        }
    }
}

void IEffectBase::CopyInputsToOutputs(const double* const* inputs, double* const* outputs, int frames) const {
    CopyChannels(inputs, outputs, frames, NumInputChannels(), NumOutputChannels());
}

void IEffectBase::ProcessFloatBlock(const float* const* inputs, float* const* outputs, int frames) {
    CopyChannels(inputs, outputs, frames, NumInputChannels(), NumOutputChannels());
}

} // namespace cindermill
