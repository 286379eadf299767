// With blocks in bytecode: which instances "pushenv" and "popenv" visit, in which order, self
// and other inside and after the block, leaving a block early, and the reports.
#include <memory>
#include <string>

#include "core/GlobalTables.h"
#include "core/MemoryManager.h"
#include "core/WithLoop.h"
#include "core/Variables.h"
#include "core/tests/testgame/TestWorld.h"
#include "script/VMFrame.h"
#include "script/Verifier.h"
#include "script/tests/InterpreterFixture.h"

namespace {
namespace KW_LOCAL {

// A branch word with its offset in words.
uint32_t Branch(uint8_t opcode, int32_t offset) {
    return static_cast<uint32_t>(opcode) << 24 | (static_cast<uint32_t>(offset) & 0x7FFFFF);
}

constexpr uint32_t kNothing = static_cast<uint32_t>(VM_OP_BREAK) << 24 | VM_TYPE_IMMEDIATE << 16 | 5;
constexpr uint32_t kLeaveEarly = static_cast<uint32_t>(VM_OP_POPENV) << 24 | 0xF0u << 16;
constexpr uint32_t kObjectTarget = 1u << 23;

// A with block over the target: push.i target, pushenv, the body (word 3), popenv.
std::vector<uint32_t> WithBlock(int32_t target) {
    return {Word(VM_OP_PUSH, VM_TYPE_INT) | VM_EXTRA_OPERAND_BIT, static_cast<uint32_t>(target),
            Branch(VM_OP_PUSHENV, 2), kNothing, Branch(VM_OP_POPENV, -1)};
}
constexpr int32_t kBody = 3;

struct Visits {
    std::vector<void*> selves;  // self each time the body starts
    std::vector<void*> others;
    void* selfAfter;
    void* otherAfter;
    ptrdiff_t stackLeft;  // bytes left on the stack at the end
};

class WithInstructionTest : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        world = std::make_unique<TestWorld>(1);
        world->AddObject(0, "obj_a");
        world->AddObject(1, "obj_child", 0);
        world->AddObject(2, "obj_b");
        world->AddObject(3, "obj_none");
        runner = world->Make(2);
        partner = world->Make(2);
    }
    void TearDown() override {
        g_ChangedObjectList.Clear();
        world.reset();
        InterpreterTest::TearDown();
    }

    static void* SelfOf(CInstance* i) { return static_cast<ZUObjectBase*>(i); }

    // Runs the words through the handler table the way the dispatch loop does, with runner
    // as self and partner as other, noting self and other whenever the body starts. The
    // words are laid out as a data file holds them: the load's check passes them.
    Visits Step(const std::vector<uint32_t>& words, int32_t bodyStart = kBody) {
        std::string unsound;
        EXPECT_TRUE(VM_VerifyBytecode(reinterpret_cast<const uint8_t*>(words.data()),
                                      static_cast<int32_t>(words.size() * 4), VMVerifyTables{}, &unsound))
            << unsound;
        VMFrame frame{};
        frame.stackSize = VM_STACK_STEP;
        frame.stack = static_cast<uint8_t*>(CodeMain_Alloc(VM_STACK_STEP));
        std::memset(frame.stack, 0, VM_STACK_STEP);
        frame.callRecord = reinterpret_cast<CallRecord*>(frame.stack + VM_STACK_STEP - 16 - sizeof(CallRecord));
        frame.callRecord->stackTop = -1;
        frame.bytecode = reinterpret_cast<const uint8_t*>(words.data());
        frame.codeLength = static_cast<int32_t>(words.size() * 4);
        frame.bottomName = "gml_Script_test";
        frame.self = SelfOf(runner);
        frame.other = SelfOf(partner);
        frame.locals = Locals();
        frame.localsKept = 1;
        g_pVMCurrentFrame = &frame;
        Visits v;
        uint8_t* sp = reinterpret_cast<uint8_t*>(frame.callRecord);
        for (int32_t steps = 0; frame.pc < frame.codeLength && steps < 1000; ++steps) {
            frame.currentInstruction = frame.pc;
            if (frame.pc == bodyStart * 4) {
                v.selves.push_back(frame.self);
                v.others.push_back(frame.other);
            }
            const uint32_t word = VM_ReadWord(frame.bytecode, frame.pc);
            frame.pc += VM_InstructionSize(word);
            sp = g_VMHandlers[VM_HandlerSlot(word)](word, sp, frame.bytecode + frame.currentInstruction + 4, &frame);
        }
        v.selfAfter = frame.self;
        v.otherAfter = frame.other;
        v.stackLeft = reinterpret_cast<uint8_t*>(frame.callRecord) - sp;
        CodeMain_Free(frame.stack);
        g_pVMCurrentFrame = nullptr;
        return v;
    }

    // Checks self and other at each start of the body, and that the block left self, other
    // and the stack as they were.
    void ExpectBlock(const Visits& v, const std::vector<void*>& selves, const std::vector<void*>& others,
                     const char* name) {
        EXPECT_EQ(v.selves, selves) << name;
        EXPECT_EQ(v.others, others) << name;
        EXPECT_EQ(v.selfAfter, SelfOf(runner)) << name;
        EXPECT_EQ(v.otherAfter, SelfOf(partner)) << name;
        EXPECT_EQ(v.stackLeft, 0) << name;
    }
    // A block that visited the instances in order, each with runner as other.
    void ExpectVisits(const Visits& v, const std::vector<CInstance*>& expected, const char* name) {
        std::vector<void*> selves;
        for (CInstance* i : expected) selves.push_back(SelfOf(i));
        ExpectBlock(v, selves, std::vector<void*>(expected.size(), SelfOf(runner)), name);
    }

    std::unique_ptr<TestWorld> world;
    CInstance* runner = nullptr;
    CInstance* partner = nullptr;
};

TEST_F(WithInstructionTest, TargetsVisitTheirInstances) {
    CInstance* a1 = world->Make(0);
    CInstance* a2 = world->Make(0);
    CInstance* child = world->Make(1);
    CInstance* b = world->Make(2);
    // obj_none's only instances are gone or asleep.
    world->Make(3)->m_Deactivated = 1;
    world->Make(3)->m_MarkedDestroyed = true;
    struct Case {
        const char* name;
        int32_t target;
        std::vector<CInstance*> visited;
    } cases[] = {
        {"an object with no live instances skips the body", 3, {}},
        {"an object that does not exist", 77, {}},
        {"one instance", 1, {child}},
        {"three or more in reverse collection order", 0, {child, a2, a1}},
        {"self", TARGET_SELF, {runner}},
        {"an instance id", a2->m_ID, {a2}},
        {"an id nobody has", 123456, {}},
        {"noone", TARGET_NOONE, {}},
        {"-8", -8, {}},
        {"all, in reverse list order", TARGET_ALL, {b, child, a2, a1, partner, runner}},
    };
    for (const auto& c : cases) ExpectVisits(Step(WithBlock(c.target)), c.visited, c.name);

    world->Destroy(child);
    ExpectVisits(Step(WithBlock(0)), {a1, a2}, "two instances in collection order");
}

TEST_F(WithInstructionTest, OtherSwapsSelfAndOtherForTheBody) {
    ExpectBlock(Step(WithBlock(TARGET_OTHER)), {SelfOf(partner)}, {SelfOf(runner)}, "other");
}

TEST_F(WithInstructionTest, AnInstanceChangedIntoTheObjectIsVisitedOnce) {
    CInstance* a = world->Make(0);
    CInstance* changed = world->Make(2);
    changed->ChangeObject(0);
    g_ChangedObjectList.AddUnique(changed);
    g_ChangedObjectList.AddUnique(a);
    ExpectVisits(Step(WithBlock(0)), {a, changed}, "changed");
}

TEST_F(WithInstructionTest, AnObjectValueBecomesSelf) {
    ZUObjectBase* object = Ordinary();
    Locals()->m_pSlots[2] = JS_ObjectValue(object);
    std::vector<uint32_t> words = PushLocal(2);
    words.push_back(Branch(VM_OP_PUSHENV, 2) | kObjectTarget);
    words.push_back(kNothing);
    words.push_back(Branch(VM_OP_POPENV, -1));
    ExpectBlock(Step(words, 3), {object}, {SelfOf(runner)}, "object");
}

TEST_F(WithInstructionTest, NestedBlocksKeepTheirOwnRecords) {
    CInstance* a1 = world->Make(0);
    CInstance* a2 = world->Make(0);
    CInstance* a3 = world->Make(0);
    // with (obj_a) with (other) body
    const std::vector<uint32_t> words = {
        Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 0), Branch(VM_OP_PUSHENV, 5),
        Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, static_cast<uint16_t>(TARGET_OTHER)), Branch(VM_OP_PUSHENV, 2),
        kNothing, Branch(VM_OP_POPENV, -1), Branch(VM_OP_POPENV, -4)};
    ExpectBlock(Step(words, 4), std::vector<void*>(3, SelfOf(runner)), {SelfOf(a3), SelfOf(a2), SelfOf(a1)},
                "nested");
}

TEST_F(WithInstructionTest, LeavingEarlyDropsTheRecord) {
    // The first body run leaves the block ("break" out of it) and goes on past its popenv.
    const std::vector<uint32_t> words = {Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 3), Branch(VM_OP_PUSHENV, 3),
                                         kLeaveEarly, Branch(VM_OP_B, 2), Branch(VM_OP_POPENV, -2)};
    // What the first run makes once (the visit list among it) stays.
    VisitList_Init();
    Step(words, 2);
    for (int32_t count : {2, 3, 5}) {
        for (int32_t i = 0; i < count; ++i) world->Make(3);
        const int64_t before = MemoryManager_Total();
        const Visits v = Step(words, 2);
        EXPECT_EQ(v.selves.size(), 1u) << count;
        EXPECT_EQ(v.selfAfter, SelfOf(runner)) << count;
        EXPECT_EQ(v.otherAfter, SelfOf(partner)) << count;
        EXPECT_EQ(v.stackLeft, 0) << count;
        // An array-form record's instance array is freed.
        EXPECT_EQ(MemoryManager_Total(), before) << count;
    }
}

// A "ret" inside the block, laid out with the block's record still beneath the returned value
// (as another compiler may lay it out): the level's end lets the record go, its instance array
// freed, and the run's result is the returned value.
TEST_F(WithInstructionTest, ARetInsideTheBlockLetsItsRecordGo) {
    const std::vector<uint32_t> words = {Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 3), Branch(VM_OP_PUSHENV, 4),
                                         Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 5),
                                         Word(VM_OP_CONV, VM_TYPE_INT, VM_TYPE_VARIABLE),
                                         Word(VM_OP_RET, VM_TYPE_VARIABLE), Branch(VM_OP_POPENV, -3)};
    std::string unsound;
    ASSERT_TRUE(VM_VerifyBytecode(reinterpret_cast<const uint8_t*>(words.data()),
                                  static_cast<int32_t>(words.size() * 4), VMVerifyTables{}, &unsound))
        << unsound;
    // What the first run makes once (the visit list among it) stays.
    VisitList_Init();
    Run(words);
    for (int32_t count : {1, 3, 5}) {
        for (int32_t i = 0; i < count; ++i) world->Make(3);
        const int64_t before = MemoryManager_Total();
        DynValue result = Run(words);
        EXPECT_EQ(result.real, 5) << count;
        DynValue_Free(&result);
        EXPECT_EQ(MemoryManager_Total(), before) << count;
    }
}

TEST_F(WithInstructionTest, Reports) {
    const ErrorCase cases[] = {
        {WithBlock(TARGET_GLOBAL), -1, "Cannot use global in with statement"},
        {WithBlock(TARGET_LOCAL), -1, "Cannot use local in with statement"},
        {Join({PushLocal(0), {Branch(VM_OP_PUSHENV, 2) | kObjectTarget, kNothing, Branch(VM_OP_POPENV, -1)}}), -1,
         "FOo"},
        {{Branch(VM_OP_POPENV, -1)}, -1, "Stack underflow"},
    };
    ExpectErrors(cases);
}

}  // namespace KW_LOCAL
}  // namespace
