/*
 * Turns a double into decimal text in two steps: ShortestDigits yields the significant digits and
 * the place of the point, then DoubleToText lays them out in fixed or exponential notation. The
 * text is built whole before the caller's buffer is touched, so a call that fails for lack of room
 * writes nothing.
 */
#include "script/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
namespace KW_LOCAL {

// The shortest round-trip digits d1..dk (no trailing zeros) and the point position n such
// that |value| = 0.d1..dk × 10^n. The standard library's shortest conversion is correctly
// rounded and picks the nearest of the shortest candidates.
void ShortestDigits(double magnitude, std::string* digits, int* pointPosition) {
    char text[64];
    // to_chars writes no NUL, so one is put at its end pointer for strchr and atoi to stop at.
    const auto r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    *r.ptr = '\0';
    const char* e = std::strchr(text, 'e');
    digits->clear();
    // 1500 comes as 1.5e+03: the digits become 15 and the point position 3 + 1 = 4, since 0.15 ×
    // 10^4 = 1500.
    for (const char* p = text; p < e; ++p)
        if (*p != '.') digits->push_back(*p);
    while (digits->size() > 1 && digits->back() == '0') digits->pop_back();
    *pointPosition = std::atoi(e + 1) + 1;
}

}  // namespace KW_LOCAL
}  // namespace

char* DoubleToText(char* buffer, double value, size_t size) {
    std::string text;
    if (std::isnan(value)) {
        text = "NaN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-Infinity" : "Infinity";
    } else if (value == 0.0) {
        text = std::signbit(value) ? "-0" : "0";
    } else {
        if (value < 0) text = "-";
        std::string digits;
        int n;
        KW_LOCAL::ShortestDigits(std::fabs(value), &digits, &n);
        const int k = static_cast<int>(digits.size());
        // 1e-7 has n = -6 and prints as 1e-7, while 1e-6 has n = -5 and stays fixed; 1e21 has n =
        // 22 > 1 + 20 and prints as 1e+21.
        if (n <= -6 || n > k + 20) {
            text += digits[0];
            if (k > 1) {
                text += '.';
                text.append(digits, 1, std::string::npos);
            }
            text += 'e';
            text += n - 1 < 0 ? "-" + std::to_string(1 - n) : "+" + std::to_string(n - 1);
        } else if (n >= 1) {
            if (k > n) {
                text.append(digits, 0, static_cast<size_t>(n));
                text += '.';
                text.append(digits, static_cast<size_t>(n), std::string::npos);
            } else {
                text += digits;
                text.append(static_cast<size_t>(n - k), '0');
            }
        } else {
            text += "0.";
            // 0.05 has the digit 5 and n = -1, so one zero follows the point.
            text.append(static_cast<size_t>(-n), '0');
            text += digits;
        }
    }
    if (!buffer || text.size() + 1 > size) return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer + text.size();
}
