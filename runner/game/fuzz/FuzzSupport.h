// What every fuzz target shares: the runner's consoles and error reports kept quiet, the end of
// the process turned into an exception the target catches, and the writing of seed files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Thrown instead of ending the process.
struct FuzzExit {
    int code;
};

// Quiet consoles, the exit interceptor and a silent error report; call once.
void Fuzz_Setup();

// A target that writes its own seeds calls this in LLVMFuzzerInitialize: when KW_FUZZ_SEEDS_OUT
// names a folder, the seeds are written there and the process ends.
void Fuzz_WriteSeedsWhenAsked(void (*write)(const std::string& folder));
void Fuzz_WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes);
void Fuzz_WriteSeed(const std::string& folder, const std::string& name, const std::string& text);

// A copy of the input with a zero byte after it, for the parsers that take a text.
std::string Fuzz_Text(const uint8_t* data, size_t size);
