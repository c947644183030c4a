/*
 * Holds the parameter changes a host hands an effect for one block. AddChange finds or claims the
 * queue of a parameter through addParameterData and inserts a point there; the effect reads the
 * queues back through the same interfaces. All storage is made in the constructors, and mUsed and
 * mCount mark how much of it is live, so a full queue or container refuses instead of growing.
 */
#include "tools/hostkit/ParameterChanges.h"

#include <algorithm>

namespace cindermill::hostkit {

using vst3::int32;
using vst3::ParamID;
using vst3::ParamValue;
using vst3::tresult;

ParamValueQueue::ParamValueQueue(int capacity) : mPoints(static_cast<std::size_t>(std::max(capacity, 1))) {}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) noexcept {
    if (index < 0 || index >= mCount) {
        return vst3::kResultFalse;
    }
    const IPoint& point = mPoints[static_cast<std::size_t>(index)];
    sampleOffset = point.offset;
    value = point.value;
    return vst3::kResultTrue;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) noexcept {
    const auto begin = mPoints.begin();
    const auto end = begin + mCount;
    // The live points are sorted by offset, which lower_bound needs. With offsets 0, 64 and 128, a
    // point at 100 lands at index 2 and moves 128 up to index 3.
    const auto at = std::lower_bound(begin, end, sampleOffset,
                                     [](const IPoint& point, int32 offset) { return point.offset < offset; });
    if (at != end && at->offset == sampleOffset) {
        at->value = value;
        index = static_cast<int32>(at - begin);
        return vst3::kResultTrue;
    }
    // Checked after the search for an equal offset, so a full queue can still replace a value.
    if (mCount == static_cast<int32>(mPoints.size())) {
        return vst3::kResultFalse;
    }
    std::move_backward(at, end, end + 1);
    *at = IPoint{sampleOffset, value};
    ++mCount;
    index = static_cast<int32>(at - begin);
    return vst3::kResultTrue;
}

void ParamValueQueue::Reset(ParamID id) noexcept {
    mId = id;
    mCount = 0;
}

ParameterChanges::ParameterChanges(int maxParameters, int maxPointsPerParameter) {
    mQueues.reserve(static_cast<std::size_t>(std::max(maxParameters, 1)));
    for (int i = 0; i < std::max(maxParameters, 1); ++i) {
        mQueues.push_back(std::make_unique<ParamValueQueue>(maxPointsPerParameter));
    }
}

vst3::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) noexcept {
    if (index < 0 || index >= mUsed) {
        return nullptr;
    }
    return mQueues[static_cast<std::size_t>(index)].get();
}

vst3::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id,
                                                                      int32& index) noexcept {
    for (int32 i = 0; i < mUsed; ++i) {
        ParamValueQueue* queue = mQueues[static_cast<std::size_t>(i)].get();
        if (queue->getParameterId() == id) {
            index = i;
            return queue;
        }
    }
    if (mUsed == static_cast<int32>(mQueues.size())) {
        return nullptr;
    }
    ParamValueQueue* queue = mQueues[static_cast<std::size_t>(mUsed)].get();
    // Clear only sets mUsed to 0, so a queue taken again still holds the id and points of an
    // earlier block until this call.
    queue->Reset(id);
    index = mUsed++;
    return queue;
}

bool ParameterChanges::AddChange(ParamID id, ParamValue value, int32 sampleOffset) noexcept {
    int32 index = 0;
    vst3::IParamValueQueue* queue = addParameterData(id, index);
    return queue != nullptr && queue->addPoint(sampleOffset, value, index) == vst3::kResultTrue;
}

} // namespace cindermill::hostkit
