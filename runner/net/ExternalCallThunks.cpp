/*
 * Calls a function known only by address with an argument list chosen at run time. C++ fixes a
 * call's signature at compile time, so templates generate one thunk for each supported pattern of
 * reals and texts, and constant tables hold them by index. Dispatch turns the argument count and
 * text mask into an index, and the thunk casts the address to the matching type and picks each
 * argument from the reals or the texts. The count must already lie in 0 to EXTERNAL_MAX_ARGUMENTS,
 * because nothing here checks it.
 */
#include "net/ExternalCallThunks.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "net/ExternalLibrary.h"

namespace {
namespace KW_LOCAL {

// Every thunk of one result type has this same signature, whatever it calls, which lets them share
// an array.
template <typename R>
using Thunk = R (*)(void* address, const double* reals, const char* const* texts);

template <bool IsText>
auto Slot(const double* reals, const char* const* texts, size_t i) {
    // The branch is settled at compile time because the two returns differ in type, and auto
    // allows only one.
    if constexpr (IsText)
        return texts[i];
    else
        return reals[i];
}

template <typename R, unsigned Mask, size_t... I>
R CallWith(void* address, [[maybe_unused]] const double* reals, [[maybe_unused]] const char* const* texts,
           std::index_sequence<I...>) {
    using Function = R (*)(std::conditional_t<((Mask >> I) & 1u) != 0, const char*, double>...);
    return reinterpret_cast<Function>(address)(Slot<((Mask >> I) & 1u) != 0>(reals, texts, I)...);
}

template <typename R, size_t Count, unsigned Mask>
R Call(void* address, const double* reals, const char* const* texts) {
    return CallWith<R, Mask>(address, reals, texts, std::make_index_sequence<Count>{});
}

// Pattern p of the mixed table: 0 the call without arguments, 1-2 one argument (real, text),
// 3-6 two, 7-14 three, 15-30 four; the mask's bit i says argument i is a text.
constexpr size_t CountOf(size_t p) { return p == 0 ? 0 : p < 3 ? 1 : p < 7 ? 2 : p < 15 ? 3 : 4; }
// For p = 5 the count is 2 and the mask is 5 + 1 - 4 = 2, so the second argument is the text.
constexpr unsigned MaskOf(size_t p) { return static_cast<unsigned>(p + 1 - (size_t{1} << CountOf(p))); }
constexpr size_t kMixedPatterns = 31;
constexpr size_t kRealsOnly = EXTERNAL_MAX_ARGUMENTS - EXTERNAL_MAX_MIXED_ARGUMENTS;  // 5 to 16 reals

template <typename R, size_t... P>
constexpr std::array<Thunk<R>, kMixedPatterns> MixedThunks(std::index_sequence<P...>) {
    return {&Call<R, CountOf(P), MaskOf(P)>...};
}
template <typename R, size_t... N>
constexpr std::array<Thunk<R>, kRealsOnly> RealThunks(std::index_sequence<N...>) {
    // N = 0 is the thunk for five reals; the zero mask makes every argument a real.
    return {&Call<R, N + EXTERNAL_MAX_MIXED_ARGUMENTS + 1, 0u>...};
}

template <typename R>
R Dispatch(void* address, int count, unsigned mask, const double* reals, const char* const* texts) {
    static constexpr auto kMixed = MixedThunks<R>(std::make_index_sequence<kMixedPatterns>{});
    static constexpr auto kReals = RealThunks<R>(std::make_index_sequence<kRealsOnly>{});
    if (count <= EXTERNAL_MAX_MIXED_ARGUMENTS) {
        // Inverse of CountOf and MaskOf: count 2 with mask 2 gives 4 - 1 + 2 = 5. Bits above the
        // count are cut off so they can't shift the index into another group.
        const size_t pattern = (size_t{1} << count) - 1 + (mask & ((1u << count) - 1));
        return kMixed[pattern](address, reals, texts);
    }
    // Five arguments give index 0. The mask is ignored here, so a text among more than four
    // arguments has to be refused when the function is defined.
    return kReals[static_cast<size_t>(count - EXTERNAL_MAX_MIXED_ARGUMENTS - 1)](address, reals, texts);
}

static_assert(CountOf(30) == 4 && MaskOf(30) == 15 && MaskOf(15) == 0 && MaskOf(2) == 1);

}  // namespace KW_LOCAL
}  // namespace

double ExternalCall_Real(void* address, int count, unsigned mask, const double* reals, const char* const* texts) {
    return KW_LOCAL::Dispatch<double>(address, count, mask, reals, texts);
}

const char* ExternalCall_Text(void* address, int count, unsigned mask, const double* reals, const char* const* texts) {
    return KW_LOCAL::Dispatch<const char*>(address, count, mask, reals, texts);
}
