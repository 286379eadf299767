// Rooms (ROOM), and the numbering of their instances and tiles.
#include "tools/datafile/DataFileBuild.h"

#include <algorithm>

namespace kwdata {

// Numbers the room instances and tiles that were left at id 0 and works out
// the header's counters.
void DataFileBuild::PrepareIds() {
  // The highest id in use must be known over all rooms before a new one is given out, or a new id
  // could equal one that a later room already has. If the start value were 100 and the ids 0, 105
  // and 0, the maximum would be 105 and the result 106, 105 and 107.
  int32_t maxInstance = kFirstInstanceId, maxTile = kFirstTileId;
  for (const auto& room : w_.rooms_) {
    if (!room) continue;
    for (const RoomInstance& inst : room->instances) maxInstance = std::max(maxInstance, inst.id);
    for (const RoomTile& tile : room->tiles) maxTile = std::max(maxTile, tile.id);
    for (const RoomLayer& layer : room->layers)
      for (const RoomTile& tile : layer.tiles) maxTile = std::max(maxTile, tile.id);
  }
  // Missing rooms get an empty list too, so that a room's index works on these lists as it does on
  // rooms_.
  instanceIds_.resize(w_.rooms_.size());
  tileIds_.resize(w_.rooms_.size());
  for (size_t r = 0; r < w_.rooms_.size(); ++r) {
    if (!w_.rooms_[r]) continue;
    for (const RoomInstance& inst : w_.rooms_[r]->instances)
      instanceIds_[r].push_back(inst.id != 0 ? inst.id : ++maxInstance);
    for (const RoomTile& tile : w_.rooms_[r]->tiles)
      tileIds_[r].push_back(tile.id != 0 ? tile.id : ++maxTile);
    // Layer tiles share the counter of the room tiles, but their ids go into one flat list in
    // room, layer and tile order.
    for (const RoomLayer& layer : w_.rooms_[r]->layers)
      for (const RoomTile& tile : layer.tiles)
        layerTileIds_.push_back(tile.id != 0 ? tile.id : ++maxTile);
  }
  // The counters are read after the numbering, so they cover the ids just given out. A value set
  // in the header takes precedence. WriteGEN8 stores both, so this must have run before it.
  lastInstanceId_ = w_.header_.lastInstanceId.value_or(maxInstance);
  lastTileId_ = w_.header_.lastTileId.value_or(maxTile);
}

// Writes the fixed fields with reserved offsets first, then each list in turn, patching its offset
// just before the list begins. PrepareIds must have run, as instance and tile ids come from its
// lists and not from the room.
bool DataFileBuild::WriteROOM() {
  return WriteResourceList(w_.rooms_, "ROOM", [&](const Room& r, size_t index) {
    if (r.backgrounds.size() > kRoomBackgroundCount || r.views.size() > kRoomViewCount)
      return Fail("room " + r.name + " has more than eight backgrounds or views");
    Text(r.name);
    Text(r.caption);
    sink_.I32(r.width);
    sink_.I32(r.height);
    sink_.I32(r.speed);
    Bool(r.persistent);
    sink_.U32(r.colour);
    Bool(r.showColour);
    sink_.I32(r.creationCode);
    sink_.U16(r.flags);
    sink_.I16(r.recordVersion);
    size_t backgroundsAt = sink_.ReserveU32();
    size_t viewsAt = sink_.ReserveU32();
    size_t instancesAt = sink_.ReserveU32();
    size_t tilesAt = sink_.ReserveU32();
    Bool(r.physics);
    sink_.I32(0);
    sink_.I32(0);
    sink_.I32(r.width);
    sink_.I32(r.height);
    sink_.F32(r.gravityX);
    sink_.F32(r.gravityY);
    sink_.F32(r.pixelsToMetres);
    // The field exists only from record version 2 on. The 0 is not used as a position, because the
    // patch below tests the same version.
    size_t layersAt = r.recordVersion >= 2 ? sink_.ReserveU32() : 0;  // 0: no layers
    // Older records have no place for layers, so the room is refused rather than written without
    // them.
    if (!r.layers.empty() && r.recordVersion < 2)
      return Fail("room " + r.name + " has layers but a record version below 2");

    sink_.PatchU32(backgroundsAt, sink_.Here());
    List list = BeginList(kRoomBackgroundCount);
    for (size_t i = 0; i < kRoomBackgroundCount; ++i) {
      // The list has a fixed length, and slots the room does not fill get a default background.
      RoomBackground b = i < r.backgrounds.size() ? r.backgrounds[i] : RoomBackground{};
      SetListEntry(list, i);
      WriteRoomBackground(b);
    }
    sink_.PatchU32(viewsAt, sink_.Here());
    list = BeginList(kRoomViewCount);
    for (size_t i = 0; i < kRoomViewCount; ++i) {
      // Views are filled up with defaults in the same way.
      RoomView v = i < r.views.size() ? r.views[i] : RoomView{};
      SetListEntry(list, i);
      Bool(v.visible);
      for (int32_t value : {v.viewX, v.viewY, v.viewWidth, v.viewHeight, v.portX, v.portY,
                            v.portWidth, v.portHeight, v.borderX, v.borderY, v.speedX, v.speedY,
                            v.followObject})
        sink_.I32(value);
    }
    sink_.PatchU32(instancesAt, sink_.Here());
    list = BeginList(r.instances.size());
    for (size_t i = 0; i < r.instances.size(); ++i) {
      const RoomInstance& inst = r.instances[i];
      SetListEntry(list, i);
      sink_.I32(inst.x);
      sink_.I32(inst.y);
      sink_.I32(inst.object);
      // The instance's own id may still be 0 here, so the numbered one is written.
      sink_.I32(instanceIds_[index][i]);
      sink_.I32(inst.creationCode);
      sink_.F32(inst.scaleX);
      sink_.F32(inst.scaleY);
      sink_.U32(inst.colour);
      sink_.F32(inst.rotation);
    }
    sink_.PatchU32(tilesAt, sink_.Here());
    list = BeginList(r.tiles.size());
    for (size_t i = 0; i < r.tiles.size(); ++i) {
      SetListEntry(list, i);
      WriteTile(r.tiles[i], tileIds_[index][i]);
    }
    // A version 2 room without layers leaves its reserved field unpatched and writes no layer
    // list.
    if (r.recordVersion >= 2 && !r.layers.empty()) {
      sink_.PatchU32(layersAt, sink_.Here());
      WriteLayers(r);
    }
    return true;
  });
}

// Serves both the room's background list and background layers, so a change to the field order
// here alters both.
void DataFileBuild::WriteRoomBackground(const RoomBackground& b) {
  Bool(b.visible);
  Bool(b.foreground);
  sink_.I32(b.background);
  sink_.I32(b.x);
  sink_.I32(b.y);
  Bool(b.tileX);
  Bool(b.tileY);
  sink_.I32(b.speedX);
  sink_.I32(b.speedY);
  Bool(b.stretch);
}

// Room tiles and layer tiles share this record of twelve 4-byte words, 48 bytes. The id is passed
// in separately because t.id may be 0 for a tile numbered by PrepareIds.
void DataFileBuild::WriteTile(const RoomTile& t, int32_t id) {
  for (int32_t value : {t.x, t.y, t.background, t.sourceX, t.sourceY, t.width, t.height, t.depth, id})
    sink_.I32(value);
  sink_.F32(t.scaleX);
  sink_.F32(t.scaleY);
  sink_.U32(t.colour);
}

// Each layer starts with id, type and depth, and the type decides what follows. A type other than
// the three tested here ends after those words.
void DataFileBuild::WriteLayers(const Room& r) {
  List layers = BeginList(r.layers.size());
  for (size_t i = 0; i < r.layers.size(); ++i) {
    const RoomLayer& layer = r.layers[i];
    SetListEntry(layers, i);
    sink_.I32(layer.id);
    sink_.I32(layer.type);
    sink_.I32(layer.depth);
    if (layer.type == kLayerBackground) {
      WriteRoomBackground(layer.background);
      sink_.U32(layer.colour);
    } else if (layer.type == kLayerInstances) {
      sink_.I32(static_cast<int32_t>(layer.instanceIds.size()));
      // These ids are written as given, without going through the numbering of PrepareIds.
      for (int32_t id : layer.instanceIds) sink_.I32(id);
    } else if (layer.type == kLayerTiles) {
      size_t listAt = sink_.ReserveU32();
      // The tile list directly follows its own offset field, so a field at 500 holds 504.
      sink_.PatchU32(listAt, sink_.Here());
      List tiles = BeginList(layer.tiles.size());
      for (size_t t = 0; t < layer.tiles.size(); ++t) {
        SetListEntry(tiles, t);
        // The cursor runs on across layers and rooms, since the layer tile ids form a single list.
        WriteTile(layer.tiles[t], layerTileIds_[nextLayerTile_++]);
      }
    }
  }
}

}  // namespace kwdata
