// The string built-ins of the maths family. Positions count characters from 1, except in the
// byte built-ins, which count bytes from 1.
#pragma once
#include "storage/MathFunctions.h"

// Case mapping of one character code under the user's default locale (a UTF-8 locale; the
// built-in C.UTF-8 rules when the user's locale is not one). The process locale is never
// switched: the mapping uses its own locale object, safe on any thread.
uint16_t String_LowerCode(uint16_t code);
uint16_t String_UpperCode(uint16_t code);

KW_MATH_HANDLER(F_Chr);
KW_MATH_HANDLER(F_AnsiChar);
KW_MATH_HANDLER(F_Ord);
KW_MATH_HANDLER(F_StringLength);
KW_MATH_HANDLER(F_StringPos);
KW_MATH_HANDLER(F_StringCopy);
KW_MATH_HANDLER(F_StringCharAt);
KW_MATH_HANDLER(F_StringOrdAt);
KW_MATH_HANDLER(F_StringByteLength);
KW_MATH_HANDLER(F_StringByteAt);
KW_MATH_HANDLER(F_StringSetByteAt);
KW_MATH_HANDLER(F_StringDelete);
KW_MATH_HANDLER(F_StringInsert);
KW_MATH_HANDLER(F_StringLower);
KW_MATH_HANDLER(F_StringUpper);
KW_MATH_HANDLER(F_StringRepeat);
KW_MATH_HANDLER(F_StringLetters);
KW_MATH_HANDLER(F_StringDigits);
KW_MATH_HANDLER(F_StringLettersDigits);
KW_MATH_HANDLER(F_StringReplace);
KW_MATH_HANDLER(F_StringReplaceAll);
KW_MATH_HANDLER(F_StringCount);
