#include "tools/hostkit/InterruptCleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace cindermill::hostkit {

namespace {

// Enough for a batch's workers, each with the files of one render.
constexpr int kSlots = 1024;
constexpr std::size_t kPathCapacity = 4096;

enum SlotState : int { kFree, kClaimed, kUsed };

struct Slot {
    std::atomic<int> state{kFree};
    char path[kPathCapacity] = {};
};

Slot gSlots[kSlots];
const char* gProgram = "program";
const char* gNote = "no output was written";

// Holds in progress, the signal that arrived (0: none) and whether the clean-up has begun. Every access
// is sequentially consistent: a hold that begins after the handler looked sees its signal, and the
// handler sees every hold that began before it looked.
std::atomic<int> gHolds{0};
std::atomic<int> gSignal{0};
std::atomic<bool> gCleaning{false};
std::atomic<InterruptReport> gReport{nullptr};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<InterruptReport>::is_always_lock_free,
              "the signal handler relies on lock-free atomics");

void WriteText(const char* text) noexcept {
    const std::size_t length = std::strlen(text);
    ssize_t ignored = write(STDERR_FILENO, text, length);
    (void)ignored;
}

[[noreturn]] void Wait() noexcept {
    for (;;) {
        pause();
    }
}

// Runs once, on whichever thread gets there first; any other thread that arrives waits for the end.
[[noreturn]] void CleanUpAndExit() noexcept {
    if (gCleaning.exchange(true)) {
        Wait();
    }
    for (Slot& slot : gSlots) {
        if (slot.state.load() == kUsed) {
            unlink(slot.path);
        }
    }
    const int signal = gSignal.load();
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    WriteText(gProgram);
    WriteText(": error: interrupted by ");
    WriteText(name);
    WriteText("; ");
    WriteText(gNote);
    WriteText("\n");
    if (const InterruptReport report = gReport.load(); report != nullptr) {
        report();
    }
    _exit(1);
}

extern "C" void OnInterrupt(int signal) {
    int none = 0;
    gSignal.compare_exchange_strong(none, signal);
    if (gHolds.load() == 0) {
        CleanUpAndExit();
    }
    // A hold is in progress: its end cleans up.
}

sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void InstallInterruptCleanup(const char* program, const char* note) {
    gProgram = program;
    if (note != nullptr) {
        gNote = note;
    }
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    // While the handler runs the other two signals wait on that thread.
    action.sa_mask = InterruptSignals();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

void SetInterruptReport(InterruptReport report) noexcept {
    gReport.store(report);
}

int RegisterTemporaryFile(const char* path) noexcept {
    if (std::strlen(path) >= kPathCapacity) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (gSlots[i].state.compare_exchange_strong(expected, kClaimed)) {
            std::strcpy(gSlots[i].path, path);
            gSlots[i].state.store(kUsed);
            return i;
        }
    }
    return -1;
}

void UnregisterTemporaryFile(int slot) noexcept {
    if (slot >= 0 && slot < kSlots) {
        gSlots[slot].state.store(kFree);
    }
}

InterruptHold::InterruptHold() noexcept {
    gHolds.fetch_add(1);
    if (gSignal.load() != 0) {
        // The program is ending: begin nothing new.
        if (gHolds.fetch_sub(1) == 1) {
            CleanUpAndExit();
        }
        Wait();
    }
}

InterruptHold::~InterruptHold() {
    if (gHolds.fetch_sub(1) == 1 && gSignal.load() != 0) {
        CleanUpAndExit();
    }
}

} // namespace cindermill::hostkit
