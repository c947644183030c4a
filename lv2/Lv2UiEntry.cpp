// The entry point of the LV2 UI library: the editor in the host's X11 parent window, its run loop driven
// by the host's idle calls.
#include "editor/IEditorAttachment.h"
#include "editor/IGraphics.h"
#include "lv2/ILv2IdleRunLoop.h"
#include "lv2/ILv2Module.h"
#include "lv2/ILv2UiModel.h"

#include <cstring>
#include <lv2/core/lv2_util.h>
#include <mutex>

namespace cindermill {

namespace {

std::mutex gCreationMutex;

// One open editor: its own model of the plug-in's parameters (the UI library shares nothing with the
// plug-in's but the ports), the run loop and the window in the host's parent. The window goes first, the
// loop it runs on after it.
struct ILv2UiInstance {
    std::unique_ptr<ILv2UiModel> model;
    ILv2IdleRunLoop loop;
    std::unique_ptr<IEditorAttachment> window;

    ~ILv2UiInstance() { window.reset(); }
};

LV2UI_Handle Instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* pluginUri,
                         const char* /*bundlePath*/, LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
    const int channels = Lv2ChannelsOf(pluginUri);
    if (channels == 0 || widget == nullptr || features == nullptr) {
        return nullptr;
    }
    void* parent = lv2_features_data(features, LV2_UI__parent);
    if (parent == nullptr) {
        return nullptr;
    }
    try {
        auto instance = std::make_unique<ILv2UiInstance>();
        {
            std::lock_guard lock(gCreationMutex);
            instance->model = CreateLv2UiModel();
        }
        if (!instance->model || instance->model->GetEditor() == nullptr ||
            !instance->model->AttachHost(write, controller, features, channels)) {
            return nullptr;
        }
        // The host's scale factor before the window is made at its size (the editor weighs it against the
        // desktop's and the user's choice).
        if (auto* graphics = dynamic_cast<IGraphics*>(instance->model->GetEditor());
            graphics != nullptr && instance->model->HostScaleFactor() > 0.0) {
            graphics->SetHostScale(instance->model->HostScaleFactor());
        }
        instance->window = IEditorAttachment::Open(instance->model->GetEditor(), parent, &instance->loop);
        if (!instance->window) {
            return nullptr;
        }
        *widget = instance->window->Window();
        // The window's size in pixels (the editor's size times its scale).
        const IGraphics& graphics = instance->window->Graphics();
        instance->model->ResizeEditor(graphics.WindowWidth(), graphics.WindowHeight());
        return instance.release();
    } catch (...) {
        return nullptr;
    }
}

ILv2UiInstance* Self(LV2UI_Handle handle) {
    return static_cast<ILv2UiInstance*>(handle);
}

void Cleanup(LV2UI_Handle handle) {
    delete Self(handle);
}

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    Self(handle)->model->PortEvent(port, size, format, buffer);
}

int Idle(LV2UI_Handle handle) {
    try {
        Self(handle)->loop.Idle();
    } catch (...) {
    }
    return 0;
}

const LV2UI_Idle_Interface kIdleInterface = {Idle};

const void* ExtensionData(const char* uri) {
    return uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

} // namespace

} // namespace cindermill

// LV2_SYMBOL_EXPORT gives the entry C linkage and default visibility.
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    using namespace cindermill;
    static const LV2UI_Descriptor descriptor = {Lv2Identity().uiUri.c_str(), Instantiate, Cleanup, PortEvent,
                                                ExtensionData};
    return index == 0 ? &descriptor : nullptr;
}
