// The compiled game the process tests play: one object whose step event runs the scenario the
// environment variable KW_SCENARIO names, a step at a time, calling built-ins by name as
// compiled scripts do and logging through show_debug_message (the -output file).
#pragma once

constexpr const char* SCENARIO_STEP = "ksc_Object_obj_driver_Step_0";
constexpr const char* SCENARIO_VARIABLE = "KW_SCENARIO";
// The folder the scenarios save files into (the dialogs' answers name files there).
constexpr const char* SCENARIO_FOLDER_VARIABLE = "KW_SCENARIO_FOLDER";
