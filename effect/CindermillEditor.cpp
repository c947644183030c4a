// Builds the Cindermill editor from its layout.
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

// Called without a result: if no graphics context can be made, the effect runs on without an
// editor.
void Cindermill::BuildEditor() {
    std::unique_ptr<IGraphics> graphics = CreatePlatformGraphics(*this, layout::kWidth, layout::kHeight);
    if (!graphics) {
        // mMessageLine has not been touched yet at this point, so it stays null unless it was set
        // before, and users of MessageLine() must check it.
        return;
    }
    graphics->SetBackgroundImage(layout::kBackground.resourceId, layout::kBackground.name);

    for (const layout::Switch& item : {layout::kBypass, layout::kMode}) {
        const IBitmapStrip strip =
            graphics->LoadImageStrip(item.image.resourceId, item.image.name, item.image.frames);
        graphics->AddControl(std::make_unique<ISwitchControl>(*this, item.x, item.y, item.paramIndex, strip));
    }

    const ITextStyle style = layout::MakeTextStyle();
    // The strip is loaded once, outside the loop, and handed to all three knobs.
    const IBitmapStrip knob =
        graphics->LoadImageStrip(layout::kKnob.resourceId, layout::kKnob.name, layout::kKnob.frames);
    for (const layout::Knob& item : layout::kKnobs) {
        graphics->AddControl(
            std::make_unique<IKnobMultiControlText>(*this, item.rect, item.paramIndex, knob, style));
    }

    auto messageLine = std::make_unique<ITextControl>(*this, layout::kMessageLine, style);
    // The raw pointer has to be taken before the move, which leaves messageLine null. The graphics
    // context owns the control from then on and mMessageLine only observes it.
    mMessageLine = messageLine.get();
    graphics->AddControl(std::move(messageLine));
    // The button takes the message line by reference, so that control must already exist here. The
    // names go in by parameter index, so their order has to follow ECindermillParam.
    graphics->AddControl(std::make_unique<IPresetSaveButtonControl>(
        *this, layout::kPresetButton, IArgb{0, 0, 0, 0}, *mMessageLine, layout::kMessageLine,
        std::span<const std::string_view>(kCindermillParamEnumNames), layout::kPresetName, &mPresetLoading));
    graphics->AddControl(std::make_unique<IURLControl>(*this, layout::kWebLink, identity::kVendorWebAddress));

    // Ownership moves on here, so every control has to be added before this call.
    AttachEditor(std::move(graphics));
}

} // namespace cindermill
