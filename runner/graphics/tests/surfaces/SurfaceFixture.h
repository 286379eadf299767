// Graphics started with the real texture array, views and surface services, a frame open,
// run-time errors captured, and a save area of its own for the files the tests write.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "core/tests/support/TempFolder.h"
#include "graphics/Surface.h"

// The run-time errors reported while a test runs.
std::vector<std::string>& SurfaceErrors();

class SurfaceTest : public GraphicsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fills the whole surface with a script colour (0xAABBGGRR) through a target set/reset.
    void ClearSurface(int32_t id, uint32_t scriptColour);
    // The surface's device pixels as 0xAARRGGBB values, top row first.
    std::vector<uint32_t> SurfacePixels(int32_t id);
    // Writes 0xAARRGGBB pixels straight into the surface's device texture.
    void FillSurface(int32_t id, const std::vector<uint32_t>& pixels);
    // Texture slots in use.
    int32_t TexturesInUse() const;
    // The full path of a name in the save area.
    std::string SavePath(const char* name) const;

    kwtest::TempFolder m_Root{"kwsurfaces"};

private:
    void (*m_PreviousReporter)(const char*, bool) = nullptr;
};
