// Reading vector data. A reader walks the words and refuses to step past the end; every count
// is weighed against the bytes left before anything is allocated for it, and every index is
// checked against the list it points into.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <zlib.h>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "sprites/ImageDecode.h"
#include "sprites/vector/VectorData.h"

namespace {
namespace KW_LOCAL {

// Failure is sticky: after the first bad read the position stays put and later reads give 0, so
// callers can read several fields in a row and test ok() once. The data is borrowed and must
// outlive the reader.
class WordReader {
public:
    WordReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    bool ok() const { return m_Ok; }
    size_t position() const { return m_At; }
    size_t left() const { return m_At <= m_Size ? m_Size - m_At : 0; }

    uint32_t U32() {
        if (!m_Ok || left() < 4) return Fail();
        uint32_t v;
        // Copied rather than read through a cast pointer, so the position needs no alignment.
        std::memcpy(&v, m_Data + m_At, 4);
        m_At += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // A count of things at least `bytesEach` long that must still fit in the data.
    uint32_t Count(size_t bytesEach) {
        const uint32_t n = U32();
        // Dividing the bytes left avoids the overflow that multiplying the count could cause: with
        // 100 bytes left and 32 for each thing, 3 pass and 4 fail.
        if (m_Ok && (bytesEach == 0 ? n > left() : n > left() / bytesEach)) return Fail();
        return n;
    }
    // `length` bytes padded to a multiple of 4; null when they do not fit.
    const uint8_t* Bytes(uint64_t length) {
        // Rounds up to whole words, 5 to 8 and 8 to 8. The 64-bit length lets a caller pass a sum
        // of several 32-bit lengths without wrapping. A length of 0 still gives a pointer when the
        // data is not null, so null means failure.
        const uint64_t padded = (length + 3) & ~uint64_t{3};
        if (!m_Ok || padded > left()) {
            Fail();
            return nullptr;
        }
        const uint8_t* at = m_Data + m_At;
        m_At += static_cast<size_t>(padded);
        return at;
    }
    void Skip(uint32_t words) {
        for (uint32_t i = 0; i < words; ++i) U32();
    }
    // The file stores the terms row by row, a, c, tx and then b, d, ty, which is not alphabetical
    // order; the reads must stay in this sequence.
    VectorMatrix Matrix() {
        VectorMatrix m;
        m.a = F32();
        m.c = F32();
        m.tx = F32();
        m.b = F32();
        m.d = F32();
        m.ty = F32();
        return m;
    }
    // A bound: twentieths of a pixel made pixels, kept within VECTOR_BOUND_LIMIT (a value that
    // is not a number counts as 0).
    float Bound() {
        const float pixels = F32() * 0.05f;
        // Tested before the clamp, which would pass a NaN through because its comparisons are
        // false. VectorData_SizeAllowed later casts bounds to integers, and that needs a real
        // number.
        if (std::isnan(pixels)) return 0.0f;
        return std::clamp(pixels, -VECTOR_BOUND_LIMIT, VECTOR_BOUND_LIMIT);
    }
    // The 0 serves as an empty count or as false, so that readers of both kinds can return it
    // directly.
    uint32_t Fail() {
        m_Ok = false;
        return 0;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
    bool m_Ok = true;
};

bool ReadFloats(WordReader& r, uint32_t pairs, std::vector<float>* out) {
    // A pair takes 8 bytes; the test comes before the resize so that a false count cannot ask for
    // more memory than the data accounts for.
    if (pairs > r.left() / 8) return r.Fail();
    out->resize(size_t{pairs} * 2);
    for (float& f : *out) f = r.F32();
    return r.ok();
}

// `groups` groups of `per` indices, each below `limit`.
bool ReadIndices(WordReader& r, uint32_t groups, uint32_t per, size_t limit, std::vector<uint16_t>* out) {
    // Here per must not be 0; ReadMesh passes 2 for edges and 3 for triangles. With 60 bytes left,
    // triangles may number 60 / 12 = 5.
    if (groups > r.left() / (4 * per)) return r.Fail();
    out->resize(size_t{groups} * per);
    for (uint16_t& index : *out) {
        const uint32_t word = r.U32();
        // Compared as a full word, before the narrowing: 65537 cast first would become 1 and pass.
        // A limit of 0 refuses a list that is not empty.
        if (word >= limit) return r.Fail();
        index = static_cast<uint16_t>(word);
    }
    return r.ok();
}

// Reads a header of styles and counts, then the lists in file order. The smallest header is 8
// words, the 32 bytes that ReadShape counts for a mesh. The shape's fills and line colours must be
// read already, because the style indices are checked against them.
bool ReadMesh(WordReader& r, int32_t version, const VectorSubshape& shape, VectorMesh* mesh) {
    r.U32();
    mesh->fillStyle = r.I32();
    mesh->lineStyle = r.I32();
    const uint32_t fillVertices = r.U32(), edgePairs = r.U32(), fillTriangles = r.U32();
    const uint32_t lineVertices = r.U32(), lineTriangles = r.U32();
    uint32_t fillFringeEdges = 0, fillFringeOffsets = 0, lineFringeEdges = 0, lineFringeOffsets = 0;
    // Older versions lack these words; the counts stay 0, the fringe lists come out empty and
    // Emitter::Build adds no fringe for them.
    if (version >= 5) fillFringeEdges = r.U32(), fillFringeOffsets = r.U32();
    if (version >= 6) lineFringeEdges = r.U32(), lineFringeOffsets = r.U32();
    if (!r.ok()) return false;
    // A style of -1 means none. EmitShape uses other values as indices without a further check, so
    // the range has to be settled here.
    if (mesh->fillStyle < -1 || mesh->fillStyle >= static_cast<int32_t>(shape.fills.size())) return r.Fail();
    if (mesh->lineStyle < -1 || mesh->lineStyle >= static_cast<int32_t>(shape.lineColours.size())) return r.Fail();
    if (fillVertices > VECTOR_MAX_MESH_VERTICES || lineVertices > VECTOR_MAX_MESH_VERTICES) return r.Fail();
    // A fringe vertex is its vertex moved by the offset of the same index.
    const size_t fillFringeLimit = std::min<size_t>(fillVertices, fillFringeOffsets);
    const size_t lineFringeLimit = std::min<size_t>(lineVertices, lineFringeOffsets);
    // The chain follows the layout of the file and stops at the first failure. Fringe edges come
    // before their offsets, which is why their limits are taken from the counts and not from the
    // lists.
    return ReadFloats(r, fillVertices, &mesh->fillVertices) &&
           ReadIndices(r, edgePairs, 2, fillVertices, &mesh->edges) &&
           ReadIndices(r, fillTriangles, 3, fillVertices, &mesh->fillTriangles) &&
           ReadFloats(r, lineVertices, &mesh->lineVertices) &&
           ReadIndices(r, lineTriangles, 3, lineVertices, &mesh->lineTriangles) &&
           ReadIndices(r, fillFringeEdges, 2, fillFringeLimit, &mesh->fillFringeEdges) &&
           ReadFloats(r, fillFringeOffsets, &mesh->fillFringeOffsets) &&
           ReadIndices(r, lineFringeEdges, 2, lineFringeLimit, &mesh->lineFringeEdges) &&
           ReadFloats(r, lineFringeOffsets, &mesh->lineFringeOffsets);
}

// Only the items before this shape can be named by a bitmap fill. A kind not handled here takes no
// more than its own word, which is why ReadShape counts 4 bytes for a fill.
bool ReadFill(WordReader& r, const VectorItem* earlier, size_t earlierCount, VectorFillStyle* fill) {
    fill->kind = r.I32();
    switch (fill->kind) {
        case VECTOR_FILL_SOLID: fill->colour = VectorColour_FromWord(r.U32()); break;
        case VECTOR_FILL_GRADIENT: {
            fill->gradient.type = r.I32();
            fill->gradient.matrix = r.Matrix();
            r.Skip(3);
            const uint32_t stops = r.Count(8);
            fill->gradient.stops.resize(stops);
            for (VectorGradientStop& s : fill->gradient.stops) {
                // Limited before the cast, since a ratio of 256 would otherwise wrap to 0.
                s.ratio = static_cast<uint8_t>(std::min<uint32_t>(r.U32(), 255));
                s.colour = VectorColour_FromWord(r.U32());
            }
            break;
        }
        case VECTOR_FILL_BITMAP: {
            fill->bitmapFillType = r.I32();
            const int32_t id = r.I32();
            fill->matrix = r.Matrix();
            r.Skip(3);
            // The file names the bitmap by id, and the first earlier item with that id gives the
            // index kept. With no match the index stays negative, which EmitShape takes as no
            // bitmap.
            for (size_t i = 0; i < earlierCount && fill->bitmapItem < 0; ++i)
                if (earlier[i].id == id) fill->bitmapItem = static_cast<int32_t>(i);
            break;
        }
        default: break;
    }
    return r.ok();
}

bool ReadShape(WordReader& r, int32_t version, const VectorItem* earlier, size_t earlierCount, VectorItem* item) {
    r.Skip(4);
    // A subshape holds at least its three counts, 12 bytes.
    const uint32_t subshapes = r.Count(12);
    item->subshapes.resize(subshapes);
    for (VectorSubshape& s : item->subshapes) {
        const uint32_t fills = r.Count(4), lines = r.Count(4), meshes = r.Count(32);
        if (!r.ok()) return false;
        s.fills.resize(fills);
        for (VectorFillStyle& f : s.fills)
            if (!ReadFill(r, earlier, earlierCount, &f)) return false;
        s.lineColours.resize(lines);
        for (uint32_t& c : s.lineColours) c = VectorColour_FromWord(r.U32());
        s.meshes.resize(meshes);
        for (VectorMesh& m : s.meshes)
            if (!ReadMesh(r, version, s, &m)) return false;
    }
    return r.ok();
}

// Inflates exactly `size` bytes; false when the stream is damaged or shorter.
bool Inflate(const uint8_t* data, uint32_t length, uint8_t* out, size_t size) {
    // The zeroed structure leaves the allocator fields null, which makes zlib use its own
    // allocation functions.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = length;
    z.next_out = out;
    z.avail_out = static_cast<uInt>(size);
    // When the input runs out, inflate returns Z_BUF_ERROR and the loop ends instead of spinning.
    // A full output is enough for success, so the stream need not have reached its end.
    int status = Z_OK;
    while (z.avail_out > 0 && status == Z_OK) status = inflate(&z, Z_NO_FLUSH);
    inflateEnd(&z);
    return z.avail_out == 0 && (status == Z_OK || status == Z_STREAM_END);
}

using Decoder = uint8_t* (*)(const void*, int64_t, int32_t*, int32_t*);

// A decoded image of the kind; an image that does not decode leaves `image` empty.
void Decode(Decoder decode, const uint8_t* data, size_t length, VectorImage* image) {
    int32_t w = -1, h = -1;
    uint8_t* pixels = decode(data, static_cast<int64_t>(length), &w, &h);
    if (pixels == nullptr) return;
    image->width = w;
    image->height = h;
    image->pixels.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    // The buffer belongs to this function after decoding and must go back the way its decoder
    // allocated it. A new decoder has to be matched with its release here.
    if (decode == PNG_Decode)
        PNG_FreeDecoded(pixels);
    else
        MEM_FREE(pixels);
}

// The image of a bitmap item; false when its sizes do not match its data.
bool ReadBitmap(const uint8_t* tables, uint32_t tablesLength, uint32_t type, int32_t width, int32_t height,
                const uint8_t* data, uint32_t dataLength, const uint8_t* alpha, uint32_t alphaLength,
                const uint8_t* colourTable, uint32_t colourTableLength, VectorImage* image) {
    const bool raw = type >= 5 && type <= 9;
    // These types allocate from the sizes in the file, so the sizes are tested before they are
    // multiplied. The other types take their size from the decoded image.
    if ((raw || type == 2) && !ImageDecode_SizeAllowed(width, height)) return false;
    const size_t pixels = raw || type == 2 ? size_t(width) * size_t(height) : 0;
    switch (type) {
        case 0: {
            // The shared tables from the head of the data go in front of the item's own bytes, and
            // the decoder sees one stream.
            std::vector<uint8_t> joined(tables, tables + tablesLength);
            joined.insert(joined.end(), data, data + dataLength);
            Decode(JPEG_Decode, joined.data(), joined.size(), image);
            return true;
        }
        case 1: Decode(JPEG_Decode, data, dataLength, image); return true;
        case 2: {
            // The alpha plane is one byte per pixel without row padding. Damaged alpha refuses the
            // whole read, while a JPEG that does not decode just leaves the image empty.
            std::vector<uint8_t> inflated(pixels);
            if (!Inflate(alpha, alphaLength, inflated.data(), pixels)) return false;
            Decode(JPEG_Decode, data, dataLength, image);
            if (image->pixels.empty()) return true;
            // The alpha plane was sized from the file's width and height, so an image of another
            // size could not be matched to it pixel by pixel.
            if (image->width != width || image->height != height) return false;
            for (size_t i = 0; i < pixels; ++i) image->pixels[i * 4 + 3] = inflated[i];
            return true;
        }
        case 3: Decode(PNG_Decode, data, dataLength, image); return true;
        case 4: Decode(GIF_Decode, data, dataLength, image); return true;
        case 5:
        case 8: {
            // Rows of indices are padded to 4 bytes, so a width of 5 takes 8 bytes a row, the last
            // row included. The output has no padding.
            const size_t stride = (size_t(width) + 3) & ~size_t{3};
            if (stride * size_t(height) > dataLength) return false;
            // Counts whole 4-byte entries: a table of 10 bytes has 2, and an index of 2 is
            // refused.
            const uint32_t entries = colourTableLength / 4;
            image->width = width, image->height = height;
            image->pixels.resize(pixels * 4);
            for (size_t y = 0; y < size_t(height); ++y)
                for (size_t x = 0; x < size_t(width); ++x) {
                    const uint8_t index = data[y * stride + x];
                    if (index >= entries) return false;
                    const uint8_t* c = colourTable + size_t{index} * 4;
                    uint8_t* out = &image->pixels[(y * size_t(width) + x) * 4];
                    // The first and third bytes change places, and the fourth is kept in the slot
                    // where type 2 puts its alpha.
                    out[0] = c[2], out[1] = c[1], out[2] = c[0], out[3] = c[3];
                }
            return true;
        }
        case 6:
        case 7:
        case 9: {
            // Compared by division, as four times the pixel count might overflow where size_t is
            // narrow.
            if (pixels > dataLength / 4) return false;
            image->width = width, image->height = height;
            image->pixels.resize(pixels * 4);
            for (size_t i = 0; i < pixels; ++i) {
                const uint8_t* c = data + i * 4;
                uint8_t* out = &image->pixels[i * 4];
                out[0] = c[2], out[1] = c[1], out[2] = c[0], out[3] = c[3];
            }
            return true;
        }
        default: return true;  // no image for other types
    }
}

bool ReadFrame(WordReader& r, size_t items, VectorFrame* frame) {
    // An object is 25 words: 4 for its head, 8 for the colour transform, 4 skipped, 6 for the
    // matrix and 3 skipped, hence 100 bytes.
    const uint32_t objects = r.Count(100);
    frame->left = r.Bound();
    frame->right = r.Bound();
    frame->top = r.Bound();
    frame->bottom = r.Bound();
    if (!r.ok()) return false;
    frame->objects.resize(objects);
    for (VectorDisplayObject& o : frame->objects) {
        o.drawn = r.U32() != 0;
        const uint32_t item = r.U32();
        // Checked while still unsigned, so that a word such as 0xFFFFFFFF is refused and does not
        // become -1. EmitShape relies on this when it indexes the items.
        if (item >= items) return r.Fail();
        o.item = static_cast<int32_t>(item);
        o.depth = r.I32();
        o.clipDepth = r.I32();
        for (int32_t& m : o.multiply) m = r.I32();
        for (int32_t& a : o.add) a = r.I32();
        r.Skip(4);
        o.matrix = r.Matrix();
        r.Skip(3);
    }
    return r.ok();
}

}  // namespace KW_LOCAL
}  // namespace

// Red and blue change places while green and alpha stay: 0x11223344 becomes 0x11443322, the
// 0xAARRGGBB layout used for drawing.
uint32_t VectorColour_FromWord(uint32_t word) {
    const uint32_t red = word & 0xFFu, green = (word >> 8) & 0xFFu, blue = (word >> 16) & 0xFFu, alpha = word >> 24;
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

// Reads the JPEG tables, the items, the frames and the masks, in that order. When it returns
// false, `out` may be partly filled and must not be used as a sprite.
bool VectorData_Read(const uint8_t* data, size_t size, VectorData* out) {
    using namespace KW_LOCAL;
    std::vector<VectorImage>* images = &out->images;
    if (data == nullptr) return false;
    WordReader r(data, size);
    const uint32_t head = r.U32();
    // The top bit tells that a version word follows: 0x80000010 means 16 bytes of tables, then the
    // version. Without the bit the whole word is the length, and version 4 means no fringe data.
    if (head & 0x80000000u) {
        out->jpegTablesLength = head & 0x7FFFFFFFu;
        out->version = r.I32();
    } else {
        out->jpegTablesLength = head;
        out->version = 4;
    }
    out->jpegTablesOffset = static_cast<uint32_t>(r.position());
    const uint8_t* tables = r.Bytes(out->jpegTablesLength);
    const uint32_t itemCount = r.Count(8);
    if (!r.ok()) return false;
    // Sized once before the loop, so the pointer handed to ReadShape stays valid while later items
    // are filled.
    out->items.resize(itemCount);
    // Runs parallel to the items; an item that is not a bitmap keeps an empty image.
    images->assign(itemCount, VectorImage{});
    for (uint32_t i = 0; i < itemCount; ++i) {
        VectorItem& item = out->items[i];
        item.type = r.I32();
        item.id = r.I32();
        if (item.type == VECTOR_ITEM_SHAPE) {
            if (!ReadShape(r, out->version, out->items.data(), i, &item)) return false;
        } else if (item.type == VECTOR_ITEM_BITMAP) {
            const uint32_t type = r.U32();
            const int32_t width = r.I32(), height = r.I32();
            const uint32_t dataLength = r.U32(), alphaLength = r.U32(), tableLength = r.U32();
            // The three parts lie back to back and are padded as one block. Widening the first
            // length makes the sum 64 bits, so it cannot wrap and pass as a small block.
            const uint8_t* block = r.Bytes(uint64_t{dataLength} + alphaLength + tableLength);
            if (block == nullptr || width < 0 || height < 0) return false;
            if (!ReadBitmap(tables, out->jpegTablesLength, type, width, height, block, dataLength, block + dataLength,
                            alphaLength, block + dataLength + alphaLength, tableLength, &(*images)[i]))
                return false;
        }
        if (!r.ok()) return false;
    }

    r.U32();
    const uint32_t frames = r.Count(20);
    out->frameCount = static_cast<int32_t>(frames);
    out->left = r.Bound();
    out->right = r.Bound();
    out->top = r.Bound();
    out->bottom = r.Bound();
    // A plain read, not Count, because the masks come after the frames; their number is weighed
    // once the frames have been read.
    const uint32_t masks = r.U32();
    out->width = r.I32();
    out->height = r.I32();
    if (!r.ok() || frames > INT32_MAX) return false;
    if (masks > 0 && (out->width < 0 || out->height < 0)) return false;  // masks of no size
    out->frames.resize(frames);
    for (VectorFrame& f : out->frames)
        if (!ReadFrame(r, out->items.size(), &f)) return false;
    // A mask takes at least the word of its length, so 40 bytes left allow 10 masks.
    if (masks > r.left() / 4) return false;
    out->masks.resize(masks);
    for (VectorMaskData& m : out->masks) {
        const uint32_t length = r.U32();
        const uint8_t* runs = r.Bytes(length);
        if (runs == nullptr) return false;
        m.runs.assign(runs, runs + length);
    }
    return r.ok();
}

// With masks the stored width and height decide; without them the right and bottom bounds do, cut
// to whole pixels, so 640.9 counts as 640. A refusal is reported on the console.
bool VectorData_SizeAllowed(const VectorData& data, int32_t largestSide) {
    const bool masked = !data.masks.empty();
    const int32_t width = masked ? data.width : static_cast<int32_t>(data.right);
    const int32_t height = masked ? data.height : static_cast<int32_t>(data.bottom);
    if (width > largestSide || height > largestSide) {
        g_pMainConsole->Output("Vector sprite refused: its size %d x %d exceeds the maximum texture size of %d\n", width,
                               height, largestSide);
        return false;
    }
    // Taken in 64 bits, since two sides of 50000 already exceed 32-bit range. It is 0 without
    // masks or with an empty side, which also keeps the division below from dividing by 0.
    const int64_t maskSize = masked && width > 0 && height > 0 ? int64_t{width} * height : 0;
    // Dividing the limit avoids multiplying the number of masks by their size, which could
    // overflow.
    if (maskSize > 0 && static_cast<int64_t>(data.masks.size()) > VECTOR_MASK_BYTES_LIMIT / maskSize) {
        g_pMainConsole->Output("Vector sprite refused: its %zu collision masks of %d x %d exceed %lld bytes\n",
                               data.masks.size(), width, height, static_cast<long long>(VECTOR_MASK_BYTES_LIMIT));
        return false;
    }
    return true;
}
