// Parameter values arriving with audio while the editor draws and the user drags: the audio thread
// changes parameters as host automation does and publishes the meters' levels, the UI thread ticks (the
// meters and the curve read them), draws, drags and turns the wheel.
// Run under ThreadSanitizer (tools/run-tests.sh builds this test alone with it) as well as in the
// normal builds.
#include "editor/IControl.h"
#include "editor/headless/IGraphicsHeadless.h"
#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"
#include "tests/support/EditorPlaces.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace cindermill {
namespace {

TEST(EditorThreadTest, AutomationOnTheAudioThreadMeetsDrawingAndDraggingOnTheUiThread) {
    CindermillCore effect{&BuildCindermillEditor};
    auto* graphics = dynamic_cast<IGraphicsHeadless*>(effect.GetEditor());
    ASSERT_NE(graphics, nullptr);
    graphics->OpenEditorWindow(nullptr);

    constexpr int kRounds = 400;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<double> inLeft(64, 0.1), inRight(64, -0.1), outLeft(64), outRight(64);
        const double* inputs[] = {inLeft.data(), inRight.data()};
        double* outputs[] = {outLeft.data(), outRight.data()};
        for (int i = 0; !done.load(std::memory_order_acquire) || i < kRounds; ++i) {
            const double v = (i % 100) / 100.0;
            effect.ChangeParameter(kInGain, v, IChangeOrigin::kHostAutomation);
            effect.ChangeParameter(kSaturation, 1.0 - v, IChangeOrigin::kHostAutomation);
            effect.ChangeParameter(kBypass, (i / 50) % 2, IChangeOrigin::kHostAutomation);
            effect.ChangeParameter(kPresetSat, (i / 25) % 4 / 3.0, IChangeOrigin::kHostAutomation);
            std::lock_guard lock(effect.GetMutex());
            effect.ProcessDoubleBlock(inputs, outputs, 64);
        }
    });

    IMouseKeys left;
    left.left = true;
    for (int i = 0; i < kRounds; ++i) {
        graphics->RunTimerTick();
        const int param = (i % 3 == 0) ? kInGain : (i % 3 == 1 ? kSaturation : kOutGain);
        const test::places::Point knob = test::places::KnobImage(param);
        graphics->OnMouseDown(knob.x, knob.y, left);
        graphics->OnMouseDrag(knob.x, knob.y - (i % 7), left);
        graphics->OnMouseUp(knob.x, knob.y - (i % 7), left);
        graphics->OnMouseWheel(knob.x, knob.y, {}, (i % 2) ? 1 : -1);
        if (i % 40 == 0) {
            graphics->OnMouseDown(test::places::kMode.x, test::places::kMode.y, left);
            graphics->OnMouseUp(test::places::kMode.x, test::places::kMode.y, left);
        }
    }
    done.store(true, std::memory_order_release);
    audio.join();

    // After the last tick the knobs show the parameters' values.
    graphics->RunTimerTick();
    for (int i = 3; i <= 6; ++i) {
        const IControl* knob = graphics->GetControl(i);
        EXPECT_NEAR(knob->Value(), effect.GetParam(knob->ParamIndex())->GetNormalizedValue(), 1e-9) << i;
    }
}

} // namespace
} // namespace cindermill
