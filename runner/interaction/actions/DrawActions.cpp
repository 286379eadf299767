// The drawing actions: sprites, backgrounds, texts and shapes at positions with relative
// offsets, with the current drawing state.
#include "core/RuntimeError.h"
#include "game/GameStart.h"
#include "game/Room.h"
#include "graphics/Primitives2D.h"
#include "graphics/TextDraw.h"
#include "interaction/actions/ActionHandlers.h"
#include "sprites/Background.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// Draws sprites, backgrounds, texts and shapes for the instance self. Handlers shift their
// positions through Action_RelativeX and Action_RelativeY before calling the graphics layer, and
// the shape actions share ReadCorners for their first four arguments. Sprites and backgrounds are
// looked up first, and a missing one is reported instead of drawn. A_Colour and A_Font draw
// nothing: they set state, so they must run before the drawing they are meant to affect.
constexpr uint32_t kWhite = 16777215;

struct Corners {
    float x1, y1, x2, y2;
};
// Arguments 0 to 3 are two corner points, not a point and a size: the second pair goes through the
// relative helpers just like the first. Shape-specific arguments therefore start at 4.
Corners ReadCorners(CInstance* self, DynValue* args) {
    return {Action_RelativeX(self, Arg_GetFloat(args, 0)), Action_RelativeY(self, Arg_GetFloat(args, 1)),
            Action_RelativeX(self, Arg_GetFloat(args, 2)), Action_RelativeY(self, Arg_GetFloat(args, 3))};
}

}  // namespace KW_LOCAL
}  // namespace

KW_ACTION(A_DrawSprite) {
    const int32_t index = Arg_GetInt32(args, 0);
    // The existence test comes before the lookup, so an unknown index and a null sprite both end
    // in the one report below.
    const CSprite* sprite = Sprite_Exists(index) ? Sprite_Get(index) : nullptr;
    if (sprite == nullptr) {
        ReportRuntimeError("Trying to draw a non-existing sprite.", false);
        return;
    }
    int32_t frame = Arg_GetInt32(args, 3);
    // A negative subimage stands for the one self is showing: with argument 3 at -1 and
    // m_ImageIndex at 3, frame 3 is drawn.
    if (frame < 0) frame = Action_ToInt32(self->m_ImageIndex);
    sprite->Draw(frame, Action_RelativeX(self, Arg_GetFloat(args, 1)), Action_RelativeY(self, Arg_GetFloat(args, 2)), 1.0f,
                 1.0f, 0.0f, KW_LOCAL::kWhite, 1.0f);
}

KW_ACTION(A_DrawBackground) {
    const int32_t index = Arg_GetInt32(args, 0);
    const BackgroundResource* background = Background_Exists(index) ? Background_Get(index) : nullptr;
    if (background == nullptr) {
        ReportRuntimeError("Trying to draw a non-existing background.", false);
        return;
    }
    const CGameRoom* room = Run_CurrentRoom();
    // With no current room the area passed on is 0 by 0, which avoids reading through a null room.
    const float width = room != nullptr ? static_cast<float>(room->m_Width) : 0.0f;
    const float height = room != nullptr ? static_cast<float>(room->m_Height) : 0.0f;
    // One argument switches tiling for both axes together; it is passed twice below.
    const bool tiled = Arg_GetInt32(args, 3) > 0;
    background->DrawTiled(Action_RelativeX(self, Arg_GetFloat(args, 1)), Action_RelativeY(self, Arg_GetFloat(args, 2)), 1.0f,
                          1.0f, tiled, tiled, 0.0f, 0.0f, width, height, KW_LOCAL::kWhite, 1.0);
}

KW_ACTION(A_DrawText) {
    // The true asks for hash marks to be turned into line breaks. A_DrawVariable passes false, so
    // a value's text is drawn with its hash marks intact.
    const std::string text = Action_TextForm(&args[0], true);
    GR_Text_Draw(Action_RelativeX(self, Arg_GetFloat(args, 1)), Action_RelativeY(self, Arg_GetFloat(args, 2)), text.c_str(),
                 -1, -1);
}
KW_ACTION(A_DrawTextTransformed) {
    const std::string text = Action_TextForm(&args[0], true);
    // Only the position takes the relative offset; arguments 3 to 5 are handed over unchanged.
    GR_Text_Draw_Transformed(Action_RelativeX(self, Arg_GetFloat(args, 1)), Action_RelativeY(self, Arg_GetFloat(args, 2)),
                             text.c_str(), -1, -1, Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5));
}
KW_ACTION(A_DrawVariable) {
    const std::string text = Action_TextForm(&args[0], false);
    GR_Text_Draw(Action_RelativeX(self, Arg_GetFloat(args, 1)), Action_RelativeY(self, Arg_GetFloat(args, 2)), text.c_str(),
                 -1, -1);
}

KW_ACTION(A_DrawRectangle) {
    const KW_LOCAL::Corners c = KW_LOCAL::ReadCorners(self, args);
    // Values above 0 set the flag, so a negative argument counts as false here.
    GR_Draw_Rectangle(c.x1, c.y1, c.x2, c.y2, Arg_GetInt32(args, 4) > 0);
}
KW_ACTION(A_DrawGradientHor) {
    const KW_LOCAL::Corners c = KW_LOCAL::ReadCorners(self, args);
    const uint32_t c1 = Arg_GetUInt32(args, 4), c2 = Arg_GetUInt32(args, 5);
    // Giving the outer two colours c1 and the middle two c2 makes the change run horizontally.
    // A_DrawGradientVert orders them c1, c1, c2, c2 for the other direction, so the order must not
    // be tidied up.
    GR_Draw_Rectangle_Colour(c.x1, c.y1, c.x2, c.y2, c1, c2, c2, c1, false);
}
KW_ACTION(A_DrawGradientVert) {
    const KW_LOCAL::Corners c = KW_LOCAL::ReadCorners(self, args);
    const uint32_t c1 = Arg_GetUInt32(args, 4), c2 = Arg_GetUInt32(args, 5);
    GR_Draw_Rectangle_Colour(c.x1, c.y1, c.x2, c.y2, c1, c1, c2, c2, false);
}
KW_ACTION(A_DrawEllipse) {
    const KW_LOCAL::Corners c = KW_LOCAL::ReadCorners(self, args);
    GR_Draw_Ellipse(c.x1, c.y1, c.x2, c.y2, Arg_GetBool(args, 4));
}
KW_ACTION(A_DrawEllipseGradient) {
    const KW_LOCAL::Corners c = KW_LOCAL::ReadCorners(self, args);
    GR_Draw_Ellipse_Colour(c.x1, c.y1, c.x2, c.y2, Arg_GetUInt32(args, 4), Arg_GetUInt32(args, 5), false);
}
KW_ACTION(A_DrawLine) {
    const KW_LOCAL::Corners c = KW_LOCAL::ReadCorners(self, args);
    GR_Draw_Line(c.x1, c.y1, c.x2, c.y2);
}
KW_ACTION(A_DrawArrow) {
    const KW_LOCAL::Corners c = KW_LOCAL::ReadCorners(self, args);
    // Argument 4 is a plain number rather than a position, so it gets no relative offset.
    GR_Draw_Arrow(c.x1, c.y1, c.x2, c.y2, Arg_GetFloat(args, 4));
}
KW_ACTION(A_Colour) { GR_SetColour(Arg_GetUInt32(args, 0)); }
KW_ACTION(A_Font) {
    GR_Text_SetFont(Arg_GetInt32(args, 0));
    GR_Text_SetHAlign(Arg_GetInt32(args, 1));
}
