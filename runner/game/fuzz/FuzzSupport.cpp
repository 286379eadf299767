#include "game/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include "core/Console.h"
#include "core/ProcessExit.h"
#include "core/RuntimeError.h"

namespace {
namespace KW_LOCAL {

struct QuietConsole : tagIConsole {
    void Output(const char*, ...) override {}
};

void ThrowOnExit(int code) { throw FuzzExit{code}; }
void IgnoreReport(const char*, bool) {}

}  // namespace KW_LOCAL
}  // namespace

void Fuzz_Setup() {
    using namespace KW_LOCAL;
    // Static because the global console pointers still hold its address after this function
    // returns.
    static QuietConsole console;
    g_pMainConsole = &console;
    g_pOutputConsole = &console;
    Process_SetExitInterceptor(ThrowOnExit);
    Runtime_SetErrorReporter(IgnoreReport);
}

void Fuzz_WriteSeedsWhenAsked(void (*write)(const std::string& folder)) {
    const char* folder = std::getenv("KW_FUZZ_SEEDS_OUT");
    // Unset or empty means a normal fuzzing run, so control goes back to the target.
    if (!folder || !*folder) return;
    write(folder);
    // No exit handlers: the tables the target set up are left to the process.
    std::_Exit(0);
}

void Fuzz_WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // A short write counts as failure; an empty seed passes, since 0 bytes written equals size 0.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

void Fuzz_WriteSeed(const std::string& folder, const std::string& name, const std::string& text) {
    Fuzz_WriteSeed(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// The explicit size keeps zero bytes inside the input.
std::string Fuzz_Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }
