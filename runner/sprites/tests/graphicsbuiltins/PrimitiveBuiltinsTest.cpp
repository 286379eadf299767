// Shapes, paths, clears, pixel reads and user primitives drawn through the built-ins on the 64 × 48
// screen, checked by the pixels they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "GraphicsBuiltinFixture.h"
#include "graphics/Primitives2D.h"
#include "graphics/Surface.h"
#include "graphics/VertexBatch.h"
#include "sprites/Path.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/PngEncode.h"

namespace {
namespace KW_LOCAL {

constexpr double kPointList = 1, kTriangleList = 4, kTriangleStrip = 5;
constexpr int32_t kLineStrip = 3;

class PrimitiveBuiltinsTest : public GraphicsBuiltinTest {
protected:
    // A 16 × 8 page, red on the left half and blue on the right, with one sprite whose frame
    // is the blue half.
    int32_t LoadBlueHalfSprite() {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool right = x >= 8;
                rgba.insert(rgba.end(), {uint8_t(right ? 0 : 255), 0, uint8_t(right ? 255 : 0), 255});
            }
        }
        std::vector<uint8_t> png;
        EXPECT_TRUE(kwdata::EncodePngRGBA(16, 8, rgba, png));
        kwdata::DataFileWriter w;
        w.AddTexturePage(kwdata::TexturePage{0, png});
        w.AddPageEntry({8, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0});
        kwdata::Sprite sprite;
        sprite.name = "spr_blue_half";
        sprite.width = 8, sprite.height = 8;
        sprite.frames = {0};
        w.AddSprite(sprite);
        LoadDataFile(w);
        return 0;
    }
};

TEST_F(PrimitiveBuiltinsTest, ClearedPixelsReadBackWithAndWithoutAlpha) {
    Call("draw_clear", {65280});
    EXPECT_EQ(Pixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(Call("draw_getpixel", {5, 5}).Real(), 65280);
    EXPECT_EQ(Call("draw_getpixel_ext", {5, 5}).Real(), 4278255360.0);
    // Room coordinates round to the nearest pixel; a negative one reads column 0.
    EXPECT_EQ(Call("draw_getpixel", {4.6, 5.4}).Real(), 65280);
    EXPECT_EQ(Call("draw_getpixel", {-3, 5}).Real(), 65280);
    EXPECT_EQ(Call("draw_getpixel_ext", {kWidth, 5}).Real(), 0);  // past the target
    Call("draw_clear_alpha", {0x7F0000FF + 0.0, 0.5});
    EXPECT_EQ(Call("draw_getpixel_ext", {5, 5}).Real(), 0x7F0000FF);
    EXPECT_EQ(Call("draw_getpixel", {5, 5}).Real(), 0x0000FF);
}

TEST_F(PrimitiveBuiltinsTest, PixelsAreReadFromTheSurfaceThatIsTheTarget) {
    const double surface = Call("surface_create", {16, 16}).Real();
    ASSERT_EQ(Call("surface_set_target", {surface}).Real(), 1);
    Call("draw_clear", {0x0000FF});
    EXPECT_EQ(Call("draw_getpixel", {3, 3}).Real(), 0x0000FF);
    EXPECT_EQ(Call("draw_getpixel_ext", {16, 3}).Real(), 0);  // the surface is 16 wide
    ASSERT_EQ(Call("surface_reset_target").Real(), 1);
    EXPECT_EQ(Call("draw_getpixel", {3, 3}).Real(), 0);
    EXPECT_EQ(Call("draw_getpixel_ext", {20, 3}).Real(), 0xFF000000u);
}

TEST_F(PrimitiveBuiltinsTest, OutlineFlagsOfRectanglesAndTriangles) {
    Call("draw_set_colour", {0xFFFFFF});
    // 0.3 is not true for the rectangle: it is filled.
    Call("draw_rectangle", {10, 10, 20, 20, 0.3});
    EXPECT_EQ(Pixel(15, 15), kWhite);
    ClearScreen();
    // Any value above 0 outlines the triangle: its inside stays dark.
    Call("draw_triangle", {10, 10, 50, 10, 10, 40, 0.3});
    EXPECT_EQ(Pixel(20, 20), kBlack);
    EXPECT_FALSE(Lit().empty());
    ClearScreen();
    Call("draw_triangle", {10, 10, 50, 10, 10, 40, 0});
    EXPECT_EQ(Pixel(20, 20), kWhite);
    ClearScreen();
    Call("draw_rectangle", {10, 10, 20, 20, 0.6});
    EXPECT_EQ(Pixel(15, 15), kBlack);
    EXPECT_EQ(Pixel(15, 10), kWhite);
}

TEST_F(PrimitiveBuiltinsTest, LinesCirclesAndColouredShapes) {
    Call("draw_set_colour", {0xFFFFFF});
    Call("draw_line_width", {4, 24, 60, 24, 4});
    EXPECT_EQ(Pixel(30, 24), kWhite);
    EXPECT_EQ(Pixel(30, 30), kBlack);
    ClearScreen();
    Call("draw_line_width_colour", {4, 24, 60, 24, 6, 0x0000FF, 0x0000FF});
    EXPECT_EQ(Pixel(30, 23), kRed);
    ClearScreen();
    Call("draw_circle", {32, 24, 10, 0});
    EXPECT_EQ(Pixel(32, 24), kWhite);
    EXPECT_EQ(Pixel(32, 40), kBlack);
    ClearScreen();
    Call("draw_circle", {32, 24, 10, 1});
    EXPECT_EQ(Pixel(32, 24), kBlack);
    EXPECT_FALSE(Lit().empty());
    ClearScreen();
    Call("draw_line", {2, 5, 60, 5});
    EXPECT_EQ(Pixel(30, 5), kWhite);
    ClearScreen();
    Call("draw_rectangle_colour", {0, 0, 20, 20, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0});
    EXPECT_EQ(Pixel(10, 10), kBlue);
}

TEST_F(PrimitiveBuiltinsTest, TheHealthBarBlendsThroughTheMiddleOfMinAndMax) {
    // Red to blue: the middle colour is 128 + 128 × 65536.
    const struct {
        double amount;
        uint32_t pixel;
    } cases[] = {{50, 0xFF800080u}, {100, kBlue}, {25, 0xFFC00040u}};
    for (const auto& c : cases) {
        ClearScreen();
        Call("draw_healthbar", {0, 0, 40, 10, c.amount, 0, 255, 16711680, 0, 0, 0});
        EXPECT_EQ(Pixel(2, 5), c.pixel) << c.amount;
    }
}

TEST_F(PrimitiveBuiltinsTest, UserPrimitivesHoldAtMost1001Vertices) {
    Call("draw_set_colour", {0xFFFFFF});
    auto place = [](int i) { return std::pair{double(2 + (i % 60)) + 0.5, double(2 + i / 60) + 0.5}; };
    Call("draw_primitive_begin", {kPointList});
    for (int i = 0; i < 1002; ++i) Call("draw_vertex", {place(i).first, place(i).second});
    EXPECT_EQ(GR_Primitive_VertexCount(), 1001);
    Call("draw_primitive_end");
    const auto withExtra = Lit();
    // The same 1,001 vertices alone light the same pixels.
    ClearScreen();
    Call("draw_primitive_begin", {kPointList});
    for (int i = 0; i < 1001; ++i) Call("draw_vertex", {place(i).first, place(i).second});
    Call("draw_primitive_end");
    EXPECT_EQ(Lit(), withExtra);
    // ... and the 1,002nd, drawn on its own, lights a pixel they do not.
    ClearScreen();
    Call("draw_primitive_begin", {kPointList});
    Call("draw_vertex", {place(1001).first, place(1001).second});
    Call("draw_primitive_end");
    const auto extra = Lit();
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(withExtra.count(*extra.begin()), 0u);
    // Two vertices make no triangle.
    ClearScreen();
    Call("draw_primitive_begin", {kTriangleList});
    Call("draw_vertex", {1, 1});
    Call("draw_vertex", {40, 1});
    Call("draw_primitive_end");
    EXPECT_TRUE(Lit().empty());
}

TEST_F(PrimitiveBuiltinsTest, TexturedPrimitivesDrawThePageEntryOfASprite) {
    LoadBlueHalfSprite();
    const ScriptValue texture = Call("sprite_get_texture", {0, 0});
    ASSERT_EQ(texture.Kind(), VALUE_PTR);
    // The texture over the square from (10, 10) to (30, 30), the vertices tinted with the colour.
    const auto drawSquare = [&](double colour) {
        Call("draw_primitive_begin_texture", {kTriangleStrip, texture});
        Call("draw_vertex_texture_colour", {10, 10, 0, 0, colour, 1});
        Call("draw_vertex_texture_colour", {30, 10, 1, 0, colour, 1});
        Call("draw_vertex_texture_colour", {10, 30, 0, 1, colour, 1});
        Call("draw_vertex_texture_colour", {30, 30, 1, 1, colour, 1});
        Call("draw_primitive_end");
    };
    drawSquare(0xFFFFFF);
    // u and v run over the entry only: the blue half of the page.
    EXPECT_EQ(Pixel(11, 11), kBlue);
    EXPECT_EQ(Pixel(20, 20), kBlue);
    EXPECT_EQ(Pixel(29, 29), kBlue);
    // The vertex colour tints the texture.
    ClearScreen();
    drawSquare(0x000000);
    EXPECT_EQ(Pixel(20, 20), kBlack);
    // Without blending the texture is drawn alone, whatever the vertex colour.
    ClearScreen();
    Call("texture_set_blending", {0});
    drawSquare(0x000000);
    EXPECT_EQ(Pixel(20, 20), kBlue);
    Call("texture_set_blending", {1});
}

TEST_F(PrimitiveBuiltinsTest, ColouredVerticesBlendWithTheirAlpha) {
    Call("draw_primitive_begin", {kTriangleStrip});
    Call("draw_vertex_colour", {0, 0, 0x0000FF, 0.5});
    Call("draw_vertex_colour", {20, 0, 0x0000FF, 0.5});
    Call("draw_vertex_colour", {0, 20, 0x0000FF, 0.5});
    Call("draw_vertex_colour", {20, 20, 0x0000FF, 0.5});
    Call("draw_primitive_end");
    const uint32_t half = Pixel(10, 10) & 0x00FFFFFFu;
    EXPECT_TRUE(half == 0x7F0000u || half == 0x800000u) << std::hex << half;
    // A plain vertex takes the draw colour as it is when the vertex is added.
    ClearScreen();
    Call("draw_set_colour", {0x00FF00});
    Call("draw_primitive_begin", {kTriangleList});
    Call("draw_vertex", {0, 0});
    Call("draw_vertex", {20, 0});
    Call("draw_set_colour", {0xFF0000});
    Call("draw_vertex", {0, 20});
    Call("draw_primitive_end");
    // Green at the first two corners, blue at the third, blended between.
    const uint32_t nearFirst = Pixel(1, 1), nearThird = Pixel(2, 15);
    EXPECT_GT((nearFirst >> 8) & 0xFF, 0xC0u) << std::hex << nearFirst;
    EXPECT_LT(nearFirst & 0xFF, 0x40u) << std::hex << nearFirst;
    EXPECT_GT(nearThird & 0xFF, (nearThird >> 8) & 0xFF) << std::hex << nearThird;
}

TEST_F(PrimitiveBuiltinsTest, ATextureValueNamingNothingIsRefusedNotFollowed) {
    LoadBlueHalfSprite();
    const int64_t entry = Call("sprite_get_texture", {0, 0}).Handle();
    for (double value : {double(entry + 1), 16385.0 + 5000, 99.0, -2.0, 1e12}) {
        EXPECT_THROW(Call("draw_primitive_begin_texture", {kTriangleList, value}), FatalError) << value;
        EXPECT_EQ(s_LastError, "Illegal texture supplied.") << value;
        EXPECT_EQ(Call("texture_exists", {value}).Real(), 0) << value;
        EXPECT_EQ(Call("texture_get_width", {value}).Real(), 1) << value;
        EXPECT_EQ(Call("texture_get_height", {value}).Real(), 1) << value;
        Call("texture_preload", {value});
        Call("texture_set_priority", {value, 1});
    }
    // -1 is no texture.
    Call("draw_primitive_begin_texture", {kTriangleList, -1});
    Call("draw_primitive_end");
}

// Paths drawn by draw_path, read back as the vertices the batch holds (one block of memory,
// so the pending vertices can be read) and as pixels.
class DrawPathTest : public GraphicsBuiltinTest {
protected:
    void SetUp() override {
        GraphicsBuiltinTest::SetUp();
        if (HasFatalFailure()) return;
        Graphics_SetVertexBufferMethod(2);
        Path_FreeAll();
    }
    void TearDown() override {
        Path_FreeAll();
        GraphicsBuiltinTest::TearDown();
    }

    // A new straight, open path through the points.
    PathResource& NewPath(const std::vector<PathPoint>& points) {
        PathResource& path = *Path_Get(Path_Add());
        path.SetClosed(false);
        for (const PathPoint& p : points) path.AddPoint(p.x, p.y, p.speed);
        return path;
    }

    // The vertices draw_path leaves in the batch (the batch flushed first).
    std::vector<BatchVertex24> DrawPath(const PathResource& path, float x, float y, bool absolute) {
        DrawCalls();
        int32_t index = 0;
        while (Path_Get(index) != &path) ++index;
        Call("draw_path", {index, x, y, absolute ? 1 : 0});
        return g_Batch.vertexCount > 0 && g_Batch.type == kLineStrip ? PendingVertices<BatchVertex24>()
                                                                     : std::vector<BatchVertex24>{};
    }
};

TEST_F(DrawPathTest, DrawingAPathThatDoesNotExistReportsAndGoesOn) {
    const int32_t deleted = Path_Add();
    ASSERT_TRUE(Path_Delete(deleted));
    for (double index : {-1.0, double(deleted), 7.0}) {
        ClearErrors();
        Call("draw_path", {index, 10, 10, 0});
        EXPECT_EQ(Errors(), std::vector<std::string>{"Trying to drawn non-existing path."}) << index;
    }
    EXPECT_EQ(DrawCalls(), 0u);
    EXPECT_TRUE(Lit().empty());
}

TEST_F(DrawPathTest, APathStartsAtThePointUnlessDrawnWhereItLies) {
    // Straight and open: 40 right, then 30 down (length 70, 18 steps).
    PathResource& path = NewPath({{100, 50, 100}, {140, 50, 100}, {140, 80, 100}});
    const struct {
        float x, y;
        bool absolute;
        float firstX, firstY, lastX, lastY;
    } cases[] = {
        {0, 0, false, 0, 0, 40, 30},
        {10, 10, false, 10, 10, 50, 40},
        {10, 10, true, 100, 50, 140, 80},
    };
    for (const auto& c : cases) {
        const auto v = DrawPath(path, c.x, c.y, c.absolute);
        ASSERT_EQ(v.size(), 19u) << c.x << " " << c.absolute;
        EXPECT_FLOAT_EQ(v.front().x, c.firstX);
        EXPECT_FLOAT_EQ(v.front().y, c.firstY);
        EXPECT_FLOAT_EQ(v.back().x, c.lastX);
        EXPECT_FLOAT_EQ(v.back().y, c.lastY);
        // Halfway (t = 9 / 18) lies 35 along the top edge.
        EXPECT_NEAR(v[9].x, c.firstX + 35, 1e-4);
        EXPECT_NEAR(v[9].y, c.firstY, 1e-4);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DrawPathTest, APathIsOneLineStripInTheDrawColourAndAlpha) {
    PathResource& path = NewPath({{100, 50, 100}, {140, 50, 100}, {140, 80, 100}});
    Call("draw_set_colour", {0x0000FF});
    Call("draw_set_alpha", {0.5});
    const auto v = DrawPath(path, 10, 10, false);
    ASSERT_EQ(v.size(), 19u);
    for (const BatchVertex24& vertex : v) {
        EXPECT_EQ(vertex.colour & 0xFFFFFFu, 0xFF0000u);
        EXPECT_NEAR(vertex.colour >> 24, 127.5, 0.5);
    }
    Call("draw_set_alpha", {1});
    Call("draw_set_colour", {0xFFFFFF});
    DrawPath(path, 10, 10, false);
    // The lit pixels run along the top edge and down the right one, and nowhere else.
    const auto lit = Lit();
    EXPECT_GT(lit.size(), 60u);
    for (const auto& [x, y] : lit) {
        EXPECT_TRUE((std::abs(y - 10) <= 1 && x >= 9 && x <= 51) || (std::abs(x - 50) <= 1 && y >= 9 && y <= 41))
            << x << "," << y;
    }
    EXPECT_EQ(DrawCalls(), 2u);
}

TEST_F(DrawPathTest, APathGetsOnePositionForEveryFourPixelsOfLength) {
    const struct {
        std::vector<PathPoint> points;
        std::vector<std::pair<float, float>> positions;
    } cases[] = {
        // Length 6: round(1.5) = 2 steps; the middle position cuts the corner.
        {{{0, 0, 100}, {2, 0, 100}, {2, 4, 100}}, {{0, 0}, {2, 1}, {2, 4}}},
        // Length 10: halves round to even, 2 steps.
        {{{0, 0, 100}, {10, 0, 100}}, {{0, 0}, {5, 0}, {10, 0}}},
        // Length 14: 3.5 rounds to 4.
        {{{0, 0, 100}, {14, 0, 100}}, {{0, 0}, {3.5f, 0}, {7, 0}, {10.5f, 0}, {14, 0}}},
        // Shorter than 2, exactly 2, a single point and no points draw nothing.
        {{{0, 0, 100}, {1.9f, 0, 100}}, {}},
        {{{0, 0, 100}, {2, 0, 100}}, {}},
        {{{5, 5, 100}}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        PathResource& path = NewPath(c.points);
        const auto v = DrawPath(path, 0, 0, true);
        ASSERT_EQ(v.size(), c.positions.size()) << path.GetLength();
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].x, c.positions[i].first, 1e-5) << path.GetLength() << " " << i;
            EXPECT_NEAR(v[i].y, c.positions[i].second, 1e-5) << path.GetLength() << " " << i;
        }
    }
    EXPECT_TRUE(Errors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
