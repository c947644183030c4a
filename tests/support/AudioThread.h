#pragma once
// A host's audio thread for tests of what a host may do while it runs: it calls one block after another
// (with a short pause, as a real thread waits for its next buffer) until it is destroyed, and another
// thread can wait until it has finished one more block. A host whose edit notifications wait like this
// deadlocks with a plug-in that notifies while holding the lock its block needs; the wait gives up after
// a while instead, so such a plug-in fails the test instead of hanging it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace cindermill::test {

class AudioThread {
public:
    explicit AudioThread(std::function<void()> block) : mBlock(std::move(block)) {
        mThread = std::thread([this] { Run(); });
    }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;
    ~AudioThread() {
        {
            std::lock_guard lock(mMutex);
            mStop = true;
        }
        mThread.join();
    }

    // Waits until the thread has finished one block more than it had when called; false when that did
    // not happen within the patience given (the block is stuck).
    bool WaitForNextBlock(std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        std::unique_lock lock(mMutex);
        const long seen = mBlocks;
        return mChanged.wait_for(lock, patience, [&] { return mBlocks > seen; });
    }

private:
    void Run() {
        for (;;) {
            {
                std::lock_guard lock(mMutex);
                if (mStop) {
                    return;
                }
            }
            mBlock();
            {
                std::lock_guard lock(mMutex);
                ++mBlocks;
            }
            mChanged.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::function<void()> mBlock;
    std::mutex mMutex;
    std::condition_variable mChanged;
    long mBlocks = 0;
    bool mStop = false;
    std::thread mThread;
};

} // namespace cindermill::test
