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

// The folder named by KW_FUZZ_SEEDS_OUT, empty when the variable is not set. A target that
// writes its own seeds does so in LLVMFuzzerInitialize when the folder is given, then ends.
std::string Fuzz_SeedFolder();
void Fuzz_WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes);
void Fuzz_WriteSeed(const std::string& folder, const std::string& name, const std::string& text);

// A copy of the input with a zero byte after it, for the parsers that take a text.
std::string Fuzz_Text(const uint8_t* data, size_t size);
