/*
 * Two process-wide image stores, each guarded by its own mutex. The first owns its bitmaps and
 * never removes one, so the plain pointers it returns stay valid while its vector grows. The
 * second keeps weak references, and the callers' shared pointers decide how long an image lives.
 */
#include "editor/IBitmapCache.h"

#include <algorithm>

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
    // Find and Insert lock separately, so two threads can both miss; the later bitmap is destroyed
    // here.
    for (const auto& [id, existing] : mEntries) {
        if (id == resourceId) {
            return existing.get();
        }
    }
    mEntries.emplace_back(resourceId, std::move(bitmap));
    return mEntries.back().second.get();
}

IScaledBitmapCache& IScaledBitmapCache::Instance() {
    static IScaledBitmapCache cache;
    return cache;
}

std::shared_ptr<const raster::Bitmap>
IScaledBitmapCache::Get(int resourceId, int frameWidth, int frameHeight,
                        const std::function<std::unique_ptr<raster::Bitmap>()>& make) {
    // make() runs under this lock, so it must not call Get again: the mutex is not recursive.
    std::lock_guard lock(mMutex);
    std::erase_if(mEntries, [](const Entry& entry) { return entry.bitmap.expired(); });
    for (const Entry& entry : mEntries) {
        if (entry.resourceId == resourceId && entry.frameWidth == frameWidth &&
            entry.frameHeight == frameHeight) {
            // The last owner may let go on another thread after the sweep above, so the lock can
            // still fail.
            if (auto held = entry.bitmap.lock()) {
                return held;
            }
        }
    }
    std::shared_ptr<const raster::Bitmap> made = make();
    if (made) {
        mEntries.push_back({resourceId, frameWidth, frameHeight, made});
    }
    return made;
}

} // namespace cindermill
