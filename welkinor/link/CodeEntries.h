// Scripts called through the code table the runner took, by their code index. The application
// reaches a script this way when its module may still be a placeholder (whose own run-time
// error is raised only when the call is reached) or when a test stands in for it; every other
// script is called directly by its function.
//
//     load_sky(p);                  CallEntryValues(entry::load_sky, self, other, &call, &p);
//     update_gui();                 CallEntry(entry::update_gui, self, other, &call);
#pragma once
#include <cstdint>

#include "core/CompiledCode.h"

namespace app::entry {

inline constexpr int32_t save_sky = 31;
inline constexpr int32_t load_sky = 32;
inline constexpr int32_t load_spyro2_sky = 48;
inline constexpr int32_t load_spyro1_sky = 50;
inline constexpr int32_t spyro_sky_get_type = 76;
inline constexpr int32_t scr_autosave = 77;
inline constexpr int32_t update_gui = 82;
inline constexpr int32_t tool_update_location = 84;

}  // namespace app::entry

namespace app {

// Runs the script of code entry `index` with the arguments; its result is left in the holder
// (freed first). An index that names no script of the link is reported and runs nothing.
inline DynValue* CallEntryArgs(int32_t index, CInstance* self, CInstance* other, DynValue* holder, int argc,
                               DynValue** args) {
    DynValue_Free(holder);
    DynValue_SetUndefinedRaw(holder);
    const CompiledLinkInfo& link = Compiled_GetLink();
    if (index < 0 || index >= link.codeEntryCount || !link.codeTable || !link.codeTable[index].script) {
        Runtime_Error("Call to code entry %d, which is no script", index);
        return holder;
    }
    return link.codeTable[index].script(self, other, holder, argc, args);
}

// The same with numeric arguments.
template <typename... N>
inline DynValue* CallEntry(int32_t index, CInstance* self, CInstance* other, DynValue* holder, N... numbers) {
    DynValue values[sizeof...(N) + 1] = {DynValue_Real(static_cast<double>(numbers))..., DynValue_Undefined()};
    DynValue* argv[sizeof...(N) + 1] = {};
    for (size_t i = 0; i < sizeof...(N); ++i) argv[i] = &values[i];
    return CallEntryArgs(index, self, other, holder, static_cast<int>(sizeof...(N)), argv);
}

// The same with value arguments (strings, arrays).
template <typename... V>
inline DynValue* CallEntryValues(int32_t index, CInstance* self, CInstance* other, DynValue* holder, V*... values) {
    DynValue* argv[sizeof...(V) + 1] = {static_cast<DynValue*>(values)..., nullptr};
    return CallEntryArgs(index, self, other, holder, static_cast<int>(sizeof...(V)), argv);
}

}  // namespace app
