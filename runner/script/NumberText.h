// The decimal text the object model prints for a number: the shortest digits that read back
// to the same double (ties between shortest candidates go to the nearest, then the even one),
// laid out in fixed notation, or in exponential notation when the point would lie 6 or more
// places before the first digit or more than 20 places beyond the last one.
#pragma once
#include <cstddef>

// Writes the text with its NUL; the position of the NUL, or null when the buffer is too small
// (256 bytes always suffice). NaN gives "NaN", the infinities "Infinity" and "-Infinity",
// the zeros "0" and "-0".
char* DoubleToText(char* buffer, double value, size_t size);
