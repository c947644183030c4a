#pragma once
// An owning pointer to a VST 3 interface: holds one reference and releases it when it goes.

#include "vst3/sdk/FUnknown.h"

#include <utility>

namespace cindermill::hostkit {

template <class T>
class FUnknownPtr {
public:
    FUnknownPtr() noexcept = default;
    FUnknownPtr(const FUnknownPtr& other) noexcept : mObject(other.mObject) { AddRef(); }
    FUnknownPtr(FUnknownPtr&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    FUnknownPtr& operator=(FUnknownPtr other) noexcept {
        std::swap(mObject, other.mObject);
        return *this;
    }
    ~FUnknownPtr() { Reset(); }

    // Takes over a reference the caller already owns (a created object, an answered query).
    [[nodiscard]] static FUnknownPtr Adopt(T* object) noexcept {
        FUnknownPtr result;
        result.mObject = object;
        return result;
    }
    // Shares an object someone else owns: adds a reference.
    [[nodiscard]] static FUnknownPtr Share(T* object) noexcept {
        FUnknownPtr result;
        result.mObject = object;
        result.AddRef();
        return result;
    }

    void Reset() noexcept {
        if (T* old = std::exchange(mObject, nullptr)) {
            old->release();
        }
    }
    // Gives up the reference without releasing it.
    [[nodiscard]] T* Detach() noexcept { return std::exchange(mObject, nullptr); }

    [[nodiscard]] T* get() const noexcept { return mObject; }
    T* operator->() const noexcept { return mObject; }
    T& operator*() const noexcept { return *mObject; }
    explicit operator bool() const noexcept { return mObject != nullptr; }

private:
    void AddRef() noexcept {
        if (mObject != nullptr) {
            mObject->addRef();
        }
    }

    T* mObject = nullptr;
};

// Asks object (may be null) for interface T; empty when it does not answer or answers null.
template <class T, class Source>
[[nodiscard]] FUnknownPtr<T> QueryInterface(Source* object) noexcept {
    void* face = nullptr;
    if (object == nullptr || object->queryInterface(T::iid, &face) != vst3::kResultOk || face == nullptr) {
        return {};
    }
    return FUnknownPtr<T>::Adopt(static_cast<T*>(face));
}

} // namespace cindermill::hostkit
