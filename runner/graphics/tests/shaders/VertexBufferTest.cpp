// Vertex buffers: building vertices element by element, the built-ins' errors, blocks and their
// growth, drawing frozen and unfrozen buffers, vertices that never pass the block, formats
// deleted under buffers, buffers made from byte buffers, and the unchecked writers.
#include <gtest/gtest.h>

#include <cstring>

#include "ShaderFixture.h"
#include "graphics/VertexBuffer.h"
#include "graphics/VertexFormat.h"
#include "storage/Buffer.h"
#include "storage/BufferFunctions.h"

namespace {
namespace KW_LOCAL {

// Red is the low byte of a script colour but the third byte of a device colour, so red and blue
// change places: 80 C0 40 becomes 40 C0 80 under a full alpha.
constexpr double kGreenish = 8437824.0;   // script colour 0x80C040: device 0xFF40C080

// The offset is in bytes and is not checked against the block. The copy avoids reading the byte
// block through a float pointer, which alignment and aliasing rules forbid in general.
float FloatAt(const VertexBuffer* b, int offset) {
    float f;
    std::memcpy(&f, b->data + offset, 4);
    return f;
}

uint32_t WordAt(const VertexBuffer* b, int offset) {
    uint32_t w;
    std::memcpy(&w, b->data + offset, 4);
    return w;
}

// Builds vertex buffers through the script built-ins and looks at the VertexBuffer behind the
// returned index. Most checks compare the raw block with offsets worked out by hand from the
// format, so a change to an element's size or order has to be followed through those numbers.
class VertexBufferTest : public ShaderTest {
protected:
    // Position, colour and texture coordinate: offsets 0, 8, 12, stride 20.
    double Full() { return Format({"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_textcoord"}); }
    // Gives null for an index whose buffer was deleted.
    VertexBuffer* Buffer(double index) { return VertexBuffer_Get(static_cast<int64_t>(index)); }
    // Writes one whole vertex in the order of Full(). The buffer must have been begun with that
    // format, since the elements are those of Full() and no others.
    void Vertex(double buffer, double x, double y) {
        Call("vertex_position", {buffer, x, y});
        Call("vertex_colour", {buffer, kGreenish, 1});
        Call("vertex_texcoord", {buffer, 0, 0});
    }
    // The list to expect when exactly one error was reported and it was fatal; a second error from
    // the same call would fail the comparison.
    std::vector<Reported> FatalOnly(const char* message) { return {{message, true}}; }
};

// With the checked writers each element goes to its own offset in the format whatever the order of
// the calls, and a vertex is counted only when its last missing element arrives.
TEST_F(VertexBufferTest, AVertexsElementsMayComeInAnyOrder) {
    const double format = Full();
    const double buffer = CallReal("vertex_create_buffer");
    Call("vertex_begin", {buffer, format});
    Call("vertex_texcoord", {buffer, 0.25, 0.75});
    Call("vertex_colour", {buffer, 255, 0.5});
    // Two of the three elements are written, so nothing is counted yet; the position below
    // completes the vertex.
    EXPECT_EQ(CallReal("vertex_get_number", {buffer}), 0.0);
    Call("vertex_position", {buffer, 3, 4});
    EXPECT_EQ(CallReal("vertex_get_number", {buffer}), 1.0);
    const VertexBuffer* b = Buffer(buffer);
    EXPECT_EQ(FloatAt(b, 0), 3.0f);
    EXPECT_EQ(FloatAt(b, 4), 4.0f);
    EXPECT_EQ(WordAt(b, 8), 0x7FFF0000u);   // alpha 0.5 is 127; red
    EXPECT_EQ(FloatAt(b, 12), 0.25f);
    EXPECT_EQ(FloatAt(b, 16), 0.75f);
    EXPECT_EQ(b->writePosition, 20);

    // Starts a second vertex with its colour. The three failures that follow all depend on it
    // being unfinished: a repeated colour, an element the format lacks, and an end with position
    // and texture coordinate still missing.
    Call("vertex_colour", {buffer, 255, 1});
    EXPECT_TRUE(Call("vertex_colour", {buffer, 255, 1}).fatal);
    EXPECT_EQ(Errors(), FatalOnly("VERTEX BUILDER: element already written, must write the whole vertex first\n\n"));
    EXPECT_TRUE(Call("vertex_normal", {buffer, 0, 0, 1}).fatal);
    EXPECT_EQ(Errors(), FatalOnly("VERTEX BUILDER: Vertex format does not contain selected type.\n\n"));
    EXPECT_TRUE(Call("vertex_end", {buffer}).fatal);
    EXPECT_EQ(Errors(), FatalOnly("vertex_end: Must finish writing vertex before end."));
}

TEST_F(VertexBufferTest, EachWriterWritesItsBytes) {
    // The elements lie at 0 (position), 12 (normal), 24 and 28 (the colours), 32 (four floats), 48
    // (one float) and 52 (four bytes), for a stride of 56. Two colour elements show that calls of
    // one kind fill the matching elements in turn.
    Call("vertex_format_begin");
    Call("vertex_format_add_position_3d");
    Call("vertex_format_add_normal");
    Call("vertex_format_add_colour");   // argb
    Call("vertex_format_add_colour");   // colour with alpha above 1
    Call("vertex_format_add_custom", {4, 12});
    Call("vertex_format_add_custom", {1, 9});
    Call("vertex_format_add_custom", {6, 13});
    const double format = CallReal("vertex_format_end");
    const double buffer = CallReal("vertex_create_buffer_ext", {0});
    Call("vertex_begin", {buffer, format});
    Call("vertex_position_3d", {buffer, 1, 2, 3});
    Call("vertex_normal", {buffer, 0, -1, 0.5});
    // The value is 2 to the 32nd too large; only its low 32 bits are stored, giving 0x80112233.
    Call("vertex_argb", {buffer, 4294967296.0 + 0x80112233});
    // Alpha 2 is clamped to 1, and the script's low byte 0xFF is red, so the word is 0xFFFF0000.
    Call("vertex_colour", {buffer, 0x0000FF, 2});
    Call("vertex_float4", {buffer, 1, 2, 3, 4});
    Call("vertex_float1", {buffer, -7.5});
    // Each value loses its fraction and keeps its low byte: 257 is 01, -1 is FF, 2.9 is 02 and
    // 1000 is E8. The first argument is the lowest byte, so the word reads 0xE802FF01.
    Call("vertex_ubyte4", {buffer, 257, -1, 2.9, 1000});
    EXPECT_TRUE(Errors().empty());
    const VertexBuffer* b = Buffer(buffer);
    ASSERT_EQ(b->vertexCount, 1);
    EXPECT_EQ(FloatAt(b, 8), 3.0f);
    EXPECT_EQ(FloatAt(b, 16), -1.0f);
    EXPECT_EQ(WordAt(b, 24), 0x80112233u);
    EXPECT_EQ(WordAt(b, 28), 0xFFFF0000u);
    EXPECT_EQ(FloatAt(b, 44), 4.0f);
    EXPECT_EQ(FloatAt(b, 48), -7.5f);
    EXPECT_EQ(WordAt(b, 52), 0xE802FF01u);
    EXPECT_EQ(b->writePosition, 56);
}

TEST_F(VertexBufferTest, BuiltInErrorsAreFatal) {
    // Four buffers stand for the states a call can meet: ended with one vertex, never begun,
    // frozen while empty, and begun but not ended. The rows share them, so a refused call must
    // leave the state as it was or later rows would get a different message.
    const double format = Full();
    const double ended = CallReal("vertex_create_buffer");
    Call("vertex_begin", {ended, format});
    Vertex(ended, 0, 0);
    Call("vertex_end", {ended});
    const double fresh = CallReal("vertex_create_buffer");
    const double frozen = CallReal("vertex_create_buffer");
    Call("vertex_begin", {frozen, format});
    Call("vertex_end", {frozen});
    Call("vertex_freeze", {frozen});
    const double writing = CallReal("vertex_create_buffer");
    Call("vertex_begin", {writing, format});
    // Makes sure the preparation itself reported nothing, as a leftover error would show up in the
    // first row's comparison.
    ASSERT_TRUE(Errors().empty());
    const struct {
        const char* name;
        std::vector<A> args;
        const char* message;
    } cases[] = {
        {"vertex_position", {fresh, 1, 1}, "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
        {"vertex_position", {frozen, 1, 1}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"vertex_position", {99, 1, 1}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"vertex_position", {writing, 1}, "VERTEX BUILDER: Illegal argument count"},
        {"vertex_texcoord", {writing, 1, "1"}, "VERTEX BUILDER: Illegal argument type"},
        {"vertex_submit", {ended, 6, -1}, "vertex_submit: Primitive type error."},
        {"vertex_submit", {ended, 0, -1}, "vertex_submit: Primitive type error."},
        {"vertex_submit", {fresh, 4, -1}, "vertex_submit: Must finish with vertex_end() before submitting."},
        {"vertex_submit", {-1, 4, -1}, "vertex_submit: Illegal vertex buffer specified."},
        {"vertex_submit", {ended, 4, "tex"}, "vertex_submit: Illegal argument type"},
        {"vertex_submit", {ended, 4}, "vertex_submit: Illegal argument count"},
        {"vertex_freeze", {fresh}, "vertex_freeze: Illegal vertex buffer specified."},
        {"vertex_freeze", {frozen}, "vertex_freeze: Illegal vertex buffer specified."},
        {"vertex_freeze", {writing}, "vertex_freeze: must end the vertex builder first"},
        {"vertex_begin", {frozen, format}, "vertex_begin: Illegal vertex buffer specified."},
        {"vertex_begin", {fresh, 5}, "vertex_begin: Illegal vertex format specified."},
        {"vertex_begin", {fresh}, "vertex_begin: Illegal argument count"},
        {"vertex_end", {frozen}, "vertex_end: Illegal vertex buffer specified."},
        {"vertex_end", {"0"}, "vertex_end: Illegal argument type"},
        {"vertex_delete_buffer", {40}, "vertex_delete_buffer: Invalid vertex buffer specified"},
        {"vertex_get_number", {40}, "vertex_get_number: specified vertex buffer doesn't exists"},
        {"vertex_get_buffer_size", {40}, "Vertex Buffer index is out of range"},
        {"vertex_create_buffer", {1}, "vertex_create_buffer: Illegal argument count"},
        {"vertex_create_buffer_ext", {4294967296.0}, "vertex_create_buffer_ext: Illegal buffer size"},
        {"vertex_create_buffer_ext", {"256"}, "vertex_create_buffer_ext: Illegal argument type"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Call(c.name, c.args).fatal) << c.message;
        EXPECT_EQ(Errors(), FatalOnly(c.message));
    }
    // The refused submits left the ended buffer's single vertex in place.
    EXPECT_EQ(Buffer(ended)->vertexCount, 1);
}

TEST_F(VertexBufferTest, BlocksStartAt256AndGrowByHalfPlusAVertex) {
    const double format = Full();
    // Sizes under the minimum, negative ones included, are raised to 256, and 256.9 is cut to 256.
    for (double size : {10.0, -5.0, 256.9}) EXPECT_EQ(CallReal("vertex_get_buffer_size", {CallReal("vertex_create_buffer_ext", {size})}), 256.0);
    EXPECT_EQ(CallReal("vertex_get_buffer_size", {CallReal("vertex_create_buffer")}), 32768.0);
    const double buffer = CallReal("vertex_create_buffer_ext", {-5});
    EXPECT_EQ(CallReal("vertex_get_number", {buffer}), 0.0);
    Call("vertex_begin", {buffer, format});
    for (int i = 0; i < 12; ++i) Vertex(buffer, i, 0);   // 240 bytes fit
    EXPECT_EQ(CallReal("vertex_get_buffer_size", {buffer}), 256.0);
    // Twelve vertices of 20 bytes take 240, and a thirteenth would need 260. The first element of
    // the new vertex already makes the block grow, by half of 256 plus one stride: 404.
    Call("vertex_position", {buffer, 12, 0});            // the 13th vertex does not
    EXPECT_EQ(CallReal("vertex_get_buffer_size", {buffer}), 256.0 + 128.0 + 20.0);
    Call("vertex_colour", {buffer, 0, 1});
    Call("vertex_texcoord", {buffer, 0, 0});
    Call("vertex_end", {buffer});
    EXPECT_EQ(FloatAt(Buffer(buffer), 11 * 20), 11.0f);   // the contents moved with the block
    Call("vertex_freeze", {buffer});
    // Freezing leaves the reported size at the block's 404 bytes, not the 260 in use, and the
    // count at 13.
    EXPECT_EQ(CallReal("vertex_get_buffer_size", {buffer}), 404.0);
    EXPECT_EQ(CallReal("vertex_get_number", {buffer}), 13.0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(VertexBufferTest, FrozenAndUnfrozenBuffersDrawATrianglesPixels) {
    // The reference picture is drawn through the ordinary batch. Its corners have fractions, so a
    // buffer drawn with a slightly different offset would be likely to cover other pixels along
    // the edges.
    BatchTriangle(3.0f, 2.0f, 40.5f, 9.0f, 6.0f, 44.25f, 0xFF40C080u);
    const std::vector<uint32_t> expected = ReadBackBuffer();
    // Row 20, column 10 is inside the triangle; without this check, two blank pictures would
    // compare equal.
    ASSERT_EQ(expected[20 * kWidth + 10], 0xFF40C080u);
    const double buffer = TriangleBuffer(3.0, 2.0, 40.5, 9.0, 6.0, 44.25, kGreenish);
    ASSERT_TRUE(Load({Glsl("pass", kPassVertex, kColourFragment)}));
    // The states build on each other: the buffer is frozen in the second pass and stays so in the
    // third, which adds the shader. Each pass clears the frame first, so no pass can succeed on
    // the pixels of the one before.
    for (const char* state : {"unfrozen", "frozen", "frozen with a shader"}) {
        BeginFrame(0xFF000000u);
        if (std::string(state) == "frozen") Call("vertex_freeze", {buffer});
        if (std::string(state) == "frozen with a shader") Call("shader_set", {0});
        Call("vertex_submit", {buffer, 4, -1});
        EXPECT_EQ(ReadBackBuffer(), expected) << state;
        Call("shader_reset");
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(VertexBufferTest, ASubmittedTextureIsDrawn) {
    // Texels run row by row: red and green above, blue and white below.
    const int32_t texture = MakeTexture(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    const double format = Full();
    const double buffer = CallReal("vertex_create_buffer");
    Call("vertex_begin", {buffer, format});
    // A 2 by 2 square moved to (10, 10) gives each texel one pixel. Halving the corners turns them
    // into texture coordinates from 0 to 1, and the index list splits the square into triangles 0,
    // 1, 2 and 2, 3, 0.
    const double corners[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (int i : {0, 1, 2, 2, 3, 0}) {
        Call("vertex_position", {buffer, corners[i][0] + 10, corners[i][1] + 10});
        // White at full alpha lets the texture's colours through unchanged.
        Call("vertex_colour", {buffer, kWhite, 1});
        Call("vertex_texcoord", {buffer, corners[i][0] / 2, corners[i][1] / 2});
    }
    Call("vertex_end", {buffer});
    Call("vertex_submit", {buffer, 4, texture});
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(Pixel(11, 10), 0xFF00FF00u);
    EXPECT_EQ(Pixel(10, 11), 0xFF0000FFu);
    EXPECT_EQ(Pixel(11, 11), 0xFFFFFFFFu);
}

// Beginning an ended buffer again restarts its vertices, but the format it is drawn in changes
// only at the next vertex_end.
TEST_F(VertexBufferTest, SubmitWhileRewritingDrawsTheNewVerticesInTheEndedFormat) {
    const double full = Full();
    const double narrow = Format({"vertex_format_add_position"});
    const double buffer = CallReal("vertex_create_buffer_ext", {256});
    Call("vertex_begin", {buffer, full});
    for (int i = 0; i < 4; ++i) Vertex(buffer, i, 0);
    Call("vertex_end", {buffer});
    Call("vertex_begin", {buffer, narrow});
    for (int i = 0; i < 3; ++i) Call("vertex_position", {buffer, i, 1});
    Call("vertex_submit", {buffer, 1, -1});
    // The batch carries the index of the format the buffer was last ended with, not of the one
    // being written.
    EXPECT_EQ(g_Batch.kind, static_cast<uint32_t>(full));
    // Three new vertices replace the four old ones in the count. In the ended format they span 60
    // bytes, well within the block of 256, so the count is not cut.
    EXPECT_EQ(VertexBuffer_DrawableCount(Buffer(buffer)), 3);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(VertexBufferTest, DrawnFrozenAndReadVerticesNeverPassTheBlock) {
    // A wide format ended on 2 vertices (256 bytes), then 30 narrow ones written: drawing in
    // the wide format reaches only what the block holds.
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    // A position of 8 bytes and thirty single floats of 4 make a stride of 128, so the 256-byte
    // block holds just two such vertices.
    for (int i = 0; i < 30; ++i) Call("vertex_format_add_custom", {1, 12});
    const double wide = CallReal("vertex_format_end");
    const double narrow = Format({"vertex_format_add_position"});
    const double buffer = CallReal("vertex_create_buffer_ext", {256});
    Call("vertex_begin", {buffer, narrow});
    Call("vertex_end", {buffer});
    Call("vertex_begin", {buffer, wide});
    Call("vertex_end", {buffer});   // never written: no vertices at all
    EXPECT_EQ(VertexBuffer_DrawableCount(Buffer(buffer)), 0);
    Call("vertex_begin", {buffer, narrow});
    // Thirty positions take 240 bytes, so the block does not grow. It is then still drawn in the
    // wide format, where thirty vertices would need 3840 bytes.
    for (int i = 0; i < 30; ++i) Call("vertex_position", {buffer, i, i});
    ASSERT_EQ(Buffer(buffer)->capacity, 256u);
    EXPECT_EQ(Buffer(buffer)->vertexCount, 30);
    EXPECT_EQ(VertexBuffer_DrawableCount(Buffer(buffer)), 2);   // 256 / 128

    BufferVertexSource source{};
    // The lookup used for drawing reports the reduced count too, together with the stride of the
    // ended format and not of the one being written.
    ASSERT_TRUE(VertexBuffer_Lookup(static_cast<int32_t>(buffer), &source));
    EXPECT_EQ(source.vertexCount, 2);
    EXPECT_EQ(source.vertexSize, 128);
    EXPECT_FALSE(source.frozen);
    Call("vertex_submit", {buffer, 1, -1});
    // Forces the pending submit to be drawn now, while the wide format and the narrow contents
    // still disagree.
    GraphicsFlush();
    Call("vertex_end", {buffer});   // the narrow format: 30 vertices of 8 bytes fit
    EXPECT_EQ(VertexBuffer_DrawableCount(Buffer(buffer)), 30);
    Call("vertex_freeze", {buffer});
    // Once frozen, the vertices are held by the device and the lookup gives no pointer to them.
    // The device buffer has the 240 bytes in use, 30 times 8, and not the block's 256.
    ASSERT_TRUE(VertexBuffer_Lookup(static_cast<int32_t>(buffer), &source));
    EXPECT_TRUE(source.frozen);
    EXPECT_EQ(source.data, nullptr);
    EXPECT_EQ(Buffer(buffer)->device->bufferBytes, 240u);
    // An index without a buffer is answered with false and no error.
    EXPECT_FALSE(VertexBuffer_Lookup(77, &source));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(VertexBufferTest, ADeletedFormatLeavesItsBuffersNeverBegunOrEnded) {
    const double format = Full();
    const double ended = CallReal("vertex_create_buffer");
    Call("vertex_begin", {ended, format});
    // The corners are (0, 0), (4, 20) and (8, 0). At height 5 the triangle runs from about x = 1
    // to x = 7, so pixel (4, 5) tells whether it was drawn.
    for (int i = 0; i < 3; ++i) Vertex(ended, 4 * i, 20 * (i % 2));
    Call("vertex_end", {ended});
    const double writing = CallReal("vertex_create_buffer");
    Call("vertex_begin", {writing, format});
    // Leaves a vertex half written, so the format is deleted under a buffer in the middle of its
    // work.
    Call("vertex_position", {writing, 0, 0});
    Call("vertex_submit", {ended, 4, -1});
    ASSERT_EQ(g_Batch.type, PR_TRIANGLELIST);

    Call("vertex_format_delete", {format});
    EXPECT_EQ(g_Batch.type, -1);   // the pending vertices were drawn while their format lived
    EXPECT_NE(Pixel(4, 5), 0xFF000000u);
    // The buffers survive the deletion but fall back to their earliest state: the ended one counts
    // as not ended, the one being written as not begun, and each call fails with the message a new
    // buffer would give.
    EXPECT_TRUE(Call("vertex_submit", {ended, 4, -1}).fatal);
    EXPECT_EQ(Errors(), FatalOnly("vertex_submit: Must finish with vertex_end() before submitting."));
    EXPECT_TRUE(Call("vertex_colour", {writing, 0, 1}).fatal);
    EXPECT_EQ(Errors(), FatalOnly("VERTEX BUILDER: Must use vertex_begin() before writing to buffer"));
    EXPECT_TRUE(Call("vertex_freeze", {ended}).fatal);
    EXPECT_EQ(Errors(), FatalOnly("vertex_freeze: Illegal vertex buffer specified."));
    BufferVertexSource source{};
    // The lookup still succeeds, as the buffer exists; size and count are 0, so nothing can be
    // drawn from it.
    ASSERT_TRUE(VertexBuffer_Lookup(static_cast<int32_t>(ended), &source));
    EXPECT_EQ(source.vertexSize, 0);
    EXPECT_EQ(source.vertexCount, 0);

    // Game end takes every format off every buffer the same way.
    const double again = Full();
    // The same buffer can be begun again with a new format, which vertex_end then stores in
    // contents until the shutdown clears it.
    Call("vertex_begin", {ended, again});
    Call("vertex_end", {ended});
    VertexFormat_Shutdown();
    EXPECT_EQ(Buffer(ended)->contents, nullptr);
}

TEST_F(VertexBufferTest, BuffersMadeFromByteBuffers) {
    const double format = Format({"vertex_format_add_position_3d"});
    IBuffer* fixed = nullptr;
    const int32_t thirty = Buffer_CreateByType(30, BUFFER_FIXED, 1);
    fixed = Buffer_Get(thirty);
    std::vector<uint8_t> bytes(30);
    // Byte i holds i + 1, so a value tells where it was copied from, and 0 can only mean a byte
    // that was not copied.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    ASSERT_EQ(fixed->WriteBlock(bytes.data(), 1, 30), 30);
    const double made = CallReal("vertex_create_buffer_from_buffer", {thirty, format});
    const VertexBuffer* b = Buffer(made);
    ASSERT_NE(b, nullptr);
    // Thirty bytes hold two whole vertices of 12. The last 6 bytes are copied all the same, so the
    // write position is 30 and data[29] is filled, but they do not count as a vertex.
    EXPECT_EQ(b->vertexCount, 2);
    EXPECT_EQ(b->capacity, 256u);
    EXPECT_EQ(b->writePosition, 30);
    EXPECT_EQ(b->data[29], 30);
    EXPECT_EQ(b->contents, VertexFormat_Get(static_cast<int64_t>(format)));

    // From offset 24 of a wrap buffer of 30 bytes, two vertices: 6 bytes, then from its start.
    const int32_t wrap = Buffer_CreateByType(30, BUFFER_WRAP, 1);
    Buffer_Get(wrap)->WriteBlock(bytes.data(), 1, 30);
    const VertexBuffer* w = Buffer(CallReal("vertex_create_buffer_from_buffer_ext", {wrap, format, 24, 2}));
    ASSERT_NE(w, nullptr);
    // Here the block is exactly two vertices of 12 bytes; the minimum of 256 seen above does not
    // apply.
    EXPECT_EQ(w->capacity, 24u);
    EXPECT_EQ(w->vertexCount, 2);
    EXPECT_EQ(w->data[5], 30);
    EXPECT_EQ(w->data[6], 1);
    // Four vertices are 48 bytes, more than the wrap buffer holds: after its last 6 bytes it is
    // read whole once and then its first 12 bytes again.
    const VertexBuffer* round = Buffer(CallReal("vertex_create_buffer_from_buffer_ext", {wrap, format, 24, 4}));
    ASSERT_NE(round, nullptr);
    // Bytes 0 to 5 come from the tail, 6 to 35 are the whole buffer and 36 to 47 its first twelve
    // bytes, so 35 holds 30, 36 holds 1 and 47 holds 12.
    EXPECT_EQ(round->data[35], 30);
    EXPECT_EQ(round->data[36], 1);
    EXPECT_EQ(round->data[47], 12);
    // A fixed buffer is clamped: the bytes past its end stay 0.
    const VertexBuffer* f = Buffer(CallReal("vertex_create_buffer_from_buffer_ext", {thirty, format, 24, 2}));
    EXPECT_EQ(f->data[5], 30);
    EXPECT_EQ(f->data[6], 0);
    EXPECT_TRUE(Errors().empty());

    const struct {
        const char* name;
        std::vector<A> args;
        const char* message;
    } cases[] = {
        {"vertex_create_buffer_from_buffer", {99, format}, "vertex_create_buffer_from_buffer: specified buffer doesn't exists"},
        {"vertex_create_buffer_from_buffer", {thirty, 7}, "vertex_create_buffer_from_buffer: specified vertex format doesn't exist"},
        {"vertex_create_buffer_from_buffer", {thirty}, "vertex_create_buffer_from_buffer: Illegal argument count"},
        {"vertex_create_buffer_from_buffer_ext", {thirty, format, 0, -1},
         "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {"vertex_create_buffer_from_buffer_ext", {thirty, format, 0, 1e9},
         "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {"vertex_create_buffer_from_buffer_ext", {thirty, format, "0", 1},
         "vertex_create_buffer_from_buffer_ext: Illegal argument type"},
    };
    for (const auto& c : cases) {
        const Outcome o = Call(c.name, c.args);
        EXPECT_TRUE(o.fatal) << c.message;
        EXPECT_EQ(Errors(), FatalOnly(c.message));
    }
    // Byte buffers live outside the vertex buffers, so the ones made here are deleted by hand.
    Buffer_DeleteAll();
}

// Switches to the writers without checks, where Vertex() suits because it writes in the format's
// own order. What was a fatal error with checks on is now silently ignored, and a primitive
// refused before is accepted.
TEST_F(VertexBufferTest, UncheckedWritersAppendInTheFormatsOrder) {
    const double format = Full();
    const double buffer = CallReal("vertex_create_buffer_ext", {40});
    Call("vertex_begin", {buffer, format});
    VertexBuffer_BindWriters(false);
    for (int i = 0; i < 3; ++i) Vertex(buffer, i, 2 * i);
    const VertexBuffer* b = Buffer(buffer);
    EXPECT_EQ(b->vertexCount, 3);
    EXPECT_EQ(b->writePosition, 60);
    EXPECT_GE(b->capacity, 60u);
    // The third vertex starts at 40, so its y is at 44 and holds 2 * 2; its colour follows at 48.
    EXPECT_EQ(FloatAt(b, 44), 4.0f);
    EXPECT_EQ(WordAt(b, 48), 0xFF40C080u);
    // Bad buffers, missing arguments and unended buffers do nothing.
    Call("vertex_position", {77, 1, 1});
    Call("vertex_position", {buffer, 1});
    // The buffer has not been ended, so neither the submit nor the freeze below takes effect: the
    // batch stays empty and the buffer unfrozen.
    Call("vertex_submit", {buffer, 4, -1});
    Call("vertex_freeze", {buffer});
    Call("vertex_freeze", {-3});
    EXPECT_EQ(b->writePosition, 60);
    EXPECT_EQ(g_Batch.type, -1);
    EXPECT_FALSE(b->frozen);
    EXPECT_TRUE(Errors().empty());
    Call("vertex_end", {buffer});
    Call("vertex_submit", {buffer, 6, -1});   // a fan is drawn with checks off
    EXPECT_EQ(g_Batch.type, PR_TRIANGLEFAN);

    // The checked writers have to be bound again before the test ends; the unknown buffer that was
    // ignored above is fatal once more.
    VertexBuffer_BindWriters(true);
    EXPECT_TRUE(Call("vertex_position", {77, 1, 1}).fatal);
}

TEST_F(VertexBufferTest, DeletedBuffersFreeTheirSlotForTheNextBuffer) {
    const double first = CallReal("vertex_create_buffer");
    const double second = CallReal("vertex_create_buffer");
    // The exact indices rely on the test starting without vertex buffers.
    EXPECT_EQ(first, 0.0);
    EXPECT_EQ(second, 1.0);
    Call("vertex_delete_buffer", {first});
    EXPECT_EQ(Buffer(first), nullptr);
    EXPECT_EQ(CallReal("vertex_create_buffer"), first);
    // Slots 0 and 1 are taken, so forty more buffers use 2 to 41 and the last index must exist.
    for (int i = 0; i < 40; ++i) Call("vertex_create_buffer");
    EXPECT_NE(Buffer(41), nullptr);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
