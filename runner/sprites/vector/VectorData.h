// Vector sprite data: frames drawn from shapes triangulated ahead of time (solid, gradient and
// bitmap fills, outlines, per-object colour transforms, clip layers and an optional fringe of
// anti-aliasing triangles), read from a run of 32-bit little-endian words. Every count, length
// and index is checked against the data when it is read, so drawing never looks outside a
// list. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CSprite;
struct DataFileView;

// An affine map (x, y) → (a·x + c·y + tx, b·x + d·y + ty).
struct VectorMatrix {
    float a = 1, c = 0, tx = 0, b = 0, d = 1, ty = 0;
};
VectorMatrix VectorMatrix_Multiply(const VectorMatrix& first, const VectorMatrix& then);

struct VectorGradientStop {
    uint8_t ratio;
    uint32_t colour;  // device colour 0xAARRGGBB
};

struct VectorGradient {
    int32_t type = 0;  // 0 linear, 1 radial
    VectorMatrix matrix;
    std::vector<VectorGradientStop> stops;
    int32_t texture = -1;
};

constexpr int32_t VECTOR_FILL_SOLID = 1;
constexpr int32_t VECTOR_FILL_GRADIENT = 2;
constexpr int32_t VECTOR_FILL_BITMAP = 3;

struct VectorFillStyle {
    int32_t kind = 0;
    uint32_t colour = 0;
    VectorGradient gradient;
    int32_t bitmapFillType = 0;  // 0 and 2 repeat, 1 and 3 clipped
    int32_t bitmapItem = -1;     // position in the item list, -1 for none
    VectorMatrix matrix;
};

struct VectorMesh {
    int32_t fillStyle = -1, lineStyle = -1;
    std::vector<float> fillVertices;  // x, y pairs in twentieths of a pixel
    std::vector<uint16_t> edges, fillTriangles;
    std::vector<float> lineVertices;
    std::vector<uint16_t> lineTriangles;
    std::vector<uint16_t> fillFringeEdges;
    std::vector<float> fillFringeOffsets;
    std::vector<uint16_t> lineFringeEdges;
    std::vector<float> lineFringeOffsets;
};

struct VectorSubshape {
    std::vector<VectorFillStyle> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorMesh> meshes;
};

constexpr int32_t VECTOR_ITEM_SHAPE = 1;
constexpr int32_t VECTOR_ITEM_BITMAP = 2;

struct VectorItem {
    int32_t type = 0;
    int32_t id = 0;
    std::vector<VectorSubshape> subshapes;
    int32_t texture = -1;  // bitmap items
    int32_t width = 0, height = 0;
};

struct VectorDisplayObject {
    bool drawn = false;
    int32_t item = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;
    int32_t multiply[4] = {256, 256, 256, 256};  // red, green, blue, alpha; 256 = 1
    int32_t add[4] = {};
    VectorMatrix matrix;
};

struct VectorFrame {
    float left = 0, right = 0, top = 0, bottom = 0;
    std::vector<VectorDisplayObject> objects;
};

struct VectorMaskData {
    std::vector<uint8_t> runs;
};

// A bitmap item's decoded image, bytes blue, green, red, alpha per pixel (empty when it did not
// decode).
struct VectorImage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

struct VectorData {
    int32_t version = 4;
    uint32_t jpegTablesOffset = 0, jpegTablesLength = 0;  // within the data read
    std::vector<VectorItem> items;
    int32_t frameCount = 0;
    float left = 0, right = 0, top = 0, bottom = 0;
    int32_t width = 0, height = 0;
    std::vector<VectorFrame> frames;
    std::vector<VectorMaskData> masks;
    // One per item; the textures are made from them at the first drawing (the texture array
    // may not exist yet while the data file loads).
    std::vector<VectorImage> images;
    bool texturesMade = false;
};

// The most vertices one mesh may hold.
constexpr size_t VECTOR_MAX_MESH_VERTICES = 65536;

// The most bytes the collision masks of one vector sprite may take together (mask count ×
// width × height): run-length data makes up to 128 mask bytes of each of its bytes, so a
// file's own numbers must not decide alone what the runner allocates.
constexpr int64_t VECTOR_MASK_BYTES_LIMIT = int64_t{256} * 1024 * 1024;

// Bounds (in pixels) are kept within this, so that they convert to 32-bit integers.
constexpr float VECTOR_BOUND_LIMIT = 2147483520.0f;  // the largest float below 2^31

// A colour word of bytes red, green, blue, alpha as a device colour.
uint32_t VectorColour_FromWord(uint32_t word);

// Reads the data; false (and `out` left partly filled, to be discarded) when anything is
// missing, too long or out of range. The bitmap items' images are decoded and checked here
// too.
bool VectorData_Read(const uint8_t* data, size_t size, VectorData* out);

// The colour of a gradient at a ratio 0..255.
uint32_t VectorGradient_ColourAt(const VectorGradient& gradient, int32_t ratio);
// The texels of a gradient's texture (256 × 1 linear, 64 × 64 radial), bytes blue, green, red,
// alpha; its width and height.
std::vector<uint8_t> VectorGradient_Texels(const VectorGradient& gradient, int32_t* width, int32_t* height);

// Textures of the gradients and bitmap items (once); freeing them again.
void VectorData_CreateTextures(VectorData* data);
void VectorData_FreeTextures(VectorData* data);

// Whether a sprite of the data's size (its mask width and height, or its right and bottom
// bounds without masks) and masks fits the runner's limits: each side at most `largestSide`
// (the largest texture the device takes), the masks within VECTOR_MASK_BYTES_LIMIT. A refusal
// is logged.
bool VectorData_SizeAllowed(const VectorData& data, int32_t largestSide);

// What the sprite code calls (installed by VectorSprite_InstallHooks). False, with the sprite
// as it was, when the data cannot be read or its size or masks exceed the limits.
bool VectorSprite_LoadFromData(CSprite* sprite, const uint8_t* data, size_t size, int32_t xorigin, int32_t yorigin);
void VectorSprite_Draw(const CSprite* sprite, int32_t frame, float xorigin, float yorigin, float x, float y,
                       float xscale, float yscale, float angle, uint32_t colour, float alpha);
void VectorSprite_InstallHooks();
