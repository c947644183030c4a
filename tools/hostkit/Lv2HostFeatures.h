#pragma once
// What a host of ours offers an LV2 plug-in instance, as LV2 hosts offer it: a URID map (and unmap), the
// options with the block lengths, and the bounded-block-length promise. Header only, for the programs
// that load the LV2 bundle through lilv (the bench tool, the tests); it needs only the LV2 headers.

#include <algorithm>
#include <cstdint>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <string>
#include <vector>

namespace cindermill::hostkit {

// URIDs for every URI asked, in order from 1.
class Lv2UridMap {
public:
    Lv2UridMap() {
        mMap.handle = this;
        mMap.map = [](LV2_URID_Map_Handle handle, const char* uri) {
            return static_cast<Lv2UridMap*>(handle)->Map(uri);
        };
        mUnmap.handle = this;
        mUnmap.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
            return static_cast<Lv2UridMap*>(handle)->Unmap(urid);
        };
    }
    Lv2UridMap(const Lv2UridMap&) = delete;
    Lv2UridMap& operator=(const Lv2UridMap&) = delete;

    LV2_URID Map(const char* uri) {
        const auto found = std::find(mUris.begin(), mUris.end(), uri);
        if (found != mUris.end()) {
            return static_cast<LV2_URID>(found - mUris.begin() + 1);
        }
        mUris.emplace_back(uri);
        return static_cast<LV2_URID>(mUris.size());
    }
    [[nodiscard]] const char* Unmap(LV2_URID urid) const {
        return urid >= 1 && urid <= mUris.size() ? mUris[urid - 1].c_str() : nullptr;
    }
    LV2_URID_Map* MapFeature() { return &mMap; }
    LV2_URID_Unmap* UnmapFeature() { return &mUnmap; }

private:
    std::vector<std::string> mUris;
    LV2_URID_Map mMap{};
    LV2_URID_Unmap mUnmap{};
};

// The features array of one instance; maxBlock is announced as bufsz:maxBlockLength (the minimum is 1).
class Lv2HostFeatures {
public:
    Lv2HostFeatures(Lv2UridMap& urids, int32_t maxBlock) : mMaxBlock(maxBlock) {
        const LV2_URID intType = urids.Map(LV2_ATOM__Int);
        mOptions = {
            {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType,
             &mMinBlock},
            {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType,
             &mMaxBlock},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
        };
        mFeatures = {{LV2_URID__map, urids.MapFeature()},
                     {LV2_URID__unmap, urids.UnmapFeature()},
                     {LV2_OPTIONS__options, mOptions.data()},
                     {LV2_BUF_SIZE__boundedBlockLength, nullptr}};
        for (const LV2_Feature& feature : mFeatures) {
            mList.push_back(&feature);
        }
        mList.push_back(nullptr);
    }
    Lv2HostFeatures(const Lv2HostFeatures&) = delete;
    Lv2HostFeatures& operator=(const Lv2HostFeatures&) = delete;

    [[nodiscard]] const LV2_Feature* const* Get() const { return mList.data(); }

private:
    int32_t mMinBlock = 1;
    int32_t mMaxBlock;
    std::vector<LV2_Options_Option> mOptions;
    std::vector<LV2_Feature> mFeatures;
    std::vector<const LV2_Feature*> mList;
};

} // namespace cindermill::hostkit
