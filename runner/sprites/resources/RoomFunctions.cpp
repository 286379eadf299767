// The room built-ins: the stored rooms' size, caption, code, colours, backgrounds and views,
// adding, copying and assigning rooms, and their instance and tile records. A change takes
// effect when the room next starts.
#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "game/Room.h"
#include "sprites/Background.h"
#include "sprites/resources/ResourceHandlers.h"

namespace {
namespace KW_LOCAL {

// The stored room of the first argument, with the N arguments read; null when missing.
template <int N, typename Change>
void ChangeRoom(int argc, DynValue* args, Change change) {
    GameArgs<N> a(argc, args);
    CGameRoom* room = Room_Data(a.Int(0));
    if (room != nullptr) change(*room, a);
}

// Frees the old text and keeps a copy of the new one.
void ReplaceText(char*& field, const char* text) {
    if (field != nullptr) MEM_FREE(field);
    field = String_Duplicate(text != nullptr ? text : "");
}

// The blend word of a tile of that alpha (clamped to 0..1; not-a-number counts as 0).
uint32_t TileBlend(float alpha) {
    const float clamped = alpha > 1.0f ? 1.0f : (alpha > 0.0f ? alpha : 0.0f);
    return (static_cast<uint32_t>(clamped * 255.0f) << 24) | 0xFFFFFFu;
}

// room_tile_add and its _ext form; -1 when the background or the room does not exist.
template <int N>
void AddTile(DynValue* result, GameArgs<N>& a, float xscale, float yscale, uint32_t blend) {
    const int32_t background = a.Int(1);
    if (!ResourceRequire(result, Background_Exists(background), "Background does not exist.", -1.0)) return;
    CGameRoom* room = Room_Data(a.Int(0));
    if (room == nullptr) {
        GameResult(result, -1.0);
        return;
    }
    int32_t place[7];
    a.Ints(place, 2);
    GameResult(result, room->AddTileRecord(background, place[0], place[1], place[2], place[3],
                                           static_cast<float>(place[4]), static_cast<float>(place[5]),
                                           static_cast<float>(place[6]), xscale, yscale, blend));
}

}  // namespace KW_LOCAL
}  // namespace

KW_RESOURCE_HANDLER(F_RoomExists) { ResourceFlag(result, Room_Exists(GameArgs<1>(argc, args).Int(0))); }
KW_RESOURCE_HANDLER(F_RoomGetName) { ResourceText(result, Room_GetName(GameArgs<1>(argc, args).Int(0))); }

KW_RESOURCE_HANDLER(F_RoomSetWidth) {
    KW_LOCAL::ChangeRoom<2>(argc, args, [](CGameRoom& r, GameArgs<2>& a) { r.m_Width = a.Int(1); });
}
KW_RESOURCE_HANDLER(F_RoomSetHeight) {
    KW_LOCAL::ChangeRoom<2>(argc, args, [](CGameRoom& r, GameArgs<2>& a) { r.m_Height = a.Int(1); });
}
KW_RESOURCE_HANDLER(F_RoomSetCaption) {
    KW_LOCAL::ChangeRoom<2>(argc, args, [](CGameRoom& r, GameArgs<2>& a) { KW_LOCAL::ReplaceText(r.m_pCaption, a.String(1)); });
}
KW_RESOURCE_HANDLER(F_RoomSetPersistent) {
    KW_LOCAL::ChangeRoom<2>(argc, args, [](CGameRoom& r, GameArgs<2>& a) { r.m_Persistent = a.Bool(1); });
}
KW_RESOURCE_HANDLER(F_RoomSetCode) {
    KW_LOCAL::ChangeRoom<2>(argc, args, [](CGameRoom& r, GameArgs<2>& a) { KW_LOCAL::ReplaceText(r.m_pCreationCodeText, a.String(1)); });
}
KW_RESOURCE_HANDLER(F_RoomSetViewEnabled) {
    KW_LOCAL::ChangeRoom<2>(argc, args, [](CGameRoom& r, GameArgs<2>& a) { r.m_ViewsEnabled = a.Bool(1); });
}

// room_set_background_colour(room, colour, show).
KW_RESOURCE_HANDLER(F_RoomSetBackgroundColour) {
    KW_LOCAL::ChangeRoom<3>(argc, args, [](CGameRoom& r, GameArgs<3>& a) {
        r.m_Colour = a.Int(1);
        r.m_ShowColour = a.Bool(2);
    });
}

// room_set_background(room, index, visible, foreground, background, x, y, htiled, vtiled,
// hspeed, vspeed, alpha): the blend is left as it was, the scales become 1.
KW_RESOURCE_HANDLER(F_RoomSetBackground) {
    KW_LOCAL::ChangeRoom<12>(argc, args, [](CGameRoom& r, GameArgs<12>& a) {
        const int32_t slot = a.Int(1);
        if (slot < 0 || slot >= ROOM_BACKGROUND_COUNT) return;
        RoomBackground& b = *r.m_pBackgrounds[slot];
        b.visible = a.Bool(2);
        b.foreground = a.Bool(3);
        b.index = a.Int(4);
        b.x = a.Float(5);
        b.y = a.Float(6);
        b.tileX = a.Bool(7);
        b.tileY = a.Bool(8);
        b.speedX = a.Float(9);
        b.speedY = a.Float(10);
        b.alpha = a.Float(11);
        b.scaleX = 1.0f;
        b.scaleY = 1.0f;
    });
}

// room_set_view(room, index, visible, xview, yview, wview, hview, xport, yport, wport, hport,
// hborder, vborder, hspeed, vspeed, object): the angle and surface are left as they were.
KW_RESOURCE_HANDLER(F_RoomSetView) {
    KW_LOCAL::ChangeRoom<16>(argc, args, [](CGameRoom& r, GameArgs<16>& a) {
        const int32_t slot = a.Int(1);
        if (slot < 0 || slot >= ROOM_VIEW_COUNT) return;
        RoomView& v = *r.m_pViews[slot];
        v.visible = a.Bool(2);
        v.viewX = a.Float(3);
        v.viewY = a.Float(4);
        v.viewWidth = a.Float(5);
        v.viewHeight = a.Float(6);
        v.portX = a.Int(7);
        v.portY = a.Int(8);
        v.portWidth = a.Int(9);
        v.portHeight = a.Int(10);
        v.borderX = a.Int(11);
        v.borderY = a.Int(12);
        v.speedX = a.Int(13);
        v.speedY = a.Int(14);
        v.object = a.Int(15);
    });
}

KW_RESOURCE_HANDLER(F_RoomAdd) { GameResult(result, Room_Add()); }

KW_RESOURCE_HANDLER(F_RoomDuplicate) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    GameResult(result, Room_Exists(index) ? Room_Duplicate(index) : -1);
}

KW_RESOURCE_HANDLER(F_RoomAssign) {
    GameArgs<2> a(argc, args);
    if (!Room_Assign(a.Int(0), a.Int(1))) ResourceError("Error assigning a room.");
}

// room_instance_add(room, x, y, object): the new record's id, or -1 when the room is missing.
KW_RESOURCE_HANDLER(F_RoomInstanceAdd) {
    GameArgs<4> a(argc, args);
    CGameRoom* room = Room_Data(a.Int(0));
    if (room == nullptr) {
        GameResult(result, -1.0);
        return;
    }
    const float x = a.Float(1), y = a.Float(2);
    GameResult(result, room->AddInstanceRecord(x, y, a.Int(3)));
}

// room_instance_clear(room): registered, but the room's instance records are kept.
KW_RESOURCE_HANDLER(F_RoomInstanceClear) {}

// room_tile_add(room, background, left, top, width, height, x, y, depth).
KW_RESOURCE_HANDLER(F_RoomTileAdd) {
    GameArgs<9> a(argc, args);
    KW_LOCAL::AddTile(result, a, 1.0f, 1.0f, 0xFFFFFFFFu);
}

// room_tile_add_ext(room, background, left, top, width, height, x, y, depth, xscale, yscale,
// alpha).
KW_RESOURCE_HANDLER(F_RoomTileAddExt) {
    GameArgs<12> a(argc, args);
    const float xscale = a.Float(9), yscale = a.Float(10);
    KW_LOCAL::AddTile(result, a, xscale, yscale, KW_LOCAL::TileBlend(a.Float(11)));
}

KW_RESOURCE_HANDLER(F_RoomTileClear) {
    KW_LOCAL::ChangeRoom<1>(argc, args, [](CGameRoom& r, GameArgs<1>&) { r.ClearTileRecords(); });
}
