// What the tests of run-time audio share: the results queued for the asynchronous step, ticking
// until something has happened on the audio threads.
#pragma once
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/tests/support/WaitFor.h"
#include "game/SubsystemHooks.h"
#include "net/AsyncRequest.h"
#include "net/tests/AsyncGameFixture.h"

namespace audio_test {

// The results queued for the asynchronous step, as "<kind> <map>", taken off the list.
inline std::vector<std::string> TakeQueuedEvents() {
    std::vector<std::string> events;
    while (HTTP_REQ_CONTEXT* request = AsyncRequest_Head()) {
        int32_t map = -1;
        const int32_t kind = request->completion(request, request->userData, &map);
        events.push_back(std::to_string(kind) + " " + async_test::MapText(map));
        AsyncRequest_Remove(request);
    }
    return events;
}

// Ticks with a short pause (the audio threads' time to act) until `done`; false when the hang
// deadline passed first.
inline bool TickUntil(const std::function<bool()>& done) {
    return kwtest::WaitFor(done, [] {
        Hooks_Audio().SoundTick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
}

}  // namespace audio_test
