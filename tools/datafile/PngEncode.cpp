/*
 * Turns raw RGBA pixels into a PNG held in memory, using libpng. EncodePngRGBA checks the size,
 * points libpng at the caller's rows and lets AppendData collect the output in the caller's
 * vector. Errors inside libpng come back through setjmp, where the partial output is dropped.
 * SolidPng builds a one-colour pixel buffer and passes it through the same encoder.
 */
#include "tools/datafile/PngEncode.h"

#include <png.h>

#include <csetjmp>

namespace kwdata {

namespace {
namespace KW_LOCAL {

// libpng hands over the file in pieces, so each call appends to the vector registered with
// png_set_write_fn.
void AppendData(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

}  // namespace KW_LOCAL
}  // namespace

bool EncodePngRGBA(int width, int height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& png,
                   std::string* error) {
  png.clear();
  // The pixel count must match exactly: 2 x 3 pixels need 24 bytes. The row pointers below rely on
  // it.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    if (error) *error = "bad PNG size or pixel count";
    return false;
  }
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = writer ? png_create_info_struct(writer) : nullptr;
  if (!writer || !info) {
    png_destroy_write_struct(&writer, nullptr);
    if (error) *error = "libpng could not start";
    return false;
  }
  // The rows are set up before setjmp, so a jump back finds the vector complete and it is
  // destroyed normally on return.
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] =
        const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
  // setjmp answers 0 at first; an error in a later libpng call jumps back here with a nonzero
  // value.
  if (setjmp(png_jmpbuf(writer))) {
    png_destroy_write_struct(&writer, &info);
    png.clear();
    if (error) *error = "libpng failed to encode";
    return false;
  }
  png_set_write_fn(writer, &png, KW_LOCAL::AppendData, KW_LOCAL::NoFlush);
  png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer, info);
  png_write_image(writer, rows.data());
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  return true;
}

// For a zero or negative size the pixel buffer stays empty, the encoder refuses it and the result
// is an empty vector.
std::vector<uint8_t> SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> rgba;
  if (width > 0 && height > 0) {
    rgba.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, a});
  }
  std::vector<uint8_t> png;
  EncodePngRGBA(width, height, rgba, png);
  return png;
}

}  // namespace kwdata
