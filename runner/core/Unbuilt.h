// Defaults of the hook entries whose subsystem is not part of this build yet. Reaching one
// raises the run-time error that names it, as an unbuilt built-in does, then answers the
// type's zero. An entry whose other side exists is installed by the program's start-up
// instead (kilnrun/Install*.cpp), and listed in its seam check.
//
//     bool (*get)(CInstance* instance, int32_t variable) = Unbuilt<"g_PhysicsVariableHooks.get">{};
#pragma once
#include <cstddef>
#include <type_traits>

// Raises "<name>: not available in this build".
void Unbuilt_Raise(const char* name);

template <size_t N>
struct UnbuiltName {
    char text[N];
    constexpr UnbuiltName(const char (&name)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = name[i];
    }
};

// Converts to a function pointer of any signature; each entry's default is its own function,
// so the start-up check tells it apart from an installed one.
template <UnbuiltName Name>
struct Unbuilt {
    template <typename R, typename... A>
    static R Call(A...) {
        Unbuilt_Raise(Name.text);
        if constexpr (!std::is_void_v<R>) return R{};
    }
    template <typename R, typename... A>
    using Function = R (*)(A...);
    template <typename R, typename... A>
    constexpr operator Function<R, A...>() const {
        return &Call<R, A...>;
    }
};
