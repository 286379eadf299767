// PNG files for texture pages: 8-bit RGBA, rows top first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kwdata {

// Encodes width × height pixels given as R, G, B, A bytes per pixel. Answers
// false (with a reason) for a bad size or when libpng fails.
bool EncodePngRGBA(int width, int height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& png,
                   std::string* error = nullptr);

// A page filled with one colour; empty when the size is bad.
std::vector<uint8_t> SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

}  // namespace kwdata
