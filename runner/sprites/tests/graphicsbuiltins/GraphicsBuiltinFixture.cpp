/*
 * Prepares the graphics state the built-ins work on and calls them by name as a script would.
 * SetUp resets the global sprites, backgrounds, fonts, surfaces and save areas, then begins a
 * black frame; TearDown releases them again, since they outlive a test. Call looks a function up,
 * passes pointers to its own copies of the arguments and returns the result as a ScriptValue.
 * Reported errors collect in one shared list that SetUp empties.
 */
#include "GraphicsBuiltinFixture.h"

#include "SpriteFile.h"

#include <cstdlib>

#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "graphics/DebugOverlay.h"
#include "graphics/Font.h"
#include "graphics/FontSprites.h"
#include "graphics/GraphicsServices.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surface.h"
#include "graphics/TextDraw.h"
#include "graphics/Texture.h"
#include "graphics/View.h"
#include "sprites/Background.h"
#include "sprites/Bitmap32.h"
#include "sprites/GraphicsFunctions.h"
#include "sprites/Sprite.h"
#include "storage/LoadSave.h"
#include "core/tests/support/BuiltinCall.h"

namespace {
namespace KW_LOCAL {

// Shared by the whole file because the error reporter is a plain function and has no test object
// to write to.
std::vector<std::string> s_Errors;

// Also sets the base fixture's last error, so checks made through that class see the same message.
void CollectError(const char* message, bool) {
    s_Errors.emplace_back(message);
    Graphics2DTest::s_LastError = message;
}

}  // namespace KW_LOCAL
}  // namespace

// The value is made undefined first, so that DynValue_SetString starts from a valid value and not
// from uninitialised memory.
ScriptValue::ScriptValue(const char* text) {
    DynValue_SetUndefinedRaw(&v);
    DynValue_SetString(&v, text);
}

ScriptValue::ScriptValue(const ScriptValue& other) {
    DynValue_SetUndefinedRaw(&v);
    DynValue_Assign(&v, &other.v);
}

// Needs no undefined step, unlike the constructors, because v already holds a valid value.
ScriptValue& ScriptValue::operator=(const ScriptValue& other) {
    DynValue_Assign(&v, &other.v);
    return *this;
}

// Anything but a string gives an empty text, so a test that expects empty text should check the
// kind as well.
std::string ScriptValue::Text() const {
    const char* text = Kind() == VALUE_STRING ? DynValue_GetText(&v) : nullptr;
    return text != nullptr ? text : "";
}

// INT64_MIN marks a value that is not a pointer; 0 could not, as it is what a null pointer gives.
int64_t ScriptValue::Handle() const {
    return Kind() == VALUE_PTR ? static_cast<int64_t>(reinterpret_cast<intptr_t>(v.ptr)) : INT64_MIN;
}

// Reads the first row alone. No array, no rows and an empty row all give an empty vector.
std::vector<double> ScriptValue::Reals() const {
    std::vector<double> out;
    if (Kind() != VALUE_ARRAY || v.arr == nullptr || v.arr->rowCount < 1) return out;
    const ArrayRow& row = v.arr->rows[0];
    for (int32_t i = 0; i < row.length; ++i) out.push_back(DynValue_ToReal(&row.items[i]));
    return out;
}

void GraphicsBuiltinTest::SetUp() {
    Graphics2DTest::SetUp();
    // A fatal failure in the base SetUp merely returns from it, so without this check the steps
    // below would run without a device.
    if (HasFatalFailure()) return;
    // Set before the save areas are reset, so that they are worked out anew under the test's own
    // folder.
    setenv("XDG_DATA_HOME", m_Root.Path("data").c_str(), 1);
    LoadSave_SetGameName("GraphicsBuiltins");
    LoadSave_SetRoaming(false);
    LoadSave_ResetAreas();

    Surface_ResetGlobals();
    Graphics_InstallServices();
    Sprite_DeleteAll();
    Background_DeleteAll();
    DebugOverlay_Init();
    Sprite_InstallFontServices();
    Font_InitAndClear();
    GR_Text_Reset();
    InitGraphicsFunctions();
    // Emptied after the steps above, so the list starts clear of messages from them or from an
    // earlier test.
    KW_LOCAL::s_Errors.clear();
    Runtime_SetErrorReporter(KW_LOCAL::CollectError);
    BeginFrame(kBlack);
    GR_SetVisibleRect(0, 0, kWidth, kHeight);
}

void GraphicsBuiltinTest::TearDown() {
    // Fonts go before sprites, because a font can be made from a sprite's frames.
    Font_Shutdown();
    GR_Text_Shutdown();
    Font_ResetSpriteServices();
    Sprite_Shutdown();
    Background_Shutdown();
    Surface_FreeAll();
    Surface_ResetGlobals();
    RenderStateCache::Reset();
    Graphics2DTest::TearDown();
    Surface_Services() = SurfaceServices{};
    unsetenv("XDG_DATA_HOME");
    // Reset after the variable is gone, so that no area keeps pointing into this test's folder.
    LoadSave_ResetAreas();
}

// Copies into a vector because the elements of an initializer list are const, while the call needs
// pointers to values it may change.
ScriptValue GraphicsBuiltinTest::Call(const char* name, std::initializer_list<ScriptValue> args, CInstance* self) {
    return Call(name, std::vector<ScriptValue>(args), self);
}

ScriptValue GraphicsBuiltinTest::Call(const char* name, std::vector<ScriptValue> values, CInstance* self) {
    int index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<DynValue*> argv;
    // The pointers lead into values, which must keep its size until the call returns.
    for (ScriptValue& value : values) argv.push_back(&value.v);
    ScriptValue result;
    kwtest::CallBuiltinByIndex(self, self, &result.v, static_cast<int>(argv.size()), index, argv.data());
    return result;
}

const std::vector<std::string>& GraphicsBuiltinTest::Errors() const { return KW_LOCAL::s_Errors; }
void GraphicsBuiltinTest::ClearErrors() { KW_LOCAL::s_Errors.clear(); }

// A sorted set, so tests can compare lit pixels without caring about the order of the scan.
std::set<std::pair<int32_t, int32_t>> GraphicsBuiltinTest::Lit() {
    const auto lit = PixelsNot(kBlack);
    return {lit.begin(), lit.end()};
}

void GraphicsBuiltinTest::ClearScreen() { GR_D3D_Clear(0xFF000000u, 1.0f, GFX_CLEAR_TARGET); }

// Makes one frame of plain colour per entry, so the number of colours is the frame count. The
// textures are created before the page entries that are built for them. The sprite is not deleted
// here; Sprite_Shutdown in TearDown clears the list it was added to.
int32_t GraphicsBuiltinTest::MakeSprite(const std::vector<uint32_t>& colours, int32_t w, int32_t h) {
    auto* s = new CSprite();
    s->m_Width = w, s->m_Height = h;
    s->m_FrameCount = static_cast<int32_t>(colours.size());
    // The bitmap takes a script colour (red in the low byte).
    for (uint32_t c : colours) s->m_Bitmaps.push_back(new CBitmap32(w, h, GR_SwapRedBlue(c)));
    s->ComputeCullRadius();
    const int32_t index = Sprite_Add(s, "spr_builtin");
    s->CreateTextures();
    s->BuildTexturePageEntries();
    return index;
}

// Has a kind, a size and a frame count but no bitmaps or textures, for tests that need a sprite
// that is not an ordinary picture.
int32_t GraphicsBuiltinTest::MakeSpecialSprite(int32_t kind) {
    auto* s = new CSprite();
    s->m_Kind = kind;
    s->m_Width = 10, s->m_Height = 8;
    s->m_FrameCount = 1;
    s->ComputeCullRadius();
    return Sprite_Add(s, "spr_special");
}

std::string GraphicsBuiltinTest::SavePath(const std::string& name) const {
    char path[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(path, sizeof(path), name.c_str());
    return path;
}

// A failed ASSERT leaves just this function, so a test that depends on the data must check for a
// fatal failure itself.
void GraphicsBuiltinTest::LoadDataFile(const kwdata::DataFileWriter& writer) {
    BuiltFile file = BuildFile(writer);
    // The bytes move into a member so that they stay in memory after this call, for anything
    // loaded that refers to them.
    m_DataFile = std::move(file.bytes);
    file.bytes.clear();
    const DataFileView view{m_DataFile.data(), m_DataFile.size()};
    const DataChunk tpag = file.Chunk("TPAG"), txtr = file.Chunk("TXTR");
    // Sprites and backgrounds are loaded if the file has their chunks, while the page entries and
    // texture pages below are loaded in every case.
    if (file.layout.Chunk("SPRT") != nullptr) {
        ASSERT_TRUE(Sprite_Load(view, file.Chunk("SPRT")));
    }
    if (file.layout.Chunk("BGND") != nullptr) {
        ASSERT_TRUE(Background_Load(view, file.Chunk("BGND")));
    }
    ASSERT_TRUE(TPE_LoadList(m_DataFile.data(), m_DataFile.size(), tpag.offset, tpag.length));
    ASSERT_TRUE(Texture_LoadPages(m_DataFile.data(), m_DataFile.size(), txtr.offset, txtr.length));
    // Comes last, when both the page entries and the texture pages are loaded.
    Sprite_InitTextures();
    Background_InitTextures();
}
