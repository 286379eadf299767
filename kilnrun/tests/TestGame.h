// The compiled test game that kilnrun's end-to-end tests play: the names of its code entries,
// which the tests' data files attach to objects and events.
#pragma once

// Create: logs a greeting and ends the game.
constexpr const char* TESTGAME_HELLO_CREATE = "ksc_Object_obj_hello_Create_0";
// Create: a fatal run-time error.
constexpr const char* TESTGAME_ERROR_CREATE = "ksc_Object_obj_error_Create_0";
// Step: logs "input ready" at its third step, then the keys and mouse buttons held or pressed in
// each step; ends the game when Q is pressed or after TESTGAME_STEP_LIMIT steps.
constexpr const char* TESTGAME_INPUT_STEP = "ksc_Object_obj_input_Step_0";
// Mouse event (global left pressed): logs the room position.
constexpr const char* TESTGAME_INPUT_GLOBAL_LEFT = "ksc_Object_obj_input_Mouse_53";
// Room creation code: logs a line.
constexpr const char* TESTGAME_ROOM_CODE = "ksc_Room_start_Create";
// Create: a fatal signal (the crash path of -headless).
constexpr const char* TESTGAME_CRASH_CREATE = "ksc_Object_obj_crash_Create_0";
// Create: a non-fatal run-time error, then the game ends.
constexpr const char* TESTGAME_WARN_CREATE = "ksc_Object_obj_warn_Create_0";
// Step: at its third step logs the application surface (what the last frame drew) as rows of
// "pixels <row>: AARRGGBB ..." and "pixels end", then ends the game.
constexpr const char* TESTGAME_PIXELS_STEP = "ksc_Object_obj_pixels_Step_0";
// Draw: calls graphics built-ins by name (a green rectangle from (4, 4) to (11, 11), the
// sprite 0 at (40, 16), the window caption) and logs "builtin pixel <draw_getpixel(6, 6)>" and
// "builtin caption <window_get_caption()>".
constexpr const char* TESTGAME_BUILTINS_DRAW = "ksc_Object_obj_builtins_Draw_0";
constexpr int TESTGAME_STEP_LIMIT = 600;
// Create: selects shader 0 (a shader that cannot be compiled ends the game with its report).
constexpr const char* TESTGAME_SHADER_CREATE = "ksc_Object_obj_shader_Create_0";
// Draw: a red triangle (8,8) (56,8) (8,40) from a vertex buffer of position and colour, drawn
// through shader 0.
constexpr const char* TESTGAME_SHADED_DRAW = "ksc_Object_obj_shaded_Draw_0";
// Step: logs the built-in variables the start-up's hooks answer ("variables sprite_width=..."),
// then, once the loop has run a whole second, "fps <fps> fps_real <fps_real>" whenever fps
// changes; ends the game once it has taken TESTGAME_VARIABLES_STEPS steps and logged fps (four
// seconds at room speed 30, longer on a busy machine).
constexpr const char* TESTGAME_VARIABLES_STEP = "ksc_Object_obj_variables_Step_0";
// Create: logs "os_version <os_version>" and ends the game.
constexpr const char* TESTGAME_UNBUILT_CREATE = "ksc_Object_obj_unbuilt_Create_0";
constexpr int TESTGAME_VARIABLES_STEPS = 120;
// Step: window_set_size(TESTGAME_RESIZE_WIDTH, TESTGAME_RESIZE_HEIGHT) at its first step; once
// the back buffer has that size, window_set_fullscreen(1); once it has the display's size,
// window_set_fullscreen(0); once it has the set size again, the game ends. Each stage logs
// "resize <stage> at step <n>: window <w>x<h> back buffer <w>x<h> display <w>x<h>" (stages
// "start", "sized", "full screen", "windowed"); after TESTGAME_STEP_LIMIT steps it logs the
// stage it waited in as "resize stuck" and ends the game.
constexpr const char* TESTGAME_RESIZE_STEP = "ksc_Object_obj_resize_Step_0";
constexpr int TESTGAME_RESIZE_WIDTH = 200;
constexpr int TESTGAME_RESIZE_HEIGHT = 150;
// Create: logs "player restarted <zug_player_restarted()> save <the save prefix>"; in the
// process's first run it then calls zug_player_run("b.win", "bsave"), else it ends the game.
constexpr const char* TESTGAME_PLAYER_CREATE = "ksc_Object_obj_player_Create_0";

// Create: logs "particle textures <n> of 64 x 64" (the shape textures start-up made), then
// makes a system at depth 5 holding one green square particle of 16 x 16 at (28, 20).
constexpr const char* TESTGAME_PARTICLES_CREATE = "ksc_Object_obj_particles_Create_0";

// Create: through the particle built-ins, a type of red squares of 16 x 16 that live long, a
// system, and an emitter whose region is the point (48, 8) streaming one particle a step.
constexpr const char* TESTGAME_EMITTER_CREATE = "ksc_Object_obj_emitter_Create_0";

// Create: logs "aa mask <display_aa>", then display_reset(<KW_TEST_AA_LEVEL of the environment>, 0).
constexpr const char* TESTGAME_AA_CREATE = "ksc_Object_obj_aa_Create_0";
// Draw: a red triangle (4, 4) (60, 4) (4, 45), its long edge slantwise.
constexpr const char* TESTGAME_TRIANGLE_DRAW = "ksc_Object_obj_aa_Draw_0";
// Step: at its first step logs "modes test <display_test_all(640, 480, -1, -1)> <display_test_all(
// 1234, 567, -1, -1)> set <display_set_size(1234, 567)> <display_set_size(0, 0)> <display_set_size(
// 640, 480)> display <w>x<h>"; then window_set_fullscreen(1), and once the back buffer has the
// display's size logs "modes full screen back buffer <w>x<h> window <w>x<h>" and leaves full
// screen; back in a window it logs "modes holding display <w>x<h>" and ends the game once the file
// named by KW_TEST_RELEASE exists (after TESTGAME_STEP_LIMIT steps without it: "modes stuck").
constexpr const char* TESTGAME_MODES_STEP = "ksc_Object_obj_modes_Step_0";

// Step: at its first step plays sound 0 (sound_play); logs "music playing" once
// sound_isplaying(0) answers 1, then "music stopped" once it answers 0, and ends the game.
// After TESTGAME_MUSIC_STEP_LIMIT steps (two minutes at 60 a second) it logs "music stuck" and
// ends the game.
constexpr const char* TESTGAME_MUSIC_STEP = "ksc_Object_obj_music_Step_0";
constexpr int TESTGAME_MUSIC_STEP_LIMIT = 7200;

// Step, for an instance of a skeleton sprite: at its first step holds the animation at image
// index TESTGAME_SKELETON_FRAME (image_speed 0); at its third step logs the bones "upper" and
// "lower" as "bone <name> worldAngle <a> worldX <x> worldY <y>" (skeleton_bone_state_get, three
// decimals) and ends the game.
constexpr const char* TESTGAME_SKELETON_STEP = "ksc_Object_obj_skeleton_Step_0";
constexpr int TESTGAME_SKELETON_FRAME = 15;

// The code table's order: a data file's code entry i runs the test game's function i.
constexpr const char* TESTGAME_CODE_ORDER[] = {TESTGAME_HELLO_CREATE, TESTGAME_ERROR_CREATE, TESTGAME_INPUT_STEP,
                                               TESTGAME_INPUT_GLOBAL_LEFT, TESTGAME_ROOM_CODE,
                                               TESTGAME_CRASH_CREATE, TESTGAME_WARN_CREATE, TESTGAME_PIXELS_STEP,
                                               TESTGAME_BUILTINS_DRAW, TESTGAME_SHADER_CREATE,
                                               TESTGAME_SHADED_DRAW, TESTGAME_VARIABLES_STEP,
                                               TESTGAME_UNBUILT_CREATE, TESTGAME_RESIZE_STEP,
                                               TESTGAME_PARTICLES_CREATE, TESTGAME_PLAYER_CREATE,
                                               TESTGAME_EMITTER_CREATE, TESTGAME_AA_CREATE,
                                               TESTGAME_TRIANGLE_DRAW, TESTGAME_MODES_STEP,
                                               TESTGAME_MUSIC_STEP, TESTGAME_SKELETON_STEP};
