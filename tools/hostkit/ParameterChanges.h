#pragma once
// Host-side parameter changes for one block: one queue of (sample offset, value) points per parameter.
// Capacities are fixed at construction, so filling and clearing them per block allocates nothing.

#include "tools/hostkit/EmbeddedHostObject.h"
#include "vst3/sdk/ParameterChanges.h"

#include <memory>
#include <vector>

namespace cindermill::hostkit {

// The points of one parameter, kept in order of sample offset.
class ParamValueQueue : public EmbeddedHostObject<vst3::IParamValueQueue> {
public:
    explicit ParamValueQueue(int capacity = 16);

    vst3::ParamID PLUGIN_API getParameterId() noexcept override { return mId; }
    vst3::int32 PLUGIN_API getPointCount() noexcept override { return mCount; }
    // kResultFalse for an index outside the points.
    vst3::tresult PLUGIN_API getPoint(vst3::int32 index, vst3::int32& sampleOffset,
                                      vst3::ParamValue& value) noexcept override;
    // Inserts by sample offset; a point at an offset already used replaces that point's value. Returns
    // the point's index, or kResultFalse when the queue is full.
    vst3::tresult PLUGIN_API addPoint(vst3::int32 sampleOffset, vst3::ParamValue value,
                                      vst3::int32& index) noexcept override;

    // Empties the queue and gives it to another parameter.
    void Reset(vst3::ParamID id) noexcept;

private:
    struct IPoint {
        vst3::int32 offset = 0;
        vst3::ParamValue value = 0.0;
    };

    vst3::ParamID mId = vst3::kNoParamId;
    vst3::int32 mCount = 0;
    std::vector<IPoint> mPoints;
};

// The queues of one block, in the order parameters were first added.
class ParameterChanges : public EmbeddedHostObject<vst3::IParameterChanges> {
public:
    explicit ParameterChanges(int maxParameters = 64, int maxPointsPerParameter = 16);

    vst3::int32 PLUGIN_API getParameterCount() noexcept override { return mUsed; }
    // Null for an index outside the used queues.
    vst3::IParamValueQueue* PLUGIN_API getParameterData(vst3::int32 index) noexcept override;
    // The queue of id (an existing one, else the next free one); null when every queue is in use.
    vst3::IParamValueQueue* PLUGIN_API addParameterData(const vst3::ParamID& id,
                                                        vst3::int32& index) noexcept override;

    // Adds one point for id; false when the queue or the container is full.
    bool AddChange(vst3::ParamID id, vst3::ParamValue value, vst3::int32 sampleOffset = 0) noexcept;
    // Empties every queue, keeping the storage.
    void Clear() noexcept { mUsed = 0; }

private:
    vst3::int32 mUsed = 0;
    std::vector<std::unique_ptr<ParamValueQueue>> mQueues;
};

} // namespace cindermill::hostkit
