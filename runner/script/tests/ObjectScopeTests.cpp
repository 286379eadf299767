// Push, pop and delete through the object scopes: properties (-9) and elements (-10) of an
// object value on the stack, and arguments of enclosing calls (-13).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Variables.h"
#include "script/ArrayObjects.h"
#include "script/ElementStore.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/tests/InterpreterFixture.h"

namespace {
namespace KW_LOCAL {

// Flags for an operand that has no array index on the stack and whose scope stands in the
// instruction word. Without kScopeInWord the scope is taken from the stack.
constexpr uint32_t kInWord = kNoIndex | kScopeInWord;
const uint32_t kRet = Word(VM_OP_RET, VM_TYPE_VARIABLE);
const uint32_t kPopz = Word(VM_OP_POPZ, VM_TYPE_VARIABLE);

// Locals: slot 0 holds 7, slot 1 holds 8, slot 2 the object, slot 3 a key.
const std::vector<uint32_t> kObject = PushLocal(2);
const std::vector<uint32_t> kKey = PushLocal(3);
// Expects the object on top of the stack and leaves the value read. Name 0 is "x" and 1 is "y",
// matching the ids that SetUp checks.
std::vector<uint32_t> ReadProperty(int32_t name) { return VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -9, kInWord, name); }
// Expects the value pushed first and the object on top of it.
std::vector<uint32_t> StoreProperty(int32_t name) {
    return VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -9, kInWord, name);
}
// A store into element 2 of the array property "y" (the index on top, then the object).
const std::vector<uint32_t> kElementOfY = VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -9, kScopeInWord, 1);
// Expects the key first and the object on top. The key alone names the property: the operand's 0
// doesn't mean "x" here, as the store by the text key "y" shows.
const std::vector<uint32_t> kReadElement = VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -10, kInWord, 0);
// Takes three entries, pushed in the order value, key, object.
const std::vector<uint32_t> kStoreElement = VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, -10, kInWord, 0);
// Argument a of the environment d out from the locals.
std::vector<uint32_t> Argument(uint8_t opcode, int32_t out, int32_t a) {
    // The argument number fills the low eight bits and the number of environments to step out lies
    // above them: one out, argument 3 gives 1 * 256 + 3 = 259. An argument number above 255 would
    // spill into the depth.
    const uint32_t id = static_cast<uint32_t>(out << 8 | a);
    // Only a pop has a second type, that of the value it stores. The scope is cut to 16 bits, so
    // -13 is written as 65523, and the extra bit announces the operand word that follows.
    return {Word(opcode, VM_TYPE_VARIABLE, opcode == VM_OP_POP ? VM_TYPE_VARIABLE : 0, static_cast<uint16_t>(-13)) |
                VM_EXTRA_OPERAND_BIT,
            kInWord | id};
}

// Runs hand-built words with the object model switched on. That flag is global, so it is cleared
// after each test to keep it from reaching others.
class ObjectScopeTest : public InterpreterTest {
public:
    void SetUp() override {
        InterpreterTest::SetUp();
        g_ObjectModelEnabled = true;
        // The words name "x" and "y" by their ids.
        ASSERT_EQ(VariableName_FindOrAddUser("x"), 100000);
        // "y" gets this id only if "x" was added just before it in a table with no other user
        // names. With other ids the words would name the wrong variables, so the test stops here.
        ASSERT_EQ(VariableName_FindOrAddUser("y"), 100001);
    }
    void TearDown() override {
        g_ObjectModelEnabled = false;
        InterpreterTest::TearDown();
    }
    // Frees what the slot held and then takes over the value without adding a reference, so the
    // caller must not free it as well. Values set this way last over several runs.
    void SetLocal(int32_t slot, const DynValue& value) {
        DynValue_Free(&Locals()->m_pSlots[slot]);
        Locals()->m_pSlots[slot] = value;
    }
    // The value's own flags double as the property's attributes, so Real(5, 7) gives both the
    // number 5 and the attributes 7.
    static void SetProperty(ZUObjectBase* o, const char* name, const DynValue& v) { o->SetValueProperty(name, &v, v.flags); }
};

// The native routines the accessor and delete cases call record what they were given.
ZUObjectBase* g_GetterSelf = nullptr;
// Set to 0 before each table case, so 0 means the setter didn't run and -1 that it ran without an
// argument.
double g_SetterValue = 0;
// Keeps the object it was called on, which tells the object being read from the prototype that
// holds the accessor.
void Getter(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    g_GetterSelf = self;
    *result = DynValue_Real(42);
}
void Setter(DynValue*, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    g_SetterValue = argc > 0 ? args[0].real : -1;
}

// Each row runs its words on a fresh object in slot 2. Attribute bits are 1 for enumerable, 2 for
// configurable and 4 for writable, so 7 sets all three, while 1 is read-only and 4 is writable but
// hidden and fixed.
TEST_F(ObjectScopeTest, PropertiesAndElementsReadAndStore) {
    // Both callbacks may be null. The result number is compared only when the expected kind is
    // VALUE_REAL, so rows that expect undefined carry a 0 that isn't looked at.
    struct Case {
        const char* name;
        std::function<void(ObjectScopeTest&, ZUObjectBase*)> prepare;
        std::vector<uint32_t> words;
        uint32_t kind;
        double result;
        std::function<void(ZUObjectBase*)> check;
    };
    const Case cases[] = {
        {"an own property", []([[maybe_unused]] auto& t, ZUObjectBase* o) { SetProperty(o, "x", Real(5, 7)); },
         Join({kObject, ReadProperty(0), {kRet}}), VALUE_REAL, 5, nullptr},
        {"an inherited property",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) {
             // The object has no "y" of its own, so the read must follow [[Prototype]] to find the
             // 6.
             ZUObjectBase* proto = Ordinary();
             SetProperty(proto, "y", Real(6, 7));
             o->SetObjectProperty("[[Prototype]]", proto, 0);
         },
         Join({kObject, ReadProperty(1), {kRet}}), VALUE_REAL, 6, nullptr},
        {"a missing property reads undefined", nullptr, Join({kObject, ReadProperty(0), {kRet}}), VALUE_UNDEFINED, 0,
         nullptr},
        {"the variable slot when no property has the name",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) { o->m_pSlots[1] = DynValue_Real(3); },
         Join({kObject, ReadProperty(1), {kRet}}), VALUE_REAL, 3, nullptr},
        {"an accessor runs its getter on the object read",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) {
             // The accessor sits on the prototype but the read starts at the object, and the
             // getter must receive the object. Passing the holder would break getters that use the
             // object's own state.
             ZUObjectBase* proto = Ordinary();
             SetProperty(proto, "x", Accessor(NativeFunction(Getter), nullptr, 0));
             o->SetObjectProperty("[[Prototype]]", proto, 0);
         },
         Join({kObject, ReadProperty(0), {kRet}}), VALUE_REAL, 42,
         [](ZUObjectBase* o) { EXPECT_EQ(g_GetterSelf, o); }},
        {"an element by a text key is the property",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) {
             SetProperty(o, "x", Real(9, 7));
             t.SetLocal(3, String("x"));
         },
         Join({kKey, kObject, kReadElement, {kRet}}), VALUE_REAL, 9, nullptr},
        {"a number key names the property of its text",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) {
             // The object isn't an array, so the number key 2 is turned into the text "2" and
             // looked up like any other name.
             SetProperty(o, "2", Real(4, 7));
             t.SetLocal(3, DynValue_Real(2));
         },
         Join({kKey, kObject, kReadElement, {kRet}}), VALUE_REAL, 4, nullptr},
        {"a new property is enumerable, configurable and writable",
         nullptr, Join({PushLocal(0), kObject, StoreProperty(0), kObject, ReadProperty(0), {kRet}}), VALUE_REAL, 7,
         [](ZUObjectBase* o) { EXPECT_EQ(Stored(o, "x").flags & JS_ATTRIBUTE_BITS, 7u); }},
        {"a store keeps the attributes of the property",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) { SetProperty(o, "x", Real(1, 4)); },
         Join({PushLocal(1), kObject, StoreProperty(0), kObject, ReadProperty(0), {kRet}}), VALUE_REAL, 8,
         [](ZUObjectBase* o) { EXPECT_EQ(Stored(o, "x").flags & JS_ATTRIBUTE_BITS, 4u); }},
        {"a read-only property is left alone",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) { SetProperty(o, "x", Real(1, 1)); },
         Join({PushLocal(1), kObject, StoreProperty(0), kObject, ReadProperty(0), {kRet}}), VALUE_REAL, 1, nullptr},
        {"an object that is not extensible gains no property",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) { o->SetBoolProperty("[[Extensible]]", false, 0); },
         Join({PushLocal(1), kObject, StoreProperty(0), kObject, ReadProperty(0), {kRet}}), VALUE_UNDEFINED, 0,
         [](ZUObjectBase* o) { EXPECT_EQ(JS_OwnEntry(o, "x"), nullptr); }},
        {"an inherited setter runs and nothing is added",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) {
             // The store of 8 must find the prototype's setter before it adds anything. The words
             // then push local 0 only to have a value to return, hence the expected 7.
             ZUObjectBase* proto = Ordinary();
             SetProperty(proto, "x", Accessor(nullptr, NativeFunction(Setter), 0));
             o->SetObjectProperty("[[Prototype]]", proto, 0);
         },
         Join({PushLocal(1), kObject, StoreProperty(0), PushLocal(0), {kRet}}), VALUE_REAL, 7,
         [](ZUObjectBase* o) {
             EXPECT_EQ(g_SetterValue, 8);
             EXPECT_EQ(JS_OwnEntry(o, "x"), nullptr);
         }},
        {"a set variable slot takes the store and keeps its attributes",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) { o->m_pSlots[1] = Real(3, PROP_WRITABLE); },
         Join({PushLocal(0), kObject, StoreProperty(1), kObject, ReadProperty(1), {kRet}}), VALUE_REAL, 7,
         [](ZUObjectBase* o) {
             // "y" has the second id, so it maps to variable slot 1. The number changes from 3 to
             // 7, while the flags stay at writable alone.
             EXPECT_EQ(o->m_pSlots[1].real, 7);
             EXPECT_EQ(o->m_pSlots[1].flags & JS_ATTRIBUTE_BITS, PROP_WRITABLE);
         }},
        {"a read-only variable slot is left alone",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) { o->m_pSlots[1] = Real(3, PROP_ENUMERABLE | PROP_CONFIGURABLE); },
         Join({PushLocal(0), kObject, StoreProperty(1), kObject, ReadProperty(1), {kRet}}), VALUE_REAL, 3, nullptr},
        {"an accessor in a variable slot runs its setter",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) {
             // The writable bit is missing on purpose: it guards plain values, and a store to an
             // accessor runs the setter regardless.
             o->m_pSlots[1] = Accessor(nullptr, NativeFunction(Setter), PROP_ENUMERABLE);
         },
         Join({PushLocal(0), kObject, StoreProperty(1), PushLocal(1), {kRet}}), VALUE_REAL, 8,
         [](ZUObjectBase* o) {
             EXPECT_EQ(g_SetterValue, 7);
             // The slot must still hold the accessor, as the 7 went to the setter and did not
             // overwrite it.
             EXPECT_TRUE(JS_IsAccessorValue(&o->m_pSlots[1]));
         }},
        {"an element stored through a writable variable slot",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) { o->m_pSlots[1] = Real(3, 7); },
         Join({PushLocal(0), kObject, PushI(2), kElementOfY, PushLocal(0), {kRet}}), VALUE_REAL, 7,
         [](ZUObjectBase* o) {
             // The index 2 is taken from the stack, on top of the object. Storing an element into
             // the plain number 3 replaces it with an array, which inherits the slot's attributes
             // 7.
             EXPECT_EQ(o->m_pSlots[1].Kind(), VALUE_ARRAY);
             EXPECT_EQ(o->m_pSlots[1].flags & JS_ATTRIBUTE_BITS, 7u);
         }},
        {"an element stored through a read-only variable slot is dropped",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) { o->m_pSlots[1] = Real(3, PROP_ENUMERABLE); },
         Join({PushLocal(0), kObject, PushI(2), kElementOfY, kObject, ReadProperty(1), {kRet}}), VALUE_REAL, 3,
         nullptr},
        {"an element stored through a read-only listed property is dropped",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) { SetProperty(o, "y", Real(3, PROP_ENUMERABLE)); },
         Join({PushLocal(0), kObject, PushI(2), kElementOfY, kObject, ReadProperty(1), {kRet}}), VALUE_REAL, 3,
         nullptr},
        {"pop.i.i takes the value from the top, then the object",
         nullptr,
         Join({kObject, PushI(12), VarOp(VM_OP_POP, VM_TYPE_INT, VM_TYPE_INT, -9, kInWord, 0), kObject, ReadProperty(0),
               {kRet}}),
         VALUE_REAL, 12, nullptr},
        {"an element store by a text key",
         []([[maybe_unused]] auto& t, ZUObjectBase* o) { t.SetLocal(3, String("y")); },
         Join({PushLocal(0), kKey, kObject, kStoreElement, kObject, ReadProperty(1), {kRet}}), VALUE_REAL, 7, nullptr},
    };
    for (const Case& c : cases) {
        ZUObjectBase* o = Ordinary();
        // The object goes into its slot before prepare runs, so prepare can change it in place or
        // fill the key in slot 3.
        SetLocal(2, JS_ObjectValue(o));
        g_GetterSelf = nullptr;
        g_SetterValue = 0;
        if (c.prepare) c.prepare(*this, o);
        DynValue result = Run(c.words);
        // Rows whose store is refused must also end without a pending exception: the words drop
        // such stores silently.
        EXPECT_FALSE(g_JSException.pendingFlag) << c.name;
        EXPECT_EQ(result.Kind(), c.kind) << c.name;
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.real, c.result) << c.name;
        }
        if (c.check) c.check(o);
        DynValue_Free(&result);
    }
}

TEST_F(ObjectScopeTest, ArrayElementsAndPrimitiveOperands) {
    // The elements of an array by number keys, through both instructions.
    DynValue array = JS_Unset();
    // Two holes to start with, so index 1 can be stored while index 0 stays a hole for the later
    // read.
    ASSERT_TRUE(JS_NewArrayOfLength(&array, 2));
    SetLocal(2, array);
    SetLocal(3, DynValue_Real(1));
    // The words push 8, the key 1 and the object, store, then push key and object again and read
    // the same element back.
    EXPECT_EQ(Run(Join({PushLocal(1), kKey, kObject, kStoreElement, kKey, kObject, kReadElement, {kRet}})).real, 8);
    // The slot and this variable refer to the same array, so the elements can be checked here.
    // They live in a separate store object, where element 1 is slot 1.
    ZUObjectBase* store = ElementStore_Of(JS_ObjectOf(&array));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->m_pSlots[1].real, 8);
    // A hole reads undefined.
    SetLocal(3, DynValue_Real(0));
    EXPECT_EQ(Run(Join({kKey, kObject, kReadElement, {kRet}})).Kind(), VALUE_UNDEFINED);

    // A string operand is converted to an object; the text stays shared with the local.
    SetLocal(2, String("abc"));
    // Remembered before the run, so the count can be read from the same text afterwards.
    SharedText* text = Locals()->m_pSlots[2].str;
    Run(Join({kObject, ReadProperty(0), {kPopz}}));
    // Only the local's reference may remain. A 2 would mean the temporary object kept its hold on
    // the text, and a 0 that the local's own reference had been dropped.
    EXPECT_EQ(text->refCount, 1);
}

TEST_F(ObjectScopeTest, DeleteCallsTheObjectsDeleteRoutine) {
    // A second type of 8 turns the pop into a delete. It takes no value, only the object (and the
    // key for -10), and leaves a bool that ret returns.
    const auto deleteProperty = VarOp(VM_OP_POP, VM_TYPE_VARIABLE, 8, -9, kInWord, 0);
    const auto deleteElement = VarOp(VM_OP_POP, VM_TYPE_VARIABLE, 8, -10, kInWord, 0);
    struct Case {
        const char* name;
        uint32_t attributes;
        std::vector<uint32_t> words;
        bool deleted;
    } cases[] = {
        {"a configurable property goes", 7, Join({kObject, deleteProperty, {kRet}}), true},
        {"one that is not configurable stays", 5, Join({kObject, deleteProperty, {kRet}}), false},
        {"by the key's text", 7, Join({kKey, kObject, deleteElement, {kRet}}), true},
    };
    // Set once for the whole table, as no row changes slot 3. Only the row that deletes by key
    // reads it.
    SetLocal(3, String("x"));
    // Attributes 5 are enumerable and writable without the configurable bit 2, which is what makes
    // the delete answer false.
    for (const auto& c : cases) {
        ZUObjectBase* o = Ordinary();
        SetProperty(o, "x", Real(1, c.attributes));
        SetLocal(2, JS_ObjectValue(o));
        const DynValue result = Run(c.words);
        EXPECT_EQ(result.Kind(), VALUE_BOOL) << c.name;
        EXPECT_EQ(result.real, c.deleted ? 1 : 0) << c.name;
        // The answer and the object must agree: the entry is gone exactly when the delete returned
        // true.
        EXPECT_EQ(JS_OwnEntry(o, "x") == nullptr, c.deleted) << c.name;
    }
}

TEST_F(ObjectScopeTest, ArgumentsOfEnclosingCalls) {
    // The locals' environment holds the arguments (10, 20); the one outside it (30).
    const auto arguments = [](std::vector<double> values) {
        // Builds an arguments object from plain numbers, with the count taken from the list.
        std::vector<DynValue> args;
        for (double v : values) args.push_back(DynValue_Real(v));
        DynValue out = JS_Unset();
        JS_MakeArgumentsObject(&out, nullptr, static_cast<int32_t>(args.size()), args.data(), true);
        return out;
    };
    // Scope -13 looks for the arguments in slot 0 of an environment, so this replaces the number
    // the fixture keeps there.
    SetLocal(0, arguments({10, 20}));
    ZUObjectBase* outer = ZUObjectBase_NewEmpty(2);
    outer->m_pSlots[0] = arguments({30});
    // The link makes outer the environment one step out, where depth 1 finds its argument 30.
    Locals()->m_pLink = outer;
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        uint32_t kind;
        double result;
    } cases[] = {
        {"an argument of the own call", Join({Argument(VM_OP_PUSH, 0, 1), {kRet}}), VALUE_REAL, 20},
        {"an argument one environment out", Join({Argument(VM_OP_PUSH, 1, 0), {kRet}}), VALUE_REAL, 30},
        {"one past those passed reads undefined", Join({Argument(VM_OP_PUSH, 1, 3), {kRet}}), VALUE_UNDEFINED, 0},
        {"a store replaces the argument",
         Join({PushLocal(1), Argument(VM_OP_POP, 1, 0), Argument(VM_OP_PUSH, 1, 0), {kRet}}), VALUE_REAL, 8},
    };
    // The rows share both environments, so their order matters: the last one overwrites the 30
    // that the second one reads.
    for (const auto& c : cases) {
        const DynValue result = Run(c.words);
        EXPECT_EQ(result.Kind(), c.kind) << c.name;
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.real, c.result) << c.name;
        }
    }
    // Looks into the arguments object itself, to show that the store changed it and not just what
    // a later push returns.
    EXPECT_EQ(ElementStore_Of(JS_ObjectOf(&outer->m_pSlots[0]))->m_pSlots[0].real, 8);

    // Only depths 0 and 1 exist, so depth 2 runs off the end of the chain. The pop's message gives
    // the argument first and the depth second, here 1 and 2.
    const ErrorCase errors[] = {
        {Join({PushLocal(1), Argument(VM_OP_POP, 2, 1)}), -1, "Unable to find any instance for argument scope '1 / 2'"},
        {Argument(VM_OP_PUSH, 2, 1), -1, "Push :: Execution Error - Variable Get -13"},
    };
    ExpectErrors(errors);
    // Takes back the link this test made before the fixture's teardown handles the locals.
    Locals()->m_pLink = nullptr;
}

// The words carry scope 0 and leave out kScopeInWord, so the pushed -9 or -10 is used as the
// scope. Push, store and delete must each refuse it.
TEST_F(ObjectScopeTest, AScopeReadOffTheStackNamesNoObject) {
    // Scopes -9 and -10 take an object (and key) the code put on the stack; read off the stack
    // (the operand's bit 29 clear) they name none, and nothing beneath is taken for one.
    const ErrorCase cases[] = {
        {Join({PushI(-9), VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, 0, kNoIndex, 0)}), -1,
         "Push :: Execution Error - Variable references invalid object (-9)"},
        {Join({PushLocal(1), PushI(-10), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, VM_TYPE_VARIABLE, 0, kNoIndex, 0)}), -1,
         "Pop :: Execution Error - Variable references invalid object (-10)"},
        {Join({PushI(-9), VarOp(VM_OP_POP, VM_TYPE_VARIABLE, 8, 0, kNoIndex, 0)}), -1,
         "Pop :: Execution Error - Variable references invalid object (-9)"},
    };
    ExpectErrors(cases);
}

// Three kinds of non-object behave differently: reading from undefined or null is a TypeError,
// while an unset operand gives a ReferenceError, for a read as well as for a delete.
TEST_F(ObjectScopeTest, OperandsThatNameNoObjectThrow) {
    // push.l reports an unset slot; push of scope -7 pushes it with the object model.
    const auto unset = VarOp(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, -7, kInWord, 3);
    const ErrorCase cases[] = {
        {Join({PushLocal(2), ReadProperty(0)}), 1,
         "Unable to find a handler for exception TypeError: Variable "},
        {Join({unset, ReadProperty(0)}), 1, "ReferenceError: Variable "},
        {Join({PushLocal(1), PushLocal(2), StoreProperty(0)}), 1, ".x(100000, -2147483648) cannot be resolved."},
        {Join({PushLocal(0), ReadProperty(0)}), 1, "TypeError: unable to convert to object"},
        {Join({unset, VarOp(VM_OP_POP, VM_TYPE_VARIABLE, 8, -9, kInWord, 0)}), 1,
         "ReferenceError: Cannot find variable to delete"},
    };
    // Slot 2 undefined, slot 3 unset, slot 0 null.
    SetLocal(2, DynValue_Undefined());
    SetLocal(3, JS_Unset());
    DynValue null = JS_Unset();
    null.kind = VALUE_NULL;
    SetLocal(0, null);
    // The table was built before the slots were filled, which works because the words hold slot
    // numbers and the values are fetched only when they run.
    ExpectErrors(cases);
}

}  // namespace KW_LOCAL
}  // namespace
