// A small world for the planners' and grids' tests: objects and instances behind the instance
// hooks, sprites in the sprite table, the collision tests installed as the instance commands'
// shape tests, and captured error reports.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/testgame/TestWorld.h"
#include "game/InstanceCommands.h"
#include "sprites/InstanceCollision.h"
#include "sprites/MotionPlanning.h"
#include "sprites/Path.h"
#include "sprites/tests/ErrorCapture.h"
#include "sprites/tests/collision/CollisionSprites.h"

class MotionWorld : public ::testing::Test {
protected:
    static constexpr int32_t OBJECT_MOVER = 0;
    static constexpr int32_t OBJECT_WALL = 1;

    void SetUp() override {
        Sprite_InstallInstanceHooks();
        Collision_InstallCommandHooks();
        world.AddObject(OBJECT_MOVER, "obj_mover");
        world.AddObject(OBJECT_WALL, "obj_wall");
        block4 = TableSprite(SolidPicture(4), false);
        Path_FreeAll();
    }
    void TearDown() override {
        g_CollisionHooks = CollisionHooks{};
        g_MotionPotentialSettings = MotionPotentialSettings{};
        Sprite_DeleteAll();
        Path_FreeAll();
    }

    // A 4 × 4 mover with its origin at the top left.
    CInstance* Mover(float x, float y) {
        CInstance* in = world.Make(OBJECT_MOVER, x, y);
        in->SetSpriteIndex(block4);
        return in;
    }
    // A solid wall covering [x, x + width) × [y, y + height).
    CInstance* Wall(float x, float y, int32_t width, int32_t height, bool solid = true) {
        CInstance* in = world.Make(OBJECT_WALL, x, y);
        in->SetSpriteIndex(block4);
        in->SetImageXScale(width / 4.0f);
        in->SetImageYScale(height / 4.0f);
        in->m_Solid = solid ? 1 : 0;
        return in;
    }

    static std::vector<std::string>& Reports() { return ErrorCapture::Messages(); }

    TestWorld world{0};
    int32_t block4 = -1;
    ErrorCapture errors;
};
