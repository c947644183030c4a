// State chunks, the preset bank and the host state of IEffectBase.
#include "core/IEffectBase.h"
#include "core/IText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace cindermill {

namespace {

constexpr const char* kUserPresetName = "user preset";

} // namespace

// Writes the plain values as doubles in index order, with no count and no parameter ids. That
// order and mDeclaredParameterCount are the layout UnserializeParams reads back, so changing
// either shifts the values of states already stored.
bool IEffectBase::SerializeParams(IStateChunk& chunk) {
    std::lock_guard lock(mMutex);
    for (int i = 0; i < mDeclaredParameterCount; ++i) {
        if (!chunk.AppendDouble(mParameters[static_cast<std::size_t>(i)]->Value())) {
            return false;
        }
    }
    return true;
}

int IEffectBase::UnserializeParams(const IStateChunk& chunk, int position) {
    return UnserializeParams(chunk, position, mDeclaredParameterCount);
}

int IEffectBase::UnserializeParams(const IStateChunk& chunk, int position, int count) {
    std::lock_guard lock(mMutex);
    for (int i = 0; i < mDeclaredParameterCount; ++i) {
        double value = 0.0;
        if (i >= count) {
            value = mParameters[static_cast<std::size_t>(i)]->DefaultValue();
        } else if (position >= 0) {
            position = chunk.ReadDouble(value, position);
        }
        ChangeParameter(i, value, IChangeOrigin::kState);
    }
    for (int i = 0; i < GetParameterCount(); ++i) {
        OnParameterChanged(i);
    }
    return position;
}

int IEffectBase::StateValueCount(int32_t versionCode) const {
    int count = 0;
    while (count < mDeclaredParameterCount &&
           mParameters[static_cast<std::size_t>(count)]->AddedInVersion() <= versionCode) {
        ++count;
    }
    return count;
}

int IEffectBase::StateSizeAt(std::span<const uint8_t> bytes) {
    std::lock_guard lock(mMutex);
    IStateChunk chunk;
    const int current = SaveState(chunk) ? chunk.Size() : -1;
    return mEffect ? mEffect->StateSizeAt(bytes, current) : current;
}

// Captures the current state in the first uninitialized slot, so successive calls fill the bank in
// slot order; with no such slot left the call does nothing.
void IEffectBase::StoreDefaultPreset(std::string_view name) {
    auto slot =
        std::find_if(mPresets.begin(), mPresets.end(), [](const IPresetSlot& s) { return !s.initialized; });
    if (slot == mPresets.end()) {
        return;
    }
    slot->initialized = true;
    CopyFixedText(slot->name, name);
    slot->chunk.Clear();
    SaveState(slot->chunk);
    // Every other empty slot gets room for a state of this size, so filling one later (possibly on the
    // audio thread, through a program change) does not allocate.
    const auto stateSize = static_cast<std::size_t>(slot->chunk.Size());
    for (IPresetSlot& other : mPresets) {
        if (!other.initialized) {
            other.chunk.Reserve(stateSize);
        }
    }
}

// An initialized slot is loaded. An empty one takes on the current state instead, so choosing it
// keeps the current values and fills the slot.
bool IEffectBase::RecallPreset(int index) {
    if (index < 0 || index >= GetPresetCount()) {
        return false;
    }
    IPresetSlot& slot = mPresets[static_cast<std::size_t>(index)];
    bool ok = false;
    if (slot.initialized) {
        ok = LoadState(slot.chunk, 0) > 0;
    } else {
        slot.initialized = true;
        // Counted before the new name is written: with "user preset 1" and "user preset 2" in the
        // bank the count is 2, and this slot becomes "user preset 3".
        const auto userPresets = std::count_if(mPresets.begin(), mPresets.end(), [](const IPresetSlot& s) {
            return std::strstr(s.name, kUserPresetName) != nullptr;
        });
        std::snprintf(slot.name, sizeof(slot.name), "%s %d", kUserPresetName,
                      static_cast<int>(userPresets) + 1);
        slot.chunk.Clear();
        ok = SaveState(slot.chunk);
    }
    if (ok) {
        mCurrentPresetIndex = index;
        // The hook comes before the refresh, so the controls are posted any values it changes.
        OnPresetRestored();
        RefreshParameterControls();
    }
    return ok;
}

const IPresetSlot* IEffectBase::GetPreset(int index) const {
    return index >= 0 && index < GetPresetCount() ? &mPresets[static_cast<std::size_t>(index)] : nullptr;
}

// A bad index gives an empty text and false; a null text just asks whether the preset exists. With
// capacity 8, "user preset" is cut to "user pr" and the terminator.
bool IEffectBase::CopyPresetName(int index, char* text, std::size_t capacity) const {
    std::lock_guard lock(mMutex);
    const IPresetSlot* preset = GetPreset(index);
    if (text != nullptr && capacity > 0) {
        const char* name = preset != nullptr ? preset->name : "";
        const std::size_t length = std::min(std::strlen(name), capacity - 1);
        std::memcpy(text, name, length);
        text[length] = '\0';
    }
    return preset != nullptr;
}

bool IEffectBase::SaveHostState(IStateChunk& out) {
    std::lock_guard lock(mMutex);
    out.Clear();
    if (!SaveState(out)) {
        return false;
    }
    return out.AppendInt32(IsBypassed() ? 1 : 0);
}

bool IEffectBase::LoadHostState(std::span<const uint8_t> bytes) {
    std::lock_guard lock(mMutex);
    // The state's own beginning tells how many bytes belong to it; the bypass word follows. Both must be
    // there before anything is applied.
    const int size = StateSizeAt(bytes);
    if (size <= 0) {
        return false;
    }
    const auto stateSize = static_cast<std::size_t>(size);
    if (bytes.size() < stateSize + kHostBypassWordSize) {
        return false;
    }
    IStateChunk chunk;
    IStateChunk bypassWord;
    int32_t bypass = 0;
    if (!chunk.AppendBytes(bytes.first(stateSize)) ||
        !bypassWord.AppendBytes(bytes.subspan(stateSize, kHostBypassWordSize)) ||
        bypassWord.ReadInt32(bypass, 0) < 0) {
        return false;
    }
    // LoadState refuses a state it does not know before changing anything.
    if (LoadState(chunk, 0) != static_cast<int>(stateSize)) {
        return false;
    }
    SetBypassed(bypass != 0);
    RefreshParameterControls();
    return true;
}

} // namespace cindermill
