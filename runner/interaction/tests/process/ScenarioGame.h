// The compiled game the process tests play: one object whose step event runs the scenario the
// environment variable KW_SCENARIO names, a step at a time, calling built-ins by name as
// compiled scripts do and logging through show_debug_message (the -output file); its dialog
// event logs the answers of asynchronous dialogs.
#pragma once

constexpr const char* SCENARIO_STEP = "ksc_Object_obj_driver_Step_0";
// The driver's asynchronous dialog event (other event 63): logs what async_load holds.
constexpr const char* SCENARIO_DIALOG_EVENT = "ksc_Object_obj_driver_Other_63";
constexpr const char* SCENARIO_VARIABLE = "KW_SCENARIO";
// The folder the scenarios save files into (the dialogs' answers name files there).
constexpr const char* SCENARIO_FOLDER_VARIABLE = "KW_SCENARIO_FOLDER";
