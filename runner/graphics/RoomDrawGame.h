// The game's side of the room drawing: fills a RoomDrawScene from the running room and its
// instances and draws it. The graphics library does not link the game, so this file is
// included only by the program that puts them together (the runner's graphics hooks):
//
//     void DrawRoom(CGameRoom* room) override { RoomDrawGame_DrawRoom(room); }
//     void SizeWindowFromViews(CGameRoom* room) override { RoomDrawGame_SizeWindowFromViews(room); }
//
// with RoomDrawGame_InstallServices() called once when the device starts.
//
// Instances without a draw event draw their sprite through g_RoomDrawInstanceSprite, which
// does nothing until the sprite code installs it. Particle systems take their places by depth
// through the particle hooks.
#pragma once
#include <cmath>
#include <vector>

#include "core/Instance.h"
#include "core/GlobalTables.h"
#include "core/ObjectDef.h"
#include "game/GameStart.h"
#include "game/Input.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/SubsystemHooks.h"
#include "game/WindowProc.h"
#include "graphics/RenderStateCache.h"
#include "graphics/RoomDraw.h"
#include "sprites/Background.h"
#include "sprites/Sprite.h"

namespace roomdraw_game {

// Whether objects' event chains hold one event, the answer for the last object asked kept
// until an event runs (an event may give an object another parent). Instances of one object
// usually follow each other in the draw order, so most asks are answered without a lookup.
class EventQuery {
public:
    EventQuery(int32_t type, int32_t subtype) : m_Type(type), m_Subtype(subtype) {}

    bool Has(int32_t objectIndex) {
        if (!m_Known || objectIndex != m_Object) {
            CObjectDef* object = ObjectMap_Find(objectIndex);
            m_Answer = object != nullptr && object->HasEventRecursive(m_Type, m_Subtype);
            m_Object = objectIndex;
            m_Known = true;
        }
        return m_Answer;
    }

    void Forget() { m_Known = false; }

    // Whether some object of the game holds the event: when none does, no instance can run it.
    // Every object of the map is asked, so an instance of any object is covered.
    bool AnyObjectHas() const {
        CHashIterator<CObjectDef> it;
        it.map = g_pObjectMap;
        for (CObjectDef* object = it.SeekBucket(); object != nullptr; object = it.Next()) {
            if (object->HasEventRecursive(m_Type, m_Subtype)) return true;
        }
        return false;
    }

private:
    int32_t m_Type, m_Subtype;
    int32_t m_Object = 0;
    bool m_Known = false;
    bool m_Answer = false;
};

struct Frame {
    CGameRoom* room = nullptr;
    std::vector<CInstance*> drawList;   // drawable instances, decreasing depth
    std::vector<int32_t> tiles;         // visible live tiles in their sorted order
    RoomDrawRect rect;
    EventQuery drawNormal{kEventDraw, kDrawNormal};
};

inline bool Drawable(const CInstance* inst) {
    return inst->m_Visible != 0 && inst->m_MarkedDestroyed == 0 && inst->m_Deactivated == 0;
}

// Starts fetching what the drawing of the instance at `ahead` reads: its flags, object, sprite
// and image fields and its position (`live` is any live instance; see Instance_Fetch).
inline void FetchForDrawing(const CInstance* live, const void* ahead) {
    Instance_Fetch(live, ahead, live->m_Visible);
    Instance_Fetch(live, ahead, live->m_ImageXScale);
    Instance_Fetch(live, ahead, live->m_X);
}

// The room's active list is kept in ascending depth: the draw list walks it backwards. The
// instances lie anywhere in memory, so while the walk waits for one it fetches the one the last
// walk or re-sort of the list met some places further back (a guess: one since gone or moved
// costs only the fetch).
inline void CollectDrawList(Frame& f) {
    f.drawList.clear();
    const InstanceList& list = f.room->m_Active;
    const std::vector<CInstance*>& seen = list.lastWalk;
    size_t back = seen.size();
    for (CInstance* inst = list.last; inst != nullptr; inst = inst->m_pPrevious) {
        if (back > INSTANCE_WALK_AHEAD) {
            --back;
            const CInstance* ahead = seen[back - INSTANCE_WALK_AHEAD];
            Instance_Fetch(inst, ahead, inst->m_Visible);
            Instance_Fetch(inst, ahead, inst->m_pPrevious);
        }
        if (Drawable(inst)) f.drawList.push_back(inst);
    }
}

// Runs the event for the drawable instances in draw order. Most draw events are held by no
// object at all: then the instances are not walked, unless there are more objects to ask than
// instances to walk.
inline bool RunEvent(void* context, int32_t type, int32_t subtype, void (*beforeFirst)(void*), void* beforeContext) {
    auto* f = static_cast<Frame*>(context);
    EventQuery query(type, subtype);
    if (g_pObjectMap != nullptr && g_pObjectMap->Count() <= f->room->m_Active.count && !query.AnyObjectHas())
        return false;
    CollectDrawList(*f);
    bool ran = false;
    for (CInstance* inst : f->drawList) {
        if (!Drawable(inst) || !query.Has(inst->m_ObjectIndex)) continue;
        if (!ran && beforeFirst != nullptr) beforeFirst(beforeContext);
        ran = true;
        PerformEvent(inst, inst, inst->m_ObjectIndex, type, subtype);
        query.Forget();
    }
    return ran;
}

inline void DrawBackgrounds(const CGameRoom* room, bool foreground, const RoomDrawRect& r) {
    for (const RoomBackground* b : room->m_pBackgrounds) {
        if (b == nullptr || !b->visible || b->foreground != foreground) continue;
        const BackgroundResource* res = Background_Get(b->index);
        if (res == nullptr) continue;
        res->DrawTiled(b->x, b->y, b->scaleX, b->scaleY, b->tileX, b->tileY, static_cast<float>(r.left),
                       static_cast<float>(r.top), static_cast<float>(r.right - r.left),
                       static_cast<float>(r.bottom - r.top), static_cast<uint32_t>(b->blend), b->alpha);
    }
}

inline void DrawInstance(void* context, int32_t index, bool floorFrame) {
    auto* f = static_cast<Frame*>(context);
    CInstance* inst = f->drawList[static_cast<size_t>(index)];
    // The instances are drawn in the list's order, lying anywhere in memory.
    constexpr size_t kDrawAhead = 8;
    if (static_cast<size_t>(index) + kDrawAhead < f->drawList.size())
        FetchForDrawing(inst, f->drawList[static_cast<size_t>(index) + kDrawAhead]);
    if (f->drawNormal.Has(inst->m_ObjectIndex)) {
        PerformEvent(inst, inst, inst->m_ObjectIndex, kEventDraw, kDrawNormal);
        f->drawNormal.Forget();
    } else if (g_RoomDrawInstanceSprite != nullptr) {
        g_RoomDrawInstanceSprite(inst, floorFrame);
    }
}

inline void DrawTile(void* context, int32_t index) {
    auto* f = static_cast<Frame*>(context);
    const RoomTile& t = f->room->m_pTiles[f->tiles[static_cast<size_t>(index)]];
    const BackgroundResource* res = Background_Get(t.background);
    if (res == nullptr || !RoomDraw_TileOverlaps(t.x, t.y, t.width, t.height, t.scaleX, t.scaleY, f->rect)) return;
    res->DrawPart(static_cast<float>(t.left), static_cast<float>(t.top), static_cast<float>(t.width),
                  static_cast<float>(t.height), t.x, t.y, t.scaleX, t.scaleY, static_cast<uint32_t>(t.blend), t.alpha);
}

inline void DrawContent(void* context, const RoomDrawRect& rect) {
    auto* f = static_cast<Frame*>(context);
    f->rect = rect;
    DrawBackgrounds(f->room, false, rect);
    CollectDrawList(*f);
    f->tiles.clear();
    for (int32_t i = 0; i < f->room->LiveTileCount(); ++i) {
        if (f->room->m_pTiles[i].visible) f->tiles.push_back(i);
    }
    RoomDrawLayers layers;
    layers.context = f;
    layers.instanceCount = static_cast<int32_t>(f->drawList.size());
    layers.instanceDepth = [](void* c, int32_t i) {
        return static_cast<Frame*>(c)->drawList[static_cast<size_t>(i)]->m_Depth;
    };
    layers.drawInstance = DrawInstance;
    layers.tileCount = static_cast<int32_t>(f->tiles.size());
    layers.tileDepth = [](void* c, int32_t i) {
        auto* fr = static_cast<Frame*>(c);
        return fr->room->m_pTiles[fr->tiles[static_cast<size_t>(i)]].depth;
    };
    layers.drawTile = DrawTile;
    layers.particleDeepest = [](void*) { return Hooks_Particles().DeepestDepth(); };
    layers.particleNext = [](void*, float depth) { return Hooks_Particles().NextDepth(depth); };
    layers.drawParticles = [](void*, float depth) { Hooks_Particles().DrawAtDepth(depth); };
    DrawRoom_Layers(layers);
    GR_SetDepth(-12000.0f);
    DrawBackgrounds(f->room, true, rect);
}

// The instance a view follows: an id above 99999, else the first live instance of the object.
inline CInstance* FollowedInstance(int32_t target) {
    if (target > 99999) {
        CInstance* inst = InstanceMap_Find(target);
        return inst != nullptr && inst->m_MarkedDestroyed == 0 && inst->m_Deactivated == 0 ? inst : nullptr;
    }
    if (!Object_Exists(target)) return nullptr;
    for (ObjectInstanceLink* link = Object_Data(target)->m_Instances.first; link != nullptr; link = link->next) {
        CInstance* inst = link->instance;
        if (inst != nullptr && inst->m_MarkedDestroyed == 0 && inst->m_Deactivated == 0) return inst;
    }
    return nullptr;
}

inline void FillViews(CGameRoom* room, RoomDrawScene& scene) {
    for (int32_t i = 0; i < kRoomDrawViewCount; ++i) {
        const RoomView* v = room->m_pViews[i];
        scene.views[i] = v == nullptr ? RoomDrawView{}
                                      : RoomDrawView{v->visible, v->viewX, v->viewY, v->viewWidth, v->viewHeight,
                                                     v->portX, v->portY, v->portWidth, v->portHeight, v->angle,
                                                     v->surface};
    }
}

inline void UpdateViews(void* context, RoomDrawScene& scene) {
    CGameRoom* room = static_cast<Frame*>(context)->room;
    if (!room->m_ViewsEnabled) {
        for (int32_t i = 0; i < kRoomDrawViewCount; ++i) Window_ClearPort(i);
        return;
    }
    for (RoomView* v : room->m_pViews) {
        if (v == nullptr || !v->visible || v->object < 0) continue;
        CInstance* inst = FollowedInstance(v->object);
        if (inst == nullptr) continue;
        if (inst->m_BBoxDirty != 0) Compute_BoundingBox(inst);
        ViewFollow follow{v->viewX, v->viewY, v->viewWidth, v->viewHeight, v->borderX, v->borderY, v->speedX, v->speedY};
        View_Follow(follow, inst->m_X, inst->m_Y, room->m_Width, room->m_Height);
        v->viewX = follow.x;
        v->viewY = follow.y;
    }
    for (int32_t i = 0; i < kRoomDrawViewCount; ++i) {
        Window_ClearPort(i);
        const RoomView* v = room->m_pViews[i];
        if (v == nullptr || !v->visible) continue;
        Window_SetPort(i, static_cast<float>(v->portX), static_cast<float>(v->portY), static_cast<float>(v->portWidth),
                       static_cast<float>(v->portHeight), v->viewX, v->viewY, v->viewWidth, v->viewHeight, v->angle,
                       v->surface);
    }
    FillViews(room, scene);
}

// The cursor sprite at the mouse's window position, its frame the step counter.
inline bool DrawCursor(void*, float x, float y) {
    const CSprite* sprite = Sprite_Get(g_RunState.cursorSprite);
    if (sprite == nullptr) return false;
    sprite->Draw(static_cast<int32_t>(g_StepCounter & 0x7FFFFFFF), x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFu, 1.0f);
    return true;
}

inline void FillScene(Frame& f, RoomDrawScene& scene) {
    CGameRoom* room = f.room;
    scene.width = room->m_Width;
    scene.height = room->m_Height;
    scene.colour = static_cast<uint32_t>(room->m_Colour);
    scene.showColour = room->m_ShowColour;
    scene.viewsEnabled = room->m_ViewsEnabled;
    scene.clearViewBackground = room->m_ClearWithWindowColour;
    scene.clearDisplay = room->m_ClearDisplayBuffer;
    scene.windowColour = 0xFF000000u | (Window_GetColour() & 0xFFFFFFu);
    FillViews(room, scene);
    scene.context = &f;
    scene.runEvent = RunEvent;
    scene.drawContent = DrawContent;
    scene.updateViews = UpdateViews;
    scene.drawCursor = Sprite_Exists(g_RunState.cursorSprite) ? DrawCursor : nullptr;
}

}  // namespace roomdraw_game

inline void RoomDrawGame_DrawRoom(CGameRoom* room) {
    if (room == nullptr) return;
    roomdraw_game::Frame frame;
    frame.room = room;
    RoomDrawScene scene;
    roomdraw_game::FillScene(frame, scene);
    DrawRoom(scene);
}

// What the room drawing reads of the window and the input: where the application surface is
// drawn in the window, and the mouse's window position. Installed once, with the device.
inline void RoomDrawGame_InstallServices() {
    g_RoomDraw.applicationSurfaceRect = [](int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
        const WindowRect rect = Window_GetApplicationSurfaceRect();
        *l = rect.left, *t = rect.top, *r = rect.right, *b = rect.bottom;
    };
    g_RoomDraw.mouseWindowPosition = [](int32_t* x, int32_t* y) {
        *x = g_InputFrame.deviceX[0];
        *y = g_InputFrame.deviceY[0];
    };
}

inline void RoomDrawGame_SizeWindowFromViews(CGameRoom* room) {
    if (room == nullptr) return;
    roomdraw_game::Frame frame;
    frame.room = room;
    RoomDrawScene scene;
    roomdraw_game::FillScene(frame, scene);
    UpdateVisibleViewPorts(scene);
}
