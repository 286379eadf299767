// The game header (GEN8) and the options (OPTN).
#include "tools/datafile/DataFileBuild.h"

namespace kwdata {

namespace {
namespace KW_LOCAL {

constexpr uint32_t kOptionsMarker = 0x80000000u;

// Position of the room-order count in the header body, by format version.
uint32_t RoomOrderPosition(uint8_t version) {
  if (version < 8) return 36;
  if (version <= 9) return 100;
  if (version == 10) return 104;
  if (version == 11) return 112;
  if (version == 12) return 120;
  if (version == 13) return 124;
  return 128;
}

}  // namespace KW_LOCAL
}  // namespace

bool DataFileBuild::WriteGEN8() {
  const GameHeader& h = w_.header_;
  // The full current layout up to the room order; older formats keep their
  // room order earlier and lose the fields from there on.
  size_t start = sink_.Size();
  sink_.U8(h.flags);
  sink_.U8(h.formatVersion);
  sink_.U16(0);
  Text(h.gameName);
  Text(h.configName);
  sink_.I32(lastInstanceId_);
  sink_.I32(lastTileId_);
  sink_.I32(h.gameId);
  sink_.Zeros(16);
  Text(h.projectName);
  sink_.U32(h.versionMajor);
  sink_.U32(h.versionMinor);
  sink_.U32(h.versionRelease);
  sink_.U32(h.versionBuild);
  sink_.I32(h.windowWidth);
  sink_.I32(h.windowHeight);
  sink_.U32(h.infoFlags);
  sink_.Zeros(28);
  Text(h.displayName);
  sink_.U64(0);
  sink_.U64(h.optionBits);
  sink_.U32(h.steamAppId);
  sink_.U32(0);

  size_t orderAt = start + KW_LOCAL::RoomOrderPosition(h.formatVersion);
  // Drop what lies at or beyond the room order, with any reference in it.
  sink_.Truncate(orderAt);

  std::vector<int32_t> order;
  if (h.roomOrder) {
    order = *h.roomOrder;
  } else {
    for (size_t i = 0; i < w_.rooms_.size(); ++i)
      if (w_.rooms_[i]) order.push_back(static_cast<int32_t>(i));
  }
  sink_.U32(static_cast<uint32_t>(order.size()));
  for (int32_t room : order) sink_.I32(room);
  return true;
}

bool DataFileBuild::WriteOPTN() {
  const GameOptions& o = w_.options_;
  sink_.U32(KW_LOCAL::kOptionsMarker);
  sink_.U32(o.layoutVersion);
  sink_.U32(o.flags);
  sink_.U32(o.unused12);
  sink_.I32(o.scale);
  sink_.U32(o.windowColour);
  sink_.I32(o.colourDepthCode);
  sink_.I32(o.resolutionCode);
  sink_.I32(o.frequencyCode);
  sink_.I32(o.value36);
  sink_.I32(o.value40);
  sink_.Zeros(8);
  Text(o.text52);
  sink_.U32(o.value56);
  sink_.U32(static_cast<uint32_t>(o.constants.size()));
  for (const OptionConstant& c : o.constants) {
    Text(c.name);
    Text(c.value);
  }
  return true;
}

}  // namespace kwdata
