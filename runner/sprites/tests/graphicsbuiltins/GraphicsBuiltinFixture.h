// The graphics built-ins called by name, as compiled scripts call them, on a started device:
// the graphics services bound, the family registered, a frame open on a black 64 × 48 screen
// whose view shows the whole screen, every run-time error collected, and a save area of the
// test's own. Sprites made here are run-time sprites of plain-coloured frames.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Graphics2DFixture.h"
#include "core/DynValue.h"
#include "core/tests/support/BuiltinCall.h"
#include "core/tests/support/TempFolder.h"

class CInstance;
class CSprite;
namespace kwdata {
class DataFileWriter;
}

// A script value owned by the test.
class ScriptValue {
public:
    ScriptValue() { DynValue_SetUndefinedRaw(&v); }
    ScriptValue(double d) : v(DynValue_Real(d)) {}
    ScriptValue(int i) : v(DynValue_Real(i)) {}
    ScriptValue(const char* text);
    ScriptValue(const ScriptValue& other);
    ScriptValue& operator=(const ScriptValue& other);
    ~ScriptValue() { DynValue_Free(&v); }

    uint32_t Kind() const { return v.Kind(); }
    // The built-in set no result: it is as the call started it.
    bool LeftAsGiven() const { return kwtest::IsStartingResult(v); }
    double Real() const { return DynValue_ToReal(&v); }
    std::string Text() const;
    // A texture value: the handle a pointer-kind value holds.
    int64_t Handle() const;
    // The first row of an array value.
    std::vector<double> Reals() const;

    DynValue v;
};

class GraphicsBuiltinTest : public Graphics2DTest {
protected:
    static constexpr uint32_t kBlack = 0xFF000000u;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr uint32_t kRed = 0xFFFF0000u;
    static constexpr uint32_t kGreen = 0xFF00FF00u;
    static constexpr uint32_t kBlue = 0xFF0000FFu;
    static constexpr uint32_t kYellow = 0xFFFFFF00u;

    void SetUp() override;
    void TearDown() override;

    // Calls the built-in with the arguments (self and other are the instance given).
    ScriptValue Call(const char* name, std::initializer_list<ScriptValue> args = {}, CInstance* self = nullptr);
    ScriptValue Call(const char* name, std::vector<ScriptValue> args, CInstance* self = nullptr);
    // The run-time errors reported since the test (or the last ClearErrors) began.
    const std::vector<std::string>& Errors() const;
    void ClearErrors();
    // The pixels of the back buffer that are not black.
    std::set<std::pair<int32_t, int32_t>> Lit();
    // Clears the back buffer to black.
    void ClearScreen();
    // A run-time sprite of w × h frames, one per colour (0xAARRGGBB), its origin at (0, 0).
    int32_t MakeSprite(const std::vector<uint32_t>& colours, int32_t w = 4, int32_t h = 4);
    // A sprite of another kind (vector or skeleton) without images.
    int32_t MakeSpecialSprite(int32_t kind);
    // Loads the texture pages, sprites and backgrounds of a data file made with the writer, as
    // the chunk walk does (the file is kept for the test's life).
    void LoadDataFile(const kwdata::DataFileWriter& writer);
    // The full path of a name in the test's save area.
    std::string SavePath(const std::string& name) const;

    kwtest::TempFolder m_Root{"kwgraphicsbuiltins"};
    std::vector<uint8_t> m_DataFile;
};
