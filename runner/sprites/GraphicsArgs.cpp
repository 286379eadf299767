/*
 * Converts values between scripts and the graphics built-ins: texture handles, frame numbers and
 * the room size. Both rounding functions end in one range check, so they differ only in how a
 * fraction is dropped. A sub-image argument passes through the rounding only when it is negative
 * and there is an instance to ask.
 */
#include "sprites/GraphicsArgs.h"

#include <cmath>

#include "core/Instance.h"
#include "core/RuntimeError.h"
#include "game/GameStart.h"
#include "game/Room.h"

namespace {
namespace KW_LOCAL {

int32_t FrameOf(float value) {
    // The test is written as a negation because NaN fails both comparisons and so ends up
    // answering 0. Converting a float outside the integer's range would be undefined behaviour.
    // The lower bound is exclusive, so exactly -2147483648 gives 0 too.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace KW_LOCAL
}  // namespace

double GraphicsArg_Texture(DynValue* args, int p) { return Arg_GetNumberOrPointer(args, p); }

void GraphicsResult_Texture(DynValue* result, int64_t handle) {
    DynValue_SetPointer(result, reinterpret_cast<void*>(static_cast<intptr_t>(handle)), false);
}

// The index widened to a real, rounded down there and narrowed again before it is truncated.
int32_t Graphics_FloorFrame(float imageIndex) {
    return KW_LOCAL::FrameOf(static_cast<float>(std::floor(static_cast<double>(imageIndex))));
}

int32_t Graphics_TruncFrame(float imageIndex) { return KW_LOCAL::FrameOf(std::trunc(imageIndex)); }

int32_t GraphicsArg_SubImage(CInstance* self, DynValue* args, int p) {
    const int32_t subImage = Arg_GetInt32(args, p);
    // Without an instance a negative sub-image is returned unchanged, so callers can still receive
    // a negative number.
    if (subImage >= 0 || self == nullptr) return subImage;
    return Graphics_FloorFrame(self->m_ImageIndex);
}

void Graphics_RoomSize(float* width, float* height) {
    const CGameRoom* room = Run_CurrentRoom();
    *width = room != nullptr ? static_cast<float>(room->m_Width) : 0.0f;
    *height = room != nullptr ? static_cast<float>(room->m_Height) : 0.0f;
}

void Graphics_NotAvailable(const char* name) { Runtime_Error("%s: not available in this build", name); }
