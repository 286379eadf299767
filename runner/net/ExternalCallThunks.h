// Calls of a library function through a typed function pointer chosen by the argument pattern:
// 0 to 4 arguments each a real or a text (31 patterns), or 5 to 16 reals; the result a real or
// a text pointer.
#pragma once

// The argument slots: reals[i] is used for a real argument, texts[i] for a text one.
double ExternalCall_Real(void* address, int argumentCount, unsigned textMask, const double* reals,
                         const char* const* texts);
const char* ExternalCall_Text(void* address, int argumentCount, unsigned textMask, const double* reals,
                              const char* const* texts);
