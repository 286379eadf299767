// The question actions, which the action list turns into conditions: each sets its result to
// 1 or 0.
#include <cmath>
#include <cstring>

#include "core/Random.h"
#include "core/RuntimeError.h"
#include "game/GameStart.h"
#include "game/Input.h"
#include "game/InstanceCommands.h"
#include "game/Room.h"
#include "graphics/TextHash.h"
#include "interaction/DialogForms.h"
#include "interaction/actions/ActionHandlers.h"

namespace {
namespace KW_LOCAL {

// Answers the question actions by storing a flag through Action_SetFlag. Place and count questions
// go to the runner's commands, while alignment, dice and comparison of values are worked out here.
// Aligned accepts a position less than 0.001 from the nearest multiple of snap, so 64.0005 passes
// for 32, and a snap of 0 or less always passes. Action_TextForm, which the drawing and message
// actions also use, turns a value into text.
bool Aligned(float position, double snap) {
    if (!(snap > 0)) return true;
    const double nearest = std::nearbyint(position / snap) * snap;
    return std::fabs(position - nearest) < 0.001;
}

// The difference of two values of one kind: texts compared bytewise, anything else by its
// payload read as a real.
double Difference(const DynValue& a, const DynValue& b) {
    // Only the first kind is tested, so both values must be of the same kind; A_IfVariable makes
    // sure of that before calling.
    if (a.Kind() == VALUE_STRING) {
        if (a.str == b.str) return 0;
        const char* ta = DynValue_GetText(&a);
        const char* tb = DynValue_GetText(&b);
        // A single missing text gives 1 whichever side it is on, so the two count as unequal.
        if (ta == nullptr || tb == nullptr) return 1;
        const int c = std::strcmp(ta, tb);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    double ra, rb;
    // Copying the bits reads the payload as a double without a conversion and without breaking the
    // aliasing rules.
    std::memcpy(&ra, &a.bits, sizeof ra);
    std::memcpy(&rb, &b.bits, sizeof rb);
    return ra - rb;
}

}  // namespace KW_LOCAL
}  // namespace

std::string Action_TextForm(const DynValue* value, bool hashToNewline) {
    TextBuffer buffer;
    TextBuffer_Init(&buffer, 16);
    DynValue_AppendText(&buffer, value);
    if (hashToNewline) Text_HashToNewline(buffer.start);
    // Copies the text before the buffer that holds it is freed.
    std::string text = buffer.start;
    TextBuffer_Free(&buffer);
    return text;
}

KW_ACTION(A_IfEmpty) {
    const float x = Action_RelativeX(self, Arg_GetFloat(args, 0)), y = Action_RelativeY(self, Arg_GetFloat(args, 1));
    // Argument 2 picks the test: 0 asks whether the place is free, other values whether it is
    // empty.
    Action_SetFlag(result, Arg_GetInt32(args, 2) == 0 ? Command_PlaceFree(self, x, y) : Command_PlaceEmpty(self, x, y));
}

KW_ACTION(A_IfCollision) {
    const float x = Action_RelativeX(self, Arg_GetFloat(args, 0)), y = Action_RelativeY(self, Arg_GetFloat(args, 1));
    // Here 0 picks the empty test and other values the free test, the reverse of A_IfEmpty, and
    // both are negated.
    Action_SetFlag(result, Arg_GetInt32(args, 2) == 0 ? !Command_PlaceEmpty(self, x, y) : !Command_PlaceFree(self, x, y));
}

KW_ACTION(A_IfObject) {
    Action_SetFlag(result, Command_PlaceMeeting(self, Arg_GetInt32(args, 0), Action_RelativeX(self, Arg_GetFloat(args, 1)),
                                                Action_RelativeY(self, Arg_GetFloat(args, 2))));
}

KW_ACTION(A_IfNumber) {
    const int32_t count = Command_InstanceNumber(Arg_GetInt32(args, 0));
    Action_SetFlag(result, Action_Compare(count, Arg_GetReal(args, 1), Arg_GetInt32(args, 2)));
}

KW_ACTION(A_IfQuestion) {
    const std::string prompt = Action_TextForm(&args[0], true);
    Action_SetFlag(result, Question_ShowModal("", prompt.c_str()));
    // Clears the input once the question has been answered, so it does not reach the game as well.
    IO_Clear();
}

KW_ACTION(A_IfDice) {
    const double sides = Arg_GetReal(args, 0);
    // Written as a negation so that NaN is caught too; one side or fewer is a certain yes.
    if (!(sides > 1)) {
        Action_SetFlag(result, true);
        return;
    }
    const double scaled = std::nearbyint(sides * 1000);
    // Converting a double beyond the range of int64_t is undefined, so huge values are capped
    // first.
    const int64_t range = scaled < 9.2e18 ? static_cast<int64_t>(scaled) : INT64_MAX;
    // Working in thousandths allows fractional sides. For 6 sides the range is 6000 and draws of 0
    // to 1000 answer yes, about one in six.
    Action_SetFlag(result, Random_Int(range) <= 1000);
}

KW_ACTION(A_IfMouse) {
    const int32_t button = Arg_GetInt32(args, 0);
    // A button counts while held and also when released. Numbers outside 1 to 3 ask instead
    // whether no button is pressed.
    if (button >= 1 && button <= 3)
        Action_SetFlag(result, IO_MouseButtonDown(button, 0) || IO_MouseButtonReleased(button, 0));
    else
        Action_SetFlag(result, IO_MouseButton(0) == 0);
}

KW_ACTION(A_IfAligned) {
    using namespace KW_LOCAL;
    Action_SetFlag(result, Aligned(self->m_X, Arg_GetReal(args, 0)) && Aligned(self->m_Y, Arg_GetReal(args, 1)));
}

KW_ACTION(A_IfVariable) {
    // The raw kinds must match, so two numbers stored as different kinds are reported as well.
    if (args[0].kind != args[1].kind) {
        ReportRuntimeError("Cannot compare arguments.", false);
        Action_SetFlag(result, false);
        return;
    }
    const double difference = KW_LOCAL::Difference(args[0], args[1]);
    bool flag;
    switch (Arg_GetInt32(args, 2)) {
    case 1: flag = difference < 0; break;
    case 2: flag = difference > 0; break;
    case 3: flag = difference <= 0; break;
    case 4: flag = difference >= 0; break;
    // Also covers 0 and unknown codes, which test for equality. A NaN difference makes all five
    // comparisons false.
    default: flag = difference == 0; break;
    }
    Action_SetFlag(result, flag);
}

KW_ACTION(A_IfPreviousRoom) { Action_SetFlag(result, Run_CurrentRoomIndex() != Room_First()); }
KW_ACTION(A_IfNextRoom) { Action_SetFlag(result, Run_CurrentRoomIndex() != Room_Last()); }
