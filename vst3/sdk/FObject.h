#pragma once
// Reference-counted object base and small helpers for implementing and using interfaces.

#include "vst3/sdk/FUnknown.h"

#include <atomic>

namespace vst3 {

/// Atomic reference count starting at 1 (the creator's reference).
class RefCount {
public:
    uint32 addRef() noexcept { return mCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    /// Returns the new count. At 0 the count is parked far from zero so that references taken
    /// and dropped again while the owner is being destroyed cannot destroy it a second time.
    uint32 release() noexcept {
        const uint32 left = mCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            mCount.store(kDestroying, std::memory_order_relaxed);
        }
        return left;
    }
    uint32 get() const noexcept { return mCount.load(std::memory_order_relaxed); }

private:
    static constexpr uint32 kDestroying = 0x40000000u;
    std::atomic<uint32> mCount{1};
};

/// Stores `face` (with one added reference) in `*obj` when `interfaceId` names `Face`.
/// A queryInterface asks its faces in turn with this and returns kResultOk on the first hit.
template <class Face, class Self>
bool offerFace(Self* self, const TUID interfaceId, void** obj) noexcept {
    if (obj == nullptr || !Face::iid.matches(interfaceId)) {
        return false;
    }
    Face* face = static_cast<Face*>(self);
    face->addRef();
    *obj = face;
    return true;
}

/// The failing end of every queryInterface.
inline tresult refuseInterface(void** obj) noexcept {
    if (obj != nullptr) {
        *obj = nullptr;
    }
    return kNoInterface;
}

/// The FUnknown counting shared by every reference-counted object of this layer: addRef and
/// release over one atomic count starting at 1; the object deletes itself when the last reference
/// goes. `Faces` are the interfaces the object implements; the derived class answers queryInterface.
template <class... Faces>
class RefCounted : public Faces... {
public:
    RefCounted() noexcept = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    uint32 PLUGIN_API addRef() noexcept override { return mRefCount.addRef(); }
    uint32 PLUGIN_API release() noexcept override {
        const uint32 left = dropReference();
        if (left == 0) {
            delete this;
        }
        return left;
    }

    uint32 getRefCount() const noexcept { return mRefCount.get(); }

protected:
    virtual ~RefCounted() = default;
    /// Takes one reference away without destroying anything; returns the new count.
    uint32 dropReference() noexcept { return mRefCount.release(); }

private:
    RefCount mRefCount;
};

/// Base of reference-counted objects: answers FUnknown. A class adding interfaces overrides the
/// three FUnknown methods once (which overrides them in every interface base), asks its own faces
/// and then this class.
class FObject : public RefCounted<FUnknown> {
public:
    tresult PLUGIN_API queryInterface(const TUID interfaceId, void** obj) noexcept override {
        if (obj == nullptr) {
            return kInvalidArgument;
        }
        if (offerFace<FUnknown>(this, interfaceId, obj)) {
            return kResultOk;
        }
        return refuseInterface(obj);
    }
};

/// A reference-counted object implementing the given FUnknown-based interfaces, answering each
/// of them and FUnknown (through the first). Handy for host objects (streams, handlers, frames).
template <class First, class... Rest>
class ComObject : public RefCounted<First, Rest...> {
public:
    tresult PLUGIN_API queryInterface(const TUID interfaceId, void** obj) noexcept override {
        if (obj == nullptr) {
            return kInvalidArgument;
        }
        if (offerFace<First>(this, interfaceId, obj) || (offerFace<Rest>(this, interfaceId, obj) || ...) ||
            offerFace<FUnknown>(static_cast<First*>(this), interfaceId, obj)) {
            return kResultOk;
        }
        return refuseInterface(obj);
    }
};

/// Owning interface pointer: releases its reference when it goes.
template <class T>
class RefPtr {
public:
    RefPtr() noexcept = default;
    /// Shares `object`: adds a reference.
    explicit RefPtr(T* object) noexcept : mObject(object) {
        if (mObject != nullptr) {
            mObject->addRef();
        }
    }
    RefPtr(const RefPtr& other) noexcept : RefPtr(other.mObject) {}
    RefPtr(RefPtr&& other) noexcept : mObject(other.mObject) { other.mObject = nullptr; }
    RefPtr& operator=(RefPtr other) noexcept {
        T* old = mObject;
        mObject = other.mObject;
        other.mObject = old;
        return *this;
    }
    ~RefPtr() { reset(); }

    /// Takes over a reference the caller already owns.
    static RefPtr adopt(T* object) noexcept {
        RefPtr result;
        result.mObject = object;
        return result;
    }

    void reset() noexcept {
        if (mObject != nullptr) {
            T* old = mObject;
            mObject = nullptr;
            old->release();
        }
    }
    T* get() const noexcept { return mObject; }
    T* operator->() const noexcept { return mObject; }
    T& operator*() const noexcept { return *mObject; }
    explicit operator bool() const noexcept { return mObject != nullptr; }

private:
    T* mObject = nullptr;
};

/// Asks `object` (any interface pointer, may be null) for interface `T`; empty when it does not
/// answer or answers null.
template <class T, class Source>
RefPtr<T> queryFace(Source* object) noexcept {
    void* face = nullptr;
    if (object == nullptr || object->queryInterface(T::iid, &face) != kResultOk || face == nullptr) {
        return {};
    }
    return RefPtr<T>::adopt(static_cast<T*>(face));
}

} // namespace vst3
