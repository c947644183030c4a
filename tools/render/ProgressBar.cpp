/*
 * Keeps one line of a terminal up to date by writing straight to the stderr descriptor. Update
 * decides whether a redraw is due, Draw formats the line, and Clear wipes it and marks it hidden.
 * The class takes no lock, so callers on several threads must serialise their calls.
 */
#include "tools/render/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace cindermill::render {

namespace {

constexpr auto kDelayBeforeShowing = std::chrono::milliseconds(300);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

void WriteToStderr(const char* text, std::size_t length) noexcept {
    while (length > 0) {
        const ssize_t wrote = write(STDERR_FILENO, text, length);
        if (wrote <= 0) {
            return;
        }
        text += wrote;
        length -= static_cast<std::size_t>(wrote);
    }
}

} // namespace

ProgressBar::ProgressBar(int64_t total, bool enabled)
    : mTotal(total), mEnabled(enabled && total > 0 && isatty(STDERR_FILENO) == 1), mStart(Clock::now()),
      mLastDraw(mStart) {}

ProgressBar::~ProgressBar() {
    Finish();
}

void ProgressBar::Update(int64_t done) noexcept {
    if (!mEnabled) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (!mShown && now - mStart < kDelayBeforeShowing) {
        return;
    }
    // Reaching the total bypasses the interval, so the full bar is drawn even right after another
    // redraw.
    if (mShown && now - mLastDraw < kRedrawInterval && done < mTotal) {
        return;
    }
    mLastDraw = now;
    mShown = true;
    Draw(done);
}

void ProgressBar::Draw(int64_t done) noexcept {
    const double fraction = std::clamp(static_cast<double>(done) / static_cast<double>(mTotal), 0.0, 1.0);
    const int filled = static_cast<int>(fraction * kBarWidth);
    char bar[kBarWidth + 1];
    std::memset(bar, '#', static_cast<std::size_t>(filled));
    std::memset(bar + filled, '.', static_cast<std::size_t>(kBarWidth - filled));
    bar[kBarWidth] = '\0';
    const double elapsed = std::chrono::duration<double>(Clock::now() - mStart).count();
    // Scales the elapsed time by the work left: 10 s at fraction 0.25 gives 10 * 0.75 / 0.25 = 30
    // s.
    const double remaining = fraction > 0.0 ? elapsed * (1.0 - fraction) / fraction : 0.0;
    char line[128];
    const int length =
        std::snprintf(line, sizeof(line), "\r[%s] %5.1f%%  %.0f s left ", bar, fraction * 100.0, remaining);
    if (length > 0) {
        // snprintf returns the length it wanted, which can exceed the buffer.
        WriteToStderr(line, std::min(static_cast<std::size_t>(length), sizeof(line) - 1));
    }
}

void ProgressBar::Clear() noexcept {
    if (mShown) {
        static constexpr char kClear[] = "\r\033[K";
        WriteToStderr(kClear, sizeof(kClear) - 1);
        mShown = false;
    }
}

void ProgressBar::Finish() noexcept {
    Clear();
    // Later updates return at once, and the destructor's second Finish finds nothing to clear.
    mEnabled = false;
}

} // namespace cindermill::render
