// Writing 8-bit RGBA PNG files through libpng.
#pragma once
#include <cstdint>

// Writes width × height pixels (rows of red, green, blue, alpha bytes, top row first) as a
// PNG file under the save-area form of the name. The file is replaced whole: it is written
// to a temporary name and renamed over the old one, so a failure keeps the old file. False
// (logged) when the name is refused, libpng fails or the file cannot be written.
bool write_png_file(const char* name, const void* pixels, int32_t width, int32_t height);

// Encodes the same PNG into a new memory-manager block (the caller frees it); null on
// failure (logged). The size goes to *size.
uint8_t* PNG_EncodeRGBA(const void* pixels, int32_t width, int32_t height, int64_t* size);
