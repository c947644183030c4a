#pragma once
// A one-line progress bar on stderr, for renders that take a noticeable time. It stays hidden
// unless stderr is a terminal, and appears only once the render has run for a moment; updates are
// limited to a few per second. Updating allocates nothing.

#include <chrono>
#include <cstdint>

namespace cindermill::render {

class ProgressBar {
public:
    /// total: frames to do. enabled false keeps it hidden whatever the terminal.
    ProgressBar(int64_t total, bool enabled);
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    /// Clears the line if the bar was shown.
    ~ProgressBar();

    void Update(int64_t done) noexcept;
    /// Clears the bar's line for a line of other output; the next update draws it again.
    void Clear() noexcept;
    /// Clears the bar's line (before other output).
    void Finish() noexcept;

private:
    using Clock = std::chrono::steady_clock;

    void Draw(int64_t done) noexcept;

    int64_t mTotal = 0;
    bool mEnabled = false;
    bool mShown = false;
    Clock::time_point mStart;
    Clock::time_point mLastDraw;
};

} // namespace cindermill::render
