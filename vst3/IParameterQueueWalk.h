#pragma once

#include "vst3/sdk/ParameterChanges.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace cindermill {

// Walks the parameter queues of one process call through the block, so that every point applies at its
// sample offset. The points of a queue describe a line (the host's automation curve between them); for a
// parameter that follows lines the walk also applies the line's value every kLineFrames samples between
// two points. The caller runs the audio from one position the walk names to the next, and applies what the
// walk hands it at each. The cursors are sized once (at construction); a call with more queues than that
// has its extra queues applied at the start of the block, last point only. Allocates nothing while walking.
class IParameterQueueWalk {
public:
    // Samples between two values applied along a line.
    static constexpr vst3::int32 kLineFrames = 32;

    explicit IParameterQueueWalk(std::size_t capacity) { mCursors.reserve(capacity); }

    // Starts a block of frames samples (at least 1) with the host's changes (null for none). follows(id)
    // tells whether a parameter follows the line between its points (a stepped one, such as a program
    // change, takes the points alone). Offsets outside the block are taken as its first or last sample,
    // and an offset below its predecessor's as that one's.
    template <typename Follows>
    void Begin(vst3::IParameterChanges* changes, vst3::int32 frames, Follows follows) {
        mCursors.clear();
        mFrames = frames;
        mChanges = changes;
        mOverflowFrom = -1;
        const vst3::int32 count = changes != nullptr ? changes->getParameterCount() : 0;
        for (vst3::int32 i = 0; i < count; ++i) {
            vst3::IParamValueQueue* queue = changes->getParameterData(i);
            if (queue == nullptr || queue->getPointCount() <= 0) {
                continue;
            }
            ICursor cursor{.queue = queue, .id = queue->getParameterId(), .points = queue->getPointCount()};
            cursor.follows = follows(cursor.id);
            if (!ReadNext(cursor, 0)) {
                continue;
            }
            if (mCursors.size() == mCursors.capacity()) {
                mOverflowFrom = i; // this queue and the later ones: by the first ApplyAt, last point only
                break;
            }
            mCursors.push_back(cursor);
        }
    }

    // Hands apply(id, value) every point at or before position (in the host's order within a queue) and,
    // for a parameter on a line, the line's value at position; returns the next position at which there is
    // something to apply, or the block's length.
    template <typename Apply>
    vst3::int32 ApplyAt(vst3::int32 position, Apply apply) {
        if (mOverflowFrom >= 0) {
            ApplyLastPoints(mChanges, apply, mOverflowFrom);
            mOverflowFrom = -1;
        }
        vst3::int32 next = mFrames;
        for (ICursor& c : mCursors) {
            while (c.pending && c.toOffset <= position) {
                apply(c.id, c.toValue);
                c.started = true;
                c.fromOffset = c.toOffset;
                c.fromValue = c.toValue;
                ReadNext(c, c.fromOffset);
            }
            if (!c.pending) {
                continue;
            }
            const bool onLine = c.follows && c.started;
            if (onLine && position > c.fromOffset) {
                const double along =
                    static_cast<double>(position - c.fromOffset) / (c.toOffset - c.fromOffset);
                apply(c.id, c.fromValue + (c.toValue - c.fromValue) * along);
            }
            next = std::min(next, onLine ? std::min(c.toOffset, position + kLineFrames) : c.toOffset);
        }
        return next;
    }

    // A block without audio: the last point of every queue (from queue `first` on), in the host's order.
    template <typename Apply>
    static void ApplyLastPoints(vst3::IParameterChanges* changes, Apply apply, vst3::int32 first = 0) {
        const vst3::int32 count = changes != nullptr ? changes->getParameterCount() : 0;
        for (vst3::int32 i = first; i < count; ++i) {
            vst3::IParamValueQueue* queue = changes->getParameterData(i);
            vst3::int32 offset = 0;
            vst3::ParamValue value = 0.0;
            const vst3::int32 points = queue != nullptr ? queue->getPointCount() : 0;
            if (points > 0 && queue->getPoint(points - 1, offset, value) == vst3::kResultTrue) {
                apply(queue->getParameterId(), value);
            }
        }
    }

private:
    struct ICursor {
        vst3::IParamValueQueue* queue = nullptr;
        vst3::ParamID id = 0;
        vst3::int32 points = 0;
        vst3::int32 index = 0; // of the point read next
        bool follows = false;
        bool started = false; // a point was applied
        bool pending = false; // the point read last is still to be applied
        vst3::int32 fromOffset = 0;
        double fromValue = 0.0;
        vst3::int32 toOffset = 0;
        double toValue = 0.0;
    };

    // Reads the cursor's next point into its "to" end, no earlier than floor; false when there is none
    // (or it cannot be read: the queue ends there).
    bool ReadNext(ICursor& c, vst3::int32 floor) const {
        vst3::int32 offset = 0;
        vst3::ParamValue value = 0.0;
        c.pending = c.index < c.points && c.queue->getPoint(c.index, offset, value) == vst3::kResultTrue;
        if (c.pending) {
            ++c.index;
            c.toOffset = std::clamp(offset, std::min(floor, mFrames - 1), mFrames - 1);
            c.toValue = value;
        }
        return c.pending;
    }

    std::vector<ICursor> mCursors;
    vst3::IParameterChanges* mChanges = nullptr;
    vst3::int32 mFrames = 0;
    vst3::int32 mOverflowFrom = -1;
};

} // namespace cindermill
