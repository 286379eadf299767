// The references the debugger is given for arrays, script objects and pointer values: small
// opaque numbers (1 upward; 0 is none) that index a table of the records handed out, never
// addresses. The debugger sends them back unchanged to ask for an array's rows or an object's
// properties; a reference is decoded only while its record is alive.
//
// The table holds a counted reference on each array it hands out, so an array the debugger
// was shown stays readable until the table is cleared; objects are checked against the
// object registry when decoded. The debugger link clears the table when a debugger
// disconnects.
#pragma once
#include <cstdint>

struct SharedArray;
struct ZUObjectBase;

uint64_t DebugRef_OfArray(SharedArray* array);
uint64_t DebugRef_OfObject(ZUObjectBase* object);
uint64_t DebugRef_OfPointer(void* pointer);

// The array or object a reference names; null when it names none, or an object that is no
// longer registered.
SharedArray* DebugRef_Array(uint64_t reference);
ZUObjectBase* DebugRef_Object(uint64_t reference);

// Forgets every reference (releasing the arrays' counted references).
void DebugRef_Clear();
int32_t DebugRef_Count();
