// Interpreter runs over code blocks assembled by hand: the stack instructions, the result of a
// run, growth of the value stack, the frame chain and the errors of unbuilt instructions.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "core/tests/support/TestExit.h"
#include "script/tests/InterpreterFixture.h"

namespace {
namespace KW_LOCAL {

// popz.v, which drops one whole value from the stack.
const uint32_t kPopzValue = Word(VM_OP_POPZ, VM_TYPE_VARIABLE);

// A run that reaches its end hands back the value on top of the stack, so most cases arrange the
// stack and let the code run out. If no whole value is left, the result keeps the -1 that Run put
// there.
TEST_F(InterpreterTest, StackInstructionsLeaveTheExpectedResult) {
    // In the high word 0x3FF is the exponent for 1 and the 4 after it adds a quarter.
    const uint32_t two = 0, half = 0x3FF40000;  // the real 1.25, low word first
    // Locals 0 and 1 hold 7 and 8, so the result shows which entry ended on top. dup.v 1 turns 7 8
    // into 7 8 7 8, and popz then leaves 7. With bit 15 the entry one down is copied, giving 7 8
    // 7. The swap forms turn 7 8 into 8 7.
    struct Case {
        const char* name;
        // An immediate of 0xFFFF is the 16-bit -1: push.i pushes it as an int, and on a break word
        // it selects the array index check.
        std::vector<uint32_t> words;
        double result;
    } cases[] = {
        {"empty code leaves the result alone", {}, -1},
        {"only a 4-byte entry left leaves it alone", {Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 5)}, -1},
        {"push.l", PushLocal(0), 7},
        {"popz.v drops the top value", Join({PushLocal(0), PushLocal(1), {kPopzValue}}), 7},
        {"push.i then popz.i", Join({PushLocal(1), {Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 0xFFFF),
                                                     Word(VM_OP_POPZ, VM_TYPE_INT)}}), 8},
        {"push.d then popz.d", Join({PushLocal(1), {Word(VM_OP_PUSH, VM_TYPE_DOUBLE) | VM_EXTRA_OPERAND_BIT, two,
                                                     half, Word(VM_OP_POPZ, VM_TYPE_DOUBLE)}}), 8},
        {"pop.e.v swaps the top two values", Join({PushLocal(0), PushLocal(1),
                                                   {Word(VM_OP_POP, VM_TYPE_IMMEDIATE, VM_TYPE_VARIABLE, 0x0004)}}), 7},
        {"pop.e.i with a stack move drops the entries", Join({PushLocal(0), {Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 3),
                                                  Word(VM_OP_POP, VM_TYPE_IMMEDIATE, VM_TYPE_INT, 0x0100)}}), 7},
        {"dup.v 0 copies the top", Join({PushLocal(1), {Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 0), kPopzValue}}), 8},
        {"dup.v 1 copies two in order", Join({PushLocal(0), PushLocal(1), {Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 1),
                                                                            kPopzValue}}), 7},
        {"dup.v with bit 15 copies one entry down",
         Join({PushLocal(0), PushLocal(1), {Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 0x8001)}}), 7},
        {"dup.i copies 4-byte entries", Join({PushLocal(1), {Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1),
                                                              Word(VM_OP_DUP, VM_TYPE_INT, 0, 0), Word(VM_OP_POPZ, VM_TYPE_INT),
                                                              Word(VM_OP_POPZ, VM_TYPE_INT)}}), 8},
        {"ret.i hands a real", Join({PushLocal(1), PushI(-4), {Word(VM_OP_RET, VM_TYPE_INT)}}), -4},
        {"ret.d hands the real", Join({{Word(VM_OP_PUSH, VM_TYPE_DOUBLE) | VM_EXTRA_OPERAND_BIT, two, half,
                                        Word(VM_OP_RET, VM_TYPE_DOUBLE)}}), 1.25},
        {"ret.v hands the value and nothing after it runs",
         Join({PushLocal(0), {Word(VM_OP_RET, VM_TYPE_VARIABLE)}, PushLocal(1)}), 7},
        {"exit ends the run", Join({PushLocal(0), {Word(VM_OP_EXIT, 0)}, PushLocal(1)}), 7},
        {"break -1 leaves a good index", Join({PushLocal(0), PushI(31999), {Word(VM_OP_BREAK, VM_TYPE_IMMEDIATE, 0, 0xFFFF),
                                                                           Word(VM_OP_POPZ, VM_TYPE_INT)}}), 7},
        {"a break word no breakpoint put there covers nothing",
         Join({PushLocal(0), {Word(VM_OP_BREAK, VM_TYPE_IMMEDIATE)}, {Word(VM_OP_RET, VM_TYPE_VARIABLE)}}), 7},
        {"the swap form moves the top beneath the next",
         Join({PushLocal(0), PushLocal(1), {Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 0x0111)}}), 7},
    };
    // The cases share one locals object, which works because none of them stores into it.
    for (auto& c : cases) {
        const DynValue result = Run(c.words);
        EXPECT_EQ(result.Kind(), VALUE_REAL) << c.name;
        EXPECT_EQ(result.real, c.result) << c.name;
    }
    // Each run must unlink its own frame, however it ended: by running out, by ret or by exit.
    EXPECT_EQ(g_pVMCurrentFrame, nullptr);
}

// Uses the reference count of a text to show that stack copies are counted and given back.
TEST_F(InterpreterTest, ValuesOnTheStackHoldTheirOwnReferences) {
    ZUObjectBase* locals = Locals();
    // The slot gets a defined kind first, so that SetString has a proper value to replace.
    DynValue_SetUndefinedRaw(&locals->m_pSlots[2]);
    DynValue_SetString(&locals->m_pSlots[2], "text");
    // Kept so that the result can be compared by address: the same record means that the text was
    // shared and not copied.
    SharedText* record = locals->m_pSlots[2].str;
    // Copies made and dropped return their references; the one left is the result's.
    const uint32_t dup = Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 0);
    // The push and two dups make three entries for the text; two popz drop two of them, and the
    // last one becomes the result.
    DynValue result = Run(Join({PushLocal(2), {dup, dup, kPopzValue, kPopzValue}}));
    ASSERT_EQ(result.Kind(), VALUE_STRING);
    EXPECT_EQ(result.str, record);
    EXPECT_EQ(record->refCount, 2);  // the local and the result
    DynValue_Free(&result);
}

TEST_F(InterpreterTest, ACopyOfAnObjectValueNamesTheSameObject) {
    ZUObjectBase* locals = Locals();
    ZUObjectBase* object = Ordinary();
    // The flags 5 travel with the value, not with the object, so the copies have to carry them
    // along.
    locals->m_pSlots[2] = JS_ObjectValue(object, 5);
    const uint32_t dup = Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 0);
    DynValue result = Run(Join({PushLocal(2), {dup, dup, kPopzValue, kPopzValue}}));
    ASSERT_EQ(result.Kind(), VALUE_OBJECT);
    EXPECT_EQ(result.obj, object);
    EXPECT_EQ(result.flags, 5u);
    DynValue_Free(&result);
}

// Three ways to need more stack than a run starts with: many small pushes, one large dup, and a
// long argument list.
TEST_F(InterpreterTest, TheStackGrowsForDeepPushesAndManyArguments) {
    std::vector<uint32_t> words;
    // Each round leaves three small entries, 30000 in the end, so the stack has to move or grow
    // while the run is under way.
    for (int i = 0; i < 10000; ++i) {
        words.push_back(Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1));
        words.push_back(Word(VM_OP_PUSH, VM_TYPE_IMMEDIATE, 0, 2));
        words.push_back(Word(VM_OP_DUP, VM_TYPE_INT, 0, 0));
    }
    // The local is pushed last, so a result of 7 shows that the run still found its locals and its
    // stack top after the growth.
    const std::vector<uint32_t> last = PushLocal(0);
    words.insert(words.end(), last.begin(), last.end());
    EXPECT_EQ(Run(words).real, 7);

    // A dup of many entries near the block's start makes room before it copies (the pushes
    // bring the stack pointer to each distance from the start in turn).
    for (int pushes = 3800; pushes < 3816; ++pushes) {
        std::vector<uint32_t> deep(static_cast<size_t>(pushes), Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1));
        // The count in the word is one less than the number copied, so 255 copies 256 reals of 8
        // bytes, 2048 bytes in one step. The 3800 or more 4-byte pushes before it, at least 15200
        // bytes, are enough to copy from.
        deep.push_back(Word(VM_OP_DUP, VM_TYPE_DOUBLE, 0, 255));
        const std::vector<uint32_t> tail = PushLocal(0);
        deep.insert(deep.end(), tail.begin(), tail.end());
        // Sixteen runs move the stack pointer by 4 bytes each, from 15200 to 15260 bytes of
        // pushes, so one that fails names its distance.
        EXPECT_EQ(Run(deep).real, 7) << pushes;
    }

    // The arguments take room beside the run's own entries; the local must still read 8 with 2000
    // of them.
    std::vector<DynValue> args(2000, DynValue_Real(3));
    EXPECT_EQ(Run(PushLocal(1), nullptr, static_cast<int32_t>(args.size()), args.data()).real, 8);
}

// Calls the interpreter directly, because Run would put the fixture's own locals in place of the
// null passed here.
TEST_F(InterpreterTest, ARunMakesAndReleasesItsOwnLocals) {
    const uint32_t word = Word(VM_OP_PUSH_I, VM_TYPE_IMMEDIATE, 0, 1);
    TestCode code(&word, 1);
    ZUObjectBase* self = Ordinary();
    // The chain starts out empty, so that finding it empty afterwards means that the run took its
    // entry off.
    g_ScopeChainHead = nullptr;
    // The result pointer is null too, so the run has to end without handing anything back. The 1
    // among the last arguments is the flag that puts self on the scope chain.
    VM_ExecScript(&code.code, self, self, nullptr, nullptr, 0, nullptr, 1, nullptr);
    // Self was on the scope chain for the run only, and its link goes with it.
    EXPECT_EQ(g_ScopeChainHead, nullptr);
    EXPECT_EQ(self->m_pLink, nullptr);
    EXPECT_EQ(g_pVMCurrentFrame, nullptr);
}

// Each block must stop the process with the given code and name the instruction or the code entry
// at fault.
TEST_F(InterpreterTest, ErrorsNameTheirInstruction) {
    // The underflow cases ask for more than was pushed: popz of a long needs 8 bytes where push.i
    // left 4, and dup.v 1 needs two values where there is one. Local 3 was never set, so pushing
    // it fails. The index check refuses -1 and 32000, while 31999 passed in the earlier test.
    const ErrorCase cases[] = {
        {{Word(VM_OP_ADD, VM_TYPE_INT, VM_TYPE_INT)}, -1, "Stack underflow in gml_Script_test"},
        {{Word(VM_OP_B, 0, 0, 0x100)}, -1, "Branch outside the code in gml_Script_test"},
        {{Word(VM_OP_CALLV, VM_TYPE_DOUBLE)}, -1, "DoCall :: Execution Engine type error"},
        {Join({PushLocal(3)}), -1, "local variable"},
        {{Word(VM_OP_POP, VM_TYPE_DOUBLE)}, -1, "Pop :: Execution Error - Instruction malformed"},
        {Join({PushI(-1), {Word(VM_OP_BREAK, VM_TYPE_IMMEDIATE, 0, 0xFFFF)}}), -1, "Array index must be +'ve"},
        // Taking more than the run pushed stops it before anything past its entries is used.
        {{Word(VM_OP_POPZ, VM_TYPE_VARIABLE)}, -1, "Stack underflow in gml_Script_test"},
        {{Word(VM_OP_POPZ, VM_TYPE_STRING)}, -1, "Stack underflow in gml_Script_test"},
        {{Word(VM_OP_POPZ, VM_TYPE_DOUBLE)}, -1, "Stack underflow in gml_Script_test"},
        {Join({PushI(1), {Word(VM_OP_POPZ, VM_TYPE_LONG)}}), -1, "Stack underflow in gml_Script_test"},
        {Join({PushLocal(0), {Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 1)}}), -1, "Stack underflow"},
        {{Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 0)}, -1, "Stack underflow"},
        {{Word(VM_OP_DUP, VM_TYPE_INT, 0, 0)}, -1, "Stack underflow"},
        {Join({PushLocal(0), {Word(VM_OP_DUP, VM_TYPE_VARIABLE, 0, 0x0112)}}), -1, "Stack underflow"},
        {Join({PushI(32000), {Word(VM_OP_BREAK, VM_TYPE_IMMEDIATE, 0, 0xFFFF)}}), -1, "Array index must be < 32000"},
    };
    ExpectErrors(cases);
}


TEST_F(InterpreterTest, ARunAnErrorStopsLeavesItsResultAsItWas) {
    // With an exit path the report ends the game and the run stops; the two reals it had pushed
    // are no value to hand back.
    g_GameExitPathSet = true;
    // Catches the report as text; with an exit path set the run returns, so no CatchExit is needed
    // here.
    TestExitGuard guard;
    const uint32_t pushReal = Word(VM_OP_PUSH, VM_TYPE_DOUBLE) | VM_EXTRA_OPERAND_BIT;
    // The two reals are 0 and 2, each given as low word then high word. callv with the double type
    // is the instruction that fails.
    const double result = Run({pushReal, 0, 0, pushReal, 0, 0x40000000u, Word(VM_OP_CALLV, VM_TYPE_DOUBLE)}).real;
    // Both globals are put back before the checks, so that the ended game does not carry over into
    // later tests.
    g_GameExitPathSet = false;
    RoomChangeCode = -1;
    // Still the -1 that Run stored before it started.
    EXPECT_EQ(result, -1);
    EXPECT_NE(guard.MainText().find("DoCall :: Execution Engine type error"), std::string::npos) << guard.MainText();
}

class VariableInstructionTest : public InterpreterTest {};

// Each case stores through one scope and reads the variable back in the same run. By the case
// names, scope -7 is the locals, -5 the global object and -8 the local or else self.
TEST_F(VariableInstructionTest, StoresAndReadsByScope) {
    // kNoIndex says that no array index lies on the stack, and kScopeInWord that the scope is in
    // the instruction itself. Without the second bit the scope is popped from the stack.
    const auto pushLocal2 = VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -7, kNoIndex | kScopeInWord, 2);
    // The order on the stack matters. With the scope on the stack, 4 is pushed and then -7, and
    // the store takes the -7 first. With an array, 9 is pushed and then the index 1, so element 1
    // becomes 9. Slot 40 lies past the four slots of the locals and must still read back.
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        // The kind is checked apart from the number, since a real 1 and a bool 1 hold the same
        // real: storing -3 as a bool must give kind bool with 1.
        uint32_t kind;
        double result;
    } cases[] = {
        {"pop.v.i stores an int as a real",
         Join({PushI(5), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, -7, kNoIndex | kScopeInWord, 2), pushLocal2}),
         VALUE_REAL, 5},
        {"pop.i.b stores any non-zero int as the bool 1",
         Join({PushI(-3), VarOp(VM_OP_POP, VM_TYPE_INT, VM_TYPE_BOOL, -7, kNoIndex | kScopeInWord, 2), pushLocal2}),
         VALUE_BOOL, 1},
        {"pop.v.v stores a value",
         Join({PushLocal(1), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -7, kNoIndex | kScopeInWord, 2),
               pushLocal2}),
         VALUE_REAL, 8},
        {"the scope can come from the stack",
         Join({PushI(4), PushI(-7), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, 0, kNoIndex, 2), pushLocal2}),
         VALUE_REAL, 4},
        {"an array index on top is taken first",
         Join({PushI(9), PushI(1), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, -7, kScopeInWord, 2), PushI(1),
               VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -7, kScopeInWord, 2)}),
         VALUE_REAL, 9},
        {"a slot past the locals' slots goes to its property list",
         Join({PushI(6), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, -7, kNoIndex | kScopeInWord, 40),
               VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -7, kNoIndex | kScopeInWord, 40)}),
         VALUE_REAL, 6},
        {"local-or-self finds the local slot",
         Join({PushI(2), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, -8, kNoIndex | kScopeInWord, 2),
               VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -8, kNoIndex | kScopeInWord, 2)}),
         VALUE_REAL, 2},
        {"global slots",
         Join({PushI(11), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, -5, kNoIndex | kScopeInWord, 1),
               VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -5, kNoIndex | kScopeInWord, 1)}),
         VALUE_REAL, 11},
    };
    // Scope -5 needs a global object with a slot 1; it is released after the loop and the pointer
    // cleared.
    g_pGlobalObject = ZUObjectBase_NewEmpty(4);
    for (auto& c : cases) {
        // Slot 2 is freed and unset before each case, so that a store that did nothing cannot pass
        // on an earlier value. One of the cases leaves an array there.
        DynValue_Free(&Locals()->m_pSlots[2]);
        JS_SetUnset(&Locals()->m_pSlots[2]);
        DynValue result = Run(c.words);
        EXPECT_EQ(result.Kind(), c.kind) << c.name;
        EXPECT_EQ(result.real, c.result) << c.name;
        DynValue_Free(&result);
    }
    ZUObjectBase_Release(g_pGlobalObject);
    g_pGlobalObject = nullptr;
}

// Stores a whole value over a text in local 3, from entries of several types. The old text has to
// give way completely: its kind, its contents and its flags.
TEST_F(VariableInstructionTest, WholeLocalStoresReplaceWhatTheSlotHeld) {
    const uint32_t inWord = kNoIndex | kScopeInWord;
    // A bit of the variable reference: with it set, the store leaves the configurable flag off the
    // stored value.
    const uint32_t dropsConfigurable = 1u << 28;
    // Builds a store into local 3 from an entry of the given type, with extra reference bits where
    // a case needs them.
    const auto store3 = [&](uint8_t type, uint32_t bits = 0) {
        return VarOp(VM_OP_POP, VM_TYPE_VARIABLE, type, -7, inWord | bits, 3);
    };
    double half = 2.5;
    uint32_t halfWords[2];
    // Splits the real into the two operand words; on a little-endian machine this gives the low
    // word first, the order the instruction reads.
    std::memcpy(halfWords, &half, 8);
    const std::vector<uint32_t> pushHalf = {Word(VM_OP_PUSH, VM_TYPE_DOUBLE) | VM_EXTRA_OPERAND_BIT, halfWords[0],
                                            halfWords[1]};
    DynValue configurable = DynValue_Real(4);
    configurable.flags = PROP_CONFIGURABLE;
    DynValue flag = DynValue_Real(1);
    // A bool keeps its number in the real field, so changing the kind of a real 1 makes a true.
    flag.kind = VALUE_BOOL;
    DynValue text;
    // The value gets a defined kind before SetString replaces it.
    DynValue_SetUndefinedRaw(&text);
    DynValue_SetString(&text, "abc");
    struct Case {
        const char* name;
        DynValue local2;  // what local 2 holds first (local 3 starts as the text "abc")
        std::vector<uint32_t> words;
        uint32_t kind;
        double real;
        uint32_t flags;
    } cases[] = {
        {"a real entry replaces a text", DynValue_Real(0), Join({pushHalf, store3(VM_TYPE_DOUBLE)}), VALUE_REAL, 2.5, 0},
        {"an int entry is stored as a real", DynValue_Real(0), Join({PushI(-6), store3(VM_TYPE_INT)}), VALUE_REAL, -6, 0},
        {"a bool value stays a bool", flag, Join({PushLocal(2), store3(VM_TYPE_VARIABLE)}), VALUE_BOOL, 1, 0},
        {"a value keeps its configurable flag", configurable, Join({PushLocal(2), store3(VM_TYPE_VARIABLE)}),
         VALUE_REAL, 4, PROP_CONFIGURABLE},
        {"the reference can drop the configurable flag", configurable,
         Join({PushLocal(2), store3(VM_TYPE_VARIABLE, dropsConfigurable)}), VALUE_REAL, 4, 0},
        {"a text value shares its record", text, Join({PushLocal(2), store3(VM_TYPE_VARIABLE)}), VALUE_STRING, 0, 0},
    };
    for (auto& c : cases) {
        DynValue_Assign(&Locals()->m_pSlots[2], &c.local2);
        // Local 3 is made a text again for each case, so every store replaces a counted record and
        // not just a number.
        DynValue_SetString(&Locals()->m_pSlots[3], "abc");
        // Pushing local 3 back and returning it also takes a reference to the new value, which the
        // free below gives back; the checks look at the slot itself.
        DynValue result = Run(Join({c.words, PushLocal(3), {Word(VM_OP_RET, VM_TYPE_VARIABLE)}}));
        DynValue_Free(&result);
        const DynValue& stored = Locals()->m_pSlots[3];
        EXPECT_EQ(stored.Kind(), c.kind) << c.name;
        // Only the configurable flag is compared; other flags of the slot are left out.
        EXPECT_EQ(stored.flags & PROP_CONFIGURABLE, c.flags) << c.name;
        // A text has no meaningful real, so it is compared by its contents.
        if (c.kind == VALUE_STRING) EXPECT_STREQ(DynValue_GetText(&stored), "abc") << c.name;
        else EXPECT_EQ(stored.real, c.real) << c.name;
    }
    DynValue_Free(&text);
}

// Scope -12 starts at the locals and follows m_pLink outwards until a slot is set. Reads and
// stores use the same search.
TEST_F(VariableInstructionTest, EnvironmentsAreSearchedAlongTheLocalsLinks) {
    // The outer environment holds slot 2; the locals' own slot 2 is unset.
    ZUObjectBase* outer = ZUObjectBase_NewEmpty(4);
    outer->m_pSlots[2] = DynValue_Real(5);
    Locals()->m_pLink = outer;
    const auto read = VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -12, kNoIndex | kScopeInWord, 2);
    EXPECT_EQ(Run(read).real, 5);
    // The store goes to the environment that already holds the variable, so outer changes from 5
    // to 9 and the locals do not gain a slot of their own.
    EXPECT_EQ(Run(Join({PushI(9), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, -12, kNoIndex | kScopeInWord, 2),
                        read})).real, 9);
    EXPECT_EQ(outer->m_pSlots[2].real, 9);
    EXPECT_EQ(Locals()->m_pSlots[2].Kind(), VALUE_UNSET);
    // A slot of the locals themselves comes first.
    Locals()->m_pSlots[2] = DynValue_Real(3);
    // Both environments now hold slot 2, with 3 in the locals and 9 in outer; the nearer one hides
    // the other.
    EXPECT_EQ(Run(read).real, 3);
    // The link is cut before outer is released at the end. It also means that the next run can
    // reach outer through the scope chain alone.
    Locals()->m_pLink = nullptr;

    // Scope -11 searches the scope chain: self put on it by the run (flags bit 0).
    g_ScopeChainHooks.count = VM_ScopeChainCount;
    g_ScopeChainHooks.scope = VM_ScopeChainScope;
    // The words stay in m_Words because the code entry only points at them and they must live as
    // long as it does.
    m_Words = VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -11, kNoIndex | kScopeInWord, 2);
    m_Words.push_back(Word(VM_OP_RET, VM_TYPE_VARIABLE));
    TestCode code(m_Words.data(), m_Words.size());
    DynValue result = DynValue_Real(-1);
    // Outer is self here and the flag 1 puts it on the chain. The locals still hold 3 in slot 2,
    // so reading 9 shows that scope -11 passes them by.
    VM_ExecScript(&code.code, outer, outer, &result, Locals(), 0, nullptr, 1, nullptr);
    EXPECT_EQ(result.real, 9);
    // The run took self off the chain again when it ended.
    EXPECT_EQ(VM_ScopeChainCount(), 0);
    g_ScopeChainHooks = ScopeChainHooks{};
    ZUObjectBase_Release(outer);
}

// A pop whose second type is 8 deletes a variable and one with 9 declares it. A delete pushes a
// bool that says whether the variable is gone.
TEST_F(VariableInstructionTest, DeleteAndDeclare) {
    const uint32_t inWord = kNoIndex | kScopeInWord;
    // The scope is a parameter because the cases delete both from the locals, -7, and through the
    // environments, -12.
    const auto deleteLocal = [&](int16_t scope, int32_t slot) { return VarOp(VM_OP_POP, VM_TYPE_VARIABLE, 8, scope, inWord, slot); };
    const uint32_t ret = Word(VM_OP_RET, VM_TYPE_VARIABLE);
    struct Case {
        const char* name;
        // The flags decide a delete through the environments: Real(4, 2) is configurable and is
        // emptied, while Real(4, 0) stays and the answer is false.
        DynValue slot2;
        std::vector<uint32_t> words;
        uint32_t kind;
        double result;
    } cases[] = {
        {"delete of an undefined local answers true", DynValue_Undefined(), Join({deleteLocal(-7, 2), {ret}}), VALUE_BOOL, 1},
        {"delete of a set local answers false", DynValue_Real(4), Join({deleteLocal(-7, 2), {ret}}), VALUE_BOOL, 0},
        {"delete of a configurable environment slot empties it", Real(4, 2),
         Join({deleteLocal(-12, 2), {kPopzValue}, PushLocal(2), {ret}}), VALUE_UNDEFINED, 0},
        {"a slot that is not configurable stays", Real(4, 0), Join({deleteLocal(-12, 2), {ret}}), VALUE_BOOL, 0},
        {"declare sets the local undefined", DynValue_Real(4),
         Join({VarOp(VM_OP_POP, VM_TYPE_VARIABLE, 9, -12, inWord, 2), PushLocal(2), {ret}}), VALUE_UNDEFINED, 0},
    };
    for (auto& c : cases) {
        // A plain assignment is enough, since the slot holds reals or undefined in these cases and
        // no counted value is overwritten.
        Locals()->m_pSlots[2] = c.slot2;
        const DynValue result = Run(c.words);
        EXPECT_EQ(result.Kind(), c.kind) << c.name;
        // The number means something for a bool answer; for undefined the kind alone is checked.
        if (c.kind == VALUE_BOOL) {
            EXPECT_EQ(result.real, c.result) << c.name;
        }
    }
}

// What the routines of built-in variables were given last.
CInstance* const kNotCalled = reinterpret_cast<CInstance*>(uintptr_t{16});
// Starts at a marker that is neither null nor a real instance, so a routine that was given null
// can be told from one that never ran.
CInstance* g_RoutineInstance = kNotCalled;
// The number the store routine was given last; the cases store an int 6 and expect to find 6 here.
double g_StoredReal = 0;

// Built-in variables read and stored through self (-1) and other (-2) of a run that has no
// instance there: those of the game as a whole (the arguments among them) get no instance, as
// they do when self is a script object that is no instance; those of an instance fail as
// before.
TEST_F(VariableInstructionTest, BuiltInVariablesThroughAMissingSelf) {
    // Starts from an empty table, so that the two variables added below are the ones the ids refer
    // to.
    Variable_BuiltIn_FreeAll();
    const int32_t gameWide = Variable_BuiltIn_Add(
        "game_wide",
        [](CInstance* instance, int32_t, DynValue* result) {
            g_RoutineInstance = instance;
            // The result may hold an earlier value, so it is released before it is overwritten.
            DynValue_Free(result);
            *result = DynValue_Real(3);
            return true;
        },
        [](CInstance* instance, int32_t, const DynValue* value) {
            g_RoutineInstance = instance;
            g_StoredReal = value->real;
            return true;
        });
    // Its read routine reports failure when there is no instance, and it has no store routine at
    // all. The two errors at the end of the test come from these.
    const int32_t ofInstance = Variable_BuiltIn_Add(
        "of_instance",
        [](CInstance* instance, int32_t, DynValue* result) {
            DynValue_Free(result);
            *result = DynValue_Real(4);
            return instance != nullptr;
        },
        nullptr);
    // A built-in variable's id goes into the reference as it is. VarOp would add 100000 and so
    // name a slot, which is why these words are built by hand.
    const auto push = [](int16_t scope, int32_t id) {
        return std::vector<uint32_t>{Word(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, static_cast<uint16_t>(scope)) |
                                         VM_EXTRA_OPERAND_BIT,
                                     kNoIndex | kScopeInWord | static_cast<uint32_t>(id)};
    };
    const auto store = [](int16_t scope, int32_t id) {
        return std::vector<uint32_t>{Word(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, static_cast<uint16_t>(scope)) |
                                         VM_EXTRA_OPERAND_BIT,
                                     kNoIndex | kScopeInWord | static_cast<uint32_t>(id)};
    };
    // Unlike Run, this passes a self and uses it as other too, so scopes -1 and -2 meet the same
    // object. The flag 0 keeps it off the scope chain.
    const auto runAs = [this](ZUObjectBase* self, const std::vector<uint32_t>& words) {
        m_Words = words;
        TestCode code(m_Words.data(), m_Words.size());
        DynValue result = DynValue_Real(-1);
        VM_ExecScript(&code.code, self, self, &result, Locals(), 0, nullptr, 0, nullptr);
        return result;
    };
    for (ZUObjectBase* self : {static_cast<ZUObjectBase*>(nullptr), Ordinary()}) {
        for (const int16_t scope : {int16_t{-1}, int16_t{-2}}) {
            const std::string name = std::string(self ? "a script object" : "none") + " at scope " + std::to_string(scope);
            // The marker is set again before the read and before the store, so each must call its
            // own routine to leave null here.
            g_RoutineInstance = kNotCalled;
            EXPECT_EQ(runAs(self, Join({push(scope, gameWide), {Word(VM_OP_RET, VM_TYPE_VARIABLE)}})).real, 3) << name;
            EXPECT_EQ(g_RoutineInstance, nullptr) << name;
            g_RoutineInstance = kNotCalled;
            runAs(self, Join({PushI(6), store(scope, gameWide)}));
            EXPECT_EQ(g_StoredReal, 6) << name;
            EXPECT_EQ(g_RoutineInstance, nullptr) << name;
        }
    }
    // These go through Run, which passes null for self and other.
    const ErrorCase cases[] = {
        {push(-1, ofInstance), -1, "Push :: Execution Error - Variable Get -1.of_instance"},
        {Join({PushI(1), store(-1, ofInstance)}), -1, "Variable set failed of_instance - read only variable?"},
    };
    ExpectErrors(cases);
    // The table is emptied again so that the test's routines are not found by later tests.
    Variable_BuiltIn_FreeAll();
}

TEST_F(VariableInstructionTest, ReadAndStoreErrors) {
    // Slot 3 was never set, so reading it fails, and a store through -12 fails too: the search
    // makes no new variable when it finds none. The immediate type is no source that a store can
    // take.
    const ErrorCase cases[] = {
        {VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -7, kNoIndex | kScopeInWord, 3), -1, "not set before reading it."},
        {Join({PushI(1), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, -3, kNoIndex | kScopeInWord, 2)}), -1,
         "Pop :: Execution Error - Variable references invalid object (-3)"},
        {Join({PushI(1), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_IMMEDIATE, -7, kNoIndex | kScopeInWord, 2)}), -1,
         "Pop :: Execution Engine"},
        // Noone reads as unset, which is reported first.
        {VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -4, kNoIndex | kScopeInWord, 2), -1, "not set before reading it."},
        // The chain of environments ends without the variable.
        {Join({PushI(1), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_INT, -12, kNoIndex | kScopeInWord, 3)}), -1,
         "Pop :: Execution Error - Variable set failed"},
    };
    ExpectErrors(cases);
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

// With the object model on, an unset variable can be pushed through scope -14 and the error waits
// until the value is used.
TEST_F(VariableInstructionTest, WithTheObjectModelUnsetValuesThrow) {
    // A global switch, so it is turned off again at the end for the tests that expect the plain
    // errors.
    g_ObjectModelEnabled = true;
    const auto pushUnset = VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -14, kNoIndex | kScopeInWord, 2);
    // The unset entry is pushed without an error and stays the result.
    EXPECT_EQ(Run(pushUnset).Kind(), VALUE_UNSET);
    // Discarding it, or storing it, throws; no try record in the run catches it.
    const ErrorCase cases[] = {
        {Join({pushUnset, {kPopzValue}}), 1,
         "Unable to find a handler for exception ReferenceError: DoPopNull : Could not find variable"},
        {Join({pushUnset, VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -7, kNoIndex | kScopeInWord, 2)}), 1,
         "Attempting to set variable"},
    };
    // The exit code is 1 here and not -1, because these are exceptions without a handler and not
    // errors reported by the interpreter itself.
    ExpectErrors(cases);
    // The refused store must leave the target slot as it was.
    EXPECT_EQ(Locals()->m_pSlots[2].Kind(), VALUE_UNSET);
    g_ObjectModelEnabled = false;
}

}  // namespace KW_LOCAL
}  // namespace
