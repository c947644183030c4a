#include "tools/hostkit/InterruptCleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace cindermill::hostkit {

namespace {

constexpr int kSlots = 16;
constexpr std::size_t kPathCapacity = 4096;

struct Slot {
    std::atomic<bool> used{false};
    char path[kPathCapacity] = {};
};

Slot gSlots[kSlots];
const char* gProgram = "program";

void WriteText(const char* text) noexcept {
    const std::size_t length = std::strlen(text);
    ssize_t ignored = write(STDERR_FILENO, text, length);
    (void)ignored;
}

extern "C" void OnInterrupt(int signal) {
    for (Slot& slot : gSlots) {
        if (slot.used.load()) {
            unlink(slot.path);
        }
    }
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    WriteText(gProgram);
    WriteText(": error: interrupted by ");
    WriteText(name);
    WriteText("; no output was written\n");
    _exit(1);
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

void InstallInterruptCleanup(const char* program) {
    gProgram = program;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    // While the handler runs the other two signals wait, so that it runs once.
    action.sa_mask = InterruptSignals();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

int RegisterTemporaryFile(const char* path) noexcept {
    if (std::strlen(path) >= kPathCapacity) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        if (!gSlots[i].used.load()) {
            std::strcpy(gSlots[i].path, path);
            gSlots[i].used.store(true);
            return i;
        }
    }
    return -1;
}

void UnregisterTemporaryFile(int slot) noexcept {
    if (slot >= 0 && slot < kSlots) {
        gSlots[slot].used.store(false);
    }
}

InterruptHold::InterruptHold() noexcept {
    const sigset_t set = InterruptSignals();
    sigprocmask(SIG_BLOCK, &set, &mPrevious);
}

InterruptHold::~InterruptHold() {
    sigprocmask(SIG_SETMASK, &mPrevious, nullptr);
}

} // namespace cindermill::hostkit
