// A family's names as a table, registered in its order.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/Builtins.h"

struct FamilyEntry {
    const char* name;
    BuiltinHandler handler;
    int argc;  // -1: any number
    uint8_t flag = 0;
};

template <size_t N>
void Family_Register(const FamilyEntry (&entries)[N]) {
    for (const FamilyEntry& e : entries) Function_Add(e.name, e.handler, e.argc, e.flag);
}
