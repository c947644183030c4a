#pragma once
// Ending a program cleanly on SIGINT, SIGTERM and SIGHUP wherever it is, also while it waits in the
// kernel (opening a FIFO that has no writer, reading one that stays silent): the handler removes the
// temporary files that are still registered, says why the program stops and ends it with status 1.
// Targets are never touched, since they are replaced only by renaming a finished temporary file, and
// the signals are held back while those renames run.

#include <csignal>

namespace cindermill::hostkit {

// Installs the handler for the three signals; program names the program in the message.
void InstallInterruptCleanup(const char* program);

// Registers a temporary file for removal by the handler; the returned slot (or -1 when every slot is
// taken) is passed to UnregisterTemporaryFile once the file is renamed or removed. Call with the signals
// held back (InterruptHold), so that no file exists unregistered.
int RegisterTemporaryFile(const char* path) noexcept;
void UnregisterTemporaryFile(int slot) noexcept;

// Holds SIGINT, SIGTERM and SIGHUP back while it exists; a signal that arrives meanwhile is handled
// when it ends.
class InterruptHold {
public:
    InterruptHold() noexcept;
    ~InterruptHold();
    InterruptHold(const InterruptHold&) = delete;
    InterruptHold& operator=(const InterruptHold&) = delete;

private:
    sigset_t mPrevious;
};

} // namespace cindermill::hostkit
