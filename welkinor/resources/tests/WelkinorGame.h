// The editor's data file (as the build packed it) loaded into a test process through the
// runner's own loaders, with a code table of empty events: the resources as the runner sees
// them, and room0 started for real.
#pragma once
#include <cstdint>
#include <vector>

#include "game/tests/loop/GameFixture.h"

class WelkinorGame : public spine_test::GameTest {
protected:
    void SetUp() override;
    // Starts room0 as the main loop does: every placed instance created, then their (empty)
    // create events in placement order.
    bool StartRoom() { return Start(); }

    // The packed file's bytes.
    static const std::vector<uint8_t>& FileBytes();
};
