// The action family on a started game: its registration, the relative flag and the actions on
// motion, instances, questions, alarms, lives and particles.
#include <cmath>

#include "GameFixture.h"
#include "game/GameStart.h"
#include "game/InstanceCommands.h"
#include "game/Room.h"
#include "interaction/actions/ActionFamily.h"
#include "interaction/actions/ActionHandlers.h"
#include "game/GameHeader.h"
#include "physics/ParticleEffect.h"
#include "physics/ParticleEmitter.h"
#include "physics/ParticleSystem.h"
#include "physics/ParticleType.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {
using kwdata::DataFileWriter;
using kwdata::Room;
using Lines = std::vector<std::string>;
using spine_test::GameTest;
using loader_test::Reports;

// SetUp installs this as the registration hook, so the action functions join the other families
// when the game loads.
void RegisterWithActions() {
    RegisterFamilies();
    InitActionFunctions();
}

// Object numbers follow the order in which MoverGame adds the objects; 7 is past the last one and
// stands for an object that does not exist.
constexpr int32_t kMover = 0, kTarget = 1, kMissing = 7;

// mover: user events 0 and 1 and the no-more-lives event; target: nothing. One mover at
// (100, 50).
DataFileWriter MoverGame() {
    DataFileWriter w;
    w.AddObject(GameTest::Object("mover", {{kwdata::kEventOther, 10}, {kwdata::kEventOther, 11}, {kwdata::kEventOther, 6}}));
    w.AddObject(GameTest::Object("target", {{kwdata::kEventCreate, 0}}));
    Room r;
    r.name = "room";
    // SetUp looks the mover up by this id, so the two must stay equal.
    r.instances = {GameTest::Inst(kMover, 100001, 100, 50)};
    w.AddRoom(r);
    return w;
}

// Each test begins in a started game with the mover as self_, no recorded events and the relative
// flag off.
class Actions : public MiscGameTest {
protected:
    void SetUp() override {
        MiscGameTest::SetUp();
        // The hook must be set before LoadGame, and after the base SetUp, so that the base cannot
        // replace it.
        g_GameDataHooks.registerBuiltins = RegisterWithActions;
        ASSERT_TRUE(LoadGame(MoverGame()));
        ASSERT_TRUE(Start());
        // Drops the events that starting the game recorded, so a test sees only those it causes.
        TakeEvents();
        self_ = Instance_FindNotDestroyed(100001);
        ASSERT_NE(self_, nullptr);
        // The flag is global. Clearing it here and in TearDown stops a test that leaves it on from
        // changing the next one.
        g_ArgumentRelative = false;
    }
    void TearDown() override {
        g_ArgumentRelative = false;
        // Particle systems and types made by a test are freed here, while the base fixture is
        // still up.
        ParticleSystem_FreeAll();
        ParticleType_FreeAll();
        MiscGameTest::TearDown();
    }
    Value Act(const char* name, std::initializer_list<Value> arguments = {}) { return Call(name, arguments, self_); }
    // Hands over the reports since the last call and empties the list, so each check covers only
    // the actions just before it.
    std::vector<std::string> Messages() {
        std::vector<std::string> messages;
        for (const auto& r : Reports()) messages.push_back(r.message);
        Reports().clear();
        return messages;
    }
    CInstance* self_ = nullptr;
};

TEST_F(Actions, TheFamilyRegistersItsNamesInOrderWithSharedHandlersForTheColourPairs) {
    int first = -1, last = -1;
    ASSERT_TRUE(Code_Function_Find("action_path_old", &first));
    ASSERT_TRUE(Code_Function_Find("action_effect", &last));
    // A distance of 135 means 136 names, both ends counted; a name added or dropped between them
    // fails here.
    EXPECT_EQ(last - first, 135);
    struct Case {
        int offset;
        const char* name;
        int argc;
    };
    // Offsets count from action_path_old, so these samples pin the order of the names as well as
    // their argument counts.
    const Case cases[] = {{9, "action_set_relative", 1},      {10, "action_move", 2},          {42, "action_sound", 2},
                          {79, "action_execute_script", 6},   {86, "action_highscore_show", 11}, {111, "action_cd_play", 2},
                          {132, "action_font", 2}};
    for (const Case& c : cases) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        // The start value -2 matches no expected count, so a lookup that fills nothing in fails.
        int argc = -2, flag = 0;
        Function_GetInfo(first + c.offset, &name, &handler, &argc, &flag);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(argc, c.argc) << c.name;
    }
    // The last pair joins two different names, fill and line colour, which share one handler just
    // as the two spellings do.
    for (auto [a, b] : {std::pair{"action_color", "action_colour"}, {"action_sprite_color", "action_sprite_colour"},
                        {"action_parttype_color", "action_parttype_colour"}, {"action_fill_color", "action_line_colour"}}) {
        int ia = -1, ib = -1;
        ASSERT_TRUE(Code_Function_Find(a, &ia) && Code_Function_Find(b, &ib));
        EXPECT_EQ(Function_GetEntry(ia)->handler, Function_GetEntry(ib)->handler) << a;
    }
}

TEST_F(Actions, MoveTakesNineDirectionsAndTheCentreStops) {
    // A speed set beforehand shows the difference between a pattern with no direction, which
    // leaves 3 alone, and the centre, which brings it to 0.
    self_->SetSpeed(3);
    Act("action_move", {Value("000000000"), Value(8.0)});
    EXPECT_EQ(self_->m_Speed, 3);
    Act("action_move", {Value("000010000"), Value(8.0)});
    EXPECT_EQ(self_->m_Speed, 0);
    // With the first and last characters set, the action picks one of two opposite diagonals, 225
    // or 45. The choice may differ each round, so either is accepted, twenty times over.
    for (int i = 0; i < 20; ++i) {
        Act("action_move", {Value("100000001"), Value(2.0)});
        EXPECT_TRUE(self_->m_Direction == 225 || self_->m_Direction == 45) << self_->m_Direction;
        EXPECT_EQ(self_->m_Speed, 2);
    }
    EXPECT_TRUE(Messages().empty());
    // Eight characters instead of nine, and a number instead of a string, each give one report.
    Act("action_move", {Value("00001000"), Value(8.0)});
    Act("action_move", {Value(5.0), Value(8.0)});
    EXPECT_EQ(Messages(), (Lines{"Wrong argument to action_move().", "Wrong argument to action_move()."}));
}

TEST_F(Actions, TheRelativeFlagAddsToAmountsUntilTheEventEnds) {
    // Starts as true so that the later check fails if the second user event never runs.
    bool flagInNextEvent = true;
    OnEvent() = [&](CInstance* self, CInstance*) {
        // Number 10 is user event 0. The nested user event 1 takes the other branch and records
        // the flag it starts with.
        if (g_EventContext.number == 10) {
            self->SetHSpeed(3);
            Call("action_set_relative", {Value(1.0)}, self);
            // The flag is on by now, so 2 is added to the 3 set directly, giving 5.
            Call("action_set_hspeed", {Value(2.0)}, self);
            Call("action_set_motion", {Value(0.0), Value(0.0)}, self);  // adds nothing
            // Runs the second event while the flag is still on in this one; the nested event must
            // nevertheless start with it off.
            Call("event_user", {Value(1.0)}, self);
        } else {
            flagInNextEvent = g_ArgumentRelative;
        }
    };
    Call("event_user", {Value(0.0)}, self_);
    EXPECT_EQ(self_->m_HSpeed, 5);
    EXPECT_FALSE(flagInNextEvent);
    // The flag is also off once the outer event has returned, although nothing in the handler
    // cleared it.
    EXPECT_FALSE(g_ArgumentRelative);

    self_->SetDirection(0);
    self_->SetSpeed(4);
    g_ArgumentRelative = true;
    // Motions add as vectors: 4 to the right plus 4 upwards gives direction 45 and speed 4 times
    // the square root of 2, about 5.66.
    Act("action_set_motion", {Value(90.0), Value(4.0)});
    EXPECT_NEAR(self_->m_Direction, 45, 1e-4);
    EXPECT_NEAR(self_->m_Speed, 4 * std::sqrt(2.0), 1e-4);
    // Counted from the mover's place: 100 + 10 is 110 and 50 - 5 is 45. The absolute call below
    // goes to 10 itself.
    Act("action_move_to", {Value(10.0), Value(-5.0)});
    EXPECT_EQ(self_->m_X, 110);
    EXPECT_EQ(self_->m_Y, 45);
    g_ArgumentRelative = false;
    Act("action_move_to", {Value(10.0), Value(-5.0)});
    EXPECT_EQ(self_->m_X, 10);
}

TEST_F(Actions, RelativeAlarmsAddOnlyToARunningAlarm) {
    struct Case {
        int32_t before;
        bool relative;
        int32_t after;
    };
    // Stopped (-1) takes the plain 10; 0 still counts as running, so 0 + 10 is also 10; 5 grows to
    // 15 when relative and is replaced when not.
    const Case cases[] = {{-1, true, 10}, {5, true, 15}, {0, true, 10}, {5, false, 10}};
    for (const Case& c : cases) {
        self_->SetAlarm(3, c.before);
        g_ArgumentRelative = c.relative;
        Act("action_set_alarm", {Value(10.0), Value(3.0)});
        EXPECT_EQ(self_->GetAlarm(3), c.after) << c.before << " " << c.relative;
    }
}

TEST_F(Actions, VariablesCompareOnlyWithinOneKind) {
    struct Case {
        Value a, b;
        double operation, expected;
    };
    // The results fit equal for 0, less for 1, greater for 2, at most for 3 and at least for 4. An
    // operation of 9 still answers 1 for two equal numbers.
    const Case cases[] = {{"abc", "abd", 1, 1}, {"abc", "abd", 2, 0}, {"abc", "abc", 0, 1}, {3.0, 2.0, 4, 1},
                          {3.0, 2.0, 3, 0},     {2.0, 2.0, 9, 1}};
    for (const Case& c : cases) EXPECT_EQ(Act("action_if_variable", {c.a, c.b, Value(c.operation)}).Real(), c.expected);
    EXPECT_TRUE(Messages().empty());
    // A number and a string are not converted to each other: even 2 against "2" answers 0 and
    // reports.
    EXPECT_EQ(Act("action_if_variable", {Value(2.0), Value("2"), Value(0.0)}).Real(), 0);
    EXPECT_EQ(Messages(), Lines{"Cannot compare arguments."});
    EXPECT_EQ(Act("action_if", {Value("text")}).Text(), "text");
    // One mover exists, so its count is less than 2 and, in the next call, equal to 1.
    EXPECT_EQ(Act("action_if_number", {Value(kMover), Value(2.0), Value(1.0)}).Real(), 1);
    EXPECT_EQ(Act("action_if_number", {Value(kMover), Value(1.0), Value(0.0)}).Real(), 1);
}

TEST_F(Actions, LosingTheLastLifeRunsTheNoMoreLivesEventOnce) {
    g_RunState.lives = 3;
    Act("action_set_life", {Value(0.0)});
    // E7.6 is the EVENT_OTHER number 6 that A_SetLife raises, run once for the single mover.
    EXPECT_EQ(TakeEvents(), (Lines{"E7.6 self 100001 other 100001 in 0"}));
    // Lives are already 0, so nothing is lost and no event runs.
    Act("action_set_life", {Value(0.0)});
    EXPECT_TRUE(TakeEvents().empty());
    g_RunState.lives = 1;
    g_ArgumentRelative = true;
    // One life plus -1 gives 0, which crosses the threshold again and raises one event.
    Act("action_set_life", {Value(-1.0)});
    EXPECT_EQ(g_RunState.lives, 0);
    EXPECT_EQ(TakeEvents().size(), 1u);
    // Asks whether 0 lives are less than 1.
    EXPECT_EQ(Act("action_if_life", {Value(1.0), Value(1.0)}).Real(), 1);
    g_RunState.score = 7;
    // The flag is still on from the life test, so 5 is added to 7.
    Act("action_set_score", {Value(5.0)});
    EXPECT_EQ(g_RunState.score, 12);
}

TEST_F(Actions, CreatedInstancesTakeRelativeOffsetsAndOnlyExistingObjects) {
    g_ArgumentRelative = true;
    // Ten to the right of the mover at 100 is 110; the vertical offset of 0 keeps 50.
    Act("action_create_object", {Value(kTarget), Value(10.0), Value(0.0)});
    std::vector<CInstance*> made = Command_TargetInstances(kTarget);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->m_X, 110);
    EXPECT_EQ(made[0]->m_Y, 50);
    g_ArgumentRelative = false;
    // Only one of the four objects offered exists, so every draw must give the target: one made
    // earlier plus five makes six.
    for (int i = 0; i < 5; ++i)
        Act("action_create_object_random", {Value(kMissing), Value(-1.0), Value(kTarget), Value(kMissing), Value(1.0), Value(2.0)});
    EXPECT_EQ(Command_TargetInstances(kTarget).size(), 6u);
    Act("action_create_object_motion", {Value(kTarget), Value(0.0), Value(0.0), Value(3.0), Value(90.0)});
    // The newest instance is expected last in the list.
    CInstance* moving = Command_TargetInstances(kTarget).back();
    EXPECT_EQ(moving->m_Speed, 3);
    // Direction 90 points up while y grows downwards, so the vertical speed is -3.
    EXPECT_NEAR(moving->m_VSpeed, -3, 1e-5);
    TakeEvents();
    EXPECT_TRUE(Messages().empty());
    Act("action_create_object", {Value(kMissing), Value(0.0), Value(0.0)});
    EXPECT_EQ(Messages(), Lines{"Creating instance for non-existing object: 7"});
}

TEST_F(Actions, RandomMovesNeverDrawFromAnEmptySpan) {
    // A room of no size: the only place is its corner.
    Run_CurrentRoom()->m_Width = 0;
    Run_CurrentRoom()->m_Height = 0;
    // With width and height 0 the span to draw from is empty. The mover comes from (100, 50), so
    // landing on 0, 0 proves that it was moved.
    Act("action_move_random", {Value(0.0), Value(0.0)});
    EXPECT_EQ(self_->m_X, 0);
    EXPECT_EQ(self_->m_Y, 0);
}

TEST_F(Actions, ParticleTypeSlotsMakeTheSystemAndTheirTypeOnFirstUse) {
    EXPECT_EQ(ActionParticles_System(), -1);
    // 16 and -1 lie just outside both ends of the slot range, and must not even create the system.
    Act("action_parttype_life", {Value(16.0), Value(1.0), Value(2.0)});
    Act("action_parttype_life", {Value(-1.0), Value(1.0), Value(2.0)});
    EXPECT_EQ(ActionParticles_System(), -1);  // slots outside 0-15 do nothing
    Act("action_parttype_life", {Value(3.0), Value(5.0), Value(9.0)});
    EXPECT_TRUE(ParticleSystem_Exists(ActionParticles_System()));
    const int32_t type = ActionParticles_Type(3);
    ASSERT_TRUE(ParticleType_Exists(type));
    // Filling slot 3 leaves its neighbour empty.
    EXPECT_EQ(ActionParticles_Type(2), -1);
    // Creating the system anew empties the type slots, but only the slots: the type made through
    // slot 3 still exists and is freed in TearDown.
    Act("action_partsyst_create", {Value(10.0)});
    EXPECT_EQ(ActionParticles_Type(3), -1);
    EXPECT_TRUE(ParticleType_Exists(type));  // the type stays
    Act("action_partsyst_destroy");
    EXPECT_EQ(ActionParticles_System(), -1);
}

TEST_F(Actions, QuestionsOnPlaceAlignmentAndChance) {
    // 64.0005 passes as aligned to 32 and 64.002 does not, so the tolerance lies between 0.0005
    // and 0.002.
    self_->SetPosition(64.0005f, 32);
    EXPECT_EQ(Act("action_if_aligned", {Value(32.0), Value(32.0)}).Real(), 1);
    self_->SetPosition(64.002f, 32);
    EXPECT_EQ(Act("action_if_aligned", {Value(32.0), Value(32.0)}).Real(), 0);
    // A grid size of 0 switches the check off for that axis, so x no longer matters and y 32 fits.
    EXPECT_EQ(Act("action_if_aligned", {Value(0.0), Value(32.0)}).Real(), 1);
    // A die with one side always succeeds.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Act("action_if_dice", {Value(1.0)}).Real(), 1);
    int ones = 0;
    // About 0.4 successes are expected in 400 throws, so the limit of 40 leaves ample room for
    // chance.
    for (int i = 0; i < 400; ++i) ones += Act("action_if_dice", {Value(1000.0)}).Real() == 1;
    EXPECT_LT(ones, 40);  // a chance of 1001 in 1000000 each
    // Nothing else in the room: empty and free everywhere, no collision.
    EXPECT_EQ(Act("action_if_empty", {Value(0.0), Value(0.0), Value(1.0)}).Real(), 1);
    EXPECT_EQ(Act("action_if_collision", {Value(0.0), Value(0.0), Value(0.0)}).Real(), 0);
    // The game has a single room, so there is neither a previous nor a next one.
    EXPECT_EQ(Act("action_if_previous_room").Real(), 0);
    EXPECT_EQ(Act("action_if_next_room").Real(), 0);
}

TEST_F(Actions, TimeLinesHealthAndTheCaption) {
    // The arguments are the index, position, start and loop settings.
    Act("action_timeline_set", {Value(2.0), Value(7.5), Value(1.0), Value(1.0)});
    EXPECT_EQ(self_->m_TimelineIndex, 2);
    EXPECT_EQ(self_->m_TimelinePosition, 7.5f);
    EXPECT_FALSE(self_->m_TimelineRunning);  // start 1 leaves it paused
    EXPECT_TRUE(self_->m_TimelineLoop);
    Act("action_timeline_start");
    EXPECT_TRUE(self_->m_TimelineRunning);
    Act("action_timeline_stop");
    EXPECT_EQ(self_->m_TimelinePosition, 0);
    EXPECT_FALSE(self_->m_TimelineRunning);

    g_RunState.health = 100;
    g_ArgumentRelative = true;
    // Health is not held at 0: 100 - 150 stays -50.
    Act("action_set_health", {Value(-150.0)});
    EXPECT_EQ(g_RunState.health, -50);
    EXPECT_EQ(TakeEvents(), Lines{});  // the mover has no no-more-health event
    EXPECT_EQ(Act("action_if_health", {Value(0.0), Value(1.0)}).Real(), 1);

    // The arguments are three pairs of a flag and a text; only the lives pair is switched off.
    Act("action_set_caption", {Value(1.0), Value("Points: "), Value(0.0), Value("L"), Value(1.0), Value("H")});
    EXPECT_TRUE(g_RunState.showScore);
    EXPECT_FALSE(g_RunState.showLives);
    EXPECT_STREQ(g_RunState.captionScore, "Points: ");
    EXPECT_STREQ(g_RunState.captionHealth, "H");
    EXPECT_TRUE(g_RunState.captionSet);
}

TEST_F(Actions, ReportsOfMissingThingsLetTheEventGoOn) {
    // No resource has number 40, so each of these calls must report and return instead of stopping
    // the event. The webpage call gets a number where an address belongs.
    Act("action_replace_sprite", {Value(40.0), Value("x.png"), Value(1.0)});
    Act("action_replace_background", {Value(40.0), Value("x.png")});
    Act("action_draw_sprite", {Value(40.0), Value(0.0), Value(0.0), Value(0.0)});
    Act("action_webpage", {Value(3.0)});
    EXPECT_EQ(Messages(), (Lines{"Trying to replace non-existing resource.", "Trying to replace non-existing resource.",
                                 "Trying to draw a non-existing sprite.", "Failed to open the webpage."}));
    EXPECT_EQ(Act("action_cd_present").Real(), 0);  // no CD device here
    EXPECT_EQ(Act("action_cd_playing").Real(), 0);
}

TEST_F(Actions, EmitterSlotsMustBeCreatedAndKeepTheirNumberWhenDestroyed) {
    // Slot 2 was never created, which is reported instead of bursting.
    Act("action_partemit_burst", {Value(2.0), Value(0.0), Value(5.0)});
    EXPECT_EQ(Messages(), Lines{"The particle emitter must first be created."});
    // Slot 0 needs a type for the burst below, and a life of 50 keeps its particles alive for the
    // count.
    Act("action_parttype_life", {Value(0.0), Value(50.0), Value(50.0)});
    Act("action_partemit_create", {Value(2.0), Value(0.0), Value(10.0), Value(20.0), Value(10.0), Value(20.0)});
    const int32_t emitter = ActionParticles_Emitter(2);
    const int32_t system = ActionParticles_System();
    ASSERT_TRUE(ParticleEmitter_Exists(system, emitter));
    Act("action_partemit_burst", {Value(2.0), Value(0.0), Value(5.0)});
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 5);
    Act("action_partemit_destroy", {Value(2.0)});
    EXPECT_FALSE(ParticleEmitter_Exists(system, emitter));
    // Because the slot keeps the old number, the next burst finds a slot that was created and a
    // missing emitter, and does nothing without a report.
    EXPECT_EQ(ActionParticles_Emitter(2), emitter);  // the slot is not none
    Act("action_partemit_burst", {Value(2.0), Value(0.0), Value(5.0)});
    EXPECT_TRUE(Messages().empty());
    // Slot 40 is out of range, so no emitter is stored.
    Act("action_partemit_create", {Value(40.0), Value(0.0), Value(0.0), Value(1.0), Value(0.0), Value(1.0)});
    EXPECT_EQ(ActionParticles_Emitter(40), -1);
    // A new system empties the emitter slots, as it does the type slots.
    Act("action_partsyst_create", {Value(0.0)});
    EXPECT_EQ(ActionParticles_Emitter(2), -1);
}

TEST_F(Actions, EffectsTakeRelativeOffsetsAndAPlaceBelowOrAbove) {
    // With the flag on, offsets of 0 place the effect at the mover.
    g_ArgumentRelative = true;
    Act("action_effect", {Value(0.0), Value(0.0), Value(0.0), Value(1.0), Value(255.0), Value(1.0)});
    // The particles must land in the lower system alone; the upper one stays empty.
    ASSERT_GE(Effect_BelowSystem(), 0);
    EXPECT_GT(ParticleSystem_ParticleCount(Effect_BelowSystem()), 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 0);
    // The effects remember the numbers of their systems and types, which TearDown frees, so they
    // are forgotten here and a later test makes fresh ones.
    Effect_Clear();
    Effect_ForgetTypes();
    Effect_ForgetSystems();
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
