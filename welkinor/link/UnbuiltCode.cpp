/*
 * Raises the error of a code entry that is still a placeholder, and tells placeholders from
 * written code. Each code index has its own instantiation of the placeholder templates, so the
 * function pointer in the table is enough to decide.
 */
#include "welkinor/link/UnbuiltCode.h"

#include <array>
#include <utility>

#include "welkinor/link/LinkRecord.h"

namespace {
namespace KW_LOCAL {

// Sizes the placeholder arrays; an index at or above it is answered with false.
constexpr size_t kEntries = 279;

template <size_t... I>
constexpr std::array<CompiledEventFunction, sizeof...(I)> EventPlaceholders(std::index_sequence<I...>) {
    return {&UnbuiltEventFunction<static_cast<int32_t>(I)>...};
}
template <size_t... I>
constexpr std::array<CompiledScriptFunction, sizeof...(I)> ScriptPlaceholders(std::index_sequence<I...>) {
    return {&UnbuiltScriptFunction<static_cast<int32_t>(I)>...};
}

}  // namespace KW_LOCAL
}  // namespace

void UnbuiltCode_Report(int32_t index) {
    const char* name = index >= 0 && index < WelkinorLink_CodeCount() ? WelkinorLink_CodeTable()[index].name : "?";
    StackTraceEntry trace(name, 1);
    Runtime_Error("%s is not built yet", name);
}

bool UnbuiltCode_IsPlaceholder(int32_t index) {
    using namespace KW_LOCAL;
    static constexpr auto events = EventPlaceholders(std::make_index_sequence<kEntries>());
    static constexpr auto scripts = ScriptPlaceholders(std::make_index_sequence<kEntries>());
    if (index < 0 || index >= WelkinorLink_CodeCount() || static_cast<size_t>(index) >= kEntries) return false;
    const CompiledCodeEntry& entry = WelkinorLink_CodeTable()[index];
    const size_t i = static_cast<size_t>(index);
    // Only the placeholder of the entry's own index counts: entry 5 holding the function made for
    // 6 gives false.
    return (entry.event && entry.event == events[i]) || (entry.script && entry.script == scripts[i]);
}
