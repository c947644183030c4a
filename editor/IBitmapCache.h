#pragma once
// The process-wide cache of decoded images, shared by every editor of the module.

#include "editor/raster/Bitmap.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace cindermill {

// Images by resource ID. A bitmap, once inserted, lives until the module is unloaded; the lock is held
// only for a lookup or an insertion.
class IBitmapCache {
public:
    static IBitmapCache& Instance();

    // The cached bitmap for resourceId, or null.
    [[nodiscard]] raster::Bitmap* Find(int resourceId);
    // Stores bitmap under resourceId and returns it; null stores nothing. When another thread stored the
    // same ID first, that bitmap is kept and returned.
    raster::Bitmap* Insert(int resourceId, std::unique_ptr<raster::Bitmap> bitmap);

private:
    std::mutex mMutex;
    std::vector<std::pair<int, std::unique_ptr<raster::Bitmap>>> mEntries;
};

} // namespace cindermill
