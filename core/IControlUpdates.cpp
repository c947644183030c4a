/*
 * Keeps a value and a raised flag per parameter, so a change posted on one thread can be taken on
 * another.
 */
#include "core/IControlUpdates.h"

#include <algorithm>

namespace cindermill {

void IControlUpdates::Resize(int count) {
    count = std::max(count, 0);
    if (count == mCount) {
        return;
    }
    // Atomics cannot be copied, so each slot is loaded and stored singly. The array and count are
    // then replaced unsynchronised: no post or take may run meanwhile.
    auto slots = std::make_unique<Slot[]>(static_cast<std::size_t>(count));
    for (int i = 0; i < std::min(count, mCount); ++i) {
        const Slot& old = mSlots[static_cast<std::size_t>(i)];
        Slot& slot = slots[static_cast<std::size_t>(i)];
        slot.normalized.store(old.normalized.load(std::memory_order_relaxed), std::memory_order_relaxed);
        slot.raised.store(old.raised.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    mSlots = std::move(slots);
    mCount = count;
}

void IControlUpdates::Post(int index, double normalized) noexcept {
    if (index < 0 || index >= mCount) {
        return;
    }
    Slot& slot = mSlots[static_cast<std::size_t>(index)];
    slot.normalized.store(normalized, std::memory_order_relaxed);
    // Raised after the value is stored; the release pairs with the acquire in Take, which then
    // sees this value or a newer one.
    slot.raised.store(true, std::memory_order_release);
}

void IControlUpdates::Discard(int index) noexcept {
    if (index >= 0 && index < mCount) {
        mSlots[static_cast<std::size_t>(index)].raised.store(false, std::memory_order_relaxed);
    }
}

} // namespace cindermill
