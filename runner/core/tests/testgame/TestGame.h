// A tiny compiled game, written the way the application's compiled scripts are: three scripts,
// the create and step events of one object, the code table, the reference lists and the link
// provider. Tests of every area start it to have code entries, bound references and a global
// object to work with.
//
//   scr_add(a, b):     return kwtest_add(argument0, argument1);
//   scr_hurt(amount):  hp = hp - argument0; hits[0] = hits[0] + 1; global.score += argument0;
//                      return hp <= 0;
//   scr_broken():      return kwtest_missing(1);      // a built-in no runner registers
//   obj_player Create: hp = 10; hits[0] = 0; name = "player"; x = x + 1;
//   obj_player Step:   scr_hurt(1); with (all) hits[1] = other.hp;
#pragma once
#include <cstdint>
#include "core/CompiledCode.h"

namespace testgame {

constexpr int32_t CODE_scr_add = 0;
constexpr int32_t CODE_scr_hurt = 1;
constexpr int32_t CODE_scr_broken = 2;
constexpr int32_t CODE_obj_player_Create_0 = 3;
constexpr int32_t CODE_obj_player_Step_0 = 4;
constexpr int32_t CODE_COUNT = 5;

constexpr int32_t OBJ_player = 0;

// Instance-variable slots and global-variable slots.
constexpr int32_t SLOT_hp = 0;
constexpr int32_t SLOT_hits = 1;
constexpr int32_t SLOT_name = 2;
constexpr int32_t INSTANCE_VARIABLE_COUNT = 3;
constexpr int32_t GLOBAL_score = 0;
constexpr int32_t GLOBAL_VARIABLE_COUNT = 1;

// The game's references (bound by TestGame_Start).
extern CompiledNameRef ref_v_x;
extern CompiledNameRef ref_v_hp;
extern CompiledNameRef ref_v_hits;
extern CompiledNameRef ref_v_name;
extern CompiledNameRef ref_f_kwtest_add;
extern CompiledNameRef ref_f_kwtest_missing;

DynValue* ksc_Script_scr_add(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_scr_hurt(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_scr_broken(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
void ksc_Object_obj_player_Create_0(CInstance* self, CInstance* other);
void ksc_Object_obj_player_Step_0(CInstance* self, CInstance* other);

}  // namespace testgame

// The game's link provider.
CompiledLinkInfo* TestGame_GetLinkInfo(CompiledLinkInfo* info);

// Registers what the game calls (the built-in "kwtest_add", and the built-in variables "x" and
// "id" unless registered already), installs the provider, takes the link, sizes the name tables,
// makes the global object, binds the references and adds one code entry per code index.
void TestGame_Start();
// Frees the code table, the global object and the name tables, and removes the provider.
void TestGame_End();
