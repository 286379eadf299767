// The packed data file: what the runner's loaders make of it (objects, sprites, room0,
// scripts) and, read with a plain reader, the chunks whose loaders live elsewhere (font,
// shader, texture pages).
#include <gtest/gtest.h>

#include "core/Code.h"
#include "core/ObjectDef.h"
#include "game/GameHeader.h"
#include "game/Room.h"
#include "game/Scripts.h"
#include "sprites/Sprite.h"
#include "tools/datafile/tests/TestReader.h"
#include "tools/datafile/welkinor/WelkinorManifest.h"
#include "welkinor/resources/tests/WelkinorGame.h"

namespace {
namespace KW_LOCAL {

// A function that returns a value cannot use ASSERT_TRUE, so a failed load is recorded with the
// reader's message and the test goes on with whatever m holds.
kwpack::Manifest Manifest() {
    kwpack::Manifest m;
    std::string error;
    EXPECT_TRUE(kwpack::Manifest_Load(WELKINOR_RESOURCES "/manifest.txt", &m, &error)) << error;
    return m;
}

// Adds nothing to the base fixture. Its tests load nothing themselves: they compare the runner's
// global tables with the manifest, while WelkinorChunks below reads the raw bytes.
class WelkinorDataFile : public WelkinorGame {};

TEST_F(WelkinorDataFile, HeaderNamesTheEditorAndItsWindow) {
    EXPECT_STREQ(g_GameHeader.gameName, "Welkinor");
    EXPECT_STREQ(g_GameHeader.projectName, "Welkinor");
    EXPECT_STREQ(g_GameHeader.displayName, "Welkinor");  // also the save area's folder
    EXPECT_EQ(g_GameHeader.windowWidth, 1024);
    EXPECT_EQ(g_GameHeader.windowHeight, 768);
    EXPECT_EQ(Room_First(), 0);
}

// An object's index is its position in the manifest, so one counter serves both tables. Names,
// sprites, masks, depths and parents are compared directly, events through the code entry each one
// runs.
TEST_F(WelkinorDataFile, ObjectsWithTheirParentsSpritesDepthsAndEvents) {
    const kwpack::Manifest m = Manifest();
    for (size_t i = 0; i < m.objects.size(); ++i) {
        const kwpack::ManifestObject& want = m.objects[i];
        const CObjectDef* o = ObjectMap_Find(static_cast<int32_t>(i));
        ASSERT_NE(o, nullptr) << i;
        SCOPED_TRACE(want.name);
        EXPECT_STREQ(o->m_pName, want.name.c_str());
        EXPECT_EQ(o->m_SpriteIndex, want.sprite);
        EXPECT_EQ(o->m_MaskIndex, want.mask);
        EXPECT_EQ(o->m_Depth, want.depth);
        // Any negative parent counts as none here, while the manifest writes -1, so the runner's
        // value is brought to -1 before the comparison.
        EXPECT_EQ(o->m_ParentIndex < 0 ? -1 : o->m_ParentIndex, want.parent);
        EXPECT_EQ(o->m_Flags, OBJECT_FLAG_VISIBLE);  // visible, not solid, not persistent
        EXPECT_EQ(o->m_UsesPhysics, 0);
        size_t events = 0;
        // Counting the filled slots of every table catches an event the manifest does not list;
        // the loop further down looks up only the listed ones and would miss it.
        for (const ObjectEventTable& table : o->m_Events)
            for (int32_t n = 0; n < table.count; ++n) events += table.events[n] != nullptr;
        EXPECT_EQ(events, want.events.size());
        for (size_t e = 0; e < want.events.size(); ++e) {
            CEvent* event = const_cast<CObjectDef*>(o)->GetEvent(static_cast<int32_t>(want.events[e].type),
                                                                   static_cast<int32_t>(want.events[e].number));
            // This has to be an assertion because the next check reads through both pointers.
            ASSERT_TRUE(event && event->m_pCode) << want.events[e].label;
            EXPECT_EQ(event->m_pCode->m_Index, kwpack::Manifest_EventCode(m, static_cast<int32_t>(i), e))
                << want.events[e].label;
        }
    }
    // Landmarks of the code order.
    auto code = [](int32_t object, int32_t type, int32_t number) {
        // Nothing is checked for null here, so the lambda may be asked only for events that exist.
        return ObjectMap_Find(object)->GetEvent(type, number)->m_pCode->m_Index;
    };
    // The 95 scripts take entries 0 to 94, so the first object event is entry 95. The last
    // landmark, 278, is the final one of the 279 entries.
    EXPECT_EQ(code(0, 0, 0), 95);    // oTolerance Create_0
    EXPECT_EQ(code(1, 0, 0), 99);    // oController Create_0
    EXPECT_EQ(code(43, 0, 0), 196);  // oButUndo Create_0
    EXPECT_EQ(code(43, 8, 0), 197);  // oButUndo Draw_0
    EXPECT_EQ(code(71, 8, 0), 278);  // oCameraMenu Draw_0
}

TEST_F(WelkinorDataFile, SpritesKeepTheirSizesOriginsAndBoxes) {
    const kwpack::Manifest m = Manifest();
    ASSERT_EQ(Sprite_Count(), 74);
    int frames = 0;
    for (int32_t i = 0; i < Sprite_Count(); ++i) {
        const kwpack::ManifestSprite& want = m.sprites[static_cast<size_t>(i)];
        const CSprite* s = Sprite_Get(i);
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(want.name);
        EXPECT_STREQ(Sprite_GetName(i), want.name.c_str());
        EXPECT_EQ(s->m_Width, want.width);
        EXPECT_EQ(s->m_Height, want.height);
        EXPECT_EQ(s->m_XOrigin, want.originX);
        EXPECT_EQ(s->m_YOrigin, want.originY);
        EXPECT_EQ(s->m_BBoxLeft, want.boxLeft);
        EXPECT_EQ(s->m_BBoxTop, want.boxTop);
        EXPECT_EQ(s->m_BBoxRight, want.boxRight);
        EXPECT_EQ(s->m_BBoxBottom, want.boxBottom);
        EXPECT_EQ(s->m_BBoxMode, want.boxMode);
        // Collision goes by the box alone, so the box values compared above decide what a sprite
        // hits.
        EXPECT_FALSE(s->m_Precise);
        EXPECT_EQ(s->m_FrameCount, want.frames);
        frames += s->m_FrameCount;
        // Each frame, cropped or not, is drawn as if it were the whole sprite.
        for (int32_t f = 0; f < s->m_FrameCount; ++f) {
            // A cropped frame keeps only part of the picture, and the rectangle says where in the
            // sprite that part lies. Right and bottom are exclusive and may equal the width and
            // height, unlike the collision box, whose edges are inclusive.
            const SpriteRect r = s->GetFrameRect(f);
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, want.width);
            EXPECT_LE(r.bottom, want.height);
        }
    }
    // The manifest's own tests expect the same total from Manifest_FrameCount, so frames lost or
    // doubled in packing show up here.
    EXPECT_EQ(frames, 128);
}

// The saturation-value field draws sValue's frame 0 as a texture with coordinates 2/79 to 77/79:
// they reach its shaded square only while the frame is packed whole, uncropped.
TEST_F(WelkinorDataFile, TheFieldsShadedSquareIsPackedWhole) {
    const CSprite* s = Sprite_Get(39);
    ASSERT_NE(s, nullptr);
    // The index is tied to the name first, so that a reordered sprite table fails here and not in
    // the measurements below.
    ASSERT_STREQ(Sprite_GetName(39), "sValue");
    const SpriteRect r = s->GetFrameRect(0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // Cropping would raise left or top or lower these two. At 79 by 79 the divisor of the texture
    // coordinates matches the packed picture.
    EXPECT_EQ(r.right, 79);
    EXPECT_EQ(r.bottom, 79);
}

TEST_F(WelkinorDataFile, RoomZeroWithItsViewAndPlacedInstances) {
    const kwpack::Manifest m = Manifest();
    ASSERT_EQ(Room_Count(), 1);
    const CGameRoom* r = Room_Data(0);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->m_pName, "room0");
    // A missing caption and an empty one are both accepted.
    EXPECT_TRUE(r->m_pCaption == nullptr || *r->m_pCaption == 0);
    EXPECT_EQ(r->m_Width, 1024);
    EXPECT_EQ(r->m_Height, 768);
    EXPECT_EQ(r->m_Speed, 30);
    EXPECT_FALSE(r->m_Persistent);
    // 12632256 is 0xC0C0C0, a grey with 192 in each channel.
    EXPECT_EQ(r->m_Colour, 12632256);
    EXPECT_TRUE(r->m_ShowColour);
    EXPECT_TRUE(r->m_ViewsEnabled);          // flags 3
    EXPECT_TRUE(r->m_ClearWithWindowColour);
    EXPECT_TRUE(r->m_ClearDisplayBuffer);
    EXPECT_EQ(r->m_pCreationCode, nullptr);
    EXPECT_FALSE(r->m_Physics);
    for (int v = 0; v < ROOM_VIEW_COUNT; ++v) {
        const RoomView& view = *r->m_pViews[v];
        // All views share one size, but only view 0 is shown.
        EXPECT_EQ(view.visible, v == 0) << v;
        EXPECT_EQ(view.viewWidth, 1024);
        EXPECT_EQ(view.viewHeight, 768);
        EXPECT_EQ(view.portWidth, 1024);
        EXPECT_EQ(view.portHeight, 768);
        EXPECT_EQ(view.object, -1);
    }
    for (int b = 0; b < ROOM_BACKGROUND_COUNT; ++b) {
        EXPECT_FALSE(r->m_pBackgrounds[b]->visible);
        EXPECT_EQ(r->m_pBackgrounds[b]->index, -1);
    }
    // The loop below reads exactly 64 records, so a different count must stop the test before it.
    ASSERT_EQ(r->m_InstanceRecords.count, 64);
    for (int32_t i = 0; i < 64; ++i) {
        const auto* record = reinterpret_cast<const RoomInstanceRecord*>(r->m_InstanceRecords.records[i]);
        const kwpack::ManifestInstance& want = m.room.instances[static_cast<size_t>(i)];
        // Ids run on without gaps in record order. Other tests depend on this when they look up
        // 100000 as the controller or expect 100007 for the paint button.
        EXPECT_EQ(record->id, 100000 + i);
        EXPECT_EQ(record->id, want.id);
        EXPECT_EQ(record->object, want.object) << want.id;
        EXPECT_EQ(record->x, want.x) << want.id;
        EXPECT_EQ(record->y, want.y) << want.id;
        // Exact comparison is right for these floats, since 1 and 0 are stored without rounding.
        EXPECT_EQ(record->scaleX, 1.0f);
        EXPECT_EQ(record->scaleY, 1.0f);
        EXPECT_EQ(record->rotation, 0.0f);
        EXPECT_EQ(record->colour, 0xFFFFFFFFu);
    }
}

TEST_F(WelkinorDataFile, ScriptsInIndexOrderRunTheirOwnCodeEntries) {
    const kwpack::Manifest m = Manifest();
    ASSERT_EQ(Script_Number(), 95);
    for (int32_t i = 0; i < 95; ++i) {
        EXPECT_STREQ(Script_GetName(i), m.scripts[static_cast<size_t>(i)].c_str());
        // Script i runs code entry i, which is what puts the object events at entry 95 and after.
        EXPECT_EQ(Script_Data(i)->m_CodeIndex, i);
    }
    // Fixed names at a few indexes catch a shift that the manifest and the data file share, which
    // the loop above would pass.
    EXPECT_STREQ(Script_GetName(20), "triangle_exists");
    EXPECT_STREQ(Script_GetName(78), "draw_circle_width_colour");
    EXPECT_STREQ(Script_GetName(94), "tr3d_model_ellipsoid");
}

// --- chunks read with the plain reader ---------------------------------------------------------

class WelkinorChunks : public ::testing::Test {
protected:
    // The function is static because it is called while the fixture is still being built.
    WelkinorChunks() : r_(WelkinorGameBytes()) {}
    static const std::vector<uint8_t>& WelkinorGameBytes();

    // The size a PNG's header gives.
    std::pair<uint32_t, uint32_t> PngSize(uint32_t at) const {
        // PNG stores its numbers with the highest byte first, so they are put together byte by
        // byte: 00 00 02 00 gives 512. The width lies at 16, after the 8-byte signature and the
        // length and type of the first chunk, and the height follows at 20.
        auto be = [&](uint32_t p) { return r_.U8(p) << 24 | r_.U8(p + 1) << 16 | r_.U8(p + 2) << 8 | r_.U8(p + 3); };
        return {static_cast<uint32_t>(be(at + 16)), static_cast<uint32_t>(be(at + 20))};
    }
    // The result is in page order, so the page number in a TPAG entry indexes it directly. The
    // word at 4 in each TXTR record is the place of the page's PNG.
    std::vector<std::pair<uint32_t, uint32_t>> PageSizes() const {
        std::vector<std::pair<uint32_t, uint32_t>> sizes;
        for (uint32_t record : r_.List(r_.Body("TXTR"))) sizes.push_back(PngSize(r_.U32(record + 4)));
        return sizes;
    }

    kwdata_test::TestReader r_;
};

// The using declaration makes FileBytes callable from outside the fixture; it is called on the
// class, so no object of this type is needed.
class BytesOnly : public WelkinorGame {
public:
    using WelkinorGame::FileBytes;
};

const std::vector<uint8_t>& WelkinorChunks::WelkinorGameBytes() { return BytesOnly::FileBytes(); }

TEST_F(WelkinorChunks, CodeEntriesNameEveryScriptAndEvent) {
    const std::vector<uint32_t> code = r_.List(r_.Body("CODE"));
    const std::vector<std::string> names = kwpack::Manifest_CodeNames(Manifest());
    // 95 scripts and 184 object events make up the 279 entries.
    ASSERT_EQ(code.size(), 279u);
    for (size_t i = 0; i < code.size(); ++i) EXPECT_EQ(r_.TextAt(code[i]), names[i]) << i;
    EXPECT_EQ(r_.TextAt(code[99]), "ksc_Object_oController_Create_0");
}

TEST_F(WelkinorChunks, FontZero) {
    const uint32_t body = r_.Body("FONT");
    const std::vector<uint32_t> fonts = r_.List(body);
    ASSERT_EQ(fonts.size(), 1u);
    const uint32_t f = fonts[0];
    EXPECT_EQ(r_.TextAt(f), "font0");
    EXPECT_EQ(r_.TextAt(f + 4), "Cordia New");
    EXPECT_EQ(r_.I32(f + 8), 15);
    EXPECT_EQ(r_.U32(f + 12), 0u);  // not bold
    EXPECT_EQ(r_.U32(f + 16), 0u);  // not italic
    // Three fields share this word: the first character in the low 16 bits, then 8 bits each for
    // the character set and antialiasing. The expected values together are 0x03010020.
    const uint32_t word = r_.U32(f + 20);
    EXPECT_EQ(word & 0xFFFF, 32u);         // first character
    EXPECT_EQ((word >> 16) & 0xFF, 1u);    // character set
    EXPECT_EQ(word >> 24, 3u);             // antialias 2, stored plus one
    EXPECT_EQ(r_.U32(f + 24), 230u);       // last character
    EXPECT_EQ(r_.F32(f + 32), 1.0f);
    EXPECT_EQ(r_.F32(f + 36), 1.0f);
    const std::vector<uint32_t> glyphs = r_.List(f + 40);
    ASSERT_EQ(glyphs.size(), 97u);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // Glyphs 0 to 95 are the characters 32 to 127 in a row; the last, glyph 96, is the single
        // character 230.
        EXPECT_EQ(r_.U16(glyphs[i]), i < 96 ? 32 + i : 230u) << i;
        const int16_t x = r_.I16(glyphs[i] + 2), y = r_.I16(glyphs[i] + 4);
        const int16_t w = r_.I16(glyphs[i] + 6), h = r_.I16(glyphs[i] + 8);
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 256 && y + h <= 128) << i;  // inside the glyph area
        EXPECT_GT(r_.I16(glyphs[i] + 10), 0) << i;                           // the pen moves on
    }
    // The glyph area: 256 x 128 on the fourth page, the one the sprites share.
    const uint32_t entry = r_.U32(f + 28);
    // The entry holds the area's width at 4, its height at 6 and the page number, counted from 0,
    // at 20.
    EXPECT_EQ(r_.I16(entry + 4), 256);
    EXPECT_EQ(r_.I16(entry + 6), 128);
    EXPECT_EQ(r_.I16(entry + 20), 3);
    // The character table: 0 to 127 themselves, 128 to 255 a question mark.
    const uint32_t table = body + r_.Length("FONT") - 512;
    for (uint32_t c = 0; c < 256; ++c) EXPECT_EQ(r_.U16(table + 2 * c), c < 128 ? c : 63u) << c;
}

TEST_F(WelkinorChunks, ShaderOne) {
    const std::vector<uint32_t> shaders = r_.List(r_.Body("SHDR"));
    ASSERT_EQ(shaders.size(), 1u);
    const uint32_t s = shaders[0];
    EXPECT_EQ(r_.TextAt(s), "shader1");
    EXPECT_EQ(r_.U32(s + 4), 0x80000001u);  // type 1 with the extension block
    // The six words from s + 8 to s + 28 must all be set, so each of these sources is present.
    for (int source = 0; source < 6; ++source) EXPECT_NE(r_.U32(s + 8 + 4 * source), 0u) << source;
    EXPECT_EQ(r_.U32(s + 32), 0u);  // no HLSL 11 sources
    EXPECT_EQ(r_.U32(s + 36), 0u);
    // The fields after the names are read at fixed places, which hold only for three names: 44 + 3
    // * 4 = 56.
    ASSERT_EQ(r_.U32(s + 40), 3u);
    EXPECT_EQ(r_.TextAt(s + 44), "in_Position");
    EXPECT_EQ(r_.TextAt(s + 48), "in_Colour");
    EXPECT_EQ(r_.TextAt(s + 52), "in_TextureCoord");
    EXPECT_EQ(r_.U32(s + 56), 2u);  // extension version
    for (int word = 0; word < 12; ++word) EXPECT_EQ(r_.U32(s + 60 + 4 * word), 0u) << word;
}

TEST_F(WelkinorChunks, BackgroundsEachFillATexturePageOfTheirOwn) {
    const std::vector<std::pair<uint32_t, uint32_t>> pages = PageSizes();
    // The two 16-pixel pages and the 64-pixel page belong to the backgrounds; page 3, the
    // 512-pixel one, is where the font test finds its glyph area.
    EXPECT_EQ(pages, (std::vector<std::pair<uint32_t, uint32_t>>{{16, 16}, {16, 16}, {64, 64}, {512, 512}}));
    const std::vector<uint32_t> entries = r_.List(r_.Body("TPAG"));
    const std::pair<const char*, uint32_t> backgrounds[] = {{"bgFillTex", 64}, {"bg_selectedTex", 16},
                                                            {"bg_selectedTex2", 16}};
    const std::vector<uint32_t> records = r_.List(r_.Body("BGND"));
    ASSERT_EQ(records.size(), 3u);
    for (size_t b = 0; b < 3; ++b) {
        EXPECT_EQ(r_.TextAt(records[b]), backgrounds[b].first);
        const uint32_t entry = r_.U32(records[b] + 16);
        // The page number is signed, so it is checked against 0 before the cast that turns it into
        // an index.
        const int16_t page = r_.I16(entry + 20);
        ASSERT_GE(page, 0);
        ASSERT_LT(static_cast<size_t>(page), pages.size());
        EXPECT_EQ(pages[static_cast<size_t>(page)].first, backgrounds[b].second) << backgrounds[b].first;
        // The picture starts at the page's left edge and is as wide as the page, so a texture
        // coordinate past 1 wraps straight back into it.
        EXPECT_EQ(r_.I16(entry), 0);
        EXPECT_EQ(r_.I16(entry + 4), static_cast<int16_t>(backgrounds[b].second));
        // No other entry lies on that page, so the picture repeats.
        for (uint32_t other : entries) {
            // Entries are told apart by their place in the file, so two backgrounds sharing one
            // page would fail here.
            if (other != entry) {
                EXPECT_NE(r_.I16(other + 20), page) << backgrounds[b].first;
            }
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace
