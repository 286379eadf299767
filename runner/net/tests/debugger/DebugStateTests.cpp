/*
 * Checks the larger debugger readouts: an object's properties, the interpreter state of a stopped
 * frame, the call stack and an instance's physics fields. Some tests build a frame by hand and
 * point the interpreter's globals at it, while the call stack test runs real bytecode and takes
 * the block from inside a built-in. The reply is then read back field by field in the order of
 * writing. Frames, arguments, script tables and hooks are global state that often points at a
 * test's local variables, so they have to be reset before those variables are gone.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <map>
#include <string>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/IBuffer.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"
#include "game/BuiltinVariables.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "net/debugger/DebugOutput.h"
#include "net/debugger/DebugReadouts.h"
#include "net/debugger/DebugReferences.h"
#include "net/tests/debugger/ReplyReader.h"
#include "physics/PhysicsObject.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/VMFrame.h"
#include "script/tests/InterpreterFixture.h"
#include "script/tests/ScriptObjectFixture.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

using debugger_test::ReplyReader;

class DebugState : public ScriptObjectTest {
protected:
    // g_pVMCurrentFrame may still point at a frame on the finished test's stack, so it is cleared
    // before the base class tears down.
    void TearDown() override {
        DebugRef_Clear();
        Debugger_FreeOutput();
        g_pVMCurrentFrame = nullptr;
        ScriptObjectTest::TearDown();
    }
    Buffer_Standard buffer_{64, BUFFER_GROW, 1};
};

// The order of the properties is not fixed here: they are gathered by name first and checked
// afterwards.
TEST_F(DebugState, ObjectPropertiesIncludeInternalNames) {
    ZUObjectBase* object = Ordinary();
    object->SetRealProperty("speed", 4, 0);
    Debug_WriteObjectProperties(&buffer_, object, true);
    // A clear flag and a null object each give just a zero count, checked by the last two reads.
    Debug_WriteObjectProperties(&buffer_, object, false);
    Debug_WriteObjectProperties(&buffer_, nullptr, true);

    ReplyReader r(buffer_);
    const uint32_t count = r.U32();
    std::map<std::string, uint32_t> kinds;
    std::map<std::string, double> reals;
    std::string className;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = r.Text();
        const uint32_t kind = r.U32();
        kinds[name] = kind;
        // The low 28 bits select the kind; flag bits above them must not hide it. The kind decides
        // how many bytes to read, so a wrong choice would misplace each later property.
        switch (kind & 0x0FFFFFFF) {
        case VALUE_REAL:
        case VALUE_BOOL: reals[name] = r.F64(); break;
        // Each string property lands here and the last one wins, so the "Object" check also needs
        // no other text to follow the class name.
        case VALUE_STRING: className = r.Text(); break;
        case VALUE_PTR:
        case VALUE_OBJECT:
        case VALUE_ARRAY: EXPECT_LT(r.U64(), 64u) << name; break;  // a table number, not an address
        case VALUE_INT32: r.S32(); break;
        case VALUE_INT64: r.U64(); break;
        // Kinds without a payload: the next bytes are already the following name.
        default: break;
        }
    }
    // A missing property would read as 0 through operator[], so this also proves that "speed" was
    // sent.
    EXPECT_EQ(reals["speed"], 4.0);
    EXPECT_EQ(className, "Object");
    EXPECT_TRUE(kinds.count("[[Class]]"));
    EXPECT_TRUE(kinds.count("[[GetOwnProperty]]"));
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebugState, WithoutAFrameTheInterpreterStateIsAllOnesThenTheRest) {
    Debugger_SetErrorText("bad");
    Debug_WriteVMState(&buffer_, 0);
    ReplyReader r(buffer_);
    // All ones take the place of the code reference, and the offset, ids, locals, self and call
    // stack are left out: the globals follow at once.
    EXPECT_EQ(r.U64(), ~uint64_t{0});
    EXPECT_EQ(r.U32(), 0u);   // globals
    EXPECT_EQ(r.Text(), "");  // log text
    // The six data structure counts.
    for (int i = 0; i < 6; ++i) r.U32();
    EXPECT_EQ(r.U32(), 0u);  // instances
    EXPECT_EQ(r.U32(), 0u);  // render state
    EXPECT_EQ(r.U32(), 0u);  // surfaces
    // The error text closes the packet, after the surfaces.
    EXPECT_EQ(r.Text(), "bad");
    EXPECT_TRUE(r.AtEnd());
}

// Three flags are set, for locals, self and render state. The parts not asked for still leave a
// marker, a zero count or all ones, so the reader can keep its place.
TEST_F(DebugState, AStoppedFrameSendsItsPlaceLocalsAndSelf) {
    const uint8_t bytes[8] = {};
    CCode code(7, false);
    VMBuffer block;
    block.m_pData = bytes;
    block.m_Length = 8;
    CInstance self(1, 2, 100077, 3, false);
    // Three slots with only slot 2 set, so the locals block holds one entry with id 200000 + 2.
    ZUObjectBase* locals = ZUObjectBase_NewEmpty(3);
    locals->m_pSlots[2] = DynValue_Real(5);
    VMFrame frame{};
    frame.code = &block;
    frame.pc = 4;
    frame.self = static_cast<ZUObjectBase*>(&self);
    frame.other = locals;  // not an instance: id 0
    frame.locals = locals;
    // The frame knows only its bytecode block. Index 7 is reachable through the code entry that
    // owns this block, so the two have to be linked before writing.
    code.m_pBytecode = &block;
    g_pVMCurrentFrame = &frame;

    Debug_WriteVMState(&buffer_, DEBUG_STATE_LOCALS | DEBUG_STATE_SELF | DEBUG_STATE_RENDER);
    // The block is a local variable, so the link is cut before the code entry is destroyed.
    code.m_pBytecode = nullptr;

    ReplyReader r(buffer_);
    // A code reference carries the index plus one in its high half, so 7 gives 8. The offset is
    // not mixed in; it follows as its own word.
    EXPECT_EQ(r.U64(), uint64_t{8} << 32);  // code index 7
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_EQ(r.U32(), 100077u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.S32(), 200002);
    EXPECT_EQ(r.U32(), VALUE_REAL);
    EXPECT_EQ(r.F64(), 5.0);
    EXPECT_EQ(r.U32(), 1u);  // self's instance block follows
    EXPECT_EQ(r.U32(), 100077u);
    // The instance's fixed fields are skipped, having their own tests. The id was field 1, so 78
    // words remain.
    for (int field = 2; field <= 79; ++field) r.U32();
    EXPECT_EQ(r.U32(), 0u);           // self's variables
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);  // no call stack asked for
    EXPECT_EQ(r.U32(), 0u);           // globals
    EXPECT_EQ(r.Text(), "");
    for (int i = 0; i < 6; ++i) r.U32();
    EXPECT_EQ(r.U32(), 0u);   // instances
    // 32 render states, the draw colour, the alpha and the 2-D word make 35.
    EXPECT_EQ(r.U32(), 35u);  // render state
    for (int32_t state = 1; state <= 32; ++state) EXPECT_EQ(r.U32(), RenderStateCache::GetRenderState(state)) << state;
    EXPECT_EQ(r.U32(), g_DrawColour.colour);
    EXPECT_EQ(r.U32(), g_DrawColour.alpha);
    EXPECT_EQ(r.U32(), 0u);   // 2-D
    EXPECT_EQ(r.U32(), 0u);   // surfaces
    EXPECT_EQ(r.Text(), "");  // no error text
    EXPECT_TRUE(r.AtEnd());
}

// The call-stack block as a built-in called from the innermost of three call levels writes it.
IBuffer* g_CallStackReply = nullptr;
// A built-in's signature has no room for a buffer, so the test passes it through g_CallStackReply.
// Called from bytecode, it sees the interpreter's frames while they are still live.
void WriteCallStackNow(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    Debug_WriteCallStack(g_CallStackReply, g_pVMCurrentFrame, true);
    *result = DynValue_Real(0);
}

// A code entry of a code index over its own words.
struct IndexedCode {
    // The bytecode block points straight into this vector, so it must not be changed or resized
    // after construction.
    std::vector<uint32_t> words;
    CCode code;
    IndexedCode(int32_t index, std::vector<uint32_t> w) : words(std::move(w)), code(index, false) {
        auto* buffer = new VMBuffer();
        buffer->m_pData = reinterpret_cast<const uint8_t*>(words.data());
        // The length counts bytes, not words.
        buffer->m_Length = static_cast<int32_t>(words.size() * 4);
        code.m_pName = "test";
        code.m_pBytecode = buffer;
    }
};

// A call takes two words, the instruction with its argument count and then the function id, which
// is why call offsets move on by 8 bytes.
std::vector<uint32_t> CallId(int32_t id, int16_t argc) {
    return {Word(VM_OP_CALL, VM_TYPE_INT, 0, static_cast<uint16_t>(argc)), static_cast<uint32_t>(id)};
}

TEST_F(DebugState, TheCallStackListsEachCallerAsItMadeItsCall) {
    const uint32_t popzValue = Word(VM_OP_POPZ, VM_TYPE_VARIABLE);
    const uint32_t toValue = Word(VM_OP_CONV, VM_TYPE_INT, VM_TYPE_VARIABLE);
    Function_FreeAll();
    // The call instruction needs an id one below what Function_Add returns.
    const int32_t snap = Function_Add("snap", WriteCallStackNow, 0, 0) - 1;
    // Code 3 calls script 0 (code 4) with local 0 (7) at offset 8; that one calls script 1
    // (code 5) with 21 and 22 at offset 16; that one writes the block.
    IndexedCode main(3, {PushLocal(0)[0], PushLocal(0)[1], CallId(FUNCTION_ID_SCRIPT_BASE, 1)[0],
                         CallId(FUNCTION_ID_SCRIPT_BASE, 1)[1], popzValue, PushI(1)[0], Word(VM_OP_RET, VM_TYPE_INT)});
    // Two pushes and two conversions take 16 bytes, which puts the call at offset 16. The
    // conversions turn the integers into full values before they are passed.
    IndexedCode first(4, {PushI(21)[0], toValue, PushI(22)[0], toValue, CallId(FUNCTION_ID_SCRIPT_BASE + 1, 2)[0],
                          CallId(FUNCTION_ID_SCRIPT_BASE + 1, 2)[1], popzValue});
    IndexedCode second(5, {CallId(snap, 0)[0], CallId(snap, 0)[1], popzValue});
    // Static because the hooks below are lambdas without captures and could not reach an ordinary
    // local.
    static IndexedCode* scripts[2];
    scripts[0] = &first;
    scripts[1] = &second;
    g_JSScriptTableHooks.record = [](int32_t index) -> void* { return index == 0 || index == 1 ? scripts[index] : nullptr; };
    g_JSScriptTableHooks.code = [](void* record) { return &static_cast<IndexedCode*>(record)->code; };
    CInstance self(1, 2, 100077, 3, false);
    ZUObjectBase* locals = ZUObjectBase_NewEmpty(2);
    locals->m_pSlots[0] = DynValue_Real(7);
    g_CallStackReply = &buffer_;
    // Starts at -1 so that the 1 checked after the run can only come from the outer code's return.
    DynValue result = DynValue_Real(-1);
    VM_ExecScript(&main.code, static_cast<ZUObjectBase*>(&self), nullptr, &result, locals, 0, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, 1);
    Debug_WriteCallStack(&buffer_, nullptr, false);
    // The hooks lead to code entries on this test's stack, so they must not outlive it.
    g_JSScriptTableHooks = JSScriptTableHooks{};
    Function_FreeAll();
    ZUObjectBase_Release(locals);

    ReplyReader r(buffer_);
    // The running script's arguments: argument 0 is the one pushed last.
    EXPECT_EQ(r.U32(), 2u);
    for (double argument : {22.0, 21.0}) {
        EXPECT_EQ(r.U32(), VALUE_REAL);
        EXPECT_EQ(r.F64(), argument);
    }
    // Only the callers count as levels, nearest first. The running script itself appears just
    // through its arguments above.
    EXPECT_EQ(r.U32(), 2u);
    // Code 4 at its call, with its argument and its fresh (unset) locals.
    EXPECT_EQ(r.U64(), uint64_t{5} << 32);
    // The offset is that of the call instruction itself, not of the word after it where the caller
    // will go on.
    EXPECT_EQ(r.U32(), 16u);
    EXPECT_EQ(r.U32(), 100077u);
    // The run was started with a null other, which is sent as id 0.
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), VALUE_REAL);
    EXPECT_EQ(r.F64(), 7.0);
    EXPECT_EQ(r.U32(), 0u);
    // Code 3 at its call: no arguments, local 0.
    EXPECT_EQ(r.U64(), uint64_t{4} << 32);
    EXPECT_EQ(r.U32(), 8u);
    EXPECT_EQ(r.U32(), 100077u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    // The locals object has two slots, but slot 1 was never set and is not counted.
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.S32(), 200000);
    EXPECT_EQ(r.U32(), VALUE_REAL);
    EXPECT_EQ(r.F64(), 7.0);
    // With the flag clear the block is all ones alone.
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebugState, ARunsOwnLevelHasNoCallers) {
    VMFrame frame{};
    DynValue arguments[1] = {DynValue_Real(3)};
    // The running script's arguments come from these globals and not from the frame, so they are
    // sent even when the frame is null.
    g_pScriptArguments = arguments;
    g_ScriptArgumentCount = 1;
    Debug_WriteCallStack(&buffer_, &frame, true);
    Debug_WriteCallStack(&buffer_, nullptr, true);
    // `arguments` is a local array, so the global must let go of it before the test ends.
    g_pScriptArguments = nullptr;
    g_ScriptArgumentCount = 0;
    // At depth 0, and without a frame, the arguments and no levels.
    ReplyReader r(buffer_);
    for (int block = 0; block < 2; ++block) {
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), VALUE_REAL);
        EXPECT_EQ(r.F64(), 3.0);
        EXPECT_EQ(r.U32(), 0u);
    }
    EXPECT_TRUE(r.AtEnd());
}

// The getter of the physics variables answers 100 + the variable's place in this list.
const char* const kPhysicsGetters[] = {"phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y",
                                       "phy_position_x", "phy_position_y", "phy_com_x", "phy_com_y"};
// Matches by name, so the answer shows which variable was asked for: phy_position_x is at place 4
// and gives 104. A name outside the list returns false and leaves the result alone.
bool FakePhysicsGetter(CInstance*, int32_t variable, int32_t, DynValue* result) {
    const std::string name = Variable_BuiltIn_GetName(variable);
    for (size_t i = 0; i < std::size(kPhysicsGetters); ++i) {
        if (name == kPhysicsGetters[i]) {
            *result = DynValue_Real(100.0 + static_cast<double>(i));
            return true;
        }
    }
    return false;
}

TEST_F(DebugState, ABodyFillsThePhysicsFields) {
    // The fake getter turns variable numbers back into names, which needs the built-in table
    // filled first.
    Variable_BuiltIn_Init();
    const PhysicsVariableHooks savedHooks = g_PhysicsVariableHooks;
    g_PhysicsVariableHooks.get = FakePhysicsGetter;
    b2World world(b2Vec2(0, 0));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // Box2D works in radians while the readout sends degrees: pi / 2 is expected as 90, and the
    // angular velocity of pi as 180.
    def.angle = 3.1415927f / 2;
    def.angularVelocity = 3.1415927f;
    def.bullet = true;
    def.fixedRotation = false;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 1;
    circle.m_p.Set(2, 0);  // the centre of mass off the origin
    body->CreateFixture(&circle, 1.0f);
    CPhysicsObject physics(nullptr, body, 0, 0, 0);
    CInstance instance(0, 0, 100001, 0, false);
    instance.m_pPhysicsObject = &physics;

    Debug_WriteInstance(&buffer_, &instance);
    // The physics object is a local variable, so the instance drops it before either is destroyed.
    instance.m_pPhysicsObject = nullptr;
    g_PhysicsVariableHooks = savedHooks;

    // Starts at byte 224, past the 56 fields of 4 bytes that come before the physics ones.
    ReplyReader r(buffer_, 56 * 4);
    EXPECT_EQ(r.U32(), 1u);                        // 57 active
    EXPECT_EQ(r.U32(), 0u);                        // 58 fixed rotation
    EXPECT_FLOAT_EQ(r.F32(), 180.0f);              // 59 angular velocity in degrees
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.F32(), 100.0f + static_cast<float>(i));  // 60-65
    EXPECT_FLOAT_EQ(r.F32(), 90.0f);               // 66 rotation in degrees
    EXPECT_EQ(r.U32(), 1u);                        // 67 bullet
    EXPECT_EQ(r.F32(), 106.0f);                    // 68 phy_com_x
    EXPECT_EQ(r.F32(), 107.0f);                    // 69 phy_com_y
    EXPECT_EQ(r.U32(), 1u);                        // 70 dynamic
    EXPECT_EQ(r.U32(), 0u);                        // 71 kinematic
    const float mass = body->GetMass();
    const float aboutCentre = mass * 0.5f;         // a disc of radius 1
    // Parallel axis theorem: half the mass times radius squared, plus the mass times the squared
    // distance of 2 from the origin. That makes 4.5 times the mass, about 14.14 for a mass of
    // about 3.14.
    EXPECT_NEAR(r.F32(), aboutCentre + mass * 4.0f, 1e-3);  // 72 about the origin
    EXPECT_FLOAT_EQ(r.F32(), mass);                // 73
    EXPECT_EQ(r.U32(), 0u);                        // 74 awake
}

}  // namespace KW_LOCAL
}  // namespace
