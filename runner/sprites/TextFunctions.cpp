// The text built-ins: drawing any value as text in the current font and alignment (plain,
// wrapped, transformed, with four corner colours) and measuring strings. "#" starts a new line
// and "\#" is a "#"; a separation below 0 is the font's line height and a width below 0 means
// no wrapping. The forms without _ext pass -1 for both.
#include "core/DynValue.h"
#include "graphics/TextDraw.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsHandlers.h"

namespace {
namespace KW_LOCAL {

// A value in its text form (a whole real without decimals, any other with two, a string as it
// is) in a buffer of its own that starts at 1,024 bytes and grows as the text needs.
class ScriptText {
public:
    explicit ScriptText(const DynValue* value) {
        TextBuffer_Init(&m_Buffer, 1024);
        DynValue_AppendText(&m_Buffer, value);
    }
    ~ScriptText() { TextBuffer_Free(&m_Buffer); }
    ScriptText(const ScriptText&) = delete;
    ScriptText& operator=(const ScriptText&) = delete;
    const char* Text() const { return m_Buffer.start; }

private:
    TextBuffer m_Buffer;
};

// The arguments every drawing form starts with: x, y, the text, and for the _ext forms the
// separation and the wrapping width.
struct TextPlace {
    float x, y;
    int32_t separation = -1, width = -1;
    ScriptText text;
    TextPlace(DynValue* args, bool ext) : x(Arg_GetFloat(args, 0)), y(Arg_GetFloat(args, 1)), text(&args[2]) {
        if (ext) {
            separation = Arg_GetInt32(args, 3);
            width = Arg_GetInt32(args, 4);
        }
    }
};

// Four corner colours and an alpha starting at argument p.
struct CornerColours {
    uint32_t c1, c2, c3, c4;
    double alpha;
    CornerColours(DynValue* args, int p)
        : c1(static_cast<uint32_t>(Arg_GetInt32(args, p))),
          c2(static_cast<uint32_t>(Arg_GetInt32(args, p + 1))),
          c3(static_cast<uint32_t>(Arg_GetInt32(args, p + 2))),
          c4(static_cast<uint32_t>(Arg_GetInt32(args, p + 3))),
          alpha(Arg_GetFloat(args, p + 4)) {}
};

void DrawPlain(DynValue* args, bool ext) {
    TextPlace t(args, ext);
    GR_Text_Draw(t.x, t.y, t.text.Text(), t.separation, t.width);
}

// Scale and angle start at argument p.
void DrawTransformed(DynValue* args, bool ext, int p) {
    TextPlace t(args, ext);
    const auto [xScale, yScale, angle] = ReadArgs<float, float, float>(args, p);
    GR_Text_Draw_Transformed(t.x, t.y, t.text.Text(), t.separation, t.width, xScale, yScale, angle);
}

void DrawColoured(DynValue* args, bool ext, int p) {
    TextPlace t(args, ext);
    CornerColours c(args, p);
    GR_Text_Draw_Colour(t.x, t.y, t.text.Text(), t.separation, t.width, c.c1, c.c2, c.c3, c.c4, c.alpha);
}

void DrawTransformedColoured(DynValue* args, bool ext, int p) {
    TextPlace t(args, ext);
    const auto [xScale, yScale, angle] = ReadArgs<float, float, float>(args, p);
    CornerColours c(args, p + 3);
    GR_Text_Draw_Transformed_Colour(t.x, t.y, t.text.Text(), t.separation, t.width, xScale, yScale, angle, c.c1, c.c2,
                                    c.c3, c.c4, c.alpha);
}

// The measures take a string (any other kind is the argument error, and the answer 0); the
// layout works on a copy, so the script's string stays as it is.
void Measure(DynValue* result, DynValue* args, bool ext, int32_t (*measure)(const char*, int32_t, int32_t)) {
    DynValue_SetReal(result, 0.0);
    const char* text = Arg_GetString(args, 0);
    if (text == nullptr) return;
    const int32_t separation = ext ? Arg_GetInt32(args, 1) : -1;
    const int32_t width = ext ? Arg_GetInt32(args, 2) : -1;
    DynValue_SetReal(result, measure(text, separation, width));
}

}  // namespace KW_LOCAL
}  // namespace

KW_GRAPHICS_HANDLER(F_StringWidth) { KW_LOCAL::Measure(result, args, false, GR_Text_Width); }
KW_GRAPHICS_HANDLER(F_StringHeight) { KW_LOCAL::Measure(result, args, false, GR_Text_Height); }
KW_GRAPHICS_HANDLER(F_StringWidthExt) { KW_LOCAL::Measure(result, args, true, GR_Text_Width); }
KW_GRAPHICS_HANDLER(F_StringHeightExt) { KW_LOCAL::Measure(result, args, true, GR_Text_Height); }

KW_GRAPHICS_HANDLER(F_DrawText) { KW_LOCAL::DrawPlain(args, false); }
KW_GRAPHICS_HANDLER(F_DrawTextExt) { KW_LOCAL::DrawPlain(args, true); }
KW_GRAPHICS_HANDLER(F_DrawTextTransformed) { KW_LOCAL::DrawTransformed(args, false, 3); }
KW_GRAPHICS_HANDLER(F_DrawTextExtTransformed) { KW_LOCAL::DrawTransformed(args, true, 5); }
KW_GRAPHICS_HANDLER(F_DrawTextColour) { KW_LOCAL::DrawColoured(args, false, 3); }
KW_GRAPHICS_HANDLER(F_DrawTextTransformedColour) { KW_LOCAL::DrawTransformedColoured(args, false, 3); }
KW_GRAPHICS_HANDLER(F_DrawTextExtColour) { KW_LOCAL::DrawColoured(args, true, 5); }
KW_GRAPHICS_HANDLER(F_DrawTextExtTransformedColour) { KW_LOCAL::DrawTransformedColoured(args, true, 5); }
