// The runner's pseudo-random generator (WELL512a) and small text helpers.
#pragma once
#include <cstdint>

uint32_t Random_Seed(uint32_t seed);
uint32_t Random_GetSeed();
void Random_SetOldVersion(bool old);
uint32_t Random_Next();
double Random_Real(double x);
uint32_t Random_Int(int64_t n);

// The low byte of each UTF-16 unit, as a new memory-manager text.
char* String_WideToNarrow(const uint16_t* text);
float Math_FModFloat(float a, float b);
