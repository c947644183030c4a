#pragma once
// A headless editor on a test effect, driven as a window layer drives it, with a control that records
// what reaches it.

#include "editor/IControl.h"
#include "editor/headless/IGraphicsHeadless.h"
#include "editor/raster/Bitmap.h"
#include "tests/core/TestEffect.h"

#include <memory>
#include <string>
#include <vector>

namespace cindermill::test {

// The test effect, also recording the host menus the editor asks for.
class EditorTestEffect : public TestEffect {
public:
    EditorTestEffect() : TestEffect(false) {}

    void ShowHostParameterMenu(int paramIndex, int x, int y) override {
        hostMenus.push_back({paramIndex, x, y});
    }

    struct HostMenu {
        int paramIndex, x, y;
    };
    std::vector<HostMenu> hostMenus;
};

// A control that records the calls it gets and otherwise keeps the base behaviour.
class ProbeControl : public IControl {
public:
    ProbeControl(IEffectBase& plugin, const IRectangle& rect, int paramIndex = -1)
        : IControl(plugin, rect, paramIndex) {}

    void OnMouseDown(int x, int y, const IMouseKeys& keys) override {
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        IControl::OnMouseDown(x, y, keys);
    }
    void OnMouseUp(int, int, const IMouseKeys&) override { log.push_back("up"); }
    void OnMouseDrag(int, int, int dx, int dy, const IMouseKeys&) override {
        log.push_back("drag " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void OnMouseDoubleClick(int x, int y, const IMouseKeys& keys) override {
        log.push_back("double");
        IControl::OnMouseDoubleClick(x, y, keys);
    }
    bool OnKeyDown(int, int, int keyCode) override {
        log.push_back("key " + std::to_string(keyCode));
        return true;
    }
    bool Draw(IGraphics&) override {
        ++draws;
        return true;
    }

    std::vector<std::string> log;
    int draws = 0;
};

// The editor under test: controls are added to `graphics`, then Attach hands it to the effect.
struct EditorBench {
    EditorBench() {
        auto owned = std::make_unique<IGraphicsHeadless>(effect, 460, 204);
        graphics = owned.get();
        pending = std::move(owned);
    }

    template <typename Control, typename... Args>
    Control* Add(Args&&... args) {
        auto control = std::make_unique<Control>(effect, std::forward<Args>(args)...);
        Control* raw = control.get();
        graphics->AddControl(std::move(control));
        return raw;
    }

    // Attaches the editor to the effect and opens its pretend window.
    void Attach() {
        effect.AttachEditor(std::move(pending));
        graphics->OpenEditorWindow(nullptr);
    }

    EditorTestEffect effect;
    IGraphicsHeadless* graphics = nullptr;
    std::unique_ptr<IGraphicsHeadless> pending;
};

inline IMouseKeys Left() {
    IMouseKeys keys;
    keys.left = true;
    return keys;
}

inline IMouseKeys Right() {
    IMouseKeys keys;
    keys.right = true;
    return keys;
}

// A strip over a bitmap of `frames` stacked frames of w x h, frame k filled with colours[k].
struct TestStrip {
    TestStrip(int w, int h, std::vector<uint32_t> colours) : bitmap(w, h * static_cast<int>(colours.size())) {
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < w; ++x) {
                bitmap.SetPixel(x, y, colours[static_cast<std::size_t>(y / h)]);
            }
        }
        strip.bitmap = &bitmap;
        strip.width = w;
        strip.height = bitmap.Height();
        strip.frameCount = static_cast<int>(colours.size());
    }
    raster::Bitmap bitmap;
    IBitmapStrip strip;
};

} // namespace cindermill::test
