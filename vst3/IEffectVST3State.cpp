// The host state of IEffectVST3: the plug-in state chunk followed by the host bypass word, exchanged
// through both the component and the controller face (one object, one state).
#include "vst3/IEffectVST3.h"

#include <algorithm>
#include <vector>

namespace cindermill {

using namespace vst3;

tresult IEffectVST3::WriteHostState(IBStream* stream) {
    IStateChunk chunk;
    if (!mCore->SaveHostState(chunk)) {
        return kResultFalse;
    }
    int32 written = 0;
    const tresult result = stream->write(const_cast<uint8_t*>(chunk.Data()), chunk.Size(), &written);
    return result == kResultOk && written == chunk.Size() ? kResultOk : kResultFalse;
}

tresult IEffectVST3::ReadHostState(IBStream* stream) {
    // The state's version code says how many bytes belong to this plug-in (a state of an older release
    // is shorter); what follows them in the stream is left unread.
    std::vector<uint8_t> bytes;
    int32 total = 0;
    auto readUpTo = [&](int32 wanted) {
        bytes.resize(static_cast<std::size_t>(std::max(wanted, total)));
        while (total < wanted) {
            int32 read = 0;
            const tresult result = stream->read(bytes.data() + total, wanted - total, &read);
            read = std::clamp(read, 0, wanted - total);
            total += read;
            if (result != kResultOk || read == 0) {
                break;
            }
        }
    };
    constexpr int32 kVersionCodeSize = 4;
    readUpTo(kVersionCodeSize);
    const int stateSize =
        mCore->StateSizeAt(std::span<const uint8_t>(bytes.data(), static_cast<std::size_t>(total)));
    if (stateSize <= 0) {
        return kResultFalse;
    }
    readUpTo(stateSize + static_cast<int32>(kHostBypassWordSize));
    return mCore->LoadHostState(std::span<const uint8_t>(bytes.data(), static_cast<std::size_t>(total)))
               ? kResultOk
               : kResultFalse;
}

// The stream is the host's: it is read and written with no lock of ours held (a host may wait in it for
// its audio thread). The core takes the mutex to take or apply the state, which changes whole or not at
// all.
tresult PLUGIN_API IEffectVST3::getState(IBStream* state) noexcept {
    return Entry({.argumentsValid = AllGiven(state)}, [&] { return WriteHostState(state); });
}

tresult PLUGIN_API IEffectVST3::setState(IBStream* state) noexcept {
    const tresult result = Entry({.argumentsValid = AllGiven(state)}, [&] { return ReadHostState(state); });
    // A state with another latency setting is announced here, on the host's thread for states, rather than
    // by the next process call.
    mCore->FlushLatencyReport();
    return result;
}

tresult PLUGIN_API IEffectVST3::getEditorState(IBStream* state) noexcept {
    return getState(state);
}

tresult PLUGIN_API IEffectVST3::setEditorState(IBStream* state) noexcept {
    return setState(state);
}

tresult PLUGIN_API IEffectVST3::setComponentState(IBStream* /*state*/) noexcept {
    return kResultOk;
}

} // namespace cindermill
