// Drawing sprites on a 64 x 48 screen: which frame is drawn, where the origin puts it, which
// frames are culled against the visible region, how the special kinds are handed on, and what
// is logged when the graphics core cannot draw.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Graphics2DFixture.h"
#include "core/Instance.h"
#include "core/Profiler.h"
#include "graphics/GraphicsServices.h"
#include "graphics/RenderStateCache.h"
#include "graphics/RoomDraw.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "graphics/View.h"
#include "sprites/Bitmap32.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// Each test puts a sprite into the global table, calls the draw methods on it, and judges the
// result by pixels, by the device's draw-call count, by recorded hook calls or by the log text.
// Bitmap sprites reach the device and leave pixels; vector and skeleton sprites go to hooks, which
// the fixture replaces with recorders filling g_VectorCalls and g_SkeletonCalls. Table, hooks,
// visible region and log are global, so SetUp resets them and TearDown puts the hooks back. A test
// that runs several cases must clear the pixels, calls or log between them itself.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// The pixels of a w x h rectangle at (x, y).
PixelSet Rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    PixelSet s;
    // Both ranges exclude their end: Rect(8, 9, 4, 3) holds columns 8 to 11 and rows 9 to 11,
    // twelve pixels.
    for (int32_t row = y; row < y + h; ++row)
        for (int32_t col = x; col < x + w; ++col) s.emplace(col, row);
    return s;
}

// One call of the vector hook.
struct VectorCall {
    // The index as the hook receives it, so already wrapped into the sprite's frame count.
    int32_t frame;
    float xorigin, yorigin, x, y, xscale, yscale, angle;
    uint32_t colour;
    float alpha;
};
std::vector<VectorCall> g_VectorCalls;
int g_SkeletonCalls = 0;

// Keeps the arguments and sends nothing to the device, so Drew() cannot see a vector frame; tests
// have to look at g_VectorCalls.
void RecordVector(const CSprite*, int32_t frame, float xorigin, float yorigin, float x, float y, float xscale,
                  float yscale, float angle, uint32_t colour, float alpha) {
    g_VectorCalls.push_back({frame, xorigin, yorigin, x, y, xscale, yscale, angle, colour, alpha});
}

void RecordSkeleton(const CSprite*, int32_t, float, float, float, float, float, uint32_t, float) { ++g_SkeletonCalls; }

class SpriteDrawTest : public Graphics2DTest {
protected:
    void SetUp() override {
        Graphics2DTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the set-up would go on over graphics that never started.
        if (HasFatalFailure()) return;
        Sprite_DeleteAll();
        // Must be copied before the next two lines overwrite the drawing hooks; TearDown restores
        // from it.
        m_SavedHooks = g_SpriteSpecialHooks;
        g_SpriteSpecialHooks.drawVector = RecordVector;
        g_SpriteSpecialHooks.drawSkeleton = RecordSkeleton;
        g_VectorCalls.clear();
        g_SkeletonCalls = 0;
        // Lit() counts every pixel that is not kBlack, so the frame has to start in exactly that
        // colour.
        BeginFrame(kBlack);
        // What the view shows: the whole screen.
        GR_SetVisibleRect(0, 0, kWidth, kHeight);
        // Tests compare the whole log text, some with an empty string, so a single earlier line
        // would fail them.
        m_Log->Clear();  // the start-up lines
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the sprites and hooks go before the base fixture takes down its
        // own part.
        Sprite_Shutdown();
        g_SpriteSpecialHooks = m_SavedHooks;
        Graphics2DTest::TearDown();
    }

    // A run-time bitmap sprite of w x h frames in the given colours (0xAARRGGBB), kept by the
    // table. With entries it draws through page entries of its own, else through its textures.
    CSprite* MakeSprite(std::vector<uint32_t> colours, int32_t w = 4, int32_t h = 4, int32_t xorigin = 0,
                        int32_t yorigin = 0, bool withEntries = true, const char* name = "spr_draw") {
        // The pointer handed back belongs to the table, so tests change the sprite freely but
        // never delete it.
        auto* s = new CSprite();
        s->m_Width = w, s->m_Height = h;
        s->m_XOrigin = xorigin, s->m_YOrigin = yorigin;
        // One frame per colour: {kRed, kGreen, kBlue} makes frames 0, 1 and 2, each filled with a
        // single colour, so one pixel tells which frame was drawn.
        s->m_FrameCount = static_cast<int32_t>(colours.size());
        // The bitmap takes a script colour (red in the low byte).
        for (uint32_t c : colours) s->m_Bitmaps.push_back(new CBitmap32(w, h, GR_SwapRedBlue(c)));
        s->ComputeCullRadius();
        // Being added gives the sprite the name that the error messages quote.
        Sprite_Add(s, name);
        // The order matters: the textures are made from the bitmaps pushed above, and the page
        // entries refer to the textures.
        s->CreateTextures();
        if (withEntries) s->BuildTexturePageEntries();
        return s;
    }
    // A special sprite (no images) of the kind, kept by the table.
    CSprite* MakeSpecial(int32_t kind, int32_t frames = 1) {
        auto* s = new CSprite();
        s->m_Kind = kind;
        // The tiling and stretching tests take their numbers from this 10 x 8 size.
        s->m_Width = 10, s->m_Height = 8;
        s->m_FrameCount = frames;
        s->ComputeCullRadius();
        Sprite_Add(s, "spr_special");
        return s;
    }
    // Whether the operation sent anything to the device.
    bool Drew(const std::function<void()>& op) {
        // Comparing the counter before and after keeps earlier draws in the same test out of the
        // answer. It also notices frames that are sent but fall outside the screen, which no pixel
        // could show.
        const uint64_t before = DrawCalls();
        op();
        return DrawCalls() > before;
    }
    PixelSet Lit() {
        // Turned into a set so that it compares with Rect() whatever order the pixels were found
        // in.
        const auto lit = PixelsNot(kBlack);
        return PixelSet(lit.begin(), lit.end());
    }

    SpriteSpecialHooks m_SavedHooks;
};

// ---- Frame choice and placement -----------------------------------------------------------

TEST_F(SpriteDrawTest, TheFrameWrapsIntoRangeForEveryRoute) {
    struct Case {
        int32_t frame;
        uint32_t colour;
    };
    // With 3 frames an index wraps towards zero from both sides: 5 - 3 = 2, 4 - 3 = 1, -1 + 3 = 2
    // and -4 + 6 = 2. The plain % operator would leave -4 at -1, which is why negative indices are
    // among the cases.
    const Case cases[] = {{0, kRed}, {1, kGreen}, {2, kBlue}, {5, kBlue}, {-4, kBlue}, {-1, kBlue}, {4, kGreen}};
    for (bool withEntries : {true, false}) {
        const CSprite* s = MakeSprite({kRed, kGreen, kBlue}, 4, 4, 0, 0, withEntries);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "frame " << c.frame << (withEntries ? " entries" : " textures"));
            // Neighbouring cases expect the same blue at the same places, so pixels left from the
            // last case could hide a draw that did nothing.
            GR_D3D_Clear(0xFF000000u, 1.0f, GFX_CLEAR_TARGET);
            // The three routes draw side by side without overlapping, in columns 2 to 5, 12 to 15
            // and 22 to 29.
            s->Draw(c.frame, 2, 2, 1, 1, 0, 0xFFFFFFu, 1);
            s->DrawSimple(c.frame, 12, 2);
            s->DrawStretched(c.frame, 22, 2, 8, 8, 0xFFFFFFu, 1);
            EXPECT_EQ(Pixel(3, 3), c.colour);
            EXPECT_EQ(Pixel(13, 3), c.colour);
            // The last pixel of the stretched image: 22 + 8 - 1 = 29 and 2 + 8 - 1 = 9. It is lit
            // only if the 4 x 4 frame really grew to 8 x 8.
            EXPECT_EQ(Pixel(29, 9), c.colour);
        }
    }
}

TEST_F(SpriteDrawTest, TheOriginPlacesTheImageExactly) {
    const CSprite* s = MakeSprite({kRed}, 4, 3, 2, 1);
    s->DrawSimple(0, 10, 10);
    // The origin (2, 1) lands on (10, 10), so the image starts at (10 - 2, 10 - 1) = (8, 9).
    // Comparing the whole set also catches a stray row or column.
    EXPECT_EQ(Lit(), Rect(8, 9, 4, 3));
    GR_D3D_Clear(0xFF000000u, 1.0f, GFX_CLEAR_TARGET);
    s->Draw(0, 30, 20, 1, 1, 0, 0xFFFFFFu, 1);
    EXPECT_EQ(Lit(), Rect(28, 19, 4, 3));
    EXPECT_EQ(Pixel(28, 19), kRed);
}

TEST_F(SpriteDrawTest, DrawStretchedFillsTheSizeWithoutTheOrigin) {
    const CSprite* s = MakeSprite({kGreen}, 4, 4, 3, 3);
    // The origin (3, 3) is there to be ignored: if it were applied, the rectangle would not start
    // at exactly (20, 10).
    s->DrawStretched(0, 20, 10, 8, 12, 0xFFFFFFu, 1);
    EXPECT_EQ(Lit(), Rect(20, 10, 8, 12));
    // A zero or negative size draws nothing; a negative width does not mirror the image. The first
    // pair names its type so that the others can be plain braces.
    for (auto [w, h] : {std::pair{0.0f, 12.0f}, {8.0f, 0.0f}, {-8.0f, 12.0f}}) {
        EXPECT_FALSE(Drew([&] { s->DrawStretched(0, 20, 10, w, h, 0xFFFFFFu, 1); })) << w << " x " << h;
    }
}

TEST_F(SpriteDrawTest, DrawPosOfARunTimeSpriteDrawsOntoTheCorners) {
    const CSprite* s = MakeSprite({kBlue}, 4, 4);
    // The DrawPos route needs page entries; without them the next draw would do nothing and the
    // pixel check would mislead.
    ASSERT_TRUE(s->m_HasPageEntries);
    // The corners run clockwise from the top left: (5, 6), (13, 6), (13, 12), (5, 12). That is 13
    // - 5 = 8 wide and 12 - 6 = 6 high.
    s->DrawPos(0, 5, 6, 13, 6, 13, 12, 5, 12, 0xFFFFFFu, 1);
    EXPECT_EQ(Lit(), Rect(5, 6, 8, 6));
    // Without page entries there is nothing to draw and nothing to report.
    const CSprite* bare = MakeSprite({kBlue}, 4, 4, 0, 0, false);
    m_Log->Clear();
    EXPECT_FALSE(Drew([&] { bare->DrawPos(0, 5, 6, 13, 6, 13, 12, 5, 12, 0xFFFFFFu, 1); }));
    EXPECT_EQ(m_Log->Text(), "");
}

// ---- Culling ------------------------------------------------------------------------------

enum class Op { Draw, Simple, General };

// Lets one table drive three methods with frame 0, no rotation and white. DrawSimple takes no
// scale, so its cases can carry any scale without effect.
void Call(const CSprite* s, Op op, float x, float y, float xscale, float yscale) {
    switch (op) {
        case Op::Draw: s->Draw(0, x, y, xscale, yscale, 0, 0xFFFFFFu, 1); break;
        case Op::Simple: s->DrawSimple(0, x, y); break;
        case Op::General:
            s->DrawGeneral(0, 0, 0, 4, 4, x, y, xscale, yscale, 0, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 1);
            break;
    }
}

const char* OpName(Op op) { return op == Op::Draw ? "Draw" : op == Op::Simple ? "DrawSimple" : "DrawGeneral"; }

TEST_F(SpriteDrawTest, FramesBeyondTheRegionByMoreThanTheRadiusAreCulled) {
    // Radius 10 against the region 0..64 x 0..48.
    struct Case {
        Op op;
        float x, y, xscale, yscale;
        bool drawn;
    };
    // Draw multiplies the radius by the larger absolute scale: at (1, -2) it is 20, so x = -15 is
    // drawn and x = -25 is not. DrawGeneral scales each axis by itself: with (1, 100) y = -50 is
    // within 1000, but x = -50 is beyond 10. On the far sides the last drawn positions are 64 + 10
    // = 74 and 48 + 10 = 58.
    const Case cases[] = {
        {Op::Draw, 32, 24, 1, 1, true},
        {Op::Draw, -10, 24, 1, 1, true},  // exactly the radius away
        {Op::Draw, -11, 24, 1, 1, false},
        {Op::Draw, 74, 24, 1, 1, true},
        {Op::Draw, 75, 24, 1, 1, false},
        {Op::Draw, 32, -10, 1, 1, true},
        {Op::Draw, 32, -11, 1, 1, false},
        {Op::Draw, 32, 58, 1, 1, true},
        {Op::Draw, 32, 59, 1, 1, false},
        {Op::Draw, -15, 24, 2, 1, true},    // scaled radius 20
        {Op::Draw, -15, 24, 1, -2, true},   // the larger scale counts, whatever its sign
        {Op::Draw, -25, 24, 1, -2, false},
        {Op::Simple, -10, 24, 5, 5, true},
        {Op::Simple, -11, 24, 5, 5, false},  // unscaled
        {Op::Simple, 32, 59, 1, 1, false},
        {Op::General, 32, -50, 1, 100, true},   // ry = 1000
        {Op::General, -50, 24, 1, 100, false},  // rx = 10
        {Op::General, -11, 24, 1, 1, false},
        {Op::General, 32, 58, 1, 1, true},
    };
    CSprite* s = MakeSprite({kRed});
    // Set by hand, over what ComputeCullRadius found for the 4 x 4 image, so that the limits fall
    // on the round numbers in the table.
    s->m_CullRadius = 10;
    for (const Case& c : cases) {
        // Draw calls are counted rather than pixels because a frame at x = -10 covers columns -10
        // to -7: it is sent to the device yet lights nothing.
        EXPECT_EQ(Drew([&] { Call(s, c.op, c.x, c.y, c.xscale, c.yscale); }), c.drawn)
            << OpName(c.op) << " at (" << c.x << ", " << c.y << ") scale " << c.xscale << " x " << c.yscale;
    }
}

TEST_F(SpriteDrawTest, TheRegionIsBroughtUpToDateBeforeCulling) {
    CSprite* s = MakeSprite({kRed});
    s->m_CullRadius = 10;
    GR_SetVisibleRect(100, 0, 164, 48);  // marks the region dirty
    // The region is now 100 to 164, so x = 95 is 5 away and drawn, while x = 32 below is 68 away
    // and culled. Against the old region of 0 to 64 both answers would be the other way round.
    EXPECT_TRUE(Drew([&] { s->Draw(0, 95, 24, 1, 1, 0, 0xFFFFFFu, 1); }));
    // The draw itself must have refreshed the region, as nothing else ran in between.
    EXPECT_FALSE(g_View.regionDirty);
    EXPECT_FALSE(Drew([&] { s->Draw(0, 32, 24, 1, 1, 0, 0xFFFFFFu, 1); }));
}

TEST_F(SpriteDrawTest, ModesThatTurnCullingOff) {
    // A frame far left of the screen, drawn only where the mode turns culling off.
    enum class Mode { ThreeD, Ortho, Surface };
    struct Case {
        Mode mode;
        const char* name;
        bool draw, simple, general;
    };
    // At x = -100 with radius 10 all three methods would normally cull. The modes do not affect
    // them alike: 3-D mode frees only Draw, a surface target frees the other two but not Draw, and
    // the orthographic projection frees all three.
    const Case cases[] = {
        {Mode::ThreeD, "3-D mode", true, false, false},
        {Mode::Ortho, "orthographic projection", true, true, true},
        {Mode::Surface, "surface target", false, true, true},
    };
    CSprite* s = MakeSprite({kRed});
    s->m_CullRadius = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.mode) {
            case Mode::ThreeD: ASSERT_TRUE(GR_Set3DMode(true)); break;
            case Mode::Ortho: GR_SetProjectionOrtho(0, 0, kWidth, kHeight, 0); break;
            case Mode::Surface: {
                // Installed for this case alone; the clean-up below puts an empty SurfaceServices
                // back.
                Graphics_InstallServices();
                const int32_t id = Surface_Create(kWidth, kHeight, -1);
                ASSERT_GE(id, 0);
                ASSERT_TRUE(Surface_SetTarget(0, id));
                // Makes sure the target really changed, or the expectations would be checked
                // against the ordinary screen.
                ASSERT_EQ(GR_TargetSurface(), id);
                break;
            }
        }
        EXPECT_EQ(Drew([&] { Call(s, Op::Draw, -100, 24, 1, 1); }), c.draw);
        EXPECT_EQ(Drew([&] { Call(s, Op::Simple, -100, 24, 1, 1); }), c.simple);
        EXPECT_EQ(Drew([&] { Call(s, Op::General, -100, 24, 1, 1); }), c.general);
        // Each mode is undone before the next case, as a mode left on would turn culling off there
        // too.
        switch (c.mode) {
            case Mode::ThreeD: GR_Set3DMode(false); break;
            case Mode::Ortho: g_View.scriptOrthographic = false; break;
            case Mode::Surface:
                // The order matters: the surface stops being the target before it is freed, and
                // the services are emptied only after the surfaces are gone.
                Surface_ResetTarget();
                Surface_FreeAll();
                Surface_Services() = SurfaceServices{};
                Surface_ResetGlobals();
                break;
        }
        // Gives the next case the whole-screen region again, whatever the mode did to it.
        GR_SetVisibleRect(0, 0, kWidth, kHeight);
    }
}

// ---- Sprites without frames and the profiler ---------------------------------------------------

struct ProfilerOn {
    // Freeing first drops any earlier nodes, so the steps HasStep finds come from this test's own
    // draws.
    ProfilerOn() {
        Profiler_Free();
        Profiler_Start(nullptr, 0);
        Profiler_SetRequested(true);
        Profiler_BeginFrame();
    }
    // Runs at the end of the scope, also when a failed ASSERT leaves the test early, so profiling
    // does not carry on into other tests.
    ~ProfilerOn() { Profiler_Free(); }
    // Whether the root has a child for the step.
    static bool HasStep(int32_t step) {
        // A node's key holds the kind of marker in its top four bits and the step number in the 28
        // below.
        const uint32_t key = (static_cast<uint32_t>(PROFILE_STEP) << 28) | static_cast<uint32_t>(step);
        // Walks only the direct children of node 0, with a negative index ending the list. A step
        // opened inside another step would not be found.
        for (int32_t n = g_Profiler.nodes[0].firstChild; n >= 0; n = g_Profiler.nodes[n].nextSibling)
            if (g_Profiler.nodes[n].key == key) return true;
        return false;
    }
};

TEST_F(SpriteDrawTest, ASpriteWithoutFramesDrawsNothing) {
    CSprite* s = MakeSprite({kRed});
    // The image, texture and page entry are all still there, so the frame count alone has to stop
    // the drawing.
    s->m_FrameCount = 0;
    ProfilerOn profiler;
    // Without sampling no step would be recorded, and the check that Draw left no marker would
    // pass for the wrong reason.
    ASSERT_TRUE(g_ProfilerSampling);
    EXPECT_FALSE(Drew([&] {
        s->Draw(0, 10, 10, 1, 1, 0, 0xFFFFFFu, 1);
        s->DrawGeneral(0, 0, 0, 4, 4, 10, 10, 1, 1, 0, 0, 0, 0, 0, 1);
        s->DrawPart(0, 0, 0, 4, 4, 10, 10, 1, 1, 0xFFFFFFu, 1);
        s->DrawPos(0, 0, 0, 4, 0, 4, 4, 0, 4, 0xFFFFFFu, 1);
        s->DrawStretched(0, 10, 10, 4, 4, 0xFFFFFFu, 1);
        s->DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, 64, 48, 0xFFFFFFu, 1);
    }));
    EXPECT_FALSE(ProfilerOn::HasStep(PROFILE_SPRITE_DRAW));
    // DrawSimple opens its marker before it looks at the frames.
    EXPECT_FALSE(Drew([&] { s->DrawSimple(0, 10, 10); }));
    EXPECT_TRUE(ProfilerOn::HasStep(PROFILE_SPRITE_DRAW_SIMPLE));
    // DrawSimple's early way out must close the marker it opened; one left open would keep the
    // stack from returning to 0.
    EXPECT_EQ(g_Profiler.stackCount, 0);
    EXPECT_EQ(m_Log->Text(), "");
}

TEST_F(SpriteDrawTest, DrawIsMarkedInTheProfiler) {
    const CSprite* s = MakeSprite({kRed});
    ProfilerOn profiler;
    s->Draw(0, 10, 10, 1, 1, 0, 0xFFFFFFu, 1);
    EXPECT_TRUE(ProfilerOn::HasStep(PROFILE_SPRITE_DRAW));
    EXPECT_EQ(g_Profiler.stackCount, 0);
}

// ---- Special kinds ----------------------------------------------------------------------------

TEST_F(SpriteDrawTest, VectorFramesGoToTheVectorDrawing) {
    CSprite* s = MakeSpecial(SPRITE_KIND_VECTOR, 3);
    s->m_XOrigin = 2, s->m_YOrigin = 3;
    // With 3 frames the three calls ask for 5, -1 and 4, which wrap to 2, 2 and 1.
    s->Draw(5, 20, 10, 2, 3, 45, 0x123456u, 0.5f);
    s->DrawSimple(-1, 30, 20);
    s->DrawStretched(4, 5, 6, 20, 4, 0xFFu, 1);
    ASSERT_EQ(g_VectorCalls.size(), 3u);
    const VectorCall& d = g_VectorCalls[0];
    EXPECT_EQ(d.frame, 2);
    // The origin goes to the hook beside the position and is not subtracted from it: x stays 20
    // although the x origin is 2.
    EXPECT_EQ(std::vector<float>({d.xorigin, d.yorigin, d.x, d.y, d.xscale, d.yscale, d.angle}),
              std::vector<float>({2, 3, 20, 10, 2, 3, 45}));  // angle stays in degrees
    EXPECT_EQ(d.colour, 0x123456u);
    const VectorCall& simple = g_VectorCalls[1];
    EXPECT_EQ(simple.frame, 2);
    EXPECT_EQ(std::vector<float>({simple.xscale, simple.yscale, simple.angle, simple.alpha}),
              std::vector<float>({1, 1, 0, 1}));
    // DrawSimple passes white with the top byte set, while Draw passes its colour through
    // unchanged. The instance test below uses this difference to tell the two routes apart.
    EXPECT_EQ(simple.colour, 0xFFFFFFFFu);
    const VectorCall& stretched = g_VectorCalls[2];
    EXPECT_EQ(stretched.frame, 1);
    // The size becomes a scale of the 10 x 8 sprite, 20 / 10 = 2 and 4 / 8 = 0.5, and the origin
    // is passed as zero so that the image starts at the given point.
    EXPECT_EQ(std::vector<float>({stretched.xorigin, stretched.yorigin, stretched.xscale, stretched.yscale}),
              std::vector<float>({0, 0, 2, 0.5f}));

    // Part and general drawing and quads are for bitmaps only.
    g_VectorCalls.clear();
    EXPECT_FALSE(Drew([&] {
        s->DrawPart(0, 0, 0, 4, 4, 10, 10, 1, 1, 0xFFFFFFu, 1);
        s->DrawGeneral(0, 0, 0, 4, 4, 10, 10, 1, 1, 0, 0, 0, 0, 0, 1);
        s->DrawPos(0, 0, 0, 4, 0, 4, 4, 0, 4, 0xFFFFFFu, 1);
    }));
    // Needed beside the Drew() check, which does not notice calls that end in the recorder.
    EXPECT_TRUE(g_VectorCalls.empty());
    EXPECT_EQ(m_Log->Text(), "");
}

TEST_F(SpriteDrawTest, SkeletonFramesAreNeverCulledAndOnlyDrawAndDrawSimpleReachThem) {
    CSprite* s = MakeSpecial(SPRITE_KIND_SKELETAL, SPRITE_SKELETON_FRAMES);
    s->Draw(0, -1000, -1000, 1, 1, 0, 0xFFFFFFu, 1);
    s->DrawSimple(0, -1000, -1000);
    s->DrawStretched(0, 0, 0, 10, 10, 0xFFFFFFu, 1);
    s->DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, 64, 48, 0xFFFFFFu, 1);
    s->DrawGeneral(0, 0, 0, 4, 4, 10, 10, 1, 1, 0, 0, 0, 0, 0, 1);
    // Of the five calls above, Draw and DrawSimple arrive, even from (-1000, -1000); the
    // stretched, tiled and general ones do not.
    EXPECT_EQ(g_SkeletonCalls, 2);
    // Without the hooks installed special frames draw nothing.
    g_SpriteSpecialHooks.drawSkeleton = nullptr;
    s->Draw(0, 10, 10, 1, 1, 0, 0xFFFFFFu, 1);
    EXPECT_EQ(g_SkeletonCalls, 2);
}

TEST_F(SpriteDrawTest, VectorFramesTileOverTheRegion) {
    // A 10 x 8 vector sprite.
    struct Case {
        const char* name;
        int32_t xorigin, yorigin;
        float x, y, xscale, yscale, regionX, regionY, regionW, regionH;
        std::vector<float> xs, ys;  // columns and rows, in drawing order
    };
    // In the plain case the columns step by 10 from x = 3 and the rows by 8 from y = 2, starting
    // with the tile that covers the region's edge: -7, 3, 13 and -6, 2, 10. Mirrored with origin
    // 2, a tile at 3 covers -5 to 5, so the columns start at 3 and run to 23. A last column or row
    // may lie past the region, as 120 does for one ending at 110. A zero scale gives tiles no size
    // and draws none.
    const Case cases[] = {
        {"plain", 0, 0, 3, 2, 1, 1, 0, 0, 20, 16, {-7, 3, 13}, {-6, 2, 10}},
        {"mirrored with an origin", 2, 0, 3, 2, -1, 1, 0, 0, 20, 16, {3, 13, 23}, {-6, 2, 10}},
        {"scaled, region away from zero", 0, 0, 0, 0, 2, 2, 100, 50, 10, 8, {100, 120}, {48, 64}},
        {"origin and offset", 4, 2, 14, 9, 1, 1, 0, 0, 10, 8, {4, 14}, {1, 9}},
        {"zero xscale", 0, 0, 0, 0, 0, 1, 0, 0, 64, 48, {}, {}},
        {"zero yscale", 0, 0, 0, 0, 1, 0, 0, 0, 64, 48, {}, {}},
    };
    CSprite* s = MakeSpecial(SPRITE_KIND_VECTOR, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->m_XOrigin = c.xorigin, s->m_YOrigin = c.yorigin;
        g_VectorCalls.clear();
        // The flags do not matter to vector frames.
        s->DrawTiled(0, c.x, c.y, c.xscale, c.yscale, false, false, c.regionX, c.regionY, c.regionW, c.regionH,
                     0xFFu, 0.5f);
        std::vector<std::pair<float, float>> want, got;
        // Rows are the outer loop because tiles are drawn row by row; the lists are compared in
        // order, so a column-first walk would fail.
        for (float y : c.ys)
            for (float x : c.xs) want.emplace_back(x, y);
        for (const VectorCall& v : g_VectorCalls) {
            got.emplace_back(v.x, v.y);
            // Each tile gets the sprite's origin and the signed scale as given, so its position is
            // where the origin lands, not its corner.
            EXPECT_EQ(std::vector<float>({v.xorigin, v.yorigin, v.xscale, v.yscale, v.angle, v.alpha}),
                      std::vector<float>({static_cast<float>(c.xorigin), static_cast<float>(c.yorigin), c.xscale,
                                          c.yscale, 0, 0.5f}));
        }
        EXPECT_EQ(got, want);
    }
}

TEST_F(SpriteDrawTest, BitmapFramesTileThroughTheGraphicsCore) {
    const CSprite* s = MakeSprite({kRed, kGreen}, 4, 4);
    // Frame -1 of 2 wraps to 1, the green one. The offset (1, 1) leaves no gap at the top left,
    // since tiling also goes backwards from it.
    s->DrawTiled(-1, 1, 1, 1, 1, true, true, 0, 0, kWidth, kHeight, 0xFFFFFFu, 1);
    // Full cover means 64 * 48 = 3072 lit pixels.
    EXPECT_EQ(Lit().size(), static_cast<size_t>(kWidth * kHeight));
    EXPECT_EQ(Pixel(0, 0), kGreen);
    EXPECT_EQ(Pixel(63, 47), kGreen);
}

// ---- Failures -----------------------------------------------------------------------------

TEST_F(SpriteDrawTest, AFailedDrawIsLoggedWithTheSpritesName) {
    using DrawOp = std::function<void(const CSprite*)>;
    // DrawPos is kept out of this list because it logs nothing for a sprite without page entries;
    // it is tried on its own after the loop.
    const std::pair<const char*, DrawOp> ops[] = {
        {"Draw", [](const CSprite* s) { s->Draw(0, 10, 10, 1, 1, 0, 0xFFFFFFu, 1); }},
        {"DrawSimple", [](const CSprite* s) { s->DrawSimple(0, 10, 10); }},
        {"DrawGeneral", [](const CSprite* s) { s->DrawGeneral(0, 0, 0, 4, 4, 10, 10, 1, 1, 0, 0, 0, 0, 0, 1); }},
        {"DrawPart", [](const CSprite* s) { s->DrawPart(0, 0, 0, 4, 4, 10, 10, 1, 1, 0xFFFFFFu, 1); }},
        {"DrawStretched", [](const CSprite* s) { s->DrawStretched(0, 10, 10, 8, 8, 0xFFFFFFu, 1); }},
        {"DrawTiled", [](const CSprite* s) { s->DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, 64, 48, 0xFFFFFFu, 1); }},
    };
    // Page entries over a freed texture, and a texture freed outright.
    CSprite* withEntries = MakeSprite({kRed}, 4, 4, 0, 0, true, "spr_entries");
    // The page entry stays behind, so the draw gets as far as the missing texture before it fails.
    Texture_Free(withEntries->m_Textures[0]);
    CSprite* withTexture = MakeSprite({kRed}, 4, 4, 0, 0, false, "spr_texture");
    withTexture->FreeTextures();
    for (const CSprite* s : {static_cast<const CSprite*>(withEntries), static_cast<const CSprite*>(withTexture)}) {
        for (const auto& [name, op] : ops) {
            SCOPED_TRACE(std::string(s->m_pName) + " " + name);
            m_Log->Clear();
            EXPECT_FALSE(Drew([&] { op(s); }));
            // The log is cleared before each draw and compared whole, so a failure must be
            // reported exactly once.
            EXPECT_EQ(m_Log->Text(), std::string("Error attempting to draw sprite ") + s->m_pName + "\n");
        }
    }
    m_Log->Clear();
    withEntries->DrawPos(0, 0, 0, 4, 0, 4, 4, 0, 4, 0xFFFFFFu, 1);
    EXPECT_EQ(m_Log->Text(), "Error attempting to draw sprite spr_entries\n");

    // A sprite outside the table has no name.
    auto loose = std::make_unique<CSprite>();
    // One frame with the texture id -1 takes the draw past the check for sprites without frames
    // and on to the failure. The table does not own this sprite, hence the unique_ptr.
    loose->m_FrameCount = 1;
    loose->m_Textures = {-1};
    m_Log->Clear();
    loose->DrawSimple(0, 10, 10);
    EXPECT_EQ(m_Log->Text(), "Error attempting to draw sprite <undefined>\n");
}

TEST_F(SpriteDrawTest, FramesBeyondTheImagesAreReportedNotRead) {
    CSprite* s = MakeSprite({kRed}, 4, 4, 0, 0, true, "spr_short");
    s->m_FrameCount = 3;  // the record claims more frames than it has images
    // Index 2 is within the claimed 3 frames, so wrapping leaves it alone, but only image 0
    // exists.
    EXPECT_FALSE(Drew([&] { s->Draw(2, 10, 10, 1, 1, 0, 0xFFFFFFu, 1); }));
    EXPECT_EQ(m_Log->Text(), "Error attempting to draw sprite spr_short\n");
}


// The room drawing's default for an instance without a draw event.
CInstance* g_SeenDrawing = nullptr;
void RecordDrawingInstance(const CSprite* sprite, int32_t frame, float xorigin, float yorigin, float x, float y,
                           float xscale, float yscale, float angle, uint32_t colour, float alpha) {
    // Has to be read during the call, because g_pRoomDrawInstance is null again by the time
    // Sprite_DrawInstance returns.
    g_SeenDrawing = g_pRoomDrawInstance;
    RecordVector(sprite, frame, xorigin, yorigin, x, y, xscale, yscale, angle, colour, alpha);
}

TEST_F(SpriteDrawTest, InstancesDrawPlainlyUnlessTransformedAndRecordThemselvesMeanwhile) {
    CSprite* s = MakeSpecial(SPRITE_KIND_VECTOR, 3);
    g_SpriteSpecialHooks.drawVector = RecordDrawingInstance;
    CInstance inst(20, 30, 100001, 0, false);
    // The instance finds its sprite through the table index, which is why the sprite has to be in
    // the table.
    inst.m_SpriteIndex = s->m_Index;
    // Rounding down and truncating differ only for negative indices: -0.5 rounds down to -1, which
    // wraps to 2 of 3 frames, but truncates to 0. An index of 4.7 becomes 4 either way and wraps
    // to 1.
    struct Case {
        const char* name;
        float imageIndex, xscale;
        uint32_t blend;
        bool floorFrame;
        int32_t frame;
        float drawnXScale;
        uint32_t colour;
    } cases[] = {
        // Plain: white, unscaled; the frame rounded down in the floor passes, else truncated.
        {"plain, floor", -0.5f, 1, 0xFFFFFF, true, 2, 1, 0xFFFFFFFFu},
        {"plain, truncated", -0.5f, 1, 0xFFFFFF, false, 0, 1, 0xFFFFFFFFu},
        {"plain, index 4.7", 4.7f, 1, 0xFFFFFF, true, 1, 1, 0xFFFFFFFFu},
        // Scaled or tinted: the instance's own values, the frame truncated.
        {"scaled", -0.5f, 2, 0xFFFFFF, true, 0, 2, 0xFFFFFFu},
        {"tinted", 1.2f, 1, 0x00FF00, true, 1, 1, 0x00FF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_VectorCalls.clear();
        g_SeenDrawing = nullptr;
        inst.m_ImageIndex = c.imageIndex;
        inst.m_ImageXScale = c.xscale;
        inst.m_ImageBlend = c.blend;
        Sprite_DrawInstance(&inst, c.floorFrame);
        ASSERT_EQ(g_VectorCalls.size(), 1u);
        EXPECT_EQ(g_VectorCalls[0].frame, c.frame);
        EXPECT_EQ(g_VectorCalls[0].x, 20.0f);
        EXPECT_EQ(g_VectorCalls[0].y, 30.0f);
        EXPECT_EQ(g_VectorCalls[0].xscale, c.drawnXScale);
        // The colour shows the route: 0xFFFFFFFF comes from DrawSimple, a value without the top
        // byte from a draw with the instance's own blend.
        EXPECT_EQ(g_VectorCalls[0].colour, c.colour);
        EXPECT_EQ(g_SeenDrawing, &inst);
        EXPECT_EQ(g_pRoomDrawInstance, nullptr);
    }
    // No sprite: nothing drawn, nothing recorded.
    g_VectorCalls.clear();
    // The table holds a single sprite here, so index 99 finds none.
    inst.m_SpriteIndex = 99;
    Sprite_DrawInstance(&inst, true);
    EXPECT_TRUE(g_VectorCalls.empty());
}

}  // namespace KW_LOCAL
}  // namespace
