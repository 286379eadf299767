/*
 * Starts the toolbar room in a test process and turns what its instances draw into data a test can
 * check. SetUp registers the real built-ins, puts recording handlers over the drawing and window
 * ones, then loads and starts the room. A frame clears g_Drawn, takes in the input and performs
 * the draw events; the handlers append each call with the id of its caller, and DrawnBy,
 * BackgroundOf and IconOf filter that list afterwards. Handlers are plain functions with no
 * fixture pointer, so their state lives at file level and outlasts a test, which is why SetUp
 * resets it. Variables are reached by name through the link's reference table.
 */
#include "welkinor/ui/tests/ToolbarGame.h"

#include "welkinor/ui/tests/ToolbarRoom.h"

#include <cstring>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/Variables.h"
#include "game/BuiltinVariables.h"
#include "game/Input.h"
#include "game/Room.h"
#include "game/Startup.h"
#include "game/Step.h"
#include "kilnrun/KilnRun.h"
#include "welkinor/AppScript.h"
#include "welkinor/edit/UndoStore.h"
#include "welkinor/link/LinkRecord.h"
#include "welkinor/ui/WidgetNames.h"
#include "welkinor/ui/WidgetScript.h"

namespace toolbar_test {

namespace {
namespace KW_LOCAL {

// --- the stand-in built-ins -------------------------------------------------------------------

std::vector<DrawCall> g_Drawn;
double g_WindowWidth = 1024, g_WindowHeight = 768;
std::vector<double> g_SurfaceResize;

// A text argument goes into call.text and leaves a 0 in arguments, so the later numbers keep their
// positions: a call (10, 20, "abc") gives arguments {10, 20, 0} and text "abc". With two text
// arguments the later text would replace the earlier one. A call without an instance is recorded
// under id -1.
void Record(const char* function, CInstance* self, int argc, DynValue* args) {
    DrawCall call{function, self ? self->m_ID : -1, {}, {}};
    for (int i = 0; i < argc; ++i) {
        const DynValue& a = args[i];
        if (a.Kind() == VALUE_STRING) {
            call.text = a.str && a.str->text ? std::string(a.str->text, static_cast<size_t>(a.str->length)) : "";
            call.arguments.push_back(0);
        } else {
            call.arguments.push_back(Arg_GetReal(args, i));
        }
    }
    g_Drawn.push_back(call);
}
// A stand-in that records its call under its own name.
template <const char* Name>
void Recorder(DynValue*, CInstance* self, CInstance*, int argc, DynValue* args) {
    // A handler is not told which built-in it was called as, so the name is fixed at compile time
    // and every Name gets a function of its own.
    Record(Name, self, argc, args);
}
// These are named arrays because a string literal cannot be a template argument; an array with
// static storage can.
constexpr char kPrimitiveBegin[] = "draw_primitive_begin";
constexpr char kPrimitiveBeginTexture[] = "draw_primitive_begin_texture";
constexpr char kVertexColour[] = "draw_vertex_colour";
constexpr char kVertexTextureColour[] = "draw_vertex_texture_color";
constexpr char kPrimitiveEnd[] = "draw_primitive_end";
constexpr char kSetColour[] = "draw_set_colour";
constexpr char kSetHAlign[] = "draw_set_halign";
constexpr char kTextTransformed[] = "draw_text_transformed";
void SpriteGetTexture(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // The answer encodes both arguments, so a recorded texture can be traced to its sprite and
    // frame: sprite 12, frame 3 gives 12003. This is unambiguous while frames stay below 1000. Any
    // other argument count gives -1.
    DynValue_SetReal(result, argc == 2 ? Arg_GetReal(args, 0) * 1000 + Arg_GetReal(args, 1) : -1);
}
void DrawSprite(DynValue*, CInstance* self, CInstance*, int argc, DynValue* args) {
    Record("draw_sprite", self, argc, args);
}
void DrawSpriteExt(DynValue*, CInstance* self, CInstance*, int argc, DynValue* args) {
    Record("draw_sprite_ext", self, argc, args);
}
void DrawSelf(DynValue*, CInstance* self, CInstance*, int argc, DynValue* args) { Record("draw_self", self, argc, args); }
void DrawText(DynValue*, CInstance* self, CInstance*, int argc, DynValue* args) { Record("draw_text", self, argc, args); }
void WindowWidth(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetReal(result, g_WindowWidth); }
void WindowHeight(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetReal(result, g_WindowHeight); }
void SurfaceResize(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // Cleared first, so the list holds one call's arguments and not a history; it is empty when
    // nothing has asked for a resize since SetUp.
    g_SurfaceResize.clear();
    for (int i = 0; i < argc; ++i) g_SurfaceResize.push_back(Arg_GetReal(args, i));
    DynValue_SetReal(result, 1);
}

// Puts the handler in place of a registered built-in of that name, or registers it.
void StandIn(const char* name, BuiltinHandler handler, int argc) {
    // The argument count is used only when the name is new; for a built-in already registered,
    // just the handler is passed on.
    int id = -1;
    if (Code_Function_Find(name, &id)) {
        Function_Replace(name, handler);
    } else {
        Function_Add(name, handler, argc, 0);
    }
}

// Walks the link's table up to its null end and compares the text of the names. The result is null
// for a name the linked scripts do not refer to, so callers check it before use.
const CompiledNameRef* FindRef(const char* name) {
    for (CompiledNameRef* const* r = WelkinorLink_VariableRefs(); *r; ++r)
        if (std::strcmp((*r)->name, name) == 0) return *r;
    return nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

void ToolbarGame::SetUp() {
    using namespace KW_LOCAL;
    GameTest::SetUp();
    // A failed ASSERT leaves only this function, not the SetUp of a derived fixture; OpenToolbar
    // therefore asks HasFatalFailure before it touches the controller.
    ASSERT_FALSE(ToolbarRoom_Bytes().empty()) << ToolbarRoom_Error();
    g_MathEpsilon = 1e-10;
    Compiled_SetLinkProvider(ToolbarRoom_Link);
    Compiled_TakeLink();
    Variable_BuiltIn_Init();
    // The families as the program's start-up registers them, then the stand-ins.
    KilnRun_InstallSubsystems();
    InitKSCFunctions();
    StandIn("draw_sprite", DrawSprite, 4);
    StandIn("draw_sprite_ext", DrawSpriteExt, 9);
    StandIn("draw_self", DrawSelf, 0);
    StandIn("draw_text", DrawText, 3);
    StandIn("window_get_width", WindowWidth, 0);
    StandIn("window_get_height", WindowHeight, 0);
    StandIn("surface_resize", SurfaceResize, 3);
    StandIn("draw_primitive_begin", Recorder<kPrimitiveBegin>, 1);
    StandIn("draw_primitive_begin_texture", Recorder<kPrimitiveBeginTexture>, 2);
    StandIn("draw_vertex_colour", Recorder<kVertexColour>, 4);
    StandIn("draw_vertex_texture_color", Recorder<kVertexTextureColour>, 6);
    StandIn("draw_primitive_end", Recorder<kPrimitiveEnd>, 0);
    StandIn("draw_set_colour", Recorder<kSetColour>, 1);
    StandIn("draw_set_halign", Recorder<kSetHAlign>, 1);
    StandIn("draw_text_transformed", Recorder<kTextTransformed>, 6);
    StandIn("sprite_get_texture", SpriteGetTexture, 2);
    SetWindowSize(1024, 768);
    g_SurfaceResize.clear();
    g_Drawn.clear();
    UndoStore_Free();
    std::memset(&g_InputFrame, 0, sizeof(g_InputFrame));
    IO_Clear();
    // The process's first input frame starts the window side afresh, dropping what it holds;
    // taken here, it cannot swallow a test's first press.
    IO_StartFrame();
    ASSERT_TRUE(Load(ToolbarRoom_Bytes())) << Log();
    ASSERT_TRUE(Room_LoadFromGameData()) << Log();
    // Every built-in the toolbar calls is there (the ring scripts' primitives may not be yet).
    for (CompiledNameRef* const* r = Widget_FunctionRefs(); *r; ++r) EXPECT_GE((*r)->id, 0) << (*r)->name;
    // The ASSERT inside the lambda returns from the lambda only, so SetUp goes on after a failed
    // Start; the two checks below are what stop it then.
    const int code = CatchExit([&] { ASSERT_TRUE(Start()) << Log(); });
    ASSERT_EQ(code, -12345) << Log();
    ASSERT_NE(Controller(), nullptr);
}

void ToolbarGame::TearDown() {
    UndoStore_Free();
    std::memset(&g_InputFrame, 0, sizeof(g_InputFrame));
    IO_Clear();
    GameTest::TearDown();
}

// The position is written to three places: device 0, the mouse fields and the step's own
// coordinates. Button index 0 is the left one, 1 the right one. Entries not named here keep their
// values.
void ToolbarGame::SetInput(const Pointer& pointer) {
    g_InputFrame.deviceX[0] = g_InputFrame.mouseX = pointer.x;
    g_InputFrame.deviceY[0] = g_InputFrame.mouseY = pointer.y;
    g_InputFrame.mouseDown[0] = pointer.held ? 1 : 0;
    g_InputFrame.mousePressed[0] = pointer.pressed ? 1 : 0;
    g_InputFrame.mouseDown[1] = pointer.rightHeld ? 1 : 0;
    g_InputFrame.mousePressed[1] = pointer.rightPressed ? 1 : 0;
    g_StepMouseX = pointer.x;
    g_StepMouseY = pointer.y;
}

void ToolbarGame::Frame(const Pointer& pointer) {
    KW_LOCAL::g_Drawn.clear();
    SetInput(pointer);
    CGameRoom* room = Run_CurrentRoom();
    ASSERT_NE(room, nullptr);
    // The draw events by decreasing depth, as the room drawing runs them.
    std::vector<CInstance*> order;
    // The list is copied before any event runs, so a draw event that changes the active list does
    // not disturb the walk. Going from last through m_pPrevious gives the drawing order.
    for (CInstance* i = room->m_Active.last; i; i = i->m_pPrevious) order.push_back(i);
    const int code = CatchExit([&] {
        for (CInstance* i : order) PerformInstanceEvent(i, i, EVENT_DRAW, 0);
    });
    EXPECT_EQ(code, -12345) << Log();
}

void ToolbarGame::Step() {
    KW_LOCAL::g_Drawn.clear();
    IO_StartFrame();
    CGameRoom* room = Run_CurrentRoom();
    ASSERT_NE(room, nullptr);
    // Destroyed instances are removed before the list is walked, so no pointer to one of them is
    // collected.
    Room_DeleteDestroyedInstances(room);
    std::vector<CInstance*> order;
    for (CInstance* i = room->m_Active.last; i; i = i->m_pPrevious)
        if (!i->m_MarkedDestroyed) order.push_back(i);
    const int code = CatchExit([&] {
        for (CInstance* i : order) PerformInstanceEvent(i, i, EVENT_DRAW, 0);
        UpdateActiveLists();
    });
    EXPECT_EQ(code, -12345) << Log();
}

void ToolbarGame::Step(const Pointer& pointer) {
    SetInput(pointer);
    const int code = CatchExit([&] {
        // Events 4 and 5 are the left and right press. The input is already set at this point
        // because the press and step events run before Frame, which sets the same input again.
        if (pointer.pressed) HandleMouse_InstanceEvent(4);
        if (pointer.rightPressed) HandleMouse_InstanceEvent(5);
        // Brings the lists up to date between the phases, so that the step events work on the
        // outcome of the press events, and the draw events on that of the step events.
        UpdateActiveLists();
        HandleStep(STEP_NORMAL);
        UpdateActiveLists();
    });
    EXPECT_EQ(code, -12345) << Log();
    // Frame clears g_Drawn as it begins, so calls recorded during the press or step events are not
    // in Drawn() afterwards.
    Frame(pointer);
}

const std::vector<DrawCall>& ToolbarGame::Drawn() const { return KW_LOCAL::g_Drawn; }

std::vector<DrawCall> ToolbarGame::DrawnBy(int32_t id) const {
    std::vector<DrawCall> calls;
    for (const DrawCall& c : KW_LOCAL::g_Drawn)
        if (c.instance == id) calls.push_back(c);
    return calls;
}

ToolbarGame::Background ToolbarGame::BackgroundOf(int32_t id) const {
    std::vector<DrawCall> backgrounds;
    for (const DrawCall& c : DrawnBy(id))
        if (c.function == "draw_sprite_ext") backgrounds.push_back(c);
    EXPECT_EQ(backgrounds.size(), 1u) << "instance " << id;
    // The nine arguments of draw_sprite_ext stand in the order of Background's fields. On a wrong
    // number of calls or arguments the default is returned, whose sprite and frame of -1 match
    // none of Plain, Hovered or Held for a real sprite.
    if (backgrounds.size() != 1 || backgrounds[0].arguments.size() != 9) return {};
    const std::vector<double>& a = backgrounds[0].arguments;
    return {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]};
}

DrawCall ToolbarGame::IconOf(int32_t id) const {
    std::vector<DrawCall> icons;
    // Everything but draw_sprite_ext counts as the icon, including draw_self, text and primitives.
    // An instance that makes several such calls fails the count below, and the last of them is
    // returned.
    for (const DrawCall& c : DrawnBy(id))
        if (c.function != "draw_sprite_ext") icons.push_back(c);
    EXPECT_EQ(icons.size(), 1u) << "instance " << id;
    // The background comes first, the icon over it.
    const std::vector<DrawCall> all = DrawnBy(id);
    if (!all.empty()) {
        EXPECT_EQ(all.front().function, "draw_sprite_ext") << "instance " << id;
    }
    return icons.empty() ? DrawCall{} : icons.back();
}

void ToolbarGame::SetWindowSize(double width, double height) {
    KW_LOCAL::g_WindowWidth = width;
    KW_LOCAL::g_WindowHeight = height;
}

std::vector<double> ToolbarGame::LastSurfaceResize() { return KW_LOCAL::g_SurfaceResize; }

CInstance* ToolbarGame::Instance(int32_t id) const { return InstanceMap_Find(id); }

double ToolbarGame::Var(CInstance* instance, const char* name) const {
    const CompiledNameRef* ref = KW_LOCAL::FindRef(name);
    // EXPECT is used because ASSERT needs a function returning void; an unknown name fails the
    // test and reads as 0.
    EXPECT_NE(ref, nullptr) << name;
    return ref ? app::Get(instance, *ref) : 0;
}

std::string ToolbarGame::Text(CInstance* instance, const char* name) const {
    const CompiledNameRef* ref = KW_LOCAL::FindRef(name);
    EXPECT_NE(ref, nullptr) << name;
    if (!ref) return "";
    const DynValue* v = app::Var(instance, *ref);
    // The marker keeps a number or an unset text apart from a real empty text, which comes back as
    // "".
    if (v->Kind() != VALUE_STRING || !v->str || !v->str->text) return "<not a string>";
    return std::string(v->str->text, static_cast<size_t>(v->str->length));
}

void ToolbarGame::SetVar(CInstance* instance, const char* name, double value) {
    const CompiledNameRef* ref = KW_LOCAL::FindRef(name);
    // ASSERT returns here on an unknown name, before the null reference would be dereferenced.
    ASSERT_NE(ref, nullptr) << name;
    app::Set(instance, *ref, value);
}

void ToolbarGame::SetText(CInstance* instance, const char* name, const char* text) {
    const CompiledNameRef* ref = KW_LOCAL::FindRef(name);
    ASSERT_NE(ref, nullptr) << name;
    app::SetText(instance, *ref, text);
}

double ToolbarGame::Element(CInstance* instance, const char* name, int32_t index) const {
    const CompiledNameRef* ref = KW_LOCAL::FindRef(name);
    EXPECT_NE(ref, nullptr) << name;
    return ref ? app::Get(instance, *ref, index) : 0;
}

void ToolbarGame::SetElement(CInstance* instance, const char* name, int32_t index, double value) {
    const CompiledNameRef* ref = KW_LOCAL::FindRef(name);
    ASSERT_NE(ref, nullptr) << name;
    app::Set(instance, *ref, index, value);
}

std::string ToolbarGame::TextElement(CInstance* instance, const char* name, int32_t index) const {
    const CompiledNameRef* ref = KW_LOCAL::FindRef(name);
    EXPECT_NE(ref, nullptr) << name;
    if (!ref) return "";
    CompiledLocal value;
    Compiled_ReadElement(&value, app::Var(instance, *ref), index);
    if (value.Kind() != VALUE_STRING || !value.str || !value.str->text) return "<not a string>";
    // The characters are copied out while value still holds the element, since the local ends with
    // this function.
    return std::string(value.str->text, static_cast<size_t>(value.str->length));
}

double ToolbarGame::Builtin(CInstance* instance, const char* name, int32_t index) const {
    CompiledLocal value;
    const int32_t id = Variable_BuiltIn_Find(name);
    EXPECT_GE(id, 0) << name;
    if (id >= 0) Variable_GetValue_Direct(instance, id, index, &value);
    return DynValue_ToReal(&value);
}

double ToolbarGame::CallBuiltin(const char* name, std::vector<double> numbers) const {
    int id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    if (id < 0) return 0;
    std::vector<DynValue> values;
    for (double n : numbers) values.push_back(DynValue_Real(n));
    std::vector<DynValue*> argv;
    // The pointers are taken only once values is complete; a push_back that reallocated the vector
    // would leave earlier pointers dangling.
    for (DynValue& v : values) argv.push_back(&v);
    CompiledLocal result;
    Function_CallByIndex(Controller(), Controller(), &result, static_cast<int>(argv.size()), id, argv.data());
    return DynValue_ToReal(&result);
}

std::vector<std::string> ToolbarGame::TakeErrors() {
    std::vector<std::string> errors;
    for (const auto& r : loader_test::Reports()) errors.push_back(r.message);
    // Emptying the shared report list makes each call return only what was raised since the one
    // before.
    loader_test::Reports().clear();
    return errors;
}

}  // namespace toolbar_test
