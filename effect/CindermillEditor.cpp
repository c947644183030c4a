// Builds the Cindermill editor from its layout.
#include "effect/CindermillEditor.h"

#include "editor/IBitmapControl.h"
#include "editor/IKnobMultiControlText.h"
#include "editor/IPlatformGraphics.h"
#include "editor/IPresetSaveButtonControl.h"
#include "editor/ITextControl.h"
#include "editor/IURLControl.h"
#include "effect/Cindermill.h"
#include "effect/CindermillEditorLayout.h"
#include "effect/CindermillIdentity.h"

namespace cindermill {

std::unique_ptr<IEditorLink> BuildCindermillEditor(IEditorDelegate& delegate) {
    std::unique_ptr<IGraphics> graphics = CreatePlatformGraphics(delegate, layout::kWidth, layout::kHeight);
    if (!graphics) {
        return nullptr;
    }
    graphics->SetBackgroundImage(layout::kBackground.resourceId, layout::kBackground.name);

    for (const layout::Switch& item : {layout::kBypass, layout::kMode}) {
        const IBitmapStrip strip =
            graphics->LoadImageStrip(item.image.resourceId, item.image.name, item.image.frames);
        graphics->AddControl(
            std::make_unique<ISwitchControl>(delegate, item.x, item.y, item.paramIndex, strip));
    }

    const ITextStyle style = layout::MakeTextStyle();
    const IBitmapStrip knob =
        graphics->LoadImageStrip(layout::kKnob.resourceId, layout::kKnob.name, layout::kKnob.frames);
    for (const layout::Knob& item : layout::kKnobs) {
        graphics->AddControl(
            std::make_unique<IKnobMultiControlText>(delegate, item.rect, item.paramIndex, knob, style));
    }

    auto messageLine = std::make_unique<ITextControl>(delegate, layout::kMessageLine, style);
    ITextControl& line = *messageLine;
    graphics->AddControl(std::move(messageLine));
    graphics->AddControl(std::make_unique<IPresetSaveButtonControl>(
        delegate, layout::kPresetButton, IArgb{0, 0, 0, 0}, line, layout::kMessageLine,
        std::span<const std::string_view>(kCindermillParamEnumNames), layout::kPresetName, nullptr));
    graphics->AddControl(
        std::make_unique<IURLControl>(delegate, layout::kWebLink, identity::kVendorWebAddress));

    return graphics;
}

} // namespace cindermill
