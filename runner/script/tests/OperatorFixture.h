// Operands for operator-instruction tests: typed constants pushed by "push", variables held in
// local slots, string entries made from them, and the check of a run's returned value.
#pragma once
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "script/ScriptObject.h"
#include "script/tests/InterpreterFixture.h"

// The code that pushes one entry, and the entry's type.
struct Operand {
    std::vector<uint32_t> code;
    uint8_t type;
};

template <typename T>
std::vector<uint32_t> PushConstant(uint8_t type, T value) {
    uint32_t halves[2] = {0, 0};
    std::memcpy(halves, &value, sizeof value);
    std::vector<uint32_t> words = {Word(VM_OP_PUSH, type) | VM_EXTRA_OPERAND_BIT, halves[0]};
    if (sizeof value == 8) words.push_back(halves[1]);
    return words;
}

inline Operand D(double d) { return {PushConstant(VM_TYPE_DOUBLE, d), VM_TYPE_DOUBLE}; }
inline Operand I(int32_t i) { return {PushConstant(VM_TYPE_INT, i), VM_TYPE_INT}; }
inline Operand L(int64_t i) { return {PushConstant(VM_TYPE_LONG, i), VM_TYPE_LONG}; }
inline Operand B(int32_t b) { return {PushConstant(VM_TYPE_BOOL, b), VM_TYPE_BOOL}; }

// A two-operand instruction: left pushed first, right on top; the mode in bits 8-11, further
// word bits (such as bit 15) in extra.
inline std::vector<uint32_t> Binary(uint8_t opcode, const Operand& left, const Operand& right, int32_t mode = 0,
                                    uint32_t extra = 0) {
    std::vector<uint32_t> words = left.code;
    words.insert(words.end(), right.code.begin(), right.code.end());
    words.push_back(Word(opcode, right.type, left.type, static_cast<uint16_t>(mode << 8)) | extra);
    return words;
}

inline std::vector<uint32_t> Unary(uint8_t opcode, const Operand& operand, int32_t mode = 0) {
    std::vector<uint32_t> words = operand.code;
    words.push_back(Word(opcode, operand.type, 0, static_cast<uint16_t>(mode << 8)));
    return words;
}

// Appends "ret" of the type, which hands the run's result over as a value.
inline std::vector<uint32_t> Returning(std::vector<uint32_t> words, uint8_t type) {
    words.push_back(Word(VM_OP_RET, type));
    return words;
}

// What a run is expected to return: a kind and a number (compared with its sign; NaN matches
// any NaN), or a text.
struct Expected {
    uint32_t kind;
    double number = 0;
    const char* text = nullptr;
};

inline double NumberOf(const DynValue& v) {
    switch (v.Kind()) {
    case VALUE_INT32: return v.i32;
    case VALUE_INT64: return static_cast<double>(v.i64);
    default: return v.real;
    }
}

class OperatorTest : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        m_Locals = ZUObjectBase_NewEmpty(kSlots);
        m_Next = 0;
    }
    void TearDown() override {
        g_ObjectModelEnabled = false;
        InterpreterTest::TearDown();
    }

    // A variable operand: the value goes to the next local slot (which takes it over).
    Operand V(DynValue value) {
        EXPECT_LT(m_Next, kSlots);
        const int32_t slot = m_Next++;
        DynValue_Free(&m_Locals->m_pSlots[slot]);
        m_Locals->m_pSlots[slot] = value;
        return {PushLocal(slot), VM_TYPE_VARIABLE};
    }
    Operand VString(const char* text) { return V(String(text)); }
    Operand VInt32(int32_t i) {
        DynValue v = DynValue_Real(0);
        v.bits = 0;
        v.i32 = i;
        v.kind = VALUE_INT32;
        return V(v);
    }
    Operand VInt64(int64_t i) {
        DynValue v = DynValue_Real(0);
        v.i64 = i;
        v.kind = VALUE_INT64;
        return V(v);
    }
    Operand VKind(uint32_t kind) {
        DynValue v = DynValue_Undefined();
        v.kind = kind;
        return V(v);
    }
    Operand VKindReal(uint32_t kind, double real) {
        DynValue v = DynValue_Real(real);
        v.kind = kind;
        return V(v);
    }
    // A one-element array.
    Operand VArray() {
        DynValue array;
        DynValue_SetUndefinedRaw(&array);
        const double one = 1;
        DynValue_NewRealArray(&array, 1, &one);
        return V(array);
    }
    // An unset value ("push" of scope -14).
    static Operand Unset() {
        return {{Word(VM_OP_PUSH, VM_TYPE_VARIABLE, 0, static_cast<uint16_t>(-14)) | VM_EXTRA_OPERAND_BIT,
                 (1u << 31) | (1u << 29) | 100000u},
                VM_TYPE_VARIABLE};
    }
    // A string entry: a string variable converted by "conv.v.s".
    Operand S(const char* text) {
        Operand o = VString(text);
        o.code.push_back(Word(VM_OP_CONV, VM_TYPE_VARIABLE, VM_TYPE_STRING));
        o.type = VM_TYPE_STRING;
        return o;
    }

public:
    void Check(const char* name, const std::vector<uint32_t>& words, const Expected& e) {
        DynValue result = Run(words);
        EXPECT_EQ(result.Kind(), e.kind) << name;
        if (e.text) {
            EXPECT_EQ(Text(result), e.text) << name;
        } else if (std::isnan(e.number)) {
            EXPECT_TRUE(std::isnan(NumberOf(result))) << name;
        } else {
            EXPECT_EQ(NumberOf(result), e.number) << name;
            EXPECT_EQ(std::signbit(NumberOf(result)), std::signbit(e.number)) << name;
        }
        DynValue_Free(&result);
    }

    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        Expected expected;
    };
    void CheckAll(const std::vector<Case>& cases) {
        for (const Case& c : cases) Check(c.name, c.words, c.expected);
    }

protected:

    static constexpr int32_t kSlots = 96;
    int32_t m_Next = 0;
};
