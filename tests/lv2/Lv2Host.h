#pragma once
// A small LV2 host for the tests, on lilv as real hosts are: the built bundle is loaded into a lilv
// world, instances get the features a host offers (URID map, options with the block lengths, bounded
// block length) or none at all, and ports, runs and the state interface are driven directly.

#include "tools/hostkit/Lv2HostFeatures.h"

#include <cstdint>
#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <memory>
#include <string>
#include <vector>

namespace cindermill::test {

using UridMap = hostkit::Lv2UridMap;

// The lilv world with the built bundle loaded, kept for the whole test run.
struct Lv2World {
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;     // the stereo plug-in
    const LilvPlugin* monoPlugin = nullptr; // the mono one
    UridMap urids;
};
Lv2World& World();
// Shorthand for a lilv node of a URI (freed by the caller).
LilvNode* NewUri(const char* uri);

// What the host hands the plug-in.
struct HostFeatures {
    bool any = true;         // false: an empty features array, as lv2apply passes
    int32_t maxBlock = 1024; // announced as bufsz:maxBlockLength (and the minimum 1)
};

// One instance with a buffer for every port. Audio buffers are filled with a marker value before each
// run, so that anything the plug-in does not write stands out.
class Lv2Instance {
public:
    // An instance of the stereo plug-in, or of plugin when given.
    explicit Lv2Instance(double sampleRate = 48000.0, HostFeatures features = {},
                         const LilvPlugin* plugin = nullptr);
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    [[nodiscard]] bool Valid() const { return mInstance != nullptr; }
    [[nodiscard]] LilvInstance* Get() const { return mInstance; }

    // The index of the port with this symbol.
    [[nodiscard]] uint32_t Port(const char* symbol) const;
    float& Control(const char* symbol);
    void Activate();
    void Deactivate();

    // Runs input (two channels of floats) in runs of at most runLength frames and returns the output.
    // With shared, both inputs use one buffer, and the outputs another (as lv2bench connects them).
    std::vector<std::vector<float>> Process(const std::vector<std::vector<float>>& input, int runLength,
                                            bool shared = false);
    // One run of frames frames on the current buffers (connected as they are now).
    void Run(uint32_t frames);
    // Connects a port to a buffer of the caller's (null disconnects).
    void Connect(uint32_t port, void* data);

    // The state interface, as a host saving to memory calls it: one value per key.
    struct StoredValue {
        uint32_t key = 0;
        uint32_t type = 0;
        uint32_t flags = 0;
        std::vector<uint8_t> bytes;
    };
    [[nodiscard]] LV2_State_Status Save(std::vector<StoredValue>& values) const;
    [[nodiscard]] LV2_State_Status Restore(const std::vector<StoredValue>& values) const;

private:
    const LilvPlugin* mPlugin = nullptr;
    LilvInstance* mInstance = nullptr;
    std::vector<float> mControls;
    std::vector<std::vector<float>> mAudio;
    std::unique_ptr<hostkit::Lv2HostFeatures> mFeatures;
    const LV2_Feature* mNoFeatures[1] = {nullptr};
};

// The plug-in's state chunk key and the atom:Chunk type, mapped.
uint32_t StateKey();
uint32_t ChunkType();

} // namespace cindermill::test
