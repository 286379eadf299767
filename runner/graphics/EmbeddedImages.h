// The table of images stored inside the program (particle shapes, the debug font, the splash
// picture), made when the runner is built (tools/embeddedimages). Little-endian: a count N, then
// per image its byte size and its offset from the table's start, then the image files.
#pragma once
#include <cstddef>
#include <cstdint>

struct GRTexture;

extern const uint8_t kEmbeddedImageTable[];
extern const uint32_t kEmbeddedImageTableSize;

// Records the table (start-up, before any texture is made). A table whose header does not fit
// its size counts as holding no images.
void EmbeddedImage_RegisterTable(const uint8_t* table, size_t size);
// The number of images of the registered table.
int32_t EmbeddedImage_Count();
// A texture made from image n (its PNG decoded by the texture layer); an n outside the table,
// or an image that lies outside it, makes the texture from no data (null).
GRTexture* EmbeddedImage_CreateTexture(int32_t n);
