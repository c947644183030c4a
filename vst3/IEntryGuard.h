#pragma once
// The one guard of the binding's interface methods: the checks a host call must pass before its body
// runs, the plug-in mutex where the method needs it, and the boundary no exception crosses.

#include "vst3/sdk/Types.h"

#include <mutex>
#include <new>

namespace cindermill {

// What an interface method checks and needs before its body runs.
struct IEntryRules {
    // Pointers and counts the host passed are usable; otherwise the call answers kInvalidArgument.
    bool argumentsValid = true;
    // The object's state allows the call; otherwise it answers kResultFalse.
    bool stateAllows = true;
    // The body runs under the plug-in mutex.
    bool locked = false;
};

// Runs body (returning a tresult) under rules. An exception from the body or the lock never leaves: out
// of memory answers kOutOfMemory, anything else kInternalError.
template <typename Body>
vst3::tresult GuardEntry(const IEntryRules& rules, std::recursive_mutex& mutex, Body&& body) noexcept {
    if (!rules.argumentsValid) {
        return vst3::kInvalidArgument;
    }
    try {
        std::unique_lock lock(mutex, std::defer_lock);
        if (rules.locked) {
            lock.lock();
        }
        if (!rules.stateAllows) {
            return vst3::kResultFalse;
        }
        return body();
    } catch (const std::bad_alloc&) {
        return vst3::kOutOfMemory;
    } catch (...) {
        return vst3::kInternalError;
    }
}

// True when no pointer is null.
template <typename... Pointers>
constexpr bool AllGiven(const Pointers*... pointers) {
    return ((pointers != nullptr) && ...);
}

} // namespace cindermill
