/*
 * Loads the built bundle through lilv once and drives single plug-in instances as a host does. The
 * constructor fills the control buffers with the port defaults, instantiates, connects every port
 * to null and then the control ports to their buffers; audio ports stay at null until Connect or
 * Process gives them memory. A failed instantiation leaves a null instance, so Valid has to be
 * checked before the instance is run. Save and Restore pass the state through callbacks that work
 * on the caller's vector. All instances share one lilv world and one URID map, so keys saved from
 * one can be restored into another.
 */
#include "tests/lv2/Lv2Host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <lv2/atom/atom.h>
#include <stdexcept>

namespace cindermill::test {

namespace {

constexpr float kMarker = 12345.0f;

} // namespace

Lv2World& World() {
    static Lv2World* world = [] {
        auto* w = new Lv2World;
        w->world = lilv_world_new();
        // lilv wants the trailing slash on a bundle's URI. No other bundle is loaded, so a copy
        // installed on the machine is not picked up instead.
        LilvNode* bundle = lilv_new_file_uri(w->world, nullptr, CINDERMILL_LV2_BUNDLE_PATH "/");
        lilv_world_load_bundle(w->world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(w->world, CINDERMILL_LV2_PLUGIN_URI);
        w->plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(w->world), uri);
        lilv_node_free(uri);
        LilvNode* mono = lilv_new_uri(w->world, CINDERMILL_LV2_PLUGIN_URI "-mono");
        w->monoPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(w->world), mono);
        lilv_node_free(mono);
        return w;
    }();
    return *world;
}

LilvNode* NewUri(const char* uri) {
    return lilv_new_uri(World().world, uri);
}

uint32_t StateKey() {
    return World().urids.Map(CINDERMILL_LV2_PLUGIN_URI "#state");
}

uint32_t ChunkType() {
    return World().urids.Map(LV2_ATOM__Chunk);
}

Lv2Instance::Lv2Instance(double sampleRate, HostFeatures features, const LilvPlugin* plugin)
    : mPlugin(plugin != nullptr ? plugin : World().plugin) {
    Lv2World& world = World();
    if (mPlugin == nullptr) {
        return;
    }
    const uint32_t ports = lilv_plugin_get_num_ports(mPlugin);
    // Sized once, before anything is connected: the plug-in is given pointers to these elements,
    // so a later resize would leave it with stale addresses.
    mControls.assign(ports, 0.0f);
    mAudio.assign(ports, {});
    // Every control input starts at its default, as hosts set them.
    std::vector<float> defaults(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(mPlugin, nullptr, nullptr, defaults.data());
    for (uint32_t p = 0; p < ports; ++p) {
        // lilv gives NaN for a port without a default; such a port stays at 0.
        if (!std::isnan(defaults[p])) {
            mControls[p] = defaults[p];
        }
    }
    if (features.any) {
        mFeatures = std::make_unique<hostkit::Lv2HostFeatures>(world.urids, features.maxBlock);
    }
    // The features are held in a member so that they live as long as the instance, which may keep
    // pointers to them.
    mInstance = lilv_plugin_instantiate(mPlugin, sampleRate, mFeatures ? mFeatures->Get() : mNoFeatures);
    if (mInstance == nullptr) {
        return;
    }
    // As lilv's own tools do: every port is connected to null first.
    for (uint32_t p = 0; p < ports; ++p) {
        lilv_instance_connect_port(mInstance, p, nullptr);
    }
    for (uint32_t p = 0; p < ports; ++p) {
        LilvNode* control = NewUri(LV2_CORE__ControlPort);
        const LilvPort* port = lilv_plugin_get_port_by_index(mPlugin, p);
        if (lilv_port_is_a(mPlugin, port, control)) {
            lilv_instance_connect_port(mInstance, p, &mControls[p]);
        }
        lilv_node_free(control);
    }
}

Lv2Instance::~Lv2Instance() {
    // Runs before the members are destroyed, so the control buffers and features still exist while
    // the plug-in cleans up.
    if (mInstance != nullptr) {
        lilv_instance_free(mInstance);
    }
}

uint32_t Lv2Instance::Port(const char* symbol) const {
    LilvNode* node = lilv_new_string(World().world, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(mPlugin, node);
    lilv_node_free(node);
    if (port == nullptr) {
        throw std::invalid_argument(std::string("no port ") + symbol);
    }
    return lilv_port_get_index(mPlugin, port);
}

float& Lv2Instance::Control(const char* symbol) {
    // This is the element the constructor connected to the port, so a write counts from the next
    // run, and an output such as latency is read the same way.
    return mControls[Port(symbol)];
}

void Lv2Instance::Activate() {
    lilv_instance_activate(mInstance);
}

void Lv2Instance::Deactivate() {
    lilv_instance_deactivate(mInstance);
}

void Lv2Instance::Connect(uint32_t port, void* data) {
    lilv_instance_connect_port(mInstance, port, data);
}

void Lv2Instance::Run(uint32_t frames) {
    lilv_instance_run(mInstance, frames);
}

// Needs two input channels of equal length and a positive runLength, since start advances by it;
// 6000 frames in runs of 512 end with one of 368. The ports are left on local buffers, so connect
// them again before a direct Run.
std::vector<std::vector<float>> Lv2Instance::Process(const std::vector<std::vector<float>>& input,
                                                     int runLength, bool shared) {
    const std::size_t frames = input[0].size();
    std::vector<std::vector<float>> output(2, std::vector<float>(frames));
    const uint32_t inPorts[2] = {Port("in_l"), Port("in_r")};
    const uint32_t outPorts[2] = {Port("out_l"), Port("out_r")};
    std::vector<float> in[2], out[2];
    for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(runLength)) {
        const std::size_t length = std::min(frames - start, static_cast<std::size_t>(runLength));
        for (int c = 0; c < 2; ++c) {
            // Assigning can move a vector's memory, so the ports are connected anew before each
            // run.
            in[c].assign(input[c].begin() + static_cast<std::ptrdiff_t>(start),
                         input[c].begin() + static_cast<std::ptrdiff_t>(start + length));
            out[c].assign(length, kMarker);
            Connect(inPorts[c], in[shared ? 0 : c].data());
            Connect(outPorts[c], out[shared ? 0 : c].data());
        }
        Run(static_cast<uint32_t>(length));
        for (int c = 0; c < 2; ++c) {
            std::copy(out[shared ? 0 : c].begin(), out[shared ? 0 : c].end(),
                      output[c].begin() + static_cast<std::ptrdiff_t>(start));
        }
    }
    return output;
}

LV2_State_Status Lv2Instance::Save(std::vector<StoredValue>& values) const {
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(mInstance, LV2_STATE__interface));
    if (state == nullptr) {
        return LV2_STATE_ERR_NO_FEATURE;
    }
    values.clear();
    auto store = [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                    uint32_t flags) {
        auto* out = static_cast<std::vector<StoredValue>*>(handle);
        const auto* bytes = static_cast<const uint8_t*>(value);
        // The plug-in's pointer need hold only during the call, so the bytes are copied.
        out->push_back({key, type, flags, std::vector<uint8_t>(bytes, bytes + size)});
        return LV2_STATE_SUCCESS;
    };
    return state->save(lilv_instance_get_handle(mInstance), store, &values, 0, nullptr);
}

LV2_State_Status Lv2Instance::Restore(const std::vector<StoredValue>& values) const {
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(mInstance, LV2_STATE__interface));
    if (state == nullptr) {
        return LV2_STATE_ERR_NO_FEATURE;
    }
    // The first entry with the key wins, and null tells the plug-in that the key was not saved.
    // The returned pointer leads into the caller's vector, which stays unchanged until restore is
    // done.
    auto retrieve = [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                       uint32_t* flags) -> const void* {
        const auto* in = static_cast<const std::vector<StoredValue>*>(handle);
        for (const StoredValue& value : *in) {
            if (value.key == key) {
                *size = value.bytes.size();
                *type = value.type;
                *flags = value.flags;
                return value.bytes.data();
            }
        }
        return nullptr;
    };
    // The handle is a plain void pointer, hence the const_cast; retrieve turns it back to const
    // and writes nothing through it.
    return state->restore(lilv_instance_get_handle(mInstance), retrieve,
                          const_cast<std::vector<StoredValue>*>(&values), 0, nullptr);
}

} // namespace cindermill::test
