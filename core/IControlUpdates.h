#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace cindermill {

// The hand-over of parameter values to the editor's controls across threads. A change made on any thread
// (the audio thread among them) stores the parameter's normalised value and raises its flag; the UI thread
// later takes every raised flag with its value. Posting takes no lock and allocates nothing: one slot per
// parameter is made while the parameters are built.
//
// Several posts between two takes leave the latest value. A post that races with a take is handed over
// either in that take or in the next one, so the controls always end on the latest value.
class IControlUpdates {
public:
    // Makes room for count parameters (raised flags are kept). Allocates: call it while building.
    void Resize(int count);
    [[nodiscard]] int Size() const { return mCount; }

    // Any thread. Hands normalized to parameter index at the next take; an index outside is ignored.
    void Post(int index, double normalized) noexcept;
    // Lowers the flag of parameter index, so an older value still waiting is not handed over. Called
    // under the plug-in mutex, which every post of a change also holds, when the editor itself changed
    // the parameter: its control already shows the newer value.
    void Discard(int index) noexcept;
    // Any thread. Asks the next take to redraw every control.
    void PostRedrawAll() noexcept { mRedrawAll.store(true, std::memory_order_release); }

    // UI thread. Calls hand(index, normalized) for every raised flag, in index order, clearing it; then
    // redraw() once when a redraw of every control was asked for.
    template <typename Hand, typename Redraw>
    void Take(Hand&& hand, Redraw&& redraw) {
        for (int i = 0; i < mCount; ++i) {
            Slot& slot = mSlots[static_cast<std::size_t>(i)];
            if (slot.raised.exchange(false, std::memory_order_acquire)) {
                hand(i, slot.normalized.load(std::memory_order_relaxed));
            }
        }
        if (mRedrawAll.exchange(false, std::memory_order_acquire)) {
            redraw();
        }
    }

private:
    struct Slot {
        std::atomic<double> normalized{0.0};
        std::atomic<bool> raised{false};
    };
    static_assert(std::atomic<double>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

    std::unique_ptr<Slot[]> mSlots;
    int mCount = 0;
    std::atomic<bool> mRedrawAll{false};
};

} // namespace cindermill
