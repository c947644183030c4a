// The LV2 bundle as lilv hosts see it: its data (ports, presets), its state, its audio compared with the
// VST 3 module's, and hosts that break the format's rules.

#include "effect/CindermillFactoryPresets.h"
#include "tests/lv2/Lv2Host.h"
#include "tests/support/AllocationCounter.h"
#include "tests/vst3/EffectHost.h"
#include "tools/hostkit/MemoryStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <map>

namespace cindermill::test {
namespace {

using namespace vst3;

// Drives the LV2 plug-in and the VST 3 effect with the same settings and expects equal parameters,
// state bytes and samples. A Settings value goes through one of the two Apply overloads, which
// write LV2 port buffers or queue VST 3 parameter changes. Neither takes effect by itself: the LV2
// side needs a run and the VST 3 side a flush or a processed block before its state or sound is
// read. Vst3State and Lv2State then fetch the state bytes, and Vst3Output and Lv2Output the audio.
constexpr double kRate = 48000.0;

// Copies the text, so the node may be freed right after. It frees nothing itself: nodes the caller
// owns stay the caller's to free. A null node gives an empty string.
std::string NodeText(const LilvNode* node) {
    return node != nullptr ? lilv_node_as_string(node) : "";
}

// The control ports of the effect's parameters, with the VST 3 parameter each one stands for.
struct ParameterPort {
    // The LV2 port symbol, which is also the key in Settings::values.
    const char* symbol;
    ParamID vst3Id;
};
// The VST 3 overload of Apply finds parameters through this table, so a symbol missing here would
// be set on the LV2 side only and the two states would drift apart.
constexpr ParameterPort kParameterPorts[] = {
    {"in_gain", kInGainId},     {"out_gain", kOutGainId},          {"saturation", kSaturationId},
    {"bypass", kBypassId},      {"saturation_mode", kModeId},      {"mix", kMixId},
    {"auto_gain", kAutoGainId}, {"oversampling", kOversamplingId}, {"latency_setting", kLatencyModeId},
};

// Settings of both formats: plain values by port symbol, plus the host bypass.
struct Settings {
    // A symbol left out is not touched by Apply, so that parameter keeps what the instance already
    // has; on a fresh instance an empty map means the defaults.
    std::map<std::string, float> values;
    // Unlike the values above, this one is passed on by both Apply overloads every time, even when
    // false.
    bool hostBypass = false;
};

// Writes the port buffers only. The plug-in reads them in its next run, which is why the tests
// call Run(0) before they save a state.
void Apply(Lv2Instance& lv2, const Settings& settings) {
    for (const auto& [symbol, value] : settings.values) {
        lv2.Control(symbol.c_str()) = value;
    }
    // The port has the opposite sense of the setting: host bypass on is enabled = 0.
    lv2.Control("enabled") = settings.hostBypass ? 0.0f : 1.0f;
}

// Only queues the changes, converted by the controller from plain to normalized values; the caller
// has to hand them to the processor. A symbol that is not in kParameterPorts adds nothing.
void Apply(EffectInstance& vst3, const Settings& settings, hostkit::ParameterChanges& changes) {
    for (const auto& [symbol, value] : settings.values) {
        for (const ParameterPort& port : kParameterPorts) {
            if (symbol == port.symbol) {
                changes.AddChange(port.vst3Id, vst3.controller->plainParamToNormalized(port.vst3Id, value));
            }
        }
    }
    changes.AddChange(kHostBypassId, settings.hostBypass ? 1.0 : 0.0);
}

// Returns null when creation or setup fails, so callers check the pointer before use. The effect
// is prepared for 32-bit samples at kRate, and maxBlock has to cover the longest block the caller
// will process.
std::unique_ptr<EffectInstance> NewVst3(int maxBlock = 512) {
    auto effect = std::make_unique<EffectInstance>();
    if (!effect->CreateInitialized() || effect->Prepare(kRate, maxBlock, kSample32) != kResultOk) {
        return nullptr;
    }
    return effect;
}

// Returns a copy of the bytes, because the stream lives only as long as this call.
std::vector<uint8_t> Vst3State(EffectInstance& effect) {
    auto stream = RefPtr<hostkit::MemoryStream>::adopt(new hostkit::MemoryStream());
    EXPECT_EQ(effect.component->getState(stream.get()), kResultOk);
    return {stream->Bytes().begin(), stream->Bytes().end()};
}

// Expects the whole state to be one stored value. With none saved it returns an empty vector, so
// the caller's comparison fails instead of reading past the end.
std::vector<uint8_t> Lv2State(const Lv2Instance& lv2) {
    std::vector<Lv2Instance::StoredValue> values;
    EXPECT_EQ(lv2.Save(values), LV2_STATE_SUCCESS);
    EXPECT_EQ(values.size(), 1U);
    return values.empty() ? std::vector<uint8_t>{} : values[0].bytes;
}

// Repeatable stereo noise: the same seed and length give the same samples. Both channels draw in
// turn from one generator, so left and right differ and a swap of the channels would show.
std::vector<std::vector<float>> Noise(std::size_t frames, unsigned seed = 1) {
    std::vector<std::vector<float>> signal(2, std::vector<float>(frames));
    uint32_t state = seed;
    for (std::size_t i = 0; i < frames; ++i) {
        for (auto& channel : signal) {
            // The unsigned arithmetic wraps at 32 bits, which the generator relies on. Seed 1
            // gives 1015568748 as the first state.
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly and are mapped to -0.8 up to just under 0.8.
            // The first state for seed 1 shifts down to 3967065, which gives 0.4729 - 1 = -0.5271
            // and a sample of about -0.4217.
            channel[i] = 0.8f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
        }
    }
    return signal;
}

// The VST 3 module's output for input in blocks of blockSize samples (32-bit), with settings applied
// before the first block and the host bypass switched to bypassAt's setting at that frame.
std::vector<std::vector<float>> Vst3Output(const std::vector<std::vector<float>>& input,
                                           const Settings& settings, int blockSize, std::size_t switchAt,
                                           bool switchTo) {
    std::unique_ptr<EffectInstance> effect = NewVst3(blockSize);
    EXPECT_NE(effect, nullptr);
    // EXPECT_NE does not leave the function, and ASSERT cannot be used in one that returns a
    // value, so the null case needs its own return.
    if (!effect) {
        return {};
    }
    const std::size_t frames = input[0].size();
    std::vector<std::vector<float>> output(2, std::vector<float>(frames));
    hostkit::ParameterChanges first;
    Apply(*effect, settings, first);
    for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(blockSize)) {
        // The last block may be shorter: 36000 frames in blocks of 512 make 70 full blocks and one
        // of 160.
        const std::size_t length = std::min(frames - start, static_cast<std::size_t>(blockSize));
        Stereo piece(length);
        for (std::size_t i = 0; i < length; ++i) {
            piece.left[i] = input[0][start + i];
            piece.right[i] = input[1][start + i];
        }
        hostkit::ParameterChanges changes;
        // The settings travel with the first block, so they arrive together with the first
        // samples; later blocks carry no changes except the switch.
        if (start == 0) {
            Apply(*effect, settings, changes);
        }
        // The test is for equality with a block start, so switchAt has to be a multiple of
        // blockSize or the switch never happens. Passing the total frame count means no switch,
        // since start stays below it.
        if (start == switchAt) {
            changes.AddChange(kHostBypassId, switchTo ? 1.0 : 0.0);
        }
        const Stereo out = RunBlock(*effect->processor, piece, kSample32, &changes);
        for (std::size_t i = 0; i < length; ++i) {
            output[0][start + i] = static_cast<float>(out.left[i]);
            output[1][start + i] = static_cast<float>(out.right[i]);
        }
    }
    return output;
}

// The same through the LV2 plug-in, in runs of runLength frames.
std::vector<std::vector<float>> Lv2Output(const std::vector<std::vector<float>>& input,
                                          const Settings& settings, int runLength, std::size_t switchAt,
                                          bool switchTo, HostFeatures features = {}) {
    Lv2Instance lv2(kRate, features);
    EXPECT_TRUE(lv2.Valid());
    if (!lv2.Valid()) {
        return {};
    }
    // The ports hold the settings before activation, so that no run sees the default values first.
    Apply(lv2, settings);
    lv2.Activate();
    const std::size_t frames = input[0].size();
    // Copies the frames from begin up to, but not including, end of both channels; equal bounds
    // give two empty channels.
    auto slice = [&](std::size_t begin, std::size_t end) {
        std::vector<std::vector<float>> part(2);
        for (int c = 0; c < 2; ++c) {
            part[c].assign(input[c].begin() + static_cast<std::ptrdiff_t>(begin),
                           input[c].begin() + static_cast<std::ptrdiff_t>(end));
        }
        return part;
    };
    // Processing the two parts separately puts the switch on a run boundary at any run length.
    // With switchAt 15360 and runs of 100, the first part is 153 runs of 100 and one of 60, and
    // the next run starts exactly at the switch. The minimum keeps the slice inside the input.
    auto before = lv2.Process(slice(0, std::min(switchAt, frames)), runLength);
    lv2.Control("enabled") = switchTo ? 0.0f : 1.0f;
    // Without frames after the switch, two empty channels stand in, so the joining loop below
    // works unchanged.
    auto after = switchAt < frames ? lv2.Process(slice(switchAt, frames), runLength)
                                   : std::vector<std::vector<float>>(2);
    for (int c = 0; c < 2; ++c) {
        before[c].insert(before[c].end(), after[c].begin(), after[c].end());
    }
    return before;
}

TEST(Lv2PluginTest, PortsAreTheParametersOfTheVst3Module) {
    Lv2World& world = World();
    ASSERT_NE(world.plugin, nullptr) << "the bundle did not load";
    const LilvPlugin* plugin = world.plugin;
    const std::unique_ptr<EffectInstance> vst3 = NewVst3();
    ASSERT_NE(vst3, nullptr);
    // The total is the sum of the three groups checked below: 11 ports of the first release, 4
    // parameters added later and 10 levels.
    EXPECT_EQ(lilv_plugin_get_num_ports(plugin), 25U);

    for (const ParameterPort& expected : kParameterPorts) {
        SCOPED_TRACE(expected.symbol);
        LilvNode* symbol = lilv_new_string(world.world, expected.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbol);
        lilv_node_free(symbol);
        ASSERT_NE(port, nullptr);
        ParameterInfo info{};
        // The controller lists parameters by position, not by id, so the whole list is searched
        // for the one that belongs to the port.
        for (int32 i = 0; i < vst3->controller->getParameterCount(); ++i) {
            ParameterInfo candidate{};
            if (vst3->controller->getParameterInfo(i, candidate) == kResultOk &&
                candidate.id == expected.vst3Id) {
                info = candidate;
            }
        }
        // Stops here when the search found another parameter or none, as the comparisons below
        // would then be against a zeroed info.
        ASSERT_EQ(info.id, expected.vst3Id);
        LilvNode* name = lilv_port_get_name(plugin, port);
        EXPECT_EQ(NodeText(name), Text(info.title));
        lilv_node_free(name);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        // lilv allocates the three nodes for the caller, hence the frees at the end of the loop.
        lilv_port_get_range(plugin, port, &def, &min, &max);
        // The comparison is exact: the port's float is widened to double, so the bounds in the
        // bundle must equal the controller's plain values and not just come close.
        EXPECT_EQ(lilv_node_as_float(min), vst3->controller->normalizedParamToPlain(expected.vst3Id, 0.0));
        EXPECT_EQ(lilv_node_as_float(max), vst3->controller->normalizedParamToPlain(expected.vst3Id, 1.0));
        EXPECT_EQ(lilv_node_as_float(def),
                  vst3->controller->normalizedParamToPlain(expected.vst3Id, info.defaultNormalizedValue));
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
    }

    // A port that does not exist counts as lacking the property. Where absence is expected below,
    // the index check beside it catches a missing port.
    auto hasProperty = [&](const char* symbolText, const char* property) {
        LilvNode* symbol = lilv_new_string(world.world, symbolText);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbol);
        LilvNode* uri = NewUri(property);
        const bool has = port != nullptr && lilv_port_has_property(plugin, port, uri);
        lilv_node_free(uri);
        lilv_node_free(symbol);
        return has;
    };
    EXPECT_TRUE(hasProperty("bypass", LV2_CORE__toggled));
    EXPECT_TRUE(hasProperty("saturation_mode", LV2_CORE__enumeration));
    EXPECT_TRUE(hasProperty("saturation_mode", LV2_CORE__integer));
    EXPECT_TRUE(hasProperty("enabled", LV2_CORE__toggled));
    // The ports of release 1.0 keep their indexes; the parameters added since come after all of them,
    // and a host may leave them unconnected.
    auto indexOf = [&](const char* symbolText) {
        LilvNode* symbol = lilv_new_string(world.world, symbolText);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbol);
        lilv_node_free(symbol);
        // The largest index stands for a missing port; it equals no index expected below, so the
        // check fails with the symbol in its message.
        return port != nullptr ? lilv_port_get_index(plugin, port) : UINT32_MAX;
    };
    const char* const firstRelease[] = {"in_l",     "in_r",       "out_l",  "out_r",           "in_gain",
                                        "out_gain", "saturation", "bypass", "saturation_mode", "enabled",
                                        "latency"};
    // The position in the array is the expected index, from in_l at 0 to latency at 10. Hosts
    // connect ports by index, so reordering would hand them the wrong buffers.
    for (uint32_t index = 0; index < std::size(firstRelease); ++index) {
        EXPECT_EQ(indexOf(firstRelease[index]), index) << firstRelease[index];
        EXPECT_FALSE(hasProperty(firstRelease[index], LV2_CORE__connectionOptional)) << firstRelease[index];
    }
    const char* const appended[] = {"mix", "auto_gain", "oversampling", "latency_setting"};
    for (uint32_t k = 0; k < std::size(appended); ++k) {
        // These take indexes 11 to 14; another parameter put among them would shift the ones after
        // it.
        EXPECT_EQ(indexOf(appended[k]), 11U + k) << appended[k];
        EXPECT_TRUE(hasProperty(appended[k], LV2_CORE__connectionOptional)) << appended[k];
    }
    // Last, the levels the editor's meters show, as outputs.
    const char* const levels[] = {"in_peak_l",  "in_peak_r",  "in_rms_l",  "in_rms_r",  "in_clip",
                                  "out_peak_l", "out_peak_r", "out_rms_l", "out_rms_r", "out_clip"};
    LilvNode* outputClass = NewUri(LV2_CORE__OutputPort);
    for (uint32_t k = 0; k < std::size(levels); ++k) {
        // Indexes 15 to 24, the last of the 25 ports.
        EXPECT_EQ(indexOf(levels[k]), 15U + k) << levels[k];
        LilvNode* symbol = lilv_new_string(world.world, levels[k]);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbol);
        lilv_node_free(symbol);
        ASSERT_NE(port, nullptr) << levels[k];
        EXPECT_TRUE(lilv_port_is_a(plugin, port, outputClass)) << levels[k];
    }
    lilv_node_free(outputClass);
    EXPECT_TRUE(hasProperty("in_clip", LV2_CORE__toggled));
    EXPECT_TRUE(hasProperty("auto_gain", LV2_CORE__toggled));
    EXPECT_TRUE(hasProperty("oversampling", LV2_CORE__enumeration));
    EXPECT_TRUE(hasProperty("latency_setting", LV2_CORE__enumeration));

    // The mode's scale points, which lilv returns in no particular order.
    LilvNode* modeSymbol = lilv_new_string(world.world, "saturation_mode");
    LilvScalePoints* points =
        lilv_port_get_scale_points(plugin, lilv_plugin_get_port_by_symbol(plugin, modeSymbol));
    // Keyed by value, the map puts the points in a fixed order and makes them comparable as a
    // whole.
    std::map<float, std::string> labels;
    LILV_FOREACH(scale_points, i, points) {
        const LilvScalePoint* point = lilv_scale_points_get(points, i);
        labels[lilv_node_as_float(lilv_scale_point_get_value(point))] =
            lilv_node_as_string(lilv_scale_point_get_label(point));
    }
    // The label and value nodes belong to the collection; their contents were copied into the map,
    // so freeing it here is fine.
    lilv_scale_points_free(points);
    lilv_node_free(modeSymbol);
    EXPECT_EQ(labels, (std::map<float, std::string>{{0.f, "A"}, {1.f, "B"}, {2.f, "C"}, {3.f, "D"}}));

    // The host bypass and the latency, by their designations.
    LilvNode* enabled = NewUri(LV2_CORE__enabled);
    LilvNode* latency = NewUri(LV2_CORE__latency);
    LilvNode* input = NewUri(LV2_CORE__InputPort);
    LilvNode* control = NewUri(LV2_CORE__ControlPort);
    // Hosts may look the bypass up by designation and not by symbol, so both ways have to lead to
    // the same port.
    const LilvPort* enabledPort = lilv_plugin_get_port_by_designation(plugin, input, enabled);
    ASSERT_NE(enabledPort, nullptr);
    EXPECT_EQ(NodeText(lilv_port_get_symbol(plugin, enabledPort)), "enabled");
    EXPECT_TRUE(lilv_plugin_has_latency(plugin));
    // The same index that latency has in firstRelease.
    EXPECT_EQ(lilv_plugin_get_latency_port_index(plugin), 10U);
    for (LilvNode* node : {enabled, latency, input, control}) {
        lilv_node_free(node);
    }

    // The latency is reported in every run, run(0) included, and is the VST 3 module's.
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Valid());
    // A value no latency can have, so a run that leaves the port unwritten shows up in the
    // comparison.
    lv2.Control("latency") = -1.0f;
    lv2.Run(0);
    EXPECT_EQ(lv2.Control("latency"), static_cast<float>(vst3->processor->getLatencySamples()));
}

// The factory presets' settings, as the presets file sets them.
Settings SettingsOf(const CindermillFactoryPreset& preset) {
    // Oversampling and the latency setting do not come from the preset: they are 1 and 0 for each
    // one. The host bypass stays false here, and a caller that expects it on sets it afterwards.
    return {{{"in_gain", static_cast<float>(preset.inGain)},
             {"out_gain", static_cast<float>(preset.outGain)},
             {"saturation", static_cast<float>(preset.saturation)},
             {"bypass", preset.bypass ? 1.0f : 0.0f},
             {"saturation_mode", static_cast<float>(preset.mode)},
             {"mix", static_cast<float>(preset.mix)},
             {"auto_gain", preset.autoGain ? 1.0f : 0.0f},
             {"oversampling", 1.0f},
             {"latency_setting", 0.0f}}};
}

TEST(Lv2PluginTest, PresetsAreTheTwentyFactoryPresets) {
    Lv2World& world = World();
    ASSERT_NE(world.plugin, nullptr);
    LilvNode* presetClass = NewUri(LV2_PRESETS__Preset);
    LilvNode* label = NewUri(LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related(world.plugin, presetClass);
    // The nodes are borrowed from presets, so that collection has to outlive the last lookup in
    // this map; it is freed only after the loop over the factory presets.
    std::map<std::string, const LilvNode*> byLabel;
    LILV_FOREACH(nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // A preset's details can sit in a file of their own that lilv reads only on request, so
        // this comes before the search for the label.
        lilv_world_load_resource(world.world, preset);
        LilvNodes* labels = lilv_world_find_nodes(world.world, preset, label, nullptr);
        // A preset without a label is filed under the empty string, where the lookup by name below
        // does not find it.
        byLabel[labels != nullptr ? NodeText(lilv_nodes_get_first(labels)) : ""] = preset;
        lilv_nodes_free(labels);
    }
    // Presets that share a label fall together in the map, so a duplicate makes the count too
    // small.
    EXPECT_EQ(byLabel.size(), kCindermillFactoryPresets.size());

    // Each one, loaded as a host loads it over other settings, gives the VST 3 module's state for the
    // same settings (the host bypass stays as it was: on, here).
    auto setValue = [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t /*type*/) {
        // lilv calls this for each port value in the preset, with the instance passed through
        // data. Only values of a float's size are written; others leave the port as it was.
        if (size == sizeof(float)) {
            std::memcpy(&static_cast<Lv2Instance*>(data)->Control(symbol), value, sizeof(float));
        }
    };
    for (const CindermillFactoryPreset& preset : kCindermillFactoryPresets) {
        SCOPED_TRACE(preset.name);
        const auto found = byLabel.find(std::string(preset.name));
        ASSERT_NE(found, byLabel.end());
        Lv2Instance lv2;
        ASSERT_TRUE(lv2.Valid());
        // The starting values are far from the defaults, so a port the preset fails to set keeps
        // its old value, such as a mix of 30, and shows up in the saved state.
        Apply(lv2,
              {{{"saturation", 77.0f}, {"saturation_mode", 3.0f}, {"in_gain", 9.0f}, {"mix", 30.0f}}, true});
        lv2.Activate();
        lv2.Run(0);
        LilvState* state = lilv_state_new_from_world(world.world, world.urids.MapFeature(), found->second);
        ASSERT_NE(state, nullptr);
        // Port values go through setValue into the port buffers, and the instance gets any further
        // state directly. The run after it is needed for the plug-in to take the new port values
        // over before the state is saved.
        lilv_state_restore(state, lv2.Get(), setValue, &lv2, 0, nullptr);
        lilv_state_free(state);
        lv2.Run(0);

        Settings expected = SettingsOf(preset);
        // The preset does not touch the enabled port, which was set to bypass above.
        expected.hostBypass = true;
        const std::unique_ptr<EffectInstance> vst3 = NewVst3();
        ASSERT_NE(vst3, nullptr);
        hostkit::ParameterChanges changes;
        Apply(*vst3, expected, changes);
        // The queued changes reach the processor here; the state read before this would still be
        // that of the defaults.
        ASSERT_EQ(Flush(*vst3->processor, &changes), kResultOk);
        EXPECT_EQ(Lv2State(lv2), Vst3State(*vst3));
    }
    lilv_nodes_free(presets);
    lilv_node_free(label);
    lilv_node_free(presetClass);
}

// Other tests pick these by index, so new cases belong at the end. The first is all defaults, the
// second and third differ in saturation and mode, the fourth is the only one with the host bypass
// on, and the fifth adds mix and auto gain.
const Settings kSettingsCases[] = {
    {{}},
    {{{"in_gain", -3.5f}, {"saturation", 40.0f}, {"saturation_mode", 2.0f}}},
    {{{"out_gain", 6.25f}, {"saturation", 100.0f}, {"saturation_mode", 3.0f}, {"bypass", 1.0f}}},
    {{{"saturation", 12.0f}, {"saturation_mode", 1.0f}}, true},
    {{{"saturation", 60.0f}, {"mix", 35.0f}, {"auto_gain", 1.0f}, {"saturation_mode", 3.0f}}},
};

TEST(Lv2PluginTest, StateIsTheVst3ModulesStateByteForByte) {
    for (const Settings& settings : kSettingsCases) {
        SCOPED_TRACE(testing::Message() << "case with " << settings.values.size() << " values, host bypass "
                                        << settings.hostBypass);
        Lv2Instance lv2;
        ASSERT_TRUE(lv2.Valid());
        Apply(lv2, settings);
        lv2.Activate();
        lv2.Run(0);
        std::vector<Lv2Instance::StoredValue> values;
        ASSERT_EQ(lv2.Save(values), LV2_STATE_SUCCESS);
        ASSERT_EQ(values.size(), 1U);
        EXPECT_EQ(values[0].key, StateKey());
        EXPECT_EQ(values[0].type, ChunkType());
        // These two flags together are 3, the number the hand-made values in the tests below
        // carry.
        EXPECT_EQ(values[0].flags, static_cast<uint32_t>(LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE));
        EXPECT_EQ(values[0].bytes.size(), 80U);

        const std::unique_ptr<EffectInstance> vst3 = NewVst3();
        ASSERT_NE(vst3, nullptr);
        hostkit::ParameterChanges changes;
        Apply(*vst3, settings, changes);
        ASSERT_EQ(Flush(*vst3->processor, &changes), kResultOk);
        EXPECT_EQ(values[0].bytes, Vst3State(*vst3));

        // Restored into a fresh instance as hosts restore it (the ports, then the chunk), it comes back
        // whole.
        Lv2Instance restored;
        ASSERT_TRUE(restored.Valid());
        restored.Activate();
        restored.Run(0);
        // The ports have to match the chunk before the next run, because ports that disagree win
        // over a restored chunk; without this the run below would bring the defaults back.
        Apply(restored, settings);
        EXPECT_EQ(restored.Restore(values), LV2_STATE_SUCCESS);
        restored.Run(16);
        EXPECT_EQ(Lv2State(restored), values[0].bytes);
    }
}

// What a host of the 1.0 era does: it knows only the first eleven ports, leaves the ones added since
// unconnected and restores a 48-byte chunk. The parameters added since stay at their defaults, so the
// state and the sound are those of the VST 3 module given the same five values.
TEST(Lv2PluginTest, AHostOfRelease10GetsTheDefaultsOfTheNewParameters) {
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Valid());
    for (const char* appended : {"mix", "auto_gain", "oversampling", "latency_setting"}) {
        // A null connection takes the buffer away, so the plug-in has to cope without a value for
        // these ports.
        lv2.Connect(lv2.Port(appended), nullptr);
    }
    lv2.Control("saturation") = 45.0f;
    lv2.Control("saturation_mode") = 2.0f;
    lv2.Activate();
    lv2.Run(0);
    // Version code 10003, five values, the host bypass word (little-endian, as x86 stores them).
    std::vector<uint8_t> old(48, 0);
    // The chunk adds up to 4 bytes for the code, 5 * 8 for the values and 4 for the host bypass,
    // 48 in all.
    const int32_t code = 10003;
    std::memcpy(old.data(), &code, sizeof(code));
    const double values[] = {-2.0, 1.5, 45.0, 0.0, 2.0};
    // In gain, out gain, saturation, bypass and mode, in the order of the first five entries of
    // kParameterPorts. They start at byte 4, which is not aligned for a double, hence the copy by
    // bytes. Bytes 44 to 47 stay zero: host bypass off.
    std::memcpy(old.data() + 4, values, sizeof(values));
    EXPECT_EQ(lv2.Restore({{StateKey(), ChunkType(), 3, old}}), LV2_STATE_SUCCESS);
    // The gain ports still hold their defaults, and the next run applies the ports. They are set
    // to the chunk's values so that the run does not undo them.
    lv2.Control("in_gain") = -2.0f;
    lv2.Control("out_gain") = 1.5f;

    const Settings settings{
        {{"in_gain", -2.0f}, {"out_gain", 1.5f}, {"saturation", 45.0f}, {"saturation_mode", 2.0f}}};
    const std::unique_ptr<EffectInstance> vst3 = NewVst3();
    ASSERT_NE(vst3, nullptr);
    hostkit::ParameterChanges changes;
    Apply(*vst3, settings, changes);
    ASSERT_EQ(Flush(*vst3->processor, &changes), kResultOk);
    lv2.Run(0);
    EXPECT_EQ(Lv2State(lv2), Vst3State(*vst3));
    const std::vector<uint8_t> state = Lv2State(lv2);
    double mix = 0.0;
    // The sixth double, at byte 4 + 40 = 44, which is where the shorter chunk has its host bypass
    // word. Reading 100 here shows that the old word was not taken for a mix value.
    std::memcpy(&mix, state.data() + 4 + 8 * 5, sizeof(mix));
    EXPECT_EQ(mix, 100.0);
}

TEST(Lv2PluginTest, PortsThatDisagreeWithARestoredChunkWin) {
    // A chunk saved with other settings, restored while the host's ports stay at theirs: the next run
    // applies the ports, so the sound is what the host shows.
    Lv2Instance source;
    ASSERT_TRUE(source.Valid());
    Apply(source, kSettingsCases[2]);
    source.Activate();
    source.Run(0);
    std::vector<Lv2Instance::StoredValue> values;
    ASSERT_EQ(source.Save(values), LV2_STATE_SUCCESS);

    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Valid());
    // This case and the source's differ in both gains, saturation, mode and bypass, so neither
    // state can pass for the other.
    Apply(lv2, kSettingsCases[1]);
    lv2.Activate();
    lv2.Run(0);
    const std::vector<uint8_t> before = Lv2State(lv2);
    EXPECT_EQ(lv2.Restore(values), LV2_STATE_SUCCESS);
    EXPECT_EQ(Lv2State(lv2), values[0].bytes); // the chunk is applied
    lv2.Run(0);
    EXPECT_EQ(Lv2State(lv2), before); // and the ports, unchanged, come back in the next run
}

TEST(Lv2PluginTest, BadStateIsRefusedAndChangesNothing) {
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Valid());
    lv2.Control("saturation") = 30.0f;
    lv2.Activate();
    lv2.Run(0);
    const std::vector<uint8_t> good = Lv2State(lv2);
    // The cases below cut pieces out of these bytes, so the length has to be certain first.
    ASSERT_EQ(good.size(), 80U);

    // Key, type and flags are the right ones, so a refusal can only come from the bytes.
    auto withBytes = [](std::vector<uint8_t> bytes) {
        return std::vector<Lv2Instance::StoredValue>{{StateKey(), ChunkType(), 3, std::move(bytes)}};
    };
    std::vector<uint8_t> foreignVersion(80, 0);
    // Read as a little-endian 32-bit number the code is 255; the length is right, so the code
    // alone is the ground for refusal.
    foreignVersion[0] = 0xFF; // a version code this effect never wrote
    std::vector<uint8_t> other(80, 0x11);
    // A state of 1.0 is 48 bytes; one of 1.1 cut to that length is no state.
    std::vector<uint8_t> cutToOldLength(good.begin(), good.begin() + 48);
    // Each case changes one thing about a stored state. A missing key is no error: there is
    // nothing to restore, so it reports success, while a wrong type and wrong bytes have different
    // error codes.
    const struct {
        const char* what;
        std::vector<Lv2Instance::StoredValue> values;
        LV2_State_Status status;
    } cases[] = {
        {"truncated", withBytes(std::vector<uint8_t>(good.begin(), good.end() - 1)), LV2_STATE_ERR_UNKNOWN},
        {"longer", withBytes([&] {
             auto b = good;
             b.push_back(0);
             return b;
         }()),
         LV2_STATE_ERR_UNKNOWN},
        {"foreign version", withBytes(foreignVersion), LV2_STATE_ERR_UNKNOWN},
        {"cut to the length of a 1.0 state", withBytes(cutToOldLength), LV2_STATE_ERR_UNKNOWN},
        {"base64 text as a literal",
         {{StateKey(), World().urids.Map(LV2_ATOM__Literal), 3, other}},
         LV2_STATE_ERR_BAD_TYPE},
        {"no value under the key",
         {{World().urids.Map("urn:other#key"), ChunkType(), 3, other}},
         LV2_STATE_SUCCESS},
    };
    // The cases share one instance, so the settings have to survive each one for the next to start
    // from the same state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lv2.Restore(c.values), c.status);
        lv2.Run(8);
        EXPECT_EQ(Lv2State(lv2), good);
    }

    // Without a URID map there is no state to save or restore, and saying so is not a crash.
    Lv2Instance bare(kRate, {.any = false});
    // The instance has to come up without any features; only the state functions depend on the
    // map.
    ASSERT_TRUE(bare.Valid());
    std::vector<Lv2Instance::StoredValue> values;
    EXPECT_EQ(bare.Save(values), LV2_STATE_ERR_NO_FEATURE);
    EXPECT_EQ(bare.Restore(withBytes(good)), LV2_STATE_ERR_NO_FEATURE);
}

TEST(Lv2PluginTest, AudioIsBitIdenticalToTheVst3Module) {
    // This is 36000 frames, 0.75 seconds. It is no multiple of 512 or of the shorter run's partial
    // pieces after a switch, so short last runs are covered too.
    const std::size_t frames = 3 * 48000 / 4;
    const auto input = Noise(frames, 7);
    const struct {
        const char* what;
        Settings settings;
        // A multiple of the 512-sample VST 3 block, or frames for no switch at all.
        std::size_t switchAt;
        bool switchTo;
    } cases[] = {
        {"defaults", kSettingsCases[0], frames, false},
        {"saturated, mode C", kSettingsCases[1], frames, false},
        {"saturated, mode D, effect bypass", kSettingsCases[2], frames, false},
        {"host bypass, then processing", kSettingsCases[3], 512 * 30, false},
        {"processing, then host bypass", kSettingsCases[1], 512 * 40, true},
        {"8x, minimum latency, saturated, mode B",
         {{{"oversampling", 2.0f},
           {"latency_setting", 1.0f},
           {"saturation", 100.0f},
           {"saturation_mode", 1.0f}}},
         frames,
         false},
        {"2x, saturated, mode C",
         {{{"oversampling", 0.0f}, {"saturation", 70.0f}, {"saturation_mode", 2.0f}}},
         frames,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Computed once for each case: the block length on the VST 3 side stays 512 whichever run
        // length it is compared with.
        const auto expected = Vst3Output(input, c.settings, 512, c.switchAt, c.switchTo);
        // The same runs as the VST 3 blocks; then runs that do not divide the block (the plug-in's own
        // pieces differ, the sound does not).
        for (const int runLength : {512, 100}) {
            SCOPED_TRACE(runLength);
            const auto actual = Lv2Output(input, c.settings, runLength, c.switchAt, c.switchTo);
            ASSERT_EQ(actual.size(), 2U);
            for (int ch = 0; ch < 2; ++ch) {
                // Finds the first differing sample, so a failure names the frame where the outputs
                // part. It walks the length of actual and takes expected to be at least as long.
                const auto mismatch =
                    std::mismatch(actual[ch].begin(), actual[ch].end(), expected[ch].begin());
                EXPECT_TRUE(mismatch.first == actual[ch].end())
                    << "channel " << ch << " differs from frame " << (mismatch.first - actual[ch].begin());
            }
        }
    }
}

// The latency port follows Oversampling and Latency in the run that changes them: the fixed 512 samples,
// or the filters' own 39 at every factor.
TEST(Lv2PluginTest, TheLatencyPortFollowsTheLatencySetting) {
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Valid());
    lv2.Activate();
    for (const float factor : {0.0f, 1.0f, 2.0f}) {
        // Going from 1 to 0 for each factor makes the expected latency alternate between 39 and
        // 512 from run to run, so a value left over from the previous run fails.
        for (const float setting : {1.0f, 0.0f}) {
            lv2.Control("oversampling") = factor;
            lv2.Control("latency_setting") = setting;
            lv2.Run(64);
            EXPECT_EQ(lv2.Control("latency"), setting == 0.0f ? 512.0f : 39.0f) << factor << " " << setting;
        }
    }
}

TEST(Lv2PluginTest, TheMonoPluginSoundsLikeTheVst3ModuleInMono) {
    ASSERT_NE(World().monoPlugin, nullptr);
    // Six fewer than the stereo plug-in's 25: one audio input, one audio output, and one peak and
    // one RMS level on each side.
    EXPECT_EQ(lilv_plugin_get_num_ports(World().monoPlugin), 19U); // one channel's levels per side
    constexpr int kBlock = 512;
    constexpr int kBlocks = 40;
    const auto input = Noise(kBlock * kBlocks, 3);

    // Set up by hand because NewVst3 does not pass the mono arrangement that Prepare needs here.
    auto vst3 = std::make_unique<EffectInstance>();
    ASSERT_TRUE(vst3->CreateInitialized());
    ASSERT_EQ(vst3->Prepare(kRate, kBlock, kSample32, SpeakerArr::kMono), kResultOk);
    Lv2Instance lv2(kRate, {}, World().monoPlugin);
    ASSERT_TRUE(lv2.Valid());
    lv2.Control("saturation") = 70.0f;
    lv2.Control("saturation_mode") = 1.0f;
    lv2.Activate();
    // Connected once and reused for every block. Their contents are overwritten in place and they
    // are never resized, so the pointers given to the plug-in stay valid.
    std::vector<float> in(kBlock), out(kBlock);
    lv2.Connect(lv2.Port("in"), in.data());
    lv2.Connect(lv2.Port("out"), out.data());

    for (int b = 0; b < kBlocks; ++b) {
        HostBlock<float> block(kBlock, 0.0f, 7.0f, 1);
        std::copy_n(input[0].begin() + b * kBlock, kBlock, block.in[0].begin());
        std::copy_n(input[0].begin() + b * kBlock, kBlock, in.begin());
        hostkit::ParameterChanges changes;
        // The saturation and mode are sent once, with the first block; the LV2 ports simply keep
        // their values from before activation.
        if (b == 0) {
            changes.AddChange(kSaturationId, vst3->controller->plainParamToNormalized(kSaturationId, 70.0));
            changes.AddChange(kModeId, vst3->controller->plainParamToNormalized(kModeId, 1.0));
        }
        // The host bypass on for a while, as in the stereo comparison.
        const bool bypassed = b >= 20 && b < 30;
        changes.AddChange(kHostBypassId, bypassed ? 1.0 : 0.0);
        lv2.Control("enabled") = bypassed ? 0.0f : 1.0f;
        // The block only points to the changes, which therefore have to live until process
        // returns.
        block.data.inputParameterChanges = &changes;
        ASSERT_EQ(vst3->processor->process(block.data), kResultOk);
        lv2.Run(kBlock);
        // Compares the whole block exactly, sample by sample, and stops at the first block that
        // differs.
        ASSERT_EQ(out, block.out[0]) << "block " << b;
    }
}

} // namespace
} // namespace cindermill::test
