// Sprites added and changed while the game runs: slots appended or refilled from image files
// and URLs, empty slots for the screen and surfaces, duplicates and assignments; the seam
// through which a URL is fetched and what a fetched image does; and the instances told that a
// sprite's shape changed. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sprites/Sprite.h"

// A new slot loaded from the file or URL (keep alpha when not transparent); its index, or -1
// (the slot taken back) when the name is null, in neither area or does not load. A URL
// answers at once; its sprite stays empty until the image arrives. ".zus" files are vector
// sprites.
int32_t Sprite_Add(const char* name, const SpriteImageOptions& options);
// Loads the file into the slot (an empty slot inside the table gets a new sprite first); true
// when an image file was loaded. A URL starts its load and answers false.
bool Sprite_Replace(int64_t index, const char* name, const SpriteImageOptions& options);
// The same with the image's own alpha (transparent, not smoothed); the name is looked for
// before a slot is appended.
int32_t Sprite_AddAlpha(const char* name, int32_t imageCount, bool precise, bool preload, int32_t xorigin,
                        int32_t yorigin);
bool Sprite_ReplaceAlpha(int64_t index, const char* name, int32_t imageCount, bool precise, bool preload,
                         int32_t xorigin, int32_t yorigin);
// A new slot holding an empty sprite; its index.
int32_t Sprite_CreateEmpty();
// A new slot holding a copy of the sprite; a copy of a data-file sprite gets frame images read
// from the texture pages. -1 when the index names no sprite.
int32_t Sprite_Duplicate(int64_t index);
// Makes the destination slot a copy of the source; false when the source names no sprite or
// the destination lies outside the table.
bool Sprite_Assign(int64_t destination, int64_t source);

// The record a URL load carries to its end.
struct SpriteHttpContext {
    int32_t index;
    int32_t imageCount;
    int32_t xorigin;
    int32_t yorigin;
    int32_t flags;  // SPRITE_HTTP_* bits
};
constexpr int32_t SPRITE_HTTP_PRECISE = 1;
constexpr int32_t SPRITE_HTTP_TRANSPARENT = 2;
constexpr int32_t SPRITE_HTTP_SMOOTH = 4;
constexpr int32_t SPRITE_HTTP_PRELOAD = 8;

// How the table starts a URL load (installed by the networking code): true when the GET was
// started; the networking code keeps the context and, on the main thread once the request
// has finished, calls Sprite_OnHttpImage. Until it is installed a URL addition raises the
// run-time error naming the entry.
struct SpriteHttpHooks {
    bool (*get)(const char* url, const SpriteHttpContext& context) = nullptr;
};
extern SpriteHttpHooks g_SpriteHttpHooks;

// A finished URL load: the image-loaded event's map goes to `outMap`, and with status 200 and
// data, while the slot still holds a sprite, the data is decoded into it by its first bytes
// (logged when it does not decode). Answers the asynchronous event, 60.
int32_t Sprite_OnHttpImage(const char* url, const SpriteHttpContext& context, int32_t httpStatus, const uint8_t* data,
                           size_t length, int32_t* outMap);

// Marks the bounding box dirty of every instance of the current room, active or deactivated,
// that shows the sprite (its sprite_index).
void Sprite_InvalidateInstanceBoxes(int32_t sprite);
