// The editor's data file (as the build packed it) loaded into a test process through the
// runner's own loaders, with a code table of empty events: the resources as the runner sees
// them, and room0 started for real.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Instance.h"
#include "game/SubsystemHooks.h"
#include "game/tests/LoaderFixture.h"

class WelkinorGame : public loader_test::LoaderTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts room0 as the main loop does: every placed instance created, then their (empty)
    // create events in placement order.
    bool StartRoom();

    // The packed file's bytes.
    static const std::vector<uint8_t>& FileBytes();

private:
    class QuietGraphics : public IGraphicsHooks {
    public:
        void WaitFrame(int64_t) override {}
    };
    QuietGraphics graphics_;
    InstanceHooks savedHooks_;
    EventRoomHooks savedRoomHooks_;
};
