// The handlers of the operator instructions (arithmetic, bitwise, shifts, unary, conversion,
// comparison) and of with blocks, as the dispatch table holds them.
#pragma once
#include <cstdint>

struct VMFrame;

#define KW_VM_HANDLER(name) uint8_t* name(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
KW_VM_HANDLER(DoConv);
KW_VM_HANDLER(DoMul);
KW_VM_HANDLER(DoDiv);
KW_VM_HANDLER(DoRem);
KW_VM_HANDLER(DoMod);
KW_VM_HANDLER(DoAdd);
KW_VM_HANDLER(DoSub);
KW_VM_HANDLER(DoAnd);
KW_VM_HANDLER(DoOr);
KW_VM_HANDLER(DoXor);
KW_VM_HANDLER(DoNeg);
KW_VM_HANDLER(DoNot);
KW_VM_HANDLER(DoShl);
KW_VM_HANDLER(DoShr);
KW_VM_HANDLER(DoSet);
KW_VM_HANDLER(DoPushEnv);
KW_VM_HANDLER(DoPopEnv);
#undef KW_VM_HANDLER
