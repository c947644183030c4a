#pragma once
// The process-wide cache of decoded images, shared by every editor of the module.

#include "editor/raster/Bitmap.h"

#include <functional>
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

// Images made for drawing at a scale other than 1, by resource ID and frame size in pixels. They are
// shared by the editors drawing at that size and freed with the last of them, so no editor holds images
// of a size it does not draw at. The lock is held while an image is made.
class IScaledBitmapCache {
public:
    static IScaledBitmapCache& Instance();

    // The image for the key, made by make() when no editor holds one; null when make() gives none.
    [[nodiscard]] std::shared_ptr<const raster::Bitmap>
    Get(int resourceId, int frameWidth, int frameHeight,
        const std::function<std::unique_ptr<raster::Bitmap>()>& make);

private:
    struct Entry {
        int resourceId;
        int frameWidth;
        int frameHeight;
        std::weak_ptr<const raster::Bitmap> bitmap;
    };
    std::mutex mMutex;
    std::vector<Entry> mEntries;
};

} // namespace cindermill
