#pragma once
// Ending a program cleanly on SIGINT, SIGTERM and SIGHUP wherever it is, also while it waits in the
// kernel (opening a FIFO that has no writer, reading one that stays silent) and whichever of its threads
// the signal reaches: the handler removes the temporary files that are still registered, says why the
// program stops and ends it with status 1. Targets are never touched, since they are replaced only by
// renaming a finished temporary file, and the signals are held back while those renames run.

namespace cindermill::hostkit {

// Installs the handler for the three signals; program names the program in the message, and note says
// what became of the outputs (by default "no output was written").
void InstallInterruptCleanup(const char* program, const char* note = nullptr);

// A report the handler writes after its message, such as the summary of a batch so far. It runs in the
// signal handler: it may only read lock-free atomics and write with write(2). Null: none.
using InterruptReport = void (*)() noexcept;
void SetInterruptReport(InterruptReport report) noexcept;

// Registers a temporary file for removal by the handler; the returned slot (or -1 when every slot is
// taken) is passed to UnregisterTemporaryFile once the file is renamed or removed. Call inside an
// InterruptHold, so that no file exists unregistered. Safe to call from several threads at once.
int RegisterTemporaryFile(const char* path) noexcept;
void UnregisterTemporaryFile(int slot) noexcept;

// Holds the handler's clean-up back while any thread has one: a signal that arrives meanwhile is
// handled when the last hold ends, and a hold that begins after a signal arrived never returns (the
// program is ending). Holds are meant for short steps: creating, renaming or removing a file.
class InterruptHold {
public:
    InterruptHold() noexcept;
    ~InterruptHold();
    InterruptHold(const InterruptHold&) = delete;
    InterruptHold& operator=(const InterruptHold&) = delete;
};

} // namespace cindermill::hostkit
