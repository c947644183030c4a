// Builds the Cindermill editor from its layout.
#include "effect/CindermillEditor.h"

#include "editor/IBitmapControl.h"
#include "editor/IChoiceBoxControl.h"
#include "editor/IKnobMultiControlText.h"
#include "editor/ILevelMeterControl.h"
#include "editor/IMeterSources.h"
#include "editor/IPlatformGraphics.h"
#include "editor/IPresetSaveButtonControl.h"
#include "editor/ITextControl.h"
#include "editor/ITransferCurveControl.h"
#include "editor/IURLControl.h"
#include "effect/Cindermill.h"
#include "effect/CindermillEditorLayout.h"
#include "effect/CindermillIdentity.h"
#include "effect/dsp/TransferCurve.h"

#include <memory>
#include <string>

namespace cindermill {
namespace {

// The meters read what the audio thread published after its last block.
class PublishedLevels final : public ILevelSource {
public:
    explicit PublishedLevels(dsp::LevelPublication& levels) : mLevels(levels) {}

    // One Read call fills both sides, so input and output come out of the same call; the channel
    // count is fetched separately.
    void ReadLevels(ILevelReading& reading) override {
        dsp::LevelPublication::Side input;
        dsp::LevelPublication::Side output;
        mLevels.Read(input, output);
        reading.channels = mLevels.Channels();
        // Runs to kMaxChannels rather than to reading.channels: with one connected channel the
        // second entry is still overwritten, so no old value stays in the reading.
        for (int c = 0; c < ILevelReading::kMaxChannels; ++c) {
            reading.input[c] = {input.peak[c], input.rms[c]};
            reading.output[c] = {output.peak[c], output.rms[c]};
        }
        reading.inputClipped = input.clipped;
        reading.outputClipped = output.clipped;
    }

private:
    // Held by reference, so the publication must outlive the controls that read through this
    // source. In the plug-in it is a member of the effect.
    dsp::LevelPublication& mLevels;
};

// The curve of the mode, Saturation and In Gain the parameters hold now (automation included).
class ParameterCurve final : public ICurveSource {
public:
    explicit ParameterCurve(IEditorDelegate& delegate) : mDelegate(delegate) {}

    // Mode, saturation and gain are read once before the loop, so one curve is drawn from one set
    // of values even if automation moves a parameter meanwhile.
    void ReadCurve(ICurveShape& shape) override {
        const dsp::SaturationMode mode = dsp::ModeFromValue(Value(layout::kModeParam));
        const double saturation = Value(layout::kSaturationParam);
        const double inGain = Value(layout::kInGainParam);
        for (int i = 0; i < ICurveShape::kPoints; ++i) {
            // Spreads the points evenly over -1 to 1 with both ends included: 5 points would give
            // -1, -0.5, 0, 0.5 and 1. The 2.0 comes first so that the division is not done in
            // integers; kPoints must be at least 2.
            const double x = -1.0 + 2.0 * i / (ICurveShape::kPoints - 1);
            shape.output[i] = static_cast<float>(dsp::DisplayTransfer(mode, saturation, inGain, x));
        }
    }

private:
    // A missing parameter counts as 0, so the curve can still be computed from the others.
    [[nodiscard]] double Value(int index) const {
        const IParameter* param = mDelegate.GetParam(index);
        return param != nullptr ? param->Value() : 0.0;
    }

    IEditorDelegate& mDelegate;
};

// A plain function, since its address is handed to the mode's text control. The return copies the
// local buffer into a string, so nothing refers to the buffer afterwards.
std::string DescribeModeValue(double plain) {
    char text[32];
    dsp::DescribeMode(dsp::ModeFromValue(plain), text, sizeof(text));
    return text;
}

} // namespace

// The sources made here keep references to delegate and levels, so both must outlive the returned
// editor.
std::unique_ptr<IEditorLink> BuildCindermillEditor(IEditorDelegate& delegate, dsp::LevelPublication& levels) {
    std::unique_ptr<IGraphics> graphics = CreatePlatformGraphics(delegate, layout::kWidth, layout::kHeight);
    if (!graphics) {
        return nullptr;
    }
    graphics->SetBackgroundImage(layout::kBackground.resourceId, layout::kBackground.name);
    // A parameter the effect does not define (a blank entry of the list) gets no control.
    const auto defined = [&delegate](int index) {
        const IParameter* param = delegate.GetParam(index);
        return param != nullptr && param->Kind() != kParamNone;
    };

    // These two are added without asking defined(): their indexes, 3 and 4, belong to the first
    // five parameters, which the layout counts on.
    for (const layout::Switch& item : {layout::kBypass, layout::kMode}) {
        const IBitmapStrip strip =
            graphics->LoadImageStrip(item.image.resourceId, item.image.name, item.image.frames);
        graphics->AddControl(
            std::make_unique<ISwitchControl>(delegate, item.x, item.y, item.paramIndex, strip));
    }

    const ITextStyle style = layout::MakeTextStyle();
    // Loaded once and handed to each knob; the frame count tells how the image divides, here 101
    // positions.
    const IBitmapStrip knob =
        graphics->LoadImageStrip(layout::kKnob.resourceId, layout::kKnob.name, layout::kKnob.frames);
    for (const layout::Placed& item : layout::kKnobs) {
        if (defined(item.paramIndex)) {
            graphics->AddControl(
                std::make_unique<IKnobMultiControlText>(delegate, item.rect, item.paramIndex, knob, style));
        }
    }
    graphics->AddControl(std::make_unique<IValueDescriptionControl>(
        delegate, layout::kModeText, layout::kModeParam, layout::MakeSmallTextStyle(kAlignNear),
        &DescribeModeValue));
    for (const layout::Placed& item : layout::kChoices) {
        if (defined(item.paramIndex)) {
            graphics->AddControl(std::make_unique<IChoiceBoxControl>(delegate, item.rect, item.paramIndex,
                                                                     layout::MakeSmallTextStyle()));
        }
    }

    // Shared by the two meters and the curve display, so it must not belong to a single control.
    auto levelSource = std::make_shared<PublishedLevels>(levels);
    graphics->AddControl(std::make_unique<ILevelMeterControl>(delegate, layout::kInputMeter, levelSource,
                                                              ILevelMeterControl::Side::kInput,
                                                              layout::MakeSmallTextStyle()));
    graphics->AddControl(std::make_unique<ITransferCurveControl>(
        delegate, layout::kCurve, std::make_shared<ParameterCurve>(delegate), levelSource));
    graphics->AddControl(std::make_unique<ILevelMeterControl>(delegate, layout::kOutputMeter, levelSource,
                                                              ILevelMeterControl::Side::kOutput,
                                                              layout::MakeSmallTextStyle()));

    auto messageLine = std::make_unique<ITextControl>(delegate, layout::kMessageLine, style);
    // Taken before the move below, which leaves messageLine null. The control itself stays at its
    // address, so the preset button can write to it while graphics owns it.
    ITextControl& line = *messageLine;
    graphics->AddControl(std::move(messageLine));
    // The names are passed as a span over a constant with static storage, so the view stays valid
    // after this function returns.
    graphics->AddControl(std::make_unique<IPresetSaveButtonControl>(
        delegate, layout::kPresetButton, IArgb{0, 0, 0, 0}, line, layout::kMessageLine,
        std::span<const std::string_view>(kCindermillParamEnumNames), layout::kPresetName, nullptr));
    graphics->AddControl(
        std::make_unique<IURLControl>(delegate, layout::kWebLink, identity::kVendorWebAddress));

    return graphics;
}

} // namespace cindermill
