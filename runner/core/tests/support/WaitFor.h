// Tests wait for a condition, never for a span of time: the condition is tried again and again,
// with a short pause (or the caller's own step) between tries, until it holds. The deadline
// only stops a hang; a machine busy with other work can be many times slower than a quiet one,
// so it is minutes long.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace kwtest {

constexpr std::chrono::minutes kHangDeadline{5};

// Runs `between` (by default a pause of a millisecond) until `done` holds; false when the
// deadline passed first.
inline bool WaitFor(const std::function<bool()>& done, const std::function<void()>& between = {},
                    std::chrono::steady_clock::duration deadline = kHangDeadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        if (between) {
            between();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

}  // namespace kwtest
