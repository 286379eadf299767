// The text form of numbers as values print them, written into a field the caller provides: a
// real equal to its truncation to a 64-bit integer as that integer's decimal digits (so -0 is
// "0"), NaN as "NaN", any other real with two decimals as printf's "%.2f" writes it; an int32 or
// int64 as its decimal digits. Integers are converted digit pair by digit pair, without printf.
#pragma once
#include <cstdint>

// Room for any text NumberText_Real writes, its NUL included ("%.2f" of the largest real is
// 313 characters).
constexpr int32_t kNumberTextRoom = 512;
// Room for the digits of any 64-bit integer with its sign and NUL.
constexpr int32_t kIntegerTextRoom = 24;

// Writes the integer's digits, a minus sign first when it is negative, and a NUL; answers the
// length. `out` holds kIntegerTextRoom bytes.
int32_t NumberText_Integer(int64_t value, char* out);
// Writes the real's text form and a NUL; answers the length. `out` holds kNumberTextRoom bytes.
int32_t NumberText_Real(double value, char* out);
