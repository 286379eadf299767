// Vector sprites on a started device: the vector hooks and the resource family installed, and
// ".zus" files written into the save area and added with sprite_add.
#pragma once
#include <filesystem>
#include <fstream>

#include "GraphicsBuiltinFixture.h"
#include "sprites/Sprite.h"
#include "sprites/resources/ResourceFunctions.h"
#include "sprites/tests/vector/VectorFile.h"
#include "sprites/vector/VectorData.h"

class VectorSpriteTest : public GraphicsBuiltinTest {
protected:
    void SetUp() override {
        GraphicsBuiltinTest::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_SpriteSpecialHooks;
        VectorSprite_InstallHooks();
        InitResourceFunctions();
    }
    void TearDown() override {
        Sprite_DeleteAll();
        g_SpriteSpecialHooks = saved_;
        GraphicsBuiltinTest::TearDown();
    }

    // Writes the bytes into the save area under the name.
    void Write(const std::vector<uint8_t>& bytes, const char* name) {
        std::filesystem::create_directories(std::filesystem::path(SavePath(name)).parent_path());
        std::ofstream(SavePath(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               static_cast<std::streamsize>(bytes.size()));
    }
    // Writes the file into the save area and adds it as a sprite with its origin.
    int32_t Add(const vector_test::VectorFile& file, const char* name = "art.zus", int32_t xorigin = 0,
                int32_t yorigin = 0) {
        Write(file.Bytes(), name);
        return static_cast<int32_t>(Call("sprite_add", {name, 1, 0, 0, xorigin, yorigin}).Real());
    }

    SpriteSpecialHooks saved_;
};
