// Vertex formats: ids and their reuse, element offsets and the stride, the element limit, the
// custom adder's checks, deletion, and the device's element list made from a format.
#include <gtest/gtest.h>

#include "ShaderFixture.h"
#include "graphics/VertexFormat.h"

namespace {
namespace KW_LOCAL {

using VertexFormatTest = ShaderTest;

// Builds vertex formats through the vertex_format_* functions, called by name, and inspects the
// results through VertexFormat_Get and g_VertexFormatBuilder. A format is opened by begin, filled
// by the adders in call order and closed by end, which returns the id; Format runs that sequence
// for a list of adders. Only one format can be open at a time, and refused calls leave it as it
// was. Reading Errors() also empties the list, so a check sees just the messages since the last
// reading. The last test follows a format into drawing, with and without a shader.
TEST_F(VertexFormatTest, IdsStartAtBit24AndAnEmptiedSlotIsTakenFirst) {
    const double first = Format({"vertex_format_add_position"});
    // An id is bit 24 plus the slot number: 1 << 24 is 16777216 for slot 0, and slot 1 gives
    // 16777217.
    EXPECT_EQ(first, 16777216.0);
    const double second = Format({"vertex_format_add_position_3d"});
    EXPECT_EQ(second, 16777217.0);
    Call("vertex_format_delete", {first});
    EXPECT_EQ(VertexFormat_Get(16777216), nullptr);
    // Slot 0 is empty and slot 1 still in use, so the new format takes slot 0 and with it the old
    // id. An id kept after its deletion can therefore come to name a different format.
    EXPECT_EQ(Format({"vertex_format_add_normal", "vertex_format_add_position"}), first);
    // Unknown ids, emptied slots and numbers below bit 24 are left alone.
    Call("vertex_format_delete", {second});
    // 33554432 is 0x2000000: its low 24 bits are zero, like those of the live id 16777216, but bit
    // 24 is not set. The check after the loop shows that such a number does not delete slot 0.
    for (double id : {second, 5.0, -1.0, 33554432.0}) Call("vertex_format_delete", {id});
    EXPECT_NE(VertexFormat_Get(16777216), nullptr);
    EXPECT_EQ(VertexFormat_Get(0x2000000), nullptr);
    EXPECT_EQ(VertexFormat_Get(0xFFFFFF), nullptr);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(VertexFormatTest, ElementsFollowOneAnotherAndGiveTheStride) {
    const VertexFormat* f = VertexFormat_Get(static_cast<int64_t>(
        Format({"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_textcoord"})));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->elementCount, 3);
    // Position takes two floats (8 bytes), colour 4 bytes and the texture coordinate two floats,
    // so the offsets run 0, 0 + 8 = 8, 8 + 4 = 12, and the stride is 12 + 8 = 20.
    EXPECT_EQ(f->elements[0].offset, 0);
    EXPECT_EQ(f->elements[1].offset, 8);
    EXPECT_EQ(f->elements[2].offset, 12);
    EXPECT_EQ(f->stride, 20);
    // The mask has one bit per element, not per usage: three elements give (1 << 3) - 1 = 7, and
    // the 32 elements of a single usage in a later test fill it.
    EXPECT_EQ(f->mask, 7u);
    EXPECT_EQ(VertexFormat_Stride(static_cast<uint32_t>(f->id)), 20u);

    // Closing a format with no elements still yields a valid id, but there is no device list, so
    // code that reads declaration must allow for null.
    const VertexFormat* empty = VertexFormat_Get(static_cast<int64_t>(Format({})));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->stride, 0);
    EXPECT_EQ(empty->declaration, nullptr);
}

TEST_F(VertexFormatTest, TheDeviceListCountsUsageIndexesPerUsageWithOrWithoutAPosition) {
    Call("vertex_format_begin");
    Call("vertex_format_add_textcoord");
    Call("vertex_format_add_position_3d");
    Call("vertex_format_add_textcoord");
    // Custom elements take the type first, then the usage. Usages 5 and 6 both become BLENDWEIGHT
    // on the device but are counted apart, so both get index 0, while the second texture
    // coordinate gets index 1 although a position stands between the two.
    Call("vertex_format_add_custom", {1, 5});
    Call("vertex_format_add_custom", {6, 6});
    const VertexFormat* f = VertexFormat_Get(static_cast<int64_t>(CallReal("vertex_format_end")));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->declaration, nullptr);
    const struct {
        uint16_t offset;
        uint8_t type, usage, index;
    } expected[] = {
        {0, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},   {8, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
        {20, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 1},  {28, GFX_DECLTYPE_FLOAT1, GFX_DECLUSAGE_BLENDWEIGHT, 0},
        {32, GFX_DECLTYPE_UBYTE4, GFX_DECLUSAGE_BLENDWEIGHT, 0},
    };
    // The offsets add up the sizes before them: 8 for two floats, 20 after three more, 28 after
    // the second pair, 32 after the single float.
    for (int i = 0; i < 5; ++i) {
        const GfxVertexElement& e = f->declaration[i];
        EXPECT_EQ(e.Offset, expected[i].offset) << i;
        EXPECT_EQ(e.Type, expected[i].type) << i;
        EXPECT_EQ(e.Usage, expected[i].usage) << i;
        EXPECT_EQ(e.UsageIndex, expected[i].index) << i;
    }
    EXPECT_TRUE(VertexFormat_Apply(static_cast<uint32_t>(f->id)));

    // A format without a position is laid out as it is.
    const double noPosition = Format({"vertex_format_add_colour", "vertex_format_add_textcoord"});
    const VertexFormat* g = VertexFormat_Get(static_cast<int64_t>(noPosition));
    ASSERT_NE(g->declaration, nullptr);
    EXPECT_EQ(g->declaration[0].Usage, GFX_DECLUSAGE_COLOR);
    EXPECT_EQ(g->declaration[1].Offset, 4);
    EXPECT_EQ(g->declaration[1].Usage, GFX_DECLUSAGE_TEXCOORD);
    EXPECT_TRUE(VertexFormat_Apply(static_cast<uint32_t>(noPosition)));
}

TEST_F(VertexFormatTest, ThirtyTwoElementsAreTheMost) {
    Call("vertex_format_begin");
    // Type 1 is a single float, so 32 elements make a stride of 32 * 4 = 128 bytes.
    for (int i = 0; i < 32; ++i) Call("vertex_format_add_custom", {1, 12});
    EXPECT_TRUE(Errors().empty());
    for (const char* adder : {"vertex_format_add_position", "vertex_format_add_position_3d", "vertex_format_add_normal",
                              "vertex_format_add_colour", "vertex_format_add_textcoord"}) {
        Call(adder);
        // The refusal is expected exactly once per adder; the format stays open meanwhile, or the
        // message would be the one about no format having been started.
        EXPECT_EQ(Errors(), (std::vector<Reported>{{std::string(adder) + "(): Too many elements", false}}));
    }
    Call("vertex_format_add_custom", {1, 12});
    EXPECT_EQ(Errors(), (std::vector<Reported>{{"vertex_format_add_custom(): Too many elements", false}}));
    const VertexFormat* f = VertexFormat_Get(static_cast<int64_t>(CallReal("vertex_format_end")));
    // Six refused adders later the count is still 32: the limit is checked before anything is
    // written.
    EXPECT_EQ(f->elementCount, 32);
    EXPECT_EQ(f->stride, 128);
    EXPECT_EQ(f->mask, 0xFFFFFFFFu);
}

TEST_F(VertexFormatTest, BuilderErrorsAreReportedAndAddNothing) {
    const struct {
        const char* name;
        std::vector<A> args;
        // Says whether a format is opened before the call under test, since several messages
        // depend on that.
        bool begun;
        const char* message;
    } cases[] = {
        {"vertex_format_add_position", {}, false, "vertex_format_add_position(): haven't started a new format."},
        {"vertex_format_add_custom", {1, 1}, false, "vertex_format_add_custom(): haven't started a new format."},
        {"vertex_format_add_normal", {1}, true, "vertex_format_add_normal(): Illegal argument count"},
        {"vertex_format_add_custom", {1}, true, "vertex_format_add_custom(): Illegal argument count"},
        {"vertex_format_add_custom", {"1", 1}, true, "vertex_format_add_custom(): incorrect formats."},
        {"vertex_format_add_custom", {7, 1}, true, "vertex_format_add_custom(): illegal types"},
        {"vertex_format_add_custom", {0, 1}, true, "vertex_format_add_custom(): illegal types"},
        {"vertex_format_add_custom", {1, 15}, true, "vertex_format_add_custom(): illegal usage"},
        {"vertex_format_begin", {}, true, "vertex_format_begin(): Can't start a new format, still creating another one."},
        {"vertex_format_begin", {1}, false, "vertex_format_begin(): Illegal argument count"},
        {"vertex_format_end", {}, false, "vertex_format_end(): Can't end format, you haven't started one yet."},
        {"vertex_format_end", {1}, true, "vertex_format_end(): Illegal argument count"},
    };
    // The table marks the accepted ranges from outside: types 0 and 7 are refused, as is usage 15,
    // and the string "1" is not converted to a number.
    for (const auto& c : cases) {
        if (c.begun) Call("vertex_format_begin");
        // Drops messages left by the preparation, so that the comparison below sees only the call
        // under test.
        Errors();
        const Outcome o = Call(c.name, c.args);
        EXPECT_EQ(o.real, -1.0) << c.message;
        EXPECT_EQ(Errors(), (std::vector<Reported>{{c.message, false}}));
        // A failed call must not close the open format. Ending it here has to succeed and give
        // zero elements, also after vertex_format_end itself was refused for its argument.
        if (c.begun) {
            const VertexFormat* f = VertexFormat_Get(static_cast<int64_t>(CallReal("vertex_format_end")));
            ASSERT_NE(f, nullptr) << c.message;
            EXPECT_EQ(f->elementCount, 0) << c.message;
        }
        // Holds for both kinds of case: after a successful end, and after a refused begin, which
        // must not leave a format open.
        EXPECT_EQ(g_VertexFormatBuilder.format, nullptr) << c.message;
    }
    // Deletion is stricter than the builder: a wrong or absent argument is fatal instead of
    // returning -1.
    EXPECT_TRUE(Call("vertex_format_delete", {"1"}).fatal);
    EXPECT_TRUE(Call("vertex_format_delete").fatal);
}

TEST_F(VertexFormatTest, GameEndFreesTheFormatsAndTheOneBeingBuilt) {
    Format({"vertex_format_add_position"});
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    // One format is finished and another still open, so the shutdown has both to release. It must
    // also clear the builder, or the next begin would be refused as still creating another one,
    // and the slots must start again from the first id.
    VertexFormat_Shutdown();
    EXPECT_EQ(VertexFormat_Get(16777216), nullptr);
    EXPECT_EQ(g_VertexFormatBuilder.format, nullptr);
    EXPECT_EQ(Format({"vertex_format_add_colour"}), 16777216.0);
}

// Vertices without a position: the fixed function cannot place them, so they draw nothing and
// the log says so once; a shader that places them by another element draws them.
TEST_F(VertexFormatTest, AFormatWithoutAPositionDrawsOnlyUnderAShader) {
    const std::string told =
        "GfxDevice: vertices whose format has no position are drawn only by a shader; without one they draw nothing\n";
    Call("vertex_format_begin");
    Call("vertex_format_add_colour");
    Call("vertex_format_add_custom", {3, 4});  // three floats, a texture coordinate
    const double format = CallReal("vertex_format_end");
    const double buffer = CallReal("vertex_create_buffer");
    Call("vertex_begin", {buffer, format});
    // The corners (4,4), (20,4) and (4,20) make a triangle that holds (8,8) and leaves out
    // (24,24), the two points read at the end. The values are written in the order of the format's
    // elements, colour before the three floats.
    for (auto [x, y] : {std::pair{4.0, 4.0}, {20.0, 4.0}, {4.0, 20.0}}) {
        Call("vertex_colour", {buffer, kWhite, 1});
        Call("vertex_float3", {buffer, x, y, 0});
    }
    Call("vertex_end", {buffer});
    // From here the log holds only what the two submits below write.
    m_Log->Clear();
    Call("vertex_submit", {buffer, 4, -1});
    // Sends the first submit to the device before the buffer is frozen, so the message is tested
    // for an unfrozen and a frozen buffer in turn.
    GraphicsFlush();
    Call("vertex_freeze", {buffer});
    Call("vertex_submit", {buffer, 4, -1});
    EXPECT_TRUE(PixelsNot(0xFF000000u).empty());
    const std::string log = m_Log->Text();
    EXPECT_NE(log.find(told), std::string::npos) << log;
    // The first and the last occurrence are the same one, so two submits gave a single message.
    EXPECT_EQ(log.find(told), log.rfind(told)) << log;

    // The shader places each vertex by its three-float texture coordinate.
    const char* const byTexcoord =
        "attribute vec4 in_Colour;\nattribute vec3 in_TextureCoord;\nvarying vec4 v_vColour;\n"
        "uniform mat4 kw_Matrices[5];\n"
        "void main() { gl_Position = kw_Matrices[4] * vec4(in_TextureCoord, 1.0); v_vColour = in_Colour; }\n";
    ASSERT_TRUE(Load({Glsl("by_texcoord", byTexcoord, kColourFragment)}));
    Call("shader_set", {0});
    // The same frozen buffer and format as before; only the shader is new, so the white pixel
    // comes from its placing the vertices.
    Call("vertex_submit", {buffer, 4, -1});
    Call("shader_reset");
    EXPECT_EQ(Pixel(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(24, 24), 0xFF000000u);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
