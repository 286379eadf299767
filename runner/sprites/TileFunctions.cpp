// The tile built-ins: single tiles of the current room by id, whole layers (the tiles of one
// depth) and lists of ids. The room keeps the tiles and does the work; these handlers convert
// arguments, look tiles up and report what is missing. Without a room there are no tiles.
#include <vector>

#include "core/RuntimeError.h"
#include "game/GameStart.h"
#include "game/Room.h"
#include "sprites/Background.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsHandlers.h"

namespace {
namespace KW_LOCAL {

// The live tile with the id (argument 0), or null after reporting it missing.
RoomTile* TileOf(DynValue* args) {
    const int32_t id = ReadArg<int32_t>(args, 0);
    CGameRoom* room = Run_CurrentRoom();
    // No current room and an unknown id both end as -1, so one check below reports either case
    // with the same message.
    const int32_t index = room != nullptr ? room->FindTileIndex(id) : -1;
    if (index < 0) {
        ReportRuntimeError("Tile does not exist.", false);
        return nullptr;
    }
    // Points into the room's own tile array, so a write through it changes the live tile. The
    // callers here use it at once, before anything adds or deletes tiles.
    return &room->m_pTiles[index];
}

// The member pointer picks the field and fixes T, so one body serves the float, integer and flag
// getters by widening to double. A missing tile is reported by TileOf and still answers 0, which a
// script can't tell from a field that really holds 0.
template <typename T>
void AnswerField(DynValue* result, DynValue* args, T RoomTile::*field) {
    const RoomTile* tile = TileOf(args);
    *result = DynValue_Real(tile != nullptr ? static_cast<double>(tile->*field) : 0.0);
}

}  // namespace KW_LOCAL
}  // namespace

KW_GRAPHICS_HANDLER(F_TileGetX) { KW_LOCAL::AnswerField(result, args, &RoomTile::x); }
KW_GRAPHICS_HANDLER(F_TileGetY) { KW_LOCAL::AnswerField(result, args, &RoomTile::y); }
KW_GRAPHICS_HANDLER(F_TileGetLeft) { KW_LOCAL::AnswerField(result, args, &RoomTile::left); }
KW_GRAPHICS_HANDLER(F_TileGetTop) { KW_LOCAL::AnswerField(result, args, &RoomTile::top); }
KW_GRAPHICS_HANDLER(F_TileGetWidth) { KW_LOCAL::AnswerField(result, args, &RoomTile::width); }
KW_GRAPHICS_HANDLER(F_TileGetHeight) { KW_LOCAL::AnswerField(result, args, &RoomTile::height); }
KW_GRAPHICS_HANDLER(F_TileGetDepth) { KW_LOCAL::AnswerField(result, args, &RoomTile::depth); }
// The flag goes through the same cast to double, so a visible tile answers 1 and a hidden one 0.
KW_GRAPHICS_HANDLER(F_TileGetVisible) { KW_LOCAL::AnswerField(result, args, &RoomTile::visible); }
KW_GRAPHICS_HANDLER(F_TileGetXScale) { KW_LOCAL::AnswerField(result, args, &RoomTile::scaleX); }
KW_GRAPHICS_HANDLER(F_TileGetYScale) { KW_LOCAL::AnswerField(result, args, &RoomTile::scaleY); }
KW_GRAPHICS_HANDLER(F_TileGetBlend) { KW_LOCAL::AnswerField(result, args, &RoomTile::blend); }
KW_GRAPHICS_HANDLER(F_TileGetAlpha) { KW_LOCAL::AnswerField(result, args, &RoomTile::alpha); }
KW_GRAPHICS_HANDLER(F_TileGetBackground) { KW_LOCAL::AnswerField(result, args, &RoomTile::background); }

// Like the other setters below, it stops after TileOf's report when the id is unknown: the new
// value is then not even converted, and nothing is written.
KW_GRAPHICS_HANDLER(F_TileSetVisible) {
    RoomTile* tile = KW_LOCAL::TileOf(args);
    if (tile == nullptr) return;
    tile->visible = ReadArg<bool>(args, 1);
}

KW_GRAPHICS_HANDLER(F_TileSetBackground) {
    RoomTile* tile = KW_LOCAL::TileOf(args);
    if (tile == nullptr) return;
    tile->background = ReadArg<int32_t>(args, 1);
}

KW_GRAPHICS_HANDLER(F_TileSetRegion) {
    RoomTile* tile = KW_LOCAL::TileOf(args);
    if (tile == nullptr) return;
    // The tie holds references to the tile's fields, so arguments 1 to 4 land in left, top, width
    // and height in that order. All four are converted before the first is stored.
    std::tie(tile->left, tile->top, tile->width, tile->height) = ReadArgs<int32_t, int32_t, int32_t, int32_t>(args, 1);
}

KW_GRAPHICS_HANDLER(F_TileSetPosition) {
    RoomTile* tile = KW_LOCAL::TileOf(args);
    if (tile == nullptr) return;
    std::tie(tile->x, tile->y) = ReadArgs<float, float>(args, 1);
}

KW_GRAPHICS_HANDLER(F_TileSetDepth) {
    RoomTile* tile = KW_LOCAL::TileOf(args);
    if (tile == nullptr) return;
    // Narrowed to float just as the depth searches narrow theirs, so a tile set to 0.1 is found
    // again by 0.1.
    tile->depth = ReadArg<float>(args, 1);
}

KW_GRAPHICS_HANDLER(F_TileSetScale) {
    RoomTile* tile = KW_LOCAL::TileOf(args);
    if (tile == nullptr) return;
    std::tie(tile->scaleX, tile->scaleY) = ReadArgs<float, float>(args, 1);
}

KW_GRAPHICS_HANDLER(F_TileSetBlend) {
    RoomTile* tile = KW_LOCAL::TileOf(args);
    if (tile == nullptr) return;
    tile->blend = ReadArg<int32_t>(args, 1);
}

KW_GRAPHICS_HANDLER(F_TileSetAlpha) {
    RoomTile* tile = KW_LOCAL::TileOf(args);
    if (tile == nullptr) return;
    tile->alpha = ReadArg<float>(args, 1);
}

KW_GRAPHICS_HANDLER(F_TileGetCount) {
    const CGameRoom* room = Run_CurrentRoom();
    *result = DynValue_Real(room != nullptr ? room->LiveTileCount() : 0);
}

// Takes a position in the tile array, not an id. With 3 live tiles, 0 to 2 answer an id, while -1
// or 3 answer -1 without a report.
KW_GRAPHICS_HANDLER(F_TileGetId) {
    const int32_t index = ReadArg<int32_t>(args, 0);
    const CGameRoom* room = Run_CurrentRoom();
    // The null test comes first so the count is never asked of a missing room; the array is read
    // only when this is true.
    const bool inside = room != nullptr && index >= 0 && index < room->LiveTileCount();
    *result = DynValue_Real(inside ? room->m_pTiles[index].id : -1);
}

// A room without tiles, and a call with an argument, answer undefined.
KW_GRAPHICS_HANDLER(F_TileGetIds) {
    const CGameRoom* room = Run_CurrentRoom();
    // Set before the checks so that every early return leaves undefined as the answer.
    DynValue_SetUndefined(result);
    if (room == nullptr || room->LiveTileCount() == 0) return;
    // Tested after the tile count, so a stray argument is reported only when the room has tiles.
    if (argc != 0) {
        ReportRuntimeError("Incorrect argument count", false);
        return;
    }
    std::vector<double> ids;
    for (int32_t i = 0; i < room->LiveTileCount(); ++i) ids.push_back(room->m_pTiles[i].id);
    DynValue_NewRealArray(result, static_cast<int>(ids.size()), ids.data());
}

// A room with tiles but none of the depth answers an empty array; one without tiles undefined.
KW_GRAPHICS_HANDLER(F_TileGetIdsAtDepth) {
    const CGameRoom* room = Run_CurrentRoom();
    DynValue_SetUndefined(result);
    if (room == nullptr || room->LiveTileCount() == 0) return;
    // The match below is exact equality, so the argument has to be narrowed to float first: 0.1 as
    // a double differs from 0.1 stored as a float.
    const float depth = ReadArg<float>(args, 0);
    std::vector<double> ids;
    for (int32_t i = 0; i < room->LiveTileCount(); ++i)
        if (room->m_pTiles[i].depth == depth) ids.push_back(room->m_pTiles[i].id);
    DynValue_NewRealArray(result, static_cast<int>(ids.size()), ids.data());
}

KW_GRAPHICS_HANDLER(F_TileAdd) {
    *result = DynValue_Real(-1);
    const auto [background, left, top, width, height, x, y, depth] =
        ReadArgs<int32_t, int32_t, int32_t, int32_t, int32_t, float, float, float>(args);
    // Checked before the room, so a missing background is reported even when there is no room.
    // Without a room the call ends silently, and both exits keep the -1 set at the top.
    if (!Background_Exists(background)) {
        ReportRuntimeError("Background does not exist.", false);
        return;
    }
    CGameRoom* room = Run_CurrentRoom();
    if (room == nullptr) return;
    // The empty braces initialise the whole struct, so fields not assigned below, the id among
    // them, hold no leftover stack data.
    RoomTile tile{};
    tile.x = x;
    tile.y = y;
    tile.background = background;
    tile.left = left;
    tile.top = top;
    tile.width = width;
    tile.height = height;
    tile.depth = depth;
    // From here the tile gets its neutral look, which the script can't pass in: unscaled, full
    // blend colour, opaque and visible.
    tile.scaleX = 1.0f;
    tile.scaleY = 1.0f;
    tile.blend = 0xFFFFFF;
    tile.alpha = 1.0f;
    tile.visible = true;
    // AddTile answers a position, not an id. The id is read back from the room's slot because the
    // local tile is never given one here.
    const int32_t index = room->AddTile(tile);
    *result = DynValue_Real(room->m_pTiles[index].id);
}

// Reports nothing for an unknown id, so a script can test one before calling the functions that
// do.
KW_GRAPHICS_HANDLER(F_TileExists) {
    const int32_t id = ReadArg<int32_t>(args, 0);
    CGameRoom* room = Run_CurrentRoom();
    *result = DynValue_Real(room != nullptr && room->FindTileIndex(id) >= 0 ? 1.0 : 0.0);
}

KW_GRAPHICS_HANDLER(F_TileDelete) {
    const int32_t id = ReadArg<int32_t>(args, 0);
    CGameRoom* room = Run_CurrentRoom();
    // Looks the tile up itself instead of through TileOf because DeleteTile wants the position,
    // not a pointer.
    const int32_t index = room != nullptr ? room->FindTileIndex(id) : -1;
    if (index < 0) {
        ReportRuntimeError("Tile does not exist.", false);
        return;
    }
    room->DeleteTile(index);
}

KW_GRAPHICS_HANDLER(F_TileLayerHide) {
    const float depth = ReadArg<float>(args, 0);
    // Without a room the layer calls do nothing and report nothing, unlike the calls that take a
    // tile id.
    if (CGameRoom* room = Run_CurrentRoom()) room->HideTileLayer(depth);
}

KW_GRAPHICS_HANDLER(F_TileLayerShow) {
    const float depth = ReadArg<float>(args, 0);
    if (CGameRoom* room = Run_CurrentRoom()) room->ShowTileLayer(depth);
}

KW_GRAPHICS_HANDLER(F_TileLayerDelete) {
    const float depth = ReadArg<float>(args, 0);
    if (CGameRoom* room = Run_CurrentRoom()) room->DeleteTileLayer(depth);
}

KW_GRAPHICS_HANDLER(F_TileLayerShift) {
    const auto [depth, dx, dy] = ReadArgs<float, float, float>(args);
    if (CGameRoom* room = Run_CurrentRoom()) room->ShiftTileLayer(depth, dx, dy);
}

KW_GRAPHICS_HANDLER(F_TileLayerFind) {
    const auto [depth, x, y] = ReadArgs<float, float, float>(args);
    CGameRoom* room = Run_CurrentRoom();
    // No room and no tile at the point both give -1. An index of 0 or more can only come from a
    // room, so the read below never meets a null one.
    const int32_t index = room != nullptr ? room->FindTileAt(depth, x, y) : -1;
    *result = DynValue_Real(index >= 0 ? room->m_pTiles[index].id : -1);
}

KW_GRAPHICS_HANDLER(F_TileLayerDeleteAt) {
    const auto [depth, x, y] = ReadArgs<float, float, float>(args);
    if (CGameRoom* room = Run_CurrentRoom()) room->DeleteTileLayerRegion(depth, x, y);
}

KW_GRAPHICS_HANDLER(F_TileLayerDepth) {
    // The present depth comes first: arguments 10 and 20 address the layer at 10 and pass 20 as
    // its new depth.
    const auto [depth, newDepth] = ReadArgs<float, float>(args);
    if (CGameRoom* room = Run_CurrentRoom()) room->SetTileLayerDepth(depth, newDepth);
}
