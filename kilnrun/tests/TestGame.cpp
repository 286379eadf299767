// kilnrun_testgame: kilnrun's start-up with a small compiled game. Its events log through the
// output console and read the keyboard and mouse through the input tables, as the built-ins do.
#include "kilnrun/tests/TestGame.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/CompiledCode.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "game/GameStart.h"
#include "game/Input.h"
#include "game/SubsystemHooks.h"
#include "game/Timing.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/ReadBack.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "kilnrun/KilnRun.h"
#include "kilnrun/tests/CallByName.h"
#include "platform/window/OSWindow.h"
#include "physics/ParticleSystem.h"
#include "physics/ParticleTextures.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// A small compiled game whose events report what they see through the output console, so that a
// run can be judged from its log. main registers Link before it starts the runner, and Link hands
// over the table that pairs event names with functions, along with the names the code refers to.
// Events reach built-ins through compiled references or by name. Those that need several steps
// keep their progress in function statics or in this counter, which holds for the life of the
// process. Many end the game themselves, and several waiting ones also have a step limit.
int g_Steps = 0;

void HelloCreate(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_HELLO_CREATE, 1);
    g_pOutputConsole->Output("hello from the create event\n");
    Game_EndRequest();
}

// Makes no end request of its own: what happens to the game is left to the error. The line after
// the error appears in the log only if Runtime_Error returns.
void ErrorCreate(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_ERROR_CREATE, 1);
    trace.line = 3;
    Runtime_Error("deliberate failure in a create event");
    g_pOutputConsole->Output("after the error\n");
}

// Gathers all input of one step into one log line. With Q (81) held and newly pressed in step 5
// the line reads "step 5: 81 +81", and the same step then ends the game.
void InputStep(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_INPUT_STEP, 1);
    // Counted before anything is logged, so the first step is number 1 and the ready line appears
    // once.
    ++g_Steps;
    // The first frames (shaders being made) can be slow; input sent after this line meets steady steps.
    if (g_Steps == 3) g_pOutputConsole->Output("input ready\n");
    std::string held;
    for (int key = 8; key < 256; ++key) {
        if (IO_KeyDown(key)) held += " " + std::to_string(key);
        if (IO_KeyPressed(key)) held += " +" + std::to_string(key);
        if (IO_KeyReleased(key)) held += " -" + std::to_string(key);
    }
    for (int button = 1; button <= 3; ++button) {
        if (IO_MouseButtonDown(button, 0)) held += " mouse" + std::to_string(button);
        if (IO_MouseButtonPressed(button, 0)) held += " mouse+" + std::to_string(button);
        if (IO_MouseButtonReleased(button, 0)) held += " mouse-" + std::to_string(button);
    }
    // Steps without input log nothing, which keeps the log down to the steps that matter.
    if (!held.empty()) g_pOutputConsole->Output("step %d:%s\n", g_Steps, held.c_str());
    // The step limit ends a run that never receives a Q.
    if (IO_KeyPressed('Q') || g_Steps >= TESTGAME_STEP_LIMIT) {
        g_pOutputConsole->Output("game over after %d steps\n", g_Steps);
        Game_EndRequest();
    }
}

// Logs the count as InputStep last left it, so the step number depends on which of the two events
// runs first in a step.
void InputGlobalLeft(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_INPUT_GLOBAL_LEFT, 1);
    g_pOutputConsole->Output("step %d: global left pressed at %d,%d\n", g_Steps, Hooks_Input().MouseRoomX(),
                             Hooks_Input().MouseRoomY());
}

void RoomCode(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_ROOM_CODE, 1);
    g_pOutputConsole->Output("room creation code\n");
}

void CrashCreate(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_CRASH_CREATE, 1);
    std::raise(SIGSEGV);
}

// Unlike ErrorCreate this expects to go on: the second line and the end request are reached only
// when the error call returns.
void WarnCreate(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_WARN_CREATE, 1);
    Runtime_NonFatalError("a recoverable problem");
    g_pOutputConsole->Output("went on after the error\n");
    Game_EndRequest();
}

// On its third call, reads the application surface back and logs it as one text line per row, then
// ends the game. Any size works, as both loops use the surface's own width and height.
void PixelsStep(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_PIXELS_STEP, 1);
    static int steps = 0;
    if (++steps < 3) return;
    const int32_t width = Surface_GetWidth(g_ApplicationSurface), height = Surface_GetHeight(g_ApplicationSurface);
    GRTexture* record = Texture_GetRecord(Surface_GetTexture(g_ApplicationSurface));
    // A surface without a texture record gives a null pointer here, which takes the same path as a
    // failed read.
    auto* pixels = record ? static_cast<const uint8_t*>(GR_TextureReadPixels(record, 0, 0, width, height)) : nullptr;
    if (pixels == nullptr) {
        g_pOutputConsole->Output("pixels unreadable (surface %d, %d x %d)\n", g_ApplicationSurface, width, height);
    } else {
        for (int32_t y = 0; y < height; ++y) {
            std::string row = "pixels " + std::to_string(y) + ":";
            for (int32_t x = 0; x < width; ++x) {
                // Rows are packed without padding: at width 64, pixel 2 of row 1 starts at byte
                // (64 + 2) * 4 = 264. The cast comes before the multiplication so the offset is
                // computed as size_t.
                const uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;  // blue, green, red, alpha
                char text[12];
                // Printed from the last byte to the first, so each pixel reads alpha, red, green,
                // blue: bytes 01 02 03 FF become " FF030201". That is nine characters and the
                // terminator, within the twelve of text.
                std::snprintf(text, sizeof(text), " %02X%02X%02X%02X", p[3], p[2], p[1], p[0]);
                row += text;
            }
            g_pOutputConsole->Output("%s\n", row.c_str());
        }
        // The block read back belongs to this function and is released once its rows are logged.
        // The cast only removes the const that was added above.
        MEM_FREE(const_cast<uint8_t*>(pixels));
    }
    // Written after a failed read as well, so the end of the dump can always be recognised.
    g_pOutputConsole->Output("pixels end\n");
    Game_EndRequest();
}

// These references are passed to Compiled_Call in place of a name. Each one is also listed in
// g_FunctionRefs, and a new one has to be added there too for Link to hand it over.
CompiledNameRef ref_draw_set_colour = {"draw_set_colour", 0};
CompiledNameRef ref_draw_rectangle = {"draw_rectangle", 0};
CompiledNameRef ref_draw_sprite = {"draw_sprite", 0};
CompiledNameRef ref_draw_getpixel = {"draw_getpixel", 0};
CompiledNameRef ref_window_set_caption = {"window_set_caption", 0};
CompiledNameRef ref_window_get_caption = {"window_get_caption", 0};

// Draws through compiled references and logs what the built-ins read back. It makes no end
// request, so the drawing is repeated for as long as draw events come.
void BuiltinsDraw(CInstance* self, CInstance* other) {
    StackTraceEntry trace(TESTGAME_BUILTINS_DRAW, 1);
    CompiledLocal result, green, zero, four, eleven, six, forty, sixteen, caption;
    green = DynValue_Real(65280);
    zero = DynValue_Real(0);
    four = DynValue_Real(4);
    eleven = DynValue_Real(11);
    six = DynValue_Real(6);
    forty = DynValue_Real(40);
    sixteen = DynValue_Real(16);
    DynValue_SetString(&caption, "drawn by built-ins");
    Compiled_Call(self, other, &result, ref_draw_set_colour, &green);
    // The last argument is the outline flag. Zero fills the square from 4,4 to 11,11, so the pixel
    // read at 6,6 lies in the green area and not on an edge.
    Compiled_Call(self, other, &result, ref_draw_rectangle, &four, &four, &eleven, &eleven, &zero);
    Compiled_Call(self, other, &result, ref_draw_sprite, &zero, &zero, &forty, &sixteen);
    Compiled_Call(self, other, &result, ref_draw_getpixel, &six, &six);
    g_pOutputConsole->Output("builtin pixel %g\n", DynValue_ToReal(&result));
    Compiled_Call(self, other, &result, ref_window_set_caption, &caption);
    Compiled_Call(self, other, &result, ref_window_get_caption);
    g_pOutputConsole->Output("builtin caption %s\n", DynValue_GetText(&result));
}

// A built-in called by name as compiled code calls it; answers its real result.
double CallBuiltin(const char* name, std::initializer_list<double> values = {}) {
    // Passes no instance and takes numbers only. A built-in that needs the calling instance or a
    // text goes through CallWith.
    return TestGame_CallReal(nullptr, "the test game", name, values);
}

void ShaderCreate(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_SHADER_CREATE, 1);
    CallBuiltin("shader_set", {0});
    g_pOutputConsole->Output("shader applied\n");
    Game_EndRequest();
}

// Builds the vertex buffer on the first draw and submits the same buffer on each later one.
void ShadedDraw(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_SHADED_DRAW, 1);
    // A negative value means not built yet, so a creation that answered a negative number would be
    // tried again at the next draw.
    static double buffer = -1.0;
    if (buffer < 0.0) {
        CallBuiltin("vertex_format_begin");
        CallBuiltin("vertex_format_add_position");
        CallBuiltin("vertex_format_add_colour");
        // The format has to be finished before vertex_begin can use it. Its order, position then
        // colour, is the order in which each vertex is written below.
        const double format = CallBuiltin("vertex_format_end");
        buffer = CallBuiltin("vertex_create_buffer");
        CallBuiltin("vertex_begin", {buffer, format});
        // Three corners make one triangle. The first is spelled as std::pair to give the list its
        // element type, which lets the others be bare braces.
        for (auto [x, y] : {std::pair{8.0, 8.0}, {56.0, 8.0}, {8.0, 40.0}}) {
            CallBuiltin("vertex_position", {buffer, x, y});
            CallBuiltin("vertex_colour", {buffer, 255.0, 1.0});
        }
        CallBuiltin("vertex_end", {buffer});
    }
    CallBuiltin("shader_set", {0});
    CallBuiltin("vertex_submit", {buffer, 4, -1});
    // Puts the shader away again so that it does not stay set for whatever is drawn next.
    CallBuiltin("shader_reset");
}

// A built-in variable as a script reads it (arrayIndex ARRAY_INDEX_NONE: the whole value).
DynValue ReadVariable(CInstance* self, const char* name, int32_t arrayIndex = ARRAY_INDEX_NONE) {
    DynValue value;
    // Set before the lookup, so an unknown name or a variable without a getter comes back as
    // undefined. The caller frees the value.
    DynValue_SetUndefinedRaw(&value);
    const BuiltinVariableEntry* entry = Variable_BuiltIn_GetEntry(Variable_BuiltIn_Find(name));
    if (entry != nullptr && entry->getter != nullptr) entry->getter(self, arrayIndex, &value);
    return value;
}

// Answers -1 for anything that is not a real, an unknown variable included, so -1 in the log can
// mean that no number was there. The value is freed here.
double ReadNumber(CInstance* self, const char* name, int32_t arrayIndex = ARRAY_INDEX_NONE) {
    DynValue value = ReadVariable(self, name, arrayIndex);
    const double number = value.Kind() == VALUE_REAL ? value.real : -1.0;
    DynValue_Free(&value);
    return number;
}

// The first step logs the fixed variables and notes the time. Later steps watch fps, and the game
// ends only after enough steps and a usable fps reading.
void VariablesStep(CInstance* self, CInstance*) {
    StackTraceEntry trace(TESTGAME_VARIABLES_STEP, 1);
    static uint64_t started = 0;
    static int32_t lastFps = -1;
    static int steps = 0;
    ++steps;
    const uint64_t now = Timing_Time();
    if (started == 0) {
        started = now;
        DynValue directory = ReadVariable(self, "program_directory");
        const char* text = DynValue_GetText(&directory);
        g_pOutputConsole->Output("variables sprite_width=%g sprite_height=%g background_width=%g background_height=%g "
                                 "program_directory=%s\n",
                                 ReadNumber(self, "sprite_width"), ReadNumber(self, "sprite_height"),
                                 ReadNumber(self, "background_width", 0), ReadNumber(self, "background_height", 0),
                                 text != nullptr ? text : "(none)");
        // Freed only after the log call, which still uses the text taken from this value.
        DynValue_Free(&directory);
        return;
    }
    // The first whole second of the loop has passed once the counter was taken twice.
    if (now - started > 1100000) {
        const int32_t fps = static_cast<int32_t>(ReadNumber(self, "fps"));
        // Logs a reading only when it differs from the last one. A failed read gives -1, which
        // equals the starting value of lastFps and so stays silent.
        if (fps != lastFps) g_pOutputConsole->Output("fps %d fps_real %g\n", fps, ReadNumber(self, "fps_real"));
        lastFps = fps;
    }
    // Both conditions are needed: steps can pass quickly, before the first fps reading has been
    // taken, and lastFps is still -1 until then.
    if (steps >= TESTGAME_VARIABLES_STEPS && lastFps >= 0) Game_EndRequest();
}

void UnbuiltCreate(CInstance* self, CInstance*) {
    StackTraceEntry trace(TESTGAME_UNBUILT_CREATE, 1);
    g_pOutputConsole->Output("os_version %g\n", ReadNumber(self, "os_version"));
    Game_EndRequest();
}

// The sizes the resize game waits for and logs.
struct Sizes {
    int32_t windowWidth, windowHeight, bufferWidth, bufferHeight, displayWidth, displayHeight;
};
// Window and display sizes come from the built-ins a script would call, while the back buffer's
// size is read straight from g_Display.
Sizes SizesNow() {
    return {static_cast<int32_t>(CallBuiltin("window_get_width")), static_cast<int32_t>(CallBuiltin("window_get_height")),
            g_Display.backBufferWidth,  g_Display.backBufferHeight,
            static_cast<int32_t>(CallBuiltin("display_get_width")), static_cast<int32_t>(CallBuiltin("display_get_height"))};
}
void LogSizes(const char* stage, int step, const Sizes& s) {
    g_pOutputConsole->Output("resize %s at step %d: window %dx%d back buffer %dx%d display %dx%d\n", stage, step,
                             s.windowWidth, s.windowHeight, s.bufferWidth, s.bufferHeight, s.displayWidth,
                             s.displayHeight);
}

// Moves through its stages by making one request and then waiting, over as many steps as it takes,
// until the sizes show the result. At most one stage is passed in a step.
void ResizeStep(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_RESIZE_STEP, 1);
    static int step = 0;
    static int stage = 0;  // 0 start, 1 waiting for the set size, 2 for full screen, 3 for the set size again
    ++step;
    // Taken once, before any request of this step, so each log line shows the state that let the
    // stage pass and not the effect of the next request.
    const Sizes s = SizesNow();
    // Looks at the back buffer only, so the window's own size can differ from it in the log
    // without holding up a stage.
    const bool set = s.bufferWidth == TESTGAME_RESIZE_WIDTH && s.bufferHeight == TESTGAME_RESIZE_HEIGHT;
    if (stage == 0) {
        LogSizes("start", step, s);
        CallBuiltin("window_set_size", {TESTGAME_RESIZE_WIDTH, TESTGAME_RESIZE_HEIGHT});
        stage = 1;
    } else if (stage == 1 && set) {
        LogSizes("sized", step, s);
        CallBuiltin("window_set_fullscreen", {1});
        stage = 2;
    } else if (stage == 2 && s.bufferWidth == s.displayWidth && s.bufferHeight == s.displayHeight) {
        LogSizes("full screen", step, s);
        CallBuiltin("window_set_fullscreen", {0});
        stage = 3;
    } else if (stage == 3 && set) {
        LogSizes("windowed", step, s);
        Game_EndRequest();
    } else if (step >= TESTGAME_STEP_LIMIT) {
        // The limit counts the steps of all stages together. This branch comes last, so a stage
        // whose wait is over on that very step still moves on first.
        g_pOutputConsole->Output("resize stuck in stage %d\n", stage);
        LogSizes("stuck", step, s);
        Game_EndRequest();
    }
}

// Logs the supported levels, then resets the display with the level named by the environment. A
// variable that is not set, or one that holds no number, gives level 0.
void AACreate(CInstance* self, CInstance*) {
    StackTraceEntry trace(TESTGAME_AA_CREATE, 1);
    g_pOutputConsole->Output("aa mask %g\n", ReadNumber(self, "display_aa"));
    const char* level = std::getenv("KW_TEST_AA_LEVEL");
    CallBuiltin("display_reset", {level != nullptr ? std::atof(level) : 0.0, 0});
}

void TriangleDraw(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_TRIANGLE_DRAW, 1);
    CallBuiltin("draw_set_colour", {255});
    // A filled right triangle with corners 4,4, 60,4 and 4,45. Its long side runs at a slant
    // across the pixels, where smoothing of edges can show.
    CallBuiltin("draw_triangle", {4, 4, 60, 4, 4, 45, 0});
}

// Tries display modes first, then goes to full screen and back, and finally holds until it is
// released. Each change is waited for in later steps, as in ResizeStep.
void ModesStep(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_MODES_STEP, 1);
    static int step = 0;
    static int stage = 0;  // 0 start, 1 waiting for full screen, 2 for the window, 3 holding
    ++step;
    const Sizes s = SizesNow();
    if (stage == 0) {
        const double tested = CallBuiltin("display_test_all", {640, 480, -1, -1});
        const double untested = CallBuiltin("display_test_all", {1234, 567, -1, -1});
        const double unset = CallBuiltin("display_set_size", {1234, 567});
        const double unchanged = CallBuiltin("display_set_size", {0, 0});
        const double set = CallBuiltin("display_set_size", {640, 480});
        // The results are kept in locals because the calls must run in this order, and C++ leaves
        // the order in which arguments are evaluated open. The display size is read after all the
        // set calls.
        g_pOutputConsole->Output("modes test %g %g set %g %g %g display %gx%g\n", tested, untested, unset, unchanged, set,
                                 CallBuiltin("display_get_width"), CallBuiltin("display_get_height"));
        CallBuiltin("window_set_fullscreen", {1});
        stage = 1;
    } else if (stage == 1 && s.bufferWidth == s.displayWidth && s.bufferHeight == s.displayHeight) {
        g_pOutputConsole->Output("modes full screen back buffer %dx%d window %dx%d\n", s.bufferWidth, s.bufferHeight,
                                 s.windowWidth, s.windowHeight);
        CallBuiltin("window_set_fullscreen", {0});
        stage = 2;
    } else if (stage == 2 && !OSWindow_GetFullscreen()) {
        // This stage is passed on the window's own full-screen state and not on sizes, so the
        // display size logged here is whatever holds at that moment.
        g_pOutputConsole->Output("modes holding display %dx%d\n", s.displayWidth, s.displayHeight);
        stage = 3;
    } else if (stage == 3) {
        const char* release = std::getenv("KW_TEST_RELEASE");
        // Looked up again at each step, so the game goes on until a file of that name appears.
        // Without the variable it does not end by itself.
        if (release != nullptr && std::filesystem::exists(release)) Game_EndRequest();
    }
    // A separate test, so it also runs in a step that has just changed stage: passing from 1 to 2
    // on the limit step reports stage 2 as stuck. Stage 3 is left out because its wait has no set
    // length.
    if (stage != 3 && step >= TESTGAME_STEP_LIMIT) {
        g_pOutputConsole->Output("modes stuck in stage %d\n", stage);
        Game_EndRequest();
    }
}

// Logs how many shape textures have the expected size, then places a single green particle at
// 28,20 and leaves the game running.
void ParticlesCreate(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_PARTICLES_CREATE, 1);
    int made = 0;
    for (int32_t slot = 0; slot < kParticleTextureCount; ++slot) {
        const GRTexture* texture = Particle_ShapeTexture(slot);
        // A missing texture or one of another size only lowers the count in the log.
        if (texture != nullptr && texture->Width() == 64 && texture->Height() == 64) ++made;
    }
    g_pOutputConsole->Output("particle textures %d of 64 x 64\n", made);
    const int32_t type = ParticleType_Create();
    ParticleType_SetShape(type, PT_SHAPE_SQUARE);
    // Smallest and largest size are equal and nothing is added per step, so the particle's size is
    // fixed: a quarter of a 64-pixel shape, 16 pixels.
    ParticleType_SetSize(type, 0.25f, 0.25f, 0, 0);
    // Equal limits again leave nothing to chance, and the long life keeps the particle in place
    // over many steps.
    ParticleType_SetLife(type, 100000, 100000);
    ParticleType_SetColour1(type, 0x00FF00);
    const int32_t system = ParticleSystem_Create();
    ParticleSystem_SetDepth(system, 5);
    ParticleSystem_CreateParticles(system, 28, 20, type, 1);
}

// Serves both the game that starts another and the game that is started. The first run logs 0 and
// asks for b.win, that game logs 1 and ends, and the first game then comes back, logs 1 and ends
// too.
void PlayerCreate(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_PLAYER_CREATE, 1);
    const double restarted = CallBuiltin("zug_player_restarted");
    g_pOutputConsole->Output("player restarted %g save %s\n", restarted, GetSavePrePend());
    // Without this exit the returning game would start the other one again, and the two would take
    // turns without end.
    if (restarted != 0.0) {
        Game_EndRequest();
        return;
    }
    int id = -1;
    if (!Code_Function_Find("zug_player_run", &id)) return;
    DynValue args[4];
    // All four are given a defined state because the call passes all four and the loop below frees
    // them all. The last two stay undefined, as arguments left out.
    for (DynValue& a : args) DynValue_SetUndefinedRaw(&a);
    DynValue_SetString(&args[0], "b.win");
    DynValue_SetString(&args[1], "bsave");
    DynValue* argv[] = {&args[0], &args[1], &args[2], &args[3]};
    DynValue result = DynValue_Undefined();
    Function_CallByIndex(nullptr, nullptr, &result, 4, id, argv);
    for (DynValue& a : args) DynValue_Free(&a);
    DynValue_Free(&result);
}

void EmitterCreate(CInstance*, CInstance*) {
    StackTraceEntry trace(TESTGAME_EMITTER_CREATE, 1);
    const double type = CallBuiltin("part_type_create");
    CallBuiltin("part_type_shape", {type, 2});  // pt_shape_square
    CallBuiltin("part_type_size", {type, 0.25, 0.25, 0, 0});
    CallBuiltin("part_type_life", {type, 100000, 100000});
    CallBuiltin("part_type_color1", {type, 0x0000FF});
    const double system = CallBuiltin("part_system_create");
    const double emitter = CallBuiltin("part_emitter_create", {system});
    // The region's limits are equal on both axes, 48 to 48 and 8 to 8, so it is a single point and
    // particles appear at exactly 48,8.
    CallBuiltin("part_emitter_region", {system, emitter, 48, 48, 8, 8, 0, 0});
    // Streams one particle per step. With their long life they gather on the same spot, so the
    // picture there does not depend on how many steps have run.
    CallBuiltin("part_emitter_stream", {system, emitter, type, 1});
}

// A built-in called with texts and numbers as compiled code calls it, for self; its real result
// (-1 for any other kind).
struct Argument {
    // Both constructors convert implicitly so that one list can mix texts and numbers. Write a
    // zero as 0.0: a plain 0 converts equally well to a null pointer and to a double, and does not
    // compile.
    Argument(const char* text) : text(text) {}
    Argument(double number) : number(number) {}
    const char* text = nullptr;
    double number = 0;
};
double CallWith(CInstance* self, const char* name, std::initializer_list<Argument> arguments) {
    std::vector<DynValue> values;
    for (const Argument& a : arguments) {
        // Each argument starts as its number, and a text then replaces it. A null text therefore
        // counts as a number.
        values.push_back(DynValue_Real(a.number));
        if (a.text != nullptr) DynValue_SetString(&values.back(), a.text);
    }
    return TestGame_CallValues(self, "the test game", name, values);
}

// Starts the sound once and follows it until it falls silent, logging each change.
void MusicStep(CInstance* self, CInstance*) {
    StackTraceEntry trace(TESTGAME_MUSIC_STEP, 1);
    static int steps = 0;
    static bool heard = false;
    if (++steps == 1) CallWith(self, "sound_play", {0.0});
    const bool playing = CallWith(self, "sound_isplaying", {0.0}) == 1.0;
    if (playing && !heard) g_pOutputConsole->Output("music playing\n");
    heard = heard || playing;
    // Silence counts as the end only after the sound has been heard, so a slow start is not taken
    // for a stop.
    if (heard && !playing) {
        g_pOutputConsole->Output("music stopped\n");
        Game_EndRequest();
    } else if (steps >= TESTGAME_MUSIC_STEP_LIMIT) {
        // Reached both when the sound never starts and when it never stops; the log shows which,
        // by whether "music playing" came before.
        g_pOutputConsole->Output("music stuck\n");
        Game_EndRequest();
    }
}

void WriteVariable(CInstance* self, const char* name, double number) {
    DynValue value = DynValue_Real(number);
    const BuiltinVariableEntry* entry = Variable_BuiltIn_GetEntry(Variable_BuiltIn_Find(name));
    // An unknown name or a variable without a setter is passed over silently, so a misspelt name
    // shows only in later results.
    if (entry != nullptr && entry->setter != nullptr) entry->setter(self, ARRAY_INDEX_NONE, &value);
}

void SkeletonStep(CInstance* self, CInstance*) {
    StackTraceEntry trace(TESTGAME_SKELETON_STEP, 1);
    static int steps = 0;
    if (++steps == 1) {
        // Speed zero keeps the animation from moving on, so the bones are read at the chosen frame
        // however many steps pass.
        WriteVariable(self, "image_speed", 0);
        WriteVariable(self, "image_index", TESTGAME_SKELETON_FRAME);
    }
    // The pose is read in the third step, two steps after the frame was set.
    if (steps < 3) return;
    for (const char* bone : {"upper", "lower"}) {
        // A map of its own: the state is added to the map, which keeps a key's first value.
        const double map = CallWith(self, "ds_map_create", {});
        // A negative zero logs as zero.
        auto value = [&](const char* key) { return CallWith(self, "ds_map_find_value", {map, key}) + 0.0; };
        // Has to come before the lookups in the log call, since it fills the map they read. A key
        // that is missing would be logged as -1.000.
        CallWith(self, "skeleton_bone_state_get", {bone, map});
        g_pOutputConsole->Output("bone %s worldAngle %.3f worldX %.3f worldY %.3f\n", bone, value("worldAngle"),
                                 value("worldX"), value("worldY"));
    }
    Game_EndRequest();
}

const CompiledCodeEntry kCode[] = {
    Compiled_Event(TESTGAME_HELLO_CREATE, HelloCreate),
    Compiled_Event(TESTGAME_ERROR_CREATE, ErrorCreate),
    Compiled_Event(TESTGAME_INPUT_STEP, InputStep),
    Compiled_Event(TESTGAME_INPUT_GLOBAL_LEFT, InputGlobalLeft),
    Compiled_Event(TESTGAME_ROOM_CODE, RoomCode),
    Compiled_Event(TESTGAME_CRASH_CREATE, CrashCreate),
    Compiled_Event(TESTGAME_WARN_CREATE, WarnCreate),
    Compiled_Event(TESTGAME_PIXELS_STEP, PixelsStep),
    Compiled_Event(TESTGAME_BUILTINS_DRAW, BuiltinsDraw),
    Compiled_Event(TESTGAME_SHADER_CREATE, ShaderCreate),
    Compiled_Event(TESTGAME_SHADED_DRAW, ShadedDraw),
    Compiled_Event(TESTGAME_VARIABLES_STEP, VariablesStep),
    Compiled_Event(TESTGAME_UNBUILT_CREATE, UnbuiltCreate),
    Compiled_Event(TESTGAME_RESIZE_STEP, ResizeStep),
    Compiled_Event(TESTGAME_PARTICLES_CREATE, ParticlesCreate),
    Compiled_Event(TESTGAME_PLAYER_CREATE, PlayerCreate),
    Compiled_Event(TESTGAME_EMITTER_CREATE, EmitterCreate),
    Compiled_Event(TESTGAME_AA_CREATE, AACreate),
    Compiled_Event(TESTGAME_TRIANGLE_DRAW, TriangleDraw),
    Compiled_Event(TESTGAME_MODES_STEP, ModesStep),
    Compiled_Event(TESTGAME_MUSIC_STEP, MusicStep),
    Compiled_Event(TESTGAME_SKELETON_STEP, SkeletonStep),
};
// Compares the number of rows only. Two rows in the wrong order, or a name paired with the wrong
// function, still compile.
static_assert(sizeof(kCode) / sizeof(kCode[0]) == sizeof(TESTGAME_CODE_ORDER) / sizeof(TESTGAME_CODE_ORDER[0]));

// The pixel step reads the application surface.
CompiledNameRef ref_application_surface = {"application_surface", 0};
// Both reference lists end with a null pointer and carry no count, so new entries go before it.
CompiledNameRef* g_VariableRefs[] = {&ref_application_surface, nullptr};
CompiledNameRef* g_FunctionRefs[] = {&ref_draw_set_colour,  &ref_draw_rectangle,     &ref_draw_sprite,
                                     &ref_draw_getpixel,    &ref_window_set_caption, &ref_window_get_caption,
                                     nullptr};

// Hands out pointers to tables of static lifetime, which stay valid after the call. The code table
// goes with its count, unlike the reference lists.
CompiledLinkInfo* Link(CompiledLinkInfo* info) {
    info->codeEntryCount = static_cast<int32_t>(sizeof(kCode) / sizeof(kCode[0]));
    info->codeTable = kCode;
    info->variableRefs = g_VariableRefs;
    info->functionRefs = g_FunctionRefs;
    return info;
}

}  // namespace KW_LOCAL
}  // namespace

int main(int argc, char** argv) {
    // Has to come before KilnRun_Main, which runs the whole game and would otherwise start without
    // this code.
    Compiled_SetLinkProvider(KW_LOCAL::Link);
    // Passes the runner's result on as the exit code of the process.
    Process_Exit(KilnRun_Main(argc, argv));
}
