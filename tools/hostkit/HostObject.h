#pragma once
// Reference-counted bases for the objects a host hands to a plug-in. Each answers FUnknown and the
// interfaces it lists; the derived class implements the interfaces' methods.

#include "vst3/sdk/FUnknown.h"

#include <atomic>
#include <tuple>

namespace cindermill::hostkit {

namespace detail {

template <class Face, class Self>
bool OfferFace(Self* self, const vst3::TUID interfaceId, void** obj) noexcept {
    if (!Face::iid.matches(interfaceId)) {
        return false;
    }
    Face* face = static_cast<Face*>(self);
    face->addRef();
    *obj = face;
    return true;
}

// Answers the listed interfaces and FUnknown (through the first one) with an atomic count. Whether an
// object can be left off some interfaces at run time is decided by OffersInterface.
template <class... Faces>
class CountedFaces : public Faces... {
public:
    CountedFaces() = default;
    CountedFaces(const CountedFaces&) = delete;
    CountedFaces& operator=(const CountedFaces&) = delete;

    vst3::tresult PLUGIN_API queryInterface(const vst3::TUID interfaceId, void** obj) noexcept override {
        if (obj == nullptr) {
            return vst3::kInvalidArgument;
        }
        *obj = nullptr;
        if (interfaceId == nullptr) {
            return vst3::kNoInterface;
        }
        if (((OffersInterface(Faces::iid) && OfferFace<Faces>(this, interfaceId, obj)) || ...)) {
            return vst3::kResultOk;
        }
        if (vst3::FUnknown::iid.matches(interfaceId)) {
            // FUnknown is the start of the first interface.
            using First = std::tuple_element_t<0, std::tuple<Faces...>>;
            First* face = static_cast<First*>(this);
            face->addRef();
            *obj = static_cast<vst3::FUnknown*>(face);
            return vst3::kResultOk;
        }
        return vst3::kNoInterface;
    }
    vst3::uint32 PLUGIN_API addRef() noexcept override { return ++mCount; }

    [[nodiscard]] vst3::uint32 RefCount() const noexcept { return mCount.load(); }

protected:
    ~CountedFaces() = default;
    // Whether the object answers the interface iid right now. Default: every listed interface.
    [[nodiscard]] virtual bool OffersInterface(const vst3::Uid& /*iid*/) const noexcept { return true; }

    std::atomic<vst3::uint32> mCount{1};
};

} // namespace detail

// A heap object: starts with one reference (the creator's) and deletes itself when the last one goes.
// Create it with new and hand it to FUnknownPtr<...>::Adopt.
template <class... Faces>
class HostObject : public detail::CountedFaces<Faces...> {
public:
    virtual ~HostObject() = default;

    vst3::uint32 PLUGIN_API release() noexcept override {
        const vst3::uint32 left = --this->mCount;
        if (left == 0) {
            delete this;
        }
        return left;
    }
};

// An object whose lifetime its owner decides (a member, a stack variable, an element of a container):
// references are counted but never destroy it. The owner must outlive every use by the plug-in.
template <class... Faces>
class EmbeddedHostObject : public detail::CountedFaces<Faces...> {
public:
    virtual ~EmbeddedHostObject() = default;

    vst3::uint32 PLUGIN_API release() noexcept override { return --this->mCount; }
};

} // namespace cindermill::hostkit
