#include "editor/IBitmapCache.h"

namespace cindermill {

IBitmapCache& IBitmapCache::Instance() {
    static IBitmapCache cache;
    return cache;
}

raster::Bitmap* IBitmapCache::Find(int resourceId) {
    std::lock_guard lock(mMutex);
    for (const auto& [id, bitmap] : mEntries) {
        if (id == resourceId) {
            return bitmap.get();
        }
    }
    return nullptr;
}

raster::Bitmap* IBitmapCache::Insert(int resourceId, std::unique_ptr<raster::Bitmap> bitmap) {
    if (!bitmap) {
        return nullptr;
    }
    std::lock_guard lock(mMutex);
    for (const auto& [id, existing] : mEntries) {
        if (id == resourceId) {
            return existing.get();
        }
    }
    mEntries.emplace_back(resourceId, std::move(bitmap));
    return mEntries.back().second.get();
}

} // namespace cindermill
