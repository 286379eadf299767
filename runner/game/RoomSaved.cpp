// The room's part of a saved game: the run-time copy with its backgrounds, views, live tiles
// and instances.
#include <cstring>

#include "core/GlobalTables.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "game/ErrorReport.h"
#include "game/Room.h"
#include "game/SubsystemHooks.h"

namespace {
namespace KW_LOCAL {

// A text written for "none".
constexpr char NO_TEXT = 0x04;

// Writes a room into a saved game as one flat run of values and reads it back. The stream carries
// no field names, so each Read function must take the same fields, in the same order and types, as
// its Write partner. Serialise writes the room's settings, backgrounds and views, then the tiles
// and the two instance lists, each with its count in front. DeSerialise follows the same path
// through one Reader, whose failure flag lets it read long runs of fields and check only at the
// points where stopping matters.
void PutS32(IBuffer* b, int32_t v) {
    const DynValue value = DynValue_Real(v);
    b->Write(BUFFER_S32, &value);
}
void PutU32(IBuffer* b, uint32_t v) {
    const DynValue value = DynValue_Real(v);
    b->Write(BUFFER_U32, &value);
}
void PutF32(IBuffer* b, float v) {
    const DynValue value = DynValue_Real(v);
    b->Write(BUFFER_F32, &value);
}

// Reads with a shared failure flag: once the buffer runs out every later read answers 0.
struct Reader {
    IBuffer* buffer;
    bool ok = true;

    // A double holds each 32-bit integer exactly, so one function serves all three number types. A
    // value of another kind than real reads as 0 without setting the failure flag.
    double Number(int32_t type) {
        if (!ok) return 0;
        DynValue v = DynValue_Undefined();
        if (buffer->Read(type, &v) < 0) ok = false;
        const double d = ok && v.Kind() == VALUE_REAL ? v.real : 0;
        DynValue_Free(&v);
        return d;
    }
    int32_t S32() { return static_cast<int32_t>(Number(BUFFER_S32)); }
    uint32_t U32() { return static_cast<uint32_t>(Number(BUFFER_U32)); }
    float F32() { return static_cast<float>(Number(BUFFER_F32)); }
    bool Flag() { return S32() != 0; }
    // A new text, null for "none" (and after a failed read).
    char* Text() {
        if (!ok) return nullptr;
        // The buffer hands over a text that is released with MEM_FREE; when it is returned, that
        // duty passes to the caller.
        char* text = buffer->ReadString();
        if (!text) {
            ok = false;
            return nullptr;
        }
        if (text[0] == NO_TEXT && text[1] == 0) {
            MEM_FREE(text);
            return nullptr;
        }
        return text;
    }
    // A count that must fit in what is left of the buffer (each entry takes at least a byte).
    int32_t Count() {
        // The position is already past the count itself here. With 10 bytes left, a count of 10 is
        // accepted and 11 sets the failure flag and answers 0, which keeps a damaged count from
        // sizing a huge allocation or a long loop.
        const int32_t n = S32();
        if (n < 0 || n > buffer->m_Size - buffer->m_Position) ok = false;
        return ok ? n : 0;
    }
};

void WriteBackground(IBuffer* b, const RoomBackground& g) {
    PutS32(b, g.visible);
    PutS32(b, g.foreground);
    PutS32(b, g.index);
    PutF32(b, g.x);
    PutF32(b, g.y);
    PutS32(b, g.tileX);
    PutS32(b, g.tileY);
    PutF32(b, g.speedX);
    PutF32(b, g.speedY);
    PutF32(b, g.scaleX);
    PutF32(b, g.scaleY);
    PutS32(b, g.blend);
    PutF32(b, g.alpha);
}

void ReadBackground(Reader& r, RoomBackground& g) {
    g.visible = r.Flag();
    g.foreground = r.Flag();
    g.index = r.S32();
    g.x = r.F32();
    g.y = r.F32();
    g.tileX = r.Flag();
    g.tileY = r.Flag();
    g.speedX = r.F32();
    g.speedY = r.F32();
    g.scaleX = r.F32();
    g.scaleY = r.F32();
    g.blend = r.S32();
    g.alpha = r.F32();
}

void WriteView(IBuffer* b, const RoomView& v) {
    PutS32(b, v.visible);
    // The view area is kept as reals and written truncated.
    PutS32(b, static_cast<int32_t>(v.viewX));
    PutS32(b, static_cast<int32_t>(v.viewY));
    PutS32(b, static_cast<int32_t>(v.viewWidth));
    PutS32(b, static_cast<int32_t>(v.viewHeight));
    PutS32(b, v.portX);
    PutS32(b, v.portY);
    PutS32(b, v.portWidth);
    PutS32(b, v.portHeight);
    PutF32(b, v.angle);
    PutS32(b, v.borderX);
    PutS32(b, v.borderY);
    PutS32(b, v.speedX);
    PutS32(b, v.speedY);
    PutS32(b, v.object);
    PutS32(b, v.surface);
}

void ReadView(Reader& r, RoomView& v) {
    v.visible = r.Flag();
    // The fraction is lost in the save: a view at 100.75 is written as 100 and comes back as
    // 100.0.
    v.viewX = static_cast<float>(r.S32());
    v.viewY = static_cast<float>(r.S32());
    v.viewWidth = static_cast<float>(r.S32());
    v.viewHeight = static_cast<float>(r.S32());
    v.portX = r.S32();
    v.portY = r.S32();
    v.portWidth = r.S32();
    v.portHeight = r.S32();
    v.angle = r.F32();
    v.borderX = r.S32();
    v.borderY = r.S32();
    v.speedX = r.S32();
    v.speedY = r.S32();
    v.object = r.S32();
    v.surface = r.S32();
}

void WriteTile(IBuffer* b, const RoomTile& t) {
    PutF32(b, t.x);
    PutF32(b, t.y);
    PutS32(b, t.background);
    PutS32(b, t.left);
    PutS32(b, t.top);
    PutS32(b, t.width);
    PutS32(b, t.height);
    PutF32(b, t.depth);
    PutS32(b, t.id);
    PutF32(b, t.scaleX);
    PutF32(b, t.scaleY);
    PutS32(b, t.blend);
    PutF32(b, t.alpha);
    PutS32(b, t.visible);
}

RoomTile ReadTile(Reader& r) {
    // If the buffer ends partway, the remaining fields become 0 and a tile is still returned, so
    // the caller must look at the failure flag before using it.
    RoomTile t{};
    t.x = r.F32();
    t.y = r.F32();
    t.background = r.S32();
    t.left = r.S32();
    t.top = r.S32();
    t.width = r.S32();
    t.height = r.S32();
    t.depth = r.F32();
    t.id = r.S32();
    t.scaleX = r.F32();
    t.scaleY = r.F32();
    t.blend = r.S32();
    t.alpha = r.F32();
    t.visible = r.Flag();
    return t;
}

}  // namespace KW_LOCAL
}  // namespace

void CGameRoom::Serialise(IBuffer* buffer) {
    using namespace KW_LOCAL;
    if (m_Physics || m_pPhysicsWorld) ShowError("ERROR: game_save unavailable for rooms using physics", true);
    buffer->WriteString(m_pCaption);
    PutS32(buffer, m_Width);
    PutS32(buffer, m_Height);
    PutS32(buffer, m_Speed);
    PutS32(buffer, m_Persistent);
    // Written as unsigned and cast back on reading, which keeps all 32 bits of the colour.
    PutU32(buffer, static_cast<uint32_t>(m_Colour));
    PutS32(buffer, m_ShowColour);
    buffer->WriteString(m_pCreationCodeText);
    for (const RoomBackground* b : m_pBackgrounds) WriteBackground(buffer, *b);
    PutS32(buffer, m_ViewsEnabled);
    for (const RoomView* v : m_pViews) WriteView(buffer, *v);
    // A resource room can have a tile count but no tile array. LiveTileCount gives 0 for it, so
    // the loop below does not index a null array; m_TileCount would.
    PutS32(buffer, LiveTileCount());
    for (int32_t i = 0; i < LiveTileCount(); ++i) WriteTile(buffer, m_pTiles[i]);
    PutS32(buffer, m_Active.count);
    for (CInstance* i = m_Active.first; i; i = i->m_pNext) i->Serialise(buffer);
    PutS32(buffer, m_Deactivated.count);
    for (CInstance* i = m_Deactivated.first; i; i = i->m_pNext) i->Serialise(buffer);
}

// Settings and tiles are replaced, while loaded instances join whatever the two lists already
// hold. After a failure the room is left partly loaded, so the caller has to act on the answer.
bool CGameRoom::DeSerialise(IBuffer* buffer, bool enterInMaps) {
    using namespace KW_LOCAL;
    Reader r{buffer};
    char* caption = r.Text();
    // The old text is released only after the new one is read. A failed read gives null, so the
    // room never keeps a pointer to released memory.
    if (m_pCaption) MEM_FREE(m_pCaption);
    m_pCaption = caption;
    m_Width = r.S32();
    m_Height = r.S32();
    m_Speed = r.S32();
    m_Persistent = r.Flag();
    m_Colour = static_cast<int32_t>(r.U32());
    m_ShowColour = r.Flag();
    char* code = r.Text();
    if (m_pCreationCodeText) MEM_FREE(m_pCreationCodeText);
    m_pCreationCodeText = code;
    for (RoomBackground* b : m_pBackgrounds) ReadBackground(r, *b);
    m_ViewsEnabled = r.Flag();
    for (RoomView* v : m_pViews) ReadView(r, *v);
    // Settings from the point of failure on are now 0, false or null. Returning here leaves the
    // present tile array untouched, because it is released only below.
    if (!r.ok) return false;

    const int32_t tiles = r.Count();
    if (m_pTiles) MEM_FREE(m_pTiles);
    m_pTiles = tiles > 0 ? static_cast<RoomTile*>(MEM_ALLOC(sizeof(RoomTile) * tiles)) : nullptr;
    m_TileCapacity = tiles;
    // The new array has room for the whole saved count, but counts as empty until tiles are added
    // one by one, so a read that fails midway leaves only complete tiles counted.
    m_TileCount = 0;
    for (int32_t n = 0; n < tiles && r.ok; ++n) {
        const RoomTile t = ReadTile(r);
        if (!r.ok) break;
        // Loaded tiles keep their saved ids; the id counter is left as it was.
        const int32_t index = AddTile(t);
        m_pTiles[index].id = t.id;
        Room_SetLastTileId(Room_LastTileId() - 1);
    }
    if (!r.ok) return false;

    // Pass 0 is the active list and pass 1 the deactivated one, the order in which Serialise
    // writes them.
    for (int32_t list = 0; list < 2; ++list) {
        const int32_t count = r.Count();
        for (int32_t n = 0; n < count && r.ok; ++n) {
            auto* instance = new CInstance(0.0f, 0.0f, 0, 0, false);
            const int32_t before = buffer->m_Position;
            const bool whole = instance->Deserialise(buffer, enterInMaps && list == 0);
            // Besides reporting success, an instance must have used at least one byte and stayed
            // within the buffer. It is deleted before it joins a list, so nothing else refers to
            // it; those read earlier stay in the room.
            if (!whole || buffer->m_Position <= before || buffer->m_Position > buffer->m_Size) {
                delete instance;
                r.ok = false;
                break;
            }
            if (list == 0)
                InstanceList_InsertByDepth(&m_Active, instance);
            else
                InstanceList_Append(&m_Deactivated, instance);
            // This has to follow Deserialise, since the map is keyed by the id it restores.
            // Deactivated instances are entered too, although their Deserialise call was given
            // false.
            if (enterInMaps) {
                InstanceMap_Insert(instance->m_ID, instance);
                Hooks_Layers().AddInstance(instance);
            }
        }
    }
    return r.ok;
}
