// What sprite fonts ask of the sprite table, which lives in a library built on this one. The
// sprite code installs these entries (Sprite_InstallFontServices); an entry that was never
// installed raises the run-time error naming itself.
#pragma once
#include <cstdint>

struct FontSpriteServices {
    bool (*exists)(int32_t sprite);
    int32_t (*frameCount)(int32_t sprite);
    // The sprite's width and height.
    void (*size)(int32_t sprite, int32_t* width, int32_t* height);
    // The horizontal extent of a frame's image inside the frame (left, right).
    void (*frameBounds)(int32_t sprite, int32_t frame, int32_t* left, int32_t* right);
    // A frame at (x, y) with scales, angle in degrees, a script colour and alpha.
    void (*draw)(int32_t sprite, int32_t frame, float x, float y, float xScale, float yScale, float angle,
                 uint32_t colour, float alpha);
    // A part of a frame with four corner colours (top-left, top-right, bottom-right, bottom-left).
    void (*drawGeneral)(int32_t sprite, int32_t frame, float left, float top, float width, float height, float x,
                        float y, float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                        uint32_t c4, float alpha);
};

// The installed entries (each starts as the error-raising default).
FontSpriteServices& Font_SpriteServices();
// Puts every entry back to its default.
void Font_ResetSpriteServices();
