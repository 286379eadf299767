// The object scopes of "push" and "pop": a property (-9) or an element (-10) of an object value
// on the value stack, and an argument of an enclosing call (-13). The variable handlers decode
// the operand and hand these scopes here.
#pragma once
#include <cstdint>

#include "core/DynValue.h"

struct VMFrame;

constexpr int32_t VM_SCOPE_PROPERTY = -9;
constexpr int32_t VM_SCOPE_ELEMENT = -10;
constexpr int32_t VM_SCOPE_ENCLOSING_ARGUMENT = -13;

// What a variable operand names: the scope, the variable id and the array index.
struct VMVariable {
    int32_t scope;
    int32_t id;
    int32_t index;
};

// The bytes of object (and key) values the scope takes from the stack beneath its operand:
// 16 for a property, 32 for an element, 0 for any other scope.
int32_t VM_ObjectOperandSize(int32_t scope);

// Reads the property or element of the object value at sp (the key lies under it) into entry:
// undefined when absent, or when a script exception was thrown. The object (and key) values
// are freed; answers the stack pointer past them.
uint8_t* VM_ReadObjectScope(const VMVariable& v, uint8_t* sp, DynValue* entry, VMFrame* frame);
// Stores a copy of the value into the property or element of the object value at objectAt
// (the key under it) and frees them. False only when the store failed in a way the caller
// reports; a store the object refuses is dropped, and thrown errors leave an exception pending.
bool VM_StoreObjectScope(const VMVariable& v, uint8_t* objectAt, const DynValue* value, VMFrame* frame);
// Frees the object (and key) values at objectAt without using them.
void VM_FreeObjectOperand(int32_t scope, uint8_t* objectAt);

// "push.v" of a named property (scope -9, no array index) of the object value on top, when the
// object's own property list holds it as a number or an object: the value takes the object's
// place, as the whole read leaves it. Null, with nothing done, for anything else.
uint8_t* VM_QuickPushProperty(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

// "pop.v.v" and "pop.i.v" of a named property (scope -9, no array index) of the object value
// on the stack (beneath the value, or above it for "pop.i.v"), when the value is a real and the
// object holds the property in its own list as a writable real and stores it the ordinary way:
// the property takes the value, keeping its attributes, as the whole store leaves it. Null,
// with nothing done, for anything else.
uint8_t* VM_QuickPopProperty(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

// Copies the argument the id names (bits 8-15: environments to go out from the locals, bits
// 0-7: the argument) into entry; an argument past those passed reads undefined. False when the
// chain of environments ends first, or that environment holds no arguments object.
bool VM_ReadEnclosingArgument(const VMVariable& v, VMFrame* frame, DynValue* entry);
// Stores a copy of the value as that argument; reports the missing environment itself.
void VM_StoreEnclosingArgument(const VMVariable& v, const DynValue* value, VMFrame* frame);

// "pop" delete of a property or element: pops the object (and key) at sp, calls the object's
// [[Delete]] and pushes its bool. Declare (second type 9) only pops them.
uint8_t* VM_DeleteObjectScope(const VMVariable& v, bool declare, uint8_t* sp, VMFrame* frame);
