// The graphics family of built-ins: display and window control, colours and draw state,
// shapes and user primitives, sprite, background and text drawing, textures, surfaces and the
// screen; the typed entries compiled code calls with plain arguments; and the settings the
// family owns. Main thread only.
#pragma once
#include <cstdint>

class CInstance;

// Registers the family's 286 names in their fixed order (its slot of the start-up's
// registration), and puts the vertex-buffer settings of the command line and options.ini into
// the vertex batch. Registering twice adds nothing.
void InitGraphicsFunctions();

// ---- Typed entries ------------------------------------------------------------------------------
// window_set_caption with a plain text.
void Window_SetCaption_Direct(const char* text);
// draw_set_font and draw_set_halign with an integer.
void GR_Text_SetFont_Direct(int32_t font);
void GR_Text_SetHAlign_Direct(int32_t align);
// draw_self for the instance.
void Instance_DrawSelf_Direct(CInstance* self);
// draw_sprite_ext; a negative sub-image takes the instance's image_index truncated toward zero.
void Sprite_DrawExt_Direct(CInstance* self, int32_t sprite, int32_t subImage, float x, float y, float xScale,
                           float yScale, float angle, uint32_t colour, float alpha);
// surface_set_target; true when the surface became the target.
bool Surface_SetTarget_Direct(int32_t id);

// ---- Settings the family owns -------------------------------------------------------------------
// The vertex-buffer method scripts see: 0 while the single-buffer flag is set, else 2 with the
// system-memory flag, else 1.
int32_t Display_VertexBufferMethod();
// Puts the two vertex-buffer flags (the command line's and options.ini's until a script sets the
// method) into the vertex batch.
void Display_ApplyVertexBufferSettings();
// The vector anti-aliasing switch and level (0..1) that vector sprite drawing reads.
bool Display_VectorAAEnabled();
float Display_VectorAALevel();
