/*
 * Runs the effect core behind LV2's port and state calls. InstantiatePlugin sizes the per-port and
 * per-channel tables, ConnectPort fills in the host's buffers, and Run reads changed controls,
 * hands the audio to the core in pieces and writes latency and levels back. The last value seen at
 * each port decides what counts as a change, and restoring state clears that memory so that the
 * ports are applied again. Audio is processed only between Activate and Deactivate. These two, Run
 * and InstantiatePlugin hold the core's mutex while they work.
 */
#include "lv2/IEffectLV2.h"

#include "core/IStateChunk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2_util.h>
#include <lv2/options/options.h>
#include <mutex>
#include <new>

namespace cindermill {

namespace {

// The value of an option whose type is atom:Int or atom:Long, or -1.
int64_t IntegerOption(const LV2_Options_Option& option, LV2_URID intType, LV2_URID longType) {
    if (option.value == nullptr) {
        return -1;
    }
    // An unmapped type is 0 and must not match an option whose type is also 0. The size has to fit
    // the type exactly, and memcpy reads the value without assuming that the host's pointer is
    // aligned.
    if (option.type == intType && intType != 0 && option.size == sizeof(int32_t)) {
        int32_t value = 0;
        std::memcpy(&value, option.value, sizeof(value));
        return value;
    }
    if (option.type == longType && longType != 0 && option.size == sizeof(int64_t)) {
        int64_t value = 0;
        std::memcpy(&value, option.value, sizeof(value));
        return value;
    }
    return -1;
}

} // namespace

// The factory receives this object as host while it is still being built: the members declared
// after mCore do not exist yet, so the factory may keep the reference but must not reach for ports
// or buffers through it.
IEffectLV2::IEffectLV2(ICoreFactory makeCore, ILv2LevelReader readLevels)
    : mCore(makeCore != nullptr ? makeCore(*this) : nullptr), mReadLevels(readLevels) {
    if (!mCore) {
        throw std::bad_alloc();
    }
    mCore->ConnectEveryChannel();
    mCore->NameInputBus(0, "Main Input");
    mCore->NameOutputBus(0, "Output");
}

// The smaller count wins on each side separately: asking for 2 channels of a core with 1 input and
// 2 outputs plans 1 input and 2 outputs.
ILv2PortPlan IEffectLV2::PortPlanOf(const IEffectBase& core, int channels) {
    return ILv2PortPlan(core, std::min(channels, core.NumInputChannels()),
                        std::min(channels, core.NumOutputChannels()));
}

bool IEffectLV2::InstantiatePlugin(double sampleRate, const LV2_Feature* const* features,
                                   const std::string& stateKey, int channels) {
    // NaN fails no ordinary comparison with 0, so finiteness is tested on its own.
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0) {
        return false;
    }
    try {
        std::lock_guard lock(mCore->GetMutex());
        mPorts = PortPlanOf(*mCore, channels);
        // Disconnects the core's channels that have no port. With a two-channel core and channels
        // = 1, this is one channel starting at index 1. The constructor connected them all, so the
        // plan has to be made first.
        mCore->ConnectInputs(mPorts.AudioInputs(), mCore->NumInputChannels() - mPorts.AudioInputs(), false);
        mCore->ConnectOutputs(mPorts.AudioOutputs(), mCore->NumOutputChannels() - mPorts.AudioOutputs(),
                              false);
        mPortData.assign(mPorts.PortCount(), nullptr);
        // NaN equals nothing, itself included, so the first value read from each port counts as
        // changed.
        mLastPortValue.assign(mPorts.PortCount(), std::numeric_limits<float>::quiet_NaN());
        // Sized by the core's channels, not by the ports; entries beyond the planned ports stay
        // null.
        mInputPieces.assign(static_cast<std::size_t>(mCore->NumInputChannels()), nullptr);
        mOutputPieces.assign(static_cast<std::size_t>(mCore->NumOutputChannels()), nullptr);

        // Without a URID map the plug-in runs, but keeps no state of its own.
        const auto* map = features != nullptr
                              ? static_cast<const LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map))
                              : nullptr;
        int maxBlock = kLv2DefaultBlockFrames;
        if (map != nullptr && map->map != nullptr) {
            mChunkType = map->map(map->handle, LV2_ATOM__Chunk);
            mStateKey = map->map(map->handle, stateKey.c_str());
            const auto* options =
                static_cast<const LV2_Options_Option*>(lv2_features_data(features, LV2_OPTIONS__options));
            // URIs are compared as the host's numbers, so the key and both integer types are
            // mapped before the options are walked.
            const LV2_URID maxKey = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
            const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
            const LV2_URID longType = map->map(map->handle, LV2_ATOM__Long);
            // The option array ends at the entry whose key is 0. An unreadable value arrives as -1
            // and fails the test for a positive one, which keeps the default length.
            for (const LV2_Options_Option* o = options; o != nullptr && o->key != 0; ++o) {
                const int64_t value = IntegerOption(*o, intType, longType);
                if (o->key == maxKey && value > 0) {
                    // The limit is applied in 64 bits, before narrowing to int: an announced
                    // 100000 becomes 65536, and a huge atom:Long cannot wrap to a negative length.
                    maxBlock = static_cast<int>(std::min<int64_t>(value, kLv2MaxBlockFrames));
                }
            }
        }

        // The same order as the other formats: preset 0 at initialisation, then the processing set-up.
        mCore->RecallPreset(0);
        mCore->SetSampleRate(sampleRate);
        mCore->SetMaxBlockSize(maxBlock);
        // Run divides its frames by this length, so a core without a usable block size is refused
        // here.
        if (mCore->GetBlockSize() <= 0) {
            return false;
        }
        mCore->OnReset();
        return true;
    } catch (...) {
        return false;
    }
}

// Only the pointer is kept; the buffer remains the host's and is read or written during Run.
void IEffectLV2::ConnectPort(uint32_t port, void* data) noexcept {
    if (port < mPortData.size()) {
        mPortData[port] = static_cast<float*>(data);
    }
}

void IEffectLV2::Activate() noexcept {
    std::lock_guard lock(mCore->GetMutex());
    mActive = true;
    mCore->ActivateAudio(true);
}

void IEffectLV2::Deactivate() noexcept {
    std::lock_guard lock(mCore->GetMutex());
    mActive = false;
    mCore->ActivateAudio(false);
}

void IEffectLV2::Run(uint32_t frames) noexcept {
    std::lock_guard lock(mCore->GetMutex());
    // The latency is an instant's value: reported in every run, run(0) included, as the run's own settings
    // (the "Latency" port among them) make it.
    const auto reportLatency = [this] {
        if (float* latency = PortBuffer(mPorts.LatencyPort())) {
            *latency = static_cast<float>(mCore->GetLatency());
        }
    };
    // Returning before ApplyControlPorts leaves the control values unread, so they still count as
    // changed in the first active run.
    if (!mActive || mCore->GetBlockSize() <= 0) {
        reportLatency();
        WriteOutputSilence(frames);
        return;
    }
    ApplyControlPorts();
    // Comes after the control ports so that a setting changed in this run already shows in the
    // latency.
    reportLatency();
    const auto pieceLength = static_cast<uint32_t>(mCore->GetBlockSize());
    for (uint32_t offset = 0; offset < frames;) {
        // With a block size of 4096, a run of 10000 frames is split into pieces of 4096, 4096 and
        // 1808.
        const uint32_t piece = std::min(pieceLength, frames - offset);
        for (int c = 0; c < mPorts.AudioInputs(); ++c) {
            const float* buffer = PortBuffer(mPorts.AudioInputPort(c));
            // The offset is added only to a connected buffer; an unconnected port stays null in
            // each piece, rather than turning into a small invalid address from the second piece
            // on.
            mInputPieces[static_cast<std::size_t>(c)] = buffer != nullptr ? buffer + offset : nullptr;
        }
        for (int c = 0; c < mPorts.AudioOutputs(); ++c) {
            float* buffer = PortBuffer(mPorts.AudioOutputPort(c));
            mOutputPieces[static_cast<std::size_t>(c)] = buffer != nullptr ? buffer + offset : nullptr;
        }
        // The inputs are copied out before any output is written, so buffers the host shares between
        // ports (in place, or one buffer for both channels) are read whole.
        mCore->AttachFloatInputs(0, mPorts.AudioInputs(), mInputPieces.data(), static_cast<int>(piece));
        mCore->AttachFloatOutputs(0, mPorts.AudioOutputs(), mOutputPieces.data());
        mCore->RunBlock(static_cast<int>(piece), ISampleFormat::kFloat32);
        offset += piece; // never past frames, so never wrapping
    }
    // Outside the loop, so the level ports are written once per active run, also when frames is 0.
    WriteLevelPorts();
}

void IEffectLV2::WriteLevelPorts() {
    ILv2Levels levels;
    if (mReadLevels != nullptr) {
        mReadLevels(*mCore, levels);
    }
    for (int side = 0; side < ILv2Levels::kSides; ++side) {
        for (int c = 0; c < mPorts.MeterChannels(); ++c) {
            if (float* peak = PortBuffer(mPorts.PeakPort(side, c))) {
                *peak = levels.peak[side][c];
            }
            if (float* rms = PortBuffer(mPorts.RmsPort(side, c))) {
                *rms = levels.rms[side][c];
            }
        }
        if (float* clip = PortBuffer(mPorts.ClipPort(side))) {
            *clip = levels.clipped[side] ? 1.0f : 0.0f;
        }
    }
}

void IEffectLV2::ApplyControlPorts() {
    // Only a value that changed since the last run goes through the route (each change runs the effect's
    // parameter hook); after a restore every value counts as changed.
    auto changed = [this](uint32_t port, float& value) {
        // A buffer that is not null proves that port is below mPortData.size(). mLastPortValue has
        // the same length, so indexing it below is in range.
        const float* buffer = PortBuffer(port);
        if (buffer == nullptr) {
            return false;
        }
        value = *buffer;
        // An infinite value is out of range like any other and is clamped by the route; NaN names no
        // value at all.
        if (std::isnan(value) || value == mLastPortValue[port]) {
            return false;
        }
        // Remembered before the route runs: the port's raw value is what the next run compares,
        // not what the core made of it by clamping.
        mLastPortValue[port] = value;
        return true;
    };
    const std::vector<int>& parameters = mPorts.ParameterPorts();
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        float value = 0.0f;
        const IParameter* param = mCore->GetParam(parameters[k]);
        if (param != nullptr && changed(mPorts.ParameterPortAt(k), value)) {
            // The route takes normalized values, while ports carry plain ones, so the value is
            // converted on the way.
            mCore->ChangeParameter(parameters[k],
                                   param->NormalizeValue(ILv2PortPlan::PlainOfPortValue(*param, value)),
                                   IChangeOrigin::kHostAutomation);
        }
    }
    // lv2:enabled: above 0 processes; 0 and the reserved negative values bypass.
    if (float value = 0.0f; changed(mPorts.EnabledPort(), value)) {
        // The port's sense is the reverse of the core's: 1 means enabled and so not bypassed.
        mCore->SetBypassed(!(value > 0.0f));
    }
}

void IEffectLV2::WriteOutputSilence(uint32_t frames) {
    for (int c = 0; c < mPorts.AudioOutputs(); ++c) {
        if (float* buffer = PortBuffer(mPorts.AudioOutputPort(c))) {
            std::fill_n(buffer, frames, 0.0f);
        }
    }
}

LV2_State_Status IEffectLV2::SaveLv2State(LV2_State_Store_Function store, LV2_State_Handle handle) noexcept {
    // Both URIDs stay 0 when the host gave no URID map, and there is then no key to store under.
    if (store == nullptr || mStateKey == 0 || mChunkType == 0) {
        return LV2_STATE_ERR_NO_FEATURE;
    }
    try {
        IStateChunk chunk;
        // An empty chunk counts as a failure, so nothing without content is stored under the key.
        if (!mCore->SaveHostState(chunk) || chunk.Size() <= 0) {
            return LV2_STATE_ERR_UNKNOWN;
        }
        return store(handle, mStateKey, chunk.Data(), static_cast<std::size_t>(chunk.Size()), mChunkType,
                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status IEffectLV2::RestoreLv2State(LV2_State_Retrieve_Function retrieve,
                                             LV2_State_Handle handle) noexcept {
    if (retrieve == nullptr || mStateKey == 0 || mChunkType == 0) {
        return LV2_STATE_ERR_NO_FEATURE;
    }
    try {
        std::size_t size = 0;
        uint32_t type = 0;
        uint32_t flags = 0;
        const void* data = retrieve(handle, mStateKey, &size, &type, &flags);
        if (data == nullptr) {
            // Returns without touching mLastPortValue: with no chunk loaded, unchanged ports need
            // not be applied again.
            return LV2_STATE_SUCCESS;
        }
        if (type != mChunkType) {
            return LV2_STATE_ERR_BAD_TYPE;
        }
        // Exactly the length of a host state of the release that wrote it (its version code tells):
        // a longer chunk is not one this plug-in wrote.
        const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data), size);
        // The length check precedes the load, so a chunk of the wrong size never reaches the
        // settings. The size must be that of the state plus the host bypass word.
        const int stateSize = mCore->StateSizeAt(bytes);
        if (stateSize <= 0 || size != static_cast<std::size_t>(stateSize) + kHostBypassWordSize) {
            return LV2_STATE_ERR_UNKNOWN;
        }
        if (!mCore->LoadHostState(bytes)) {
            return LV2_STATE_ERR_UNKNOWN;
        }
        // Done only after a successful load. The NaNs make the next active run apply the connected
        // controls again, even those whose port value has not moved.
        std::fill(mLastPortValue.begin(), mLastPortValue.end(), std::numeric_limits<float>::quiet_NaN());
        return LV2_STATE_SUCCESS;
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

} // namespace cindermill
