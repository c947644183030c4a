#pragma once
// Whether the plug-in's lock is held at the moment a host object is called: tests of the rule that the
// plug-in calls no host object while it holds its lock.

#include <future>
#include <mutex>

namespace cindermill::test {

// Whether another thread could take the mutex right now.
inline bool IsFree(std::recursive_mutex& mutex) {
    return std::async(std::launch::async,
                      [&mutex] {
                          if (!mutex.try_lock()) {
                              return false;
                          }
                          mutex.unlock();
                          return true;
                      })
        .get();
}

} // namespace cindermill::test
