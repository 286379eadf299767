#include "core/NumberText.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
namespace KW_LOCAL {

// "00", "01", ..., "99": the two digits of each number below 100.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

}  // namespace KW_LOCAL
}  // namespace

int32_t NumberText_Integer(int64_t value, char* out) {
    using namespace KW_LOCAL;
    // The digits are written from the end of a field of their own, two at a time; the
    // magnitude is unsigned so that the lowest integer has one too.
    char digits[20];
    char* const end = digits + sizeof digits;
    char* p = end;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    while (magnitude >= 100) {
        const size_t pair = static_cast<size_t>(magnitude % 100);
        magnitude /= 100;
        p -= 2;
        std::memcpy(p, &kDigitPairs[2 * pair], 2);
    }
    if (magnitude >= 10) {
        p -= 2;
        std::memcpy(p, &kDigitPairs[2 * static_cast<size_t>(magnitude)], 2);
    } else {
        *--p = static_cast<char>('0' + magnitude);
    }
    int32_t length = 0;
    if (value < 0) out[length++] = '-';
    const auto count = static_cast<int32_t>(end - p);
    std::memcpy(out + length, p, static_cast<size_t>(count));
    length += count;
    out[length] = '\0';
    return length;
}

int32_t NumberText_Real(double value, char* out) {
    if (std::isnan(value)) {
        std::memcpy(out, "NaN", 4);
        return 3;
    }
    // -2^63 is a whole 64-bit integer; 2^63 is one past the largest.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
        const auto whole = static_cast<int64_t>(value);
        if (static_cast<double>(whole) == value) return NumberText_Integer(whole, out);
    }
    const int length = std::snprintf(out, static_cast<size_t>(kNumberTextRoom), "%.2f", value);
    if (length < 0) {
        out[0] = '\0';
        return 0;
    }
    return length < kNumberTextRoom ? length : kNumberTextRoom - 1;
}
