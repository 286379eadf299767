#include "tools/datafile/DataFileWriter.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "tools/datafile/ByteSink.h"
#include "tools/datafile/DataFileBytes.h"

namespace kwdata {

namespace {

constexpr int32_t kFirstInstanceId = 100000;
constexpr int32_t kFirstTileId = 10000000;
// Action records carry the code index in word 8; the other words are unused
// by this runner and written as 0.
constexpr uint32_t kActionRecordWords = 14;
constexpr uint32_t kActionCodeWord = 8;
constexpr uint32_t kOptionsMarker = 0x80000000u;
constexpr size_t kPngAlignment = 128;
constexpr size_t kFontCharTableEntries = 256;

const char* const kEmptyChunks[] = {"DAFL"};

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

bool IsNewFormat(uint8_t version) { return version > 14; }

}  // namespace

const std::vector<std::string>& StandardChunkOrder() {
  static const std::vector<std::string> order = {
      "GEN8", "OPTN", "EXTN", "SOND", "AGRP", "SPRT", "BGND", "PATH", "SCPT", "SHDR", "FONT",
      "TMLN", "OBJT", "ROOM", "DAFL", "TPAG", "CODE", "VARI", "FUNC", "STRG", "TXTR", "AUDO"};
  return order;
}

std::string ScriptCodeName(const std::string& script) { return "ksc_Script_" + script; }

std::string EventCodeName(const std::string& object, uint32_t type, uint32_t subtype) {
  static const char* const names[kEventTypeCount] = {
      "Create", "Destroy", "Alarm", "Step", "Collision", "Keyboard",
      "Mouse", "Other", "Draw", "KeyPress", "KeyRelease", "Trigger"};
  std::string event = type < kEventTypeCount ? names[type] : "Event" + std::to_string(type);
  return "ksc_Object_" + object + "_" + event + "_" + std::to_string(subtype);
}

const ChunkPlace* DataFileLayout::Chunk(const std::string& tag) const {
  for (const ChunkPlace& c : chunks)
    if (c.tag == tag) return &c;
  return nullptr;
}

uint32_t DataFileLayout::Text(const std::string& text) const {
  auto it = textOffsets.find(text);
  return it == textOffsets.end() ? 0 : it->second;
}

int32_t DataFileLayout::TextIndex(const std::string& text) const {
  auto it = textIndices.find(text);
  return it == textIndices.end() ? -1 : it->second;
}

uint32_t DataFileLayout::Entry(const std::string& tag, size_t index) const {
  auto it = entries.find(tag);
  if (it == entries.end() || index >= it->second.size()) return 0;
  return it->second[index];
}

DataFileWriter::DataFileWriter() {
  fontCharTable_.resize(kFontCharTableEntries);
  for (size_t i = 0; i < kFontCharTableEntries; ++i)
    fontCharTable_[i] = static_cast<uint16_t>(i < 128 ? i : '?');
}

void DataFileWriter::AddString(const std::string& text) { extraStrings_.push_back(text); }

int32_t DataFileWriter::AddCode(const CodeEntry& entry) {
  code_.push_back(entry);
  return static_cast<int32_t>(code_.size() - 1);
}

int32_t DataFileWriter::AddPageEntry(const TexturePageEntry& entry) {
  pageEntries_.push_back(entry);
  return static_cast<int32_t>(pageEntries_.size() - 1);
}

int32_t DataFileWriter::AddTexturePage(const TexturePage& page) {
  pages_.push_back(page);
  return static_cast<int32_t>(pages_.size() - 1);
}

int32_t DataFileWriter::AddScriptWithCode(const std::string& name) {
  int32_t code = AddCode(ScriptCodeName(name));
  return AddScript(Script{name, code});
}

int32_t DataFileWriter::AddEventWithCode(int32_t object, uint32_t type, uint32_t subtype) {
  if (object < 0 || static_cast<size_t>(object) >= objects_.size() || !objects_[static_cast<size_t>(object)])
    return -1;
  GameObject& obj = *objects_[static_cast<size_t>(object)];
  int32_t code = AddCode(EventCodeName(obj.name, type, subtype));
  obj.events.push_back(ObjectEvent{type, subtype, {code}});
  return code;
}

void DataFileWriter::SetChunkBody(const std::string& tag, const std::vector<uint8_t>& body) {
  bodyOverrides_[tag] = body;
}

void DataFileWriter::OmitChunk(const std::string& tag) { omitted_.push_back(tag); }

void DataFileWriter::AddCustomChunk(const std::string& tag, const std::vector<uint8_t>& body,
                                    const std::string& afterTag) {
  custom_.push_back(CustomChunk{tag, body, afterTag});
}

// One run of DataFileWriter::Build.
class DataFileBuild {
 public:
  explicit DataFileBuild(const DataFileWriter& w) : w_(w) {}

  bool Run(std::vector<uint8_t>& out, std::string* error, DataFileLayout* layout);

 private:
  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }
  uint8_t Version() const { return w_.header_.formatVersion; }

  // Texts.
  uint32_t StringId(const std::string& text);
  void Text(const std::string& text) { sink_.Ref(RefKind::Text, StringId(text)); }
  void Text(const OptText& text) {
    if (text) Text(*text);
    else sink_.U32(0);
  }
  void Bool(bool v) { sink_.U32(v ? 1 : 0); }
  bool PageRef(int32_t index, const char* what);

  // A list of `count` offsets, patched as the entries are written.
  struct List {
    size_t first = 0;
  };
  List BeginList(size_t count);
  void SetListEntry(const List& list, size_t i) {
    sink_.PatchU32(list.first + 4 * i, sink_.Here());
  }
  bool WriteActionList(const std::vector<int32_t>& actions);

  template <typename T, typename Fn>
  bool WriteResourceList(const std::vector<std::optional<T>>& items, const char* tag, Fn writeOne);

  void PrepareIds();
  bool WriteChunk(const std::string& tag);
  bool WriteBody(const std::string& tag);
  bool WriteGEN8();
  bool WriteOPTN();
  bool WriteSPRT();
  bool WriteBGND();
  bool WritePATH();
  bool WriteEXTN();
  bool WriteExtensionFile(const ExtensionFile& file);
  bool WriteSCPT();
  bool WriteSOND();
  bool WriteAUDO();
  bool WriteAGRP();
  bool WriteSHDR();
  bool WriteFONT();
  bool WriteTMLN();
  bool WriteOBJT();
  bool WriteROOM();
  void WriteRoomBackground(const RoomBackground& b);
  void WriteTile(const RoomTile& t, int32_t id);
  void WriteLayers(const Room& r);
  bool WriteTPAG();
  bool WriteCODE();
  bool WriteVARI();
  bool WriteFUNC();
  bool WriteSTRG();
  bool WriteTXTR();
  bool ResolveReferences();
  bool LinkOccurrences();
  std::vector<std::string> ChunkOrder() const;

  const DataFileWriter& w_;
  ByteSink sink_;
  DataFileLayout layout_;
  std::string error_;

  std::unordered_map<std::string, uint32_t> stringIds_;
  std::vector<std::string> strings_;
  std::vector<uint32_t> stringOffsets_;  // first character, once STRG is written
  bool stringsWritten_ = false;
  std::vector<uint32_t> pageOffsets_;
  bool pagesWritten_ = false;
  bool codeWritten_ = false;

  // Occurrence chains, linked once the code is in place.
  struct Chain {
    size_t firstAt;  // the record's first-occurrence word
    const std::vector<Occurrence>* occurrences;
    bool variable;
  };
  std::vector<Chain> chains_;

  std::vector<std::vector<int32_t>> instanceIds_;
  std::vector<std::vector<int32_t>> tileIds_;
  std::vector<int32_t> layerTileIds_;  // every layer tile of every room, in writing order
  size_t nextLayerTile_ = 0;
  int32_t lastInstanceId_ = kFirstInstanceId;
  int32_t lastTileId_ = kFirstTileId;
};

uint32_t DataFileBuild::StringId(const std::string& text) {
  auto it = stringIds_.find(text);
  if (it != stringIds_.end()) return it->second;
  uint32_t id = static_cast<uint32_t>(strings_.size());
  strings_.push_back(text);
  stringIds_.emplace(text, id);
  return id;
}

bool DataFileBuild::PageRef(int32_t index, const char* what) {
  if (index < 0) {
    sink_.U32(0);
    return true;
  }
  if (static_cast<size_t>(index) >= w_.pageEntries_.size())
    return Fail(std::string(what) + " refers to texture-page entry " + std::to_string(index) +
                ", which does not exist");
  sink_.Ref(RefKind::PageEntry, static_cast<uint32_t>(index));
  return true;
}

DataFileBuild::List DataFileBuild::BeginList(size_t count) {
  sink_.U32(static_cast<uint32_t>(count));
  List list{sink_.Size()};
  sink_.Zeros(4 * count);
  return list;
}

bool DataFileBuild::WriteActionList(const std::vector<int32_t>& actions) {
  List list = BeginList(actions.size());
  for (size_t i = 0; i < actions.size(); ++i) {
    SetListEntry(list, i);
    for (uint32_t word = 0; word < kActionRecordWords; ++word)
      sink_.I32(word == kActionCodeWord ? actions[i] : 0);
  }
  return true;
}

template <typename T, typename Fn>
bool DataFileBuild::WriteResourceList(const std::vector<std::optional<T>>& items, const char* tag,
                                      Fn writeOne) {
  std::vector<uint32_t>& offsets = layout_.entries[tag];
  offsets.assign(items.size(), 0);
  List list = BeginList(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) continue;
    sink_.Align(4);
    SetListEntry(list, i);
    offsets[i] = sink_.Here();
    if (!writeOne(*items[i], i)) return false;
  }
  return true;
}

// Numbers the room instances and tiles that were left at id 0 and works out
// the header's counters.
void DataFileBuild::PrepareIds() {
  int32_t maxInstance = kFirstInstanceId, maxTile = kFirstTileId;
  for (const auto& room : w_.rooms_) {
    if (!room) continue;
    for (const RoomInstance& inst : room->instances) maxInstance = std::max(maxInstance, inst.id);
    for (const RoomTile& tile : room->tiles) maxTile = std::max(maxTile, tile.id);
    for (const RoomLayer& layer : room->layers)
      for (const RoomTile& tile : layer.tiles) maxTile = std::max(maxTile, tile.id);
  }
  instanceIds_.resize(w_.rooms_.size());
  tileIds_.resize(w_.rooms_.size());
  for (size_t r = 0; r < w_.rooms_.size(); ++r) {
    if (!w_.rooms_[r]) continue;
    for (const RoomInstance& inst : w_.rooms_[r]->instances)
      instanceIds_[r].push_back(inst.id != 0 ? inst.id : ++maxInstance);
    for (const RoomTile& tile : w_.rooms_[r]->tiles)
      tileIds_[r].push_back(tile.id != 0 ? tile.id : ++maxTile);
    for (const RoomLayer& layer : w_.rooms_[r]->layers)
      for (const RoomTile& tile : layer.tiles)
        layerTileIds_.push_back(tile.id != 0 ? tile.id : ++maxTile);
  }
  lastInstanceId_ = w_.header_.lastInstanceId.value_or(maxInstance);
  lastTileId_ = w_.header_.lastTileId.value_or(maxTile);
}

std::vector<std::string> DataFileBuild::ChunkOrder() const {
  std::vector<std::string> order = w_.order_ ? *w_.order_ : StandardChunkOrder();
  for (const auto& c : w_.custom_) {
    if (std::find(order.begin(), order.end(), c.tag) != order.end()) continue;
    auto after = c.afterTag.empty() ? order.end() : std::find(order.begin(), order.end(), c.afterTag);
    if (after == order.end()) order.push_back(c.tag);
    else order.insert(after + 1, c.tag);
  }
  std::vector<std::string> kept;
  for (const std::string& tag : order)
    if (std::find(w_.omitted_.begin(), w_.omitted_.end(), tag) == w_.omitted_.end())
      kept.push_back(tag);
  return kept;
}

bool DataFileBuild::Run(std::vector<uint8_t>& out, std::string* error, DataFileLayout* layout) {
  out.clear();
  PrepareIds();
  for (const std::string& s : w_.extraStrings_) StringId(s);

  sink_.Tag("FORM");
  sink_.U32(0);
  bool ok = true;
  for (const std::string& tag : ChunkOrder()) {
    if (tag.size() != 4) {
      ok = Fail("chunk tag \"" + tag + "\" is not four characters long");
      break;
    }
    if (!WriteChunk(tag)) {
      ok = false;
      break;
    }
  }
  ok = ok && LinkOccurrences() && ResolveReferences();
  if (ok && sink_.Size() > std::numeric_limits<uint32_t>::max())
    ok = Fail("the data file would exceed 4 GiB");
  if (!ok) {
    if (error) *error = error_;
    return false;
  }
  sink_.PatchU32(4, static_cast<uint32_t>(sink_.Size() - 8));
  out = std::move(sink_.Bytes());
  if (layout) *layout = std::move(layout_);
  return true;
}

bool DataFileBuild::WriteChunk(const std::string& tag) {
  size_t start = sink_.Size();
  sink_.Tag(tag.c_str());
  size_t lengthAt = sink_.ReserveU32();
  size_t bodyStart = sink_.Size();

  auto overrideIt = w_.bodyOverrides_.find(tag);
  auto customIt = std::find_if(w_.custom_.begin(), w_.custom_.end(),
                               [&](const auto& c) { return c.tag == tag; });
  if (overrideIt != w_.bodyOverrides_.end()) {
    sink_.Raw(overrideIt->second.data(), overrideIt->second.size());
  } else if (customIt != w_.custom_.end()) {
    sink_.Raw(customIt->body.data(), customIt->body.size());
  } else {
    if (!WriteBody(tag)) return false;
    sink_.Align(4);
  }
  size_t length = sink_.Size() - bodyStart;
  if (length > std::numeric_limits<uint32_t>::max()) return Fail("chunk " + tag + " is too long");
  sink_.PatchU32(lengthAt, static_cast<uint32_t>(length));
  layout_.chunks.push_back(ChunkPlace{tag, static_cast<uint32_t>(start),
                                      static_cast<uint32_t>(bodyStart), static_cast<uint32_t>(length)});
  return true;
}

bool DataFileBuild::WriteBody(const std::string& tag) {
  for (const char* empty : kEmptyChunks)
    if (tag == empty) return true;
  if (tag == "GEN8") return WriteGEN8();
  if (tag == "OPTN") return WriteOPTN();
  if (tag == "SPRT") return WriteSPRT();
  if (tag == "BGND") return WriteBGND();
  if (tag == "PATH") return WritePATH();
  if (tag == "EXTN") return WriteEXTN();
  if (tag == "SCPT") return WriteSCPT();
  if (tag == "SOND") return WriteSOND();
  if (tag == "AUDO") return WriteAUDO();
  if (tag == "AGRP") return WriteAGRP();
  if (tag == "SHDR") return WriteSHDR();
  if (tag == "FONT") return WriteFONT();
  if (tag == "TMLN") return WriteTMLN();
  if (tag == "OBJT") return WriteOBJT();
  if (tag == "ROOM") return WriteROOM();
  if (tag == "TPAG") return WriteTPAG();
  if (tag == "CODE") return WriteCODE();
  if (tag == "VARI") return WriteVARI();
  if (tag == "FUNC") return WriteFUNC();
  if (tag == "STRG") return WriteSTRG();
  if (tag == "TXTR") return WriteTXTR();
  return Fail("chunk " + tag + " has no body: give one with SetChunkBody or AddCustomChunk");
}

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

  size_t orderAt = start + RoomOrderPosition(h.formatVersion);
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
  sink_.U32(kOptionsMarker);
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

bool DataFileBuild::WriteSPRT() {
  return WriteResourceList(w_.sprites_, "SPRT", [&](const Sprite& s, size_t) {
    Text(s.name);
    sink_.I32(s.width);
    sink_.I32(s.height);
    sink_.I32(s.bboxLeft);
    sink_.I32(s.bboxRight);
    sink_.I32(s.bboxBottom);
    sink_.I32(s.bboxTop);
    Bool(s.transparent);
    Bool(s.smooth);
    Bool(s.preload);
    sink_.I32(s.bboxMode);
    Bool(s.precise);
    sink_.I32(s.originX);
    sink_.I32(s.originY);
    if (s.specialKind) {
      sink_.I32(-1);
      sink_.U32(0);
      sink_.U32(*s.specialKind);
      sink_.U32(0);
      sink_.Raw(s.specialData.data(), s.specialData.size());
      return true;
    }
    sink_.U32(static_cast<uint32_t>(s.frames.size()));
    for (int32_t frame : s.frames)
      if (!PageRef(frame, ("sprite " + s.name).c_str())) return false;
    sink_.U32(static_cast<uint32_t>(s.masks.size()));
    if (s.width < 0 || s.height < 0)
      return Fail("sprite " + s.name + " has a negative size");
    size_t w = static_cast<size_t>(s.width), h = static_cast<size_t>(s.height);
    size_t rowBytes = (w + 7) / 8;
    for (const std::vector<uint8_t>& mask : s.masks) {
      if (mask.size() != w * h)
        return Fail("a mask of sprite " + s.name + " is not width x height bytes");
      for (size_t y = 0; y < h; ++y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (size_t x = 0; x < w; ++x)
          if (mask[y * w + x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        sink_.Raw(row.data(), row.size());
      }
    }
    return true;
  });
}

bool DataFileBuild::WriteBGND() {
  return WriteResourceList(w_.backgrounds_, "BGND", [&](const Background& b, size_t) {
    Text(b.name);
    Bool(b.transparent);
    Bool(b.smooth);
    Bool(b.preload);
    return PageRef(b.pageEntry, ("background " + b.name).c_str());
  });
}

bool DataFileBuild::WritePATH() {
  return WriteResourceList(w_.paths_, "PATH", [&](const Path& p, size_t) {
    Text(p.name);
    sink_.I32(p.kind);
    Bool(p.closed);
    sink_.I32(p.precision);
    sink_.U32(static_cast<uint32_t>(p.points.size()));
    for (const PathPoint& pt : p.points) {
      sink_.F32(pt.x);
      sink_.F32(pt.y);
      sink_.F32(pt.speed);
    }
    return true;
  });
}

bool DataFileBuild::WriteEXTN() {
  if (w_.extensions_.empty()) return true;
  return WriteResourceList(w_.extensions_, "EXTN", [&](const ExtensionPackage& p, size_t) {
    Text(p.name);
    Text(p.secondText);
    Text(p.thirdText);
    List files = BeginList(p.files.size());
    for (size_t j = 0; j < p.files.size(); ++j) {
      if (!p.files[j]) continue;
      SetListEntry(files, j);
      if (!WriteExtensionFile(*p.files[j])) return false;
    }
    return true;
  });
}

bool DataFileBuild::WriteExtensionFile(const ExtensionFile& file) {
  Text(file.fileName);
  Text(file.finalFunction);
  Text(file.initFunction);
  sink_.I32(file.kind);
  List functions = BeginList(file.functions.size());
  for (size_t k = 0; k < file.functions.size(); ++k) {
    if (!file.functions[k]) continue;
    const ExtensionFunction& f = *file.functions[k];
    SetListEntry(functions, k);
    Text(f.name);
    sink_.I32(f.id);
    sink_.I32(f.kind);
    sink_.I32(f.resultType);
    Text(f.externalName);
    sink_.U32(static_cast<uint32_t>(f.argumentTypes.size()));
    for (int32_t type : f.argumentTypes) sink_.I32(type);
  }
  return true;
}

bool DataFileBuild::WriteSCPT() {
  return WriteResourceList(w_.scripts_, "SCPT", [&](const Script& s, size_t) {
    Text(s.name);
    sink_.I32(s.codeIndex);
    return true;
  });
}

bool DataFileBuild::WriteSOND() {
  if (w_.sounds_.empty()) return true;
  return WriteResourceList(w_.sounds_, "SOND", [&](const Sound& s, size_t) {
    Text(s.name);
    sink_.I32(s.kind);
    Text(s.extension);
    Text(s.fileName);
    sink_.I32(s.effects);
    sink_.F32(s.volume);
    sink_.F32(s.pan);
    sink_.U32(s.preload);
    sink_.I32(s.audioIndex);
    return true;
  });
}

bool DataFileBuild::WriteAUDO() {
  if (w_.waves_.empty()) return true;
  return WriteResourceList(w_.waves_, "AUDO", [&](const std::vector<uint8_t>& bytes, size_t) {
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) return Fail("an AUDO entry exceeds 4 GiB");
    sink_.U32(static_cast<uint32_t>(bytes.size()));
    sink_.Raw(bytes.data(), bytes.size());
    return true;
  });
}

bool DataFileBuild::WriteAGRP() {
  if (w_.audioGroups_.empty()) return true;
  std::vector<std::optional<std::string>> names(w_.audioGroups_.begin(), w_.audioGroups_.end());
  return WriteResourceList(names, "AGRP", [&](const std::string& name, size_t) {
    Text(name);
    return true;
  });
}

bool DataFileBuild::WriteSHDR() {
  return WriteResourceList(w_.shaders_, "SHDR", [&](const Shader& s, size_t) {
    Text(s.name);
    sink_.U32(s.extension ? (s.type | 0x80000000u) : (s.type & 0x7FFFFFFFu));
    Text(s.glslEsVertex);
    Text(s.glslEsFragment);
    Text(s.glslVertex);
    Text(s.glslFragment);
    Text(s.hlsl9Vertex);
    Text(s.hlsl9Fragment);
    Text(s.hlsl11Vertex);
    Text(s.hlsl11Fragment);
    sink_.U32(static_cast<uint32_t>(s.attributes.size()));
    for (const std::string& a : s.attributes) Text(a);
    if (!s.extension) return true;
    sink_.U32(s.extensionVersion);
    // Data blocks follow the entry's words; their offsets are patched in.
    std::vector<std::pair<size_t, const std::vector<uint8_t>*>> blocks;
    if (s.extensionVersion >= 1) {
      for (const ShaderBlob& blob : s.blobs) {
        size_t at = sink_.ReserveU32();
        if (!blob.data.empty()) blocks.emplace_back(at, &blob.data);
        sink_.U32(blob.data.empty() ? blob.size : static_cast<uint32_t>(blob.data.size()));
      }
    }
    if (s.extensionVersion >= 2) {
      for (const std::vector<uint8_t>& extra : s.extraData) {
        size_t at = sink_.ReserveU32();
        if (!extra.empty()) blocks.emplace_back(at, &extra);
        sink_.U32(0);
      }
    }
    for (const auto& [at, data] : blocks) {
      sink_.Align(4);
      sink_.PatchU32(at, sink_.Here());
      sink_.Raw(data->data(), data->size());
    }
    return true;
  });
}

bool DataFileBuild::WriteFONT() {
  bool ok = WriteResourceList(w_.fonts_, "FONT", [&](const Font& f, size_t) {
    Text(f.name);
    Text(f.faceName);
    sink_.I32(f.size);
    Bool(f.bold);
    Bool(f.italic);
    uint32_t antialiasByte = f.antialias < 0 ? 0 : static_cast<uint32_t>((f.antialias + 1) & 0xFF);
    sink_.U32(static_cast<uint32_t>(f.first) | (static_cast<uint32_t>(f.charset) << 16) |
              (antialiasByte << 24));
    sink_.U32(f.last);
    if (!PageRef(f.pageEntry, ("font " + f.name).c_str())) return false;
    sink_.F32(f.scaleX);
    sink_.F32(f.scaleY);
    std::vector<FontGlyph> glyphs = f.glyphs;
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    List list = BeginList(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
      SetListEntry(list, i);
      const FontGlyph& g = glyphs[i];
      sink_.U16(g.character);
      sink_.I16(g.x);
      sink_.I16(g.y);
      sink_.I16(g.width);
      sink_.I16(g.height);
      sink_.I16(g.shift);
      sink_.I16(g.offset);
      sink_.U16(g.kerningCount);
    }
    return true;
  });
  if (!ok) return false;
  // The character table is the chunk's last 512 bytes.
  sink_.Align(4);
  for (size_t i = 0; i < kFontCharTableEntries; ++i)
    sink_.U16(i < w_.fontCharTable_.size() ? w_.fontCharTable_[i] : 0);
  return true;
}

bool DataFileBuild::WriteTMLN() {
  return WriteResourceList(w_.timeLines_, "TMLN", [&](const TimeLine& t, size_t) {
    Text(t.name);
    sink_.U32(static_cast<uint32_t>(t.moments.size()));
    std::vector<size_t> listAt;
    for (const TimeLineMoment& m : t.moments) {
      sink_.I32(m.time);
      listAt.push_back(sink_.ReserveU32());
    }
    for (size_t i = 0; i < t.moments.size(); ++i) {
      sink_.PatchU32(listAt[i], sink_.Here());
      WriteActionList(t.moments[i].actions);
    }
    return true;
  });
}

bool DataFileBuild::WriteOBJT() {
  const uint8_t version = Version();
  return WriteResourceList(w_.objects_, "OBJT", [&](const GameObject& o, size_t) {
    Text(o.name);
    sink_.I32(o.sprite);
    Bool(o.visible);
    Bool(o.solid);
    sink_.I32(o.depth);
    Bool(o.persistent);
    sink_.I32(o.parent);
    sink_.I32(o.mask);
    if (version > 5) {
      Bool(o.usesPhysics);
      Bool(o.sensor);
      sink_.I32(o.shapeKind);
      sink_.F32(o.density);
      sink_.F32(o.restitution);
      sink_.I32(o.collisionGroup);
      sink_.F32(o.linearDamping);
      sink_.F32(o.angularDamping);
      sink_.U32(static_cast<uint32_t>(o.points.size()));
      if (version >= 9) {
        sink_.F32(o.friction);
        Bool(o.awake);
        Bool(o.kinematic);
      }
      for (const PhysicsPoint& p : o.points) {
        sink_.F32(p.x);
        sink_.F32(p.y);
      }
    }
    for (const ObjectEvent& e : o.events)
      if (e.type >= kEventTypeCount)
        return Fail("object " + o.name + " has an event of type " + std::to_string(e.type));
    List table = BeginList(kEventTypeCount);
    for (uint32_t type = 0; type < kEventTypeCount; ++type) {
      std::vector<const ObjectEvent*> events;
      for (const ObjectEvent& e : o.events)
        if (e.type == type) events.push_back(&e);
      SetListEntry(table, type);
      List list = BeginList(events.size());
      for (size_t i = 0; i < events.size(); ++i) {
        SetListEntry(list, i);
        sink_.U32(events[i]->subtype);
        WriteActionList(events[i]->actions);
      }
    }
    return true;
  });
}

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
    size_t layersAt = r.recordVersion >= 2 ? sink_.ReserveU32() : 0;  // 0: no layers
    if (!r.layers.empty() && r.recordVersion < 2)
      return Fail("room " + r.name + " has layers but a record version below 2");

    sink_.PatchU32(backgroundsAt, sink_.Here());
    List list = BeginList(kRoomBackgroundCount);
    for (size_t i = 0; i < kRoomBackgroundCount; ++i) {
      RoomBackground b = i < r.backgrounds.size() ? r.backgrounds[i] : RoomBackground{};
      SetListEntry(list, i);
      WriteRoomBackground(b);
    }
    sink_.PatchU32(viewsAt, sink_.Here());
    list = BeginList(kRoomViewCount);
    for (size_t i = 0; i < kRoomViewCount; ++i) {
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
    if (r.recordVersion >= 2 && !r.layers.empty()) {
      sink_.PatchU32(layersAt, sink_.Here());
      WriteLayers(r);
    }
    return true;
  });
}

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

void DataFileBuild::WriteTile(const RoomTile& t, int32_t id) {
  for (int32_t value : {t.x, t.y, t.background, t.sourceX, t.sourceY, t.width, t.height, t.depth, id})
    sink_.I32(value);
  sink_.F32(t.scaleX);
  sink_.F32(t.scaleY);
  sink_.U32(t.colour);
}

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
      for (int32_t id : layer.instanceIds) sink_.I32(id);
    } else if (layer.type == kLayerTiles) {
      size_t listAt = sink_.ReserveU32();
      sink_.PatchU32(listAt, sink_.Here());
      List tiles = BeginList(layer.tiles.size());
      for (size_t t = 0; t < layer.tiles.size(); ++t) {
        SetListEntry(tiles, t);
        WriteTile(layer.tiles[t], layerTileIds_[nextLayerTile_++]);
      }
    }
  }
}

bool DataFileBuild::WriteTPAG() {
  std::vector<uint32_t>& offsets = layout_.entries["TPAG"];
  List list = BeginList(w_.pageEntries_.size());
  for (size_t i = 0; i < w_.pageEntries_.size(); ++i) {
    const TexturePageEntry& e = w_.pageEntries_[i];
    sink_.Align(4);
    SetListEntry(list, i);
    offsets.push_back(sink_.Here());
    for (int16_t v : {e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.offsetX, e.offsetY,
                      e.cropWidth, e.cropHeight, e.fullWidth, e.fullHeight, e.page})
      sink_.I16(v);
  }
  pageOffsets_ = offsets;
  pagesWritten_ = true;
  return true;
}

bool DataFileBuild::WriteCODE() {
  std::vector<uint32_t>& records = layout_.entries["CODE"];
  layout_.bytecodeOffsets.assign(w_.code_.size(), 0);
  List list = BeginList(w_.code_.size());
  if (IsNewFormat(Version())) {
    std::vector<size_t> relativeAt;
    for (size_t i = 0; i < w_.code_.size(); ++i) {
      const CodeEntry& c = w_.code_[i];
      SetListEntry(list, i);
      records.push_back(sink_.Here());
      Text(c.name);
      sink_.U32(static_cast<uint32_t>(c.bytecode.size()));
      sink_.U16(c.localCount);
      sink_.U16(c.argumentCount);
      relativeAt.push_back(sink_.ReserveU32());
      sink_.I32(c.entryOffset);
    }
    for (size_t i = 0; i < w_.code_.size(); ++i) {
      const CodeEntry& c = w_.code_[i];
      sink_.Align(4);
      size_t at = sink_.Size();
      // Relative to the offset field's own position.
      sink_.PatchU32(relativeAt[i], static_cast<uint32_t>(at - relativeAt[i]));
      if (!c.bytecode.empty()) layout_.bytecodeOffsets[i] = static_cast<uint32_t>(at);
      sink_.Raw(c.bytecode.data(), c.bytecode.size());
    }
  } else {
    for (size_t i = 0; i < w_.code_.size(); ++i) {
      const CodeEntry& c = w_.code_[i];
      sink_.Align(4);
      SetListEntry(list, i);
      records.push_back(sink_.Here());
      Text(c.name);
      sink_.U32(static_cast<uint32_t>(c.bytecode.size()));
      if (!c.bytecode.empty()) layout_.bytecodeOffsets[i] = sink_.Here();
      sink_.Raw(c.bytecode.data(), c.bytecode.size());
    }
  }
  codeWritten_ = true;
  return true;
}

bool DataFileBuild::WriteVARI() {
  const bool newFormat = IsNewFormat(Version());
  if (newFormat) {
    const VariableCounts& given = w_.variableCounts_;
    uint32_t globals = 0, instances = 0, locals = 0;
    for (const VariableRef& v : w_.variables_) {
      if (v.id < 0) continue;
      uint32_t needed = static_cast<uint32_t>(v.id) + 1;
      if (v.scope == kScopeGlobal) globals = std::max(globals, needed);
      if (v.scope == kScopeInstance) instances = std::max(instances, needed);
    }
    for (const CodeEntry& c : w_.code_) locals = std::max(locals, static_cast<uint32_t>(c.locals.size()));
    sink_.U32(given.globals.value_or(globals));
    sink_.U32(given.instances.value_or(instances));
    sink_.U32(given.locals.value_or(locals));
  }
  for (const VariableRef& v : w_.variables_) {
    Text(v.name);
    if (newFormat) {
      sink_.I32(v.scope);
      sink_.I32(v.id);
    }
    sink_.U32(static_cast<uint32_t>(v.occurrences.size()));
    chains_.push_back(Chain{sink_.ReserveU32(), &v.occurrences, true});
  }
  return true;
}

bool DataFileBuild::WriteFUNC() {
  const bool newFormat = IsNewFormat(Version());
  if (newFormat) sink_.U32(static_cast<uint32_t>(w_.functions_.size()));
  for (const FunctionRef& f : w_.functions_) {
    Text(f.name);
    sink_.U32(static_cast<uint32_t>(f.occurrences.size()));
    chains_.push_back(Chain{sink_.ReserveU32(), &f.occurrences, false});
  }
  if (!newFormat) return true;
  // Local-variable name tables: the number of tables, then per code entry
  // with locals {u32 local count, code name, count × {u32 index, name}}.
  uint32_t tables = 0;
  for (const CodeEntry& c : w_.code_)
    if (!c.locals.empty()) ++tables;
  sink_.U32(tables);
  for (const CodeEntry& c : w_.code_) {
    if (c.locals.empty()) continue;
    sink_.U32(static_cast<uint32_t>(c.locals.size()));
    Text(c.name);
    for (size_t i = 0; i < c.locals.size(); ++i) {
      sink_.U32(static_cast<uint32_t>(i));
      Text(c.locals[i]);
    }
  }
  return true;
}

bool DataFileBuild::WriteSTRG() {
  // Every text referenced so far plus those of the chunks still to come must
  // be known now: the later chunks (TXTR, AUDO) hold no texts, and texts
  // first met after this point are reported by ResolveReferences.
  List list = BeginList(strings_.size());
  stringOffsets_.assign(strings_.size(), 0);
  for (size_t i = 0; i < strings_.size(); ++i) {
    sink_.Align(4);
    SetListEntry(list, i);
    sink_.U32(static_cast<uint32_t>(strings_[i].size()));
    stringOffsets_[i] = sink_.Here();
    layout_.textOffsets.emplace(strings_[i], sink_.Here());
    layout_.textIndices.emplace(strings_[i], static_cast<int32_t>(i));
    sink_.Raw(strings_[i].data(), strings_[i].size());
    sink_.U8(0);
  }
  stringsWritten_ = true;
  return true;
}

bool DataFileBuild::WriteTXTR() {
  std::vector<uint32_t>& records = layout_.entries["TXTR"];
  List list = BeginList(w_.pages_.size());
  std::vector<size_t> dataAt;
  for (size_t i = 0; i < w_.pages_.size(); ++i) {
    SetListEntry(list, i);
    records.push_back(sink_.Here());
    sink_.U32(w_.pages_[i].flags);
    dataAt.push_back(sink_.ReserveU32());
  }
  for (size_t i = 0; i < w_.pages_.size(); ++i) {
    sink_.Align(kPngAlignment);
    sink_.PatchU32(dataAt[i], sink_.Here());
    layout_.pngOffsets.push_back(sink_.Here());
    sink_.Raw(w_.pages_[i].png.data(), w_.pages_[i].png.size());
  }
  return true;
}

bool DataFileBuild::LinkOccurrences() {
  for (const Chain& chain : chains_) {
    const std::vector<Occurrence>& occ = *chain.occurrences;
    if (occ.empty()) continue;
    if (!codeWritten_) return Fail("variable or function occurrences need the CODE chunk");
    std::vector<uint32_t> at;
    for (const Occurrence& o : occ) {
      if (o.codeIndex >= w_.code_.size())
        return Fail("an occurrence refers to code entry " + std::to_string(o.codeIndex) +
                    ", which does not exist");
      const CodeEntry& c = w_.code_[o.codeIndex];
      if (static_cast<uint64_t>(o.offset) + 8 > c.bytecode.size())
        return Fail("an occurrence at " + std::to_string(o.offset) + " lies outside the bytecode of " +
                    c.name);
      at.push_back(layout_.bytecodeOffsets[o.codeIndex] + o.offset);
    }
    sink_.PatchU32(chain.firstAt, at[0]);
    for (size_t i = 0; i < at.size(); ++i) {
      int64_t distance = i + 1 < at.size() ? static_cast<int64_t>(at[i + 1]) - at[i] : 0;
      size_t link = at[i] + 4;
      uint32_t old = sink_.ReadU32(link);
      if (chain.variable) {
        // The loader keeps the top bits and follows a signed 28-bit (29-bit
        // before format 15) distance.
        const int bits = IsNewFormat(Version()) ? 28 : 29;
        const int64_t limit = int64_t{1} << (bits - 1);
        if (distance < -limit || distance >= limit)
          return Fail("variable occurrences lie too far apart to be chained");
        const uint32_t mask = (1u << bits) - 1;
        const uint32_t keep = IsNewFormat(Version()) ? 0xF0000000u : 0xE0000000u;
        sink_.PatchU32(link, (old & keep) | (static_cast<uint32_t>(distance) & mask));
      } else {
        sink_.PatchU32(link, static_cast<uint32_t>(static_cast<int32_t>(distance)));
      }
    }
  }
  return true;
}

bool DataFileBuild::ResolveReferences() {
  for (const PendingRef& ref : sink_.Pending()) {
    uint32_t value = 0;
    switch (ref.kind) {
      case RefKind::Text:
        if (!stringsWritten_ || ref.index >= stringOffsets_.size())
          return Fail("the text \"" + strings_[ref.index] + "\" is referenced but the STRG chunk " +
                      "does not hold it (omitted or written before the reference)");
        value = stringOffsets_[ref.index];
        break;
      case RefKind::PageEntry:
        if (!pagesWritten_)
          return Fail("texture-page entries are referenced but the TPAG chunk is not written");
        value = pageOffsets_[ref.index];
        break;
    }
    if (ref.at + 4 > std::numeric_limits<uint32_t>::max()) return Fail("the data file would exceed 4 GiB");
    sink_.PatchU32(ref.at, value);
  }
  return true;
}

bool DataFileWriter::Build(std::vector<uint8_t>& out, std::string* error, DataFileLayout* layout) const {
  DataFileBuild build(*this);
  return build.Run(out, error, layout);
}

int32_t DataFileWriter::ResourceIndex(const std::string& name) const {
  for (const int32_t index :
       {IndexOf(objects_, name), IndexOf(sprites_, name), IndexOf(sounds_, name), IndexOf(backgrounds_, name),
        IndexOf(paths_, name), IndexOf(fonts_, name), IndexOf(timeLines_, name), IndexOf(scripts_, name),
        IndexOf(rooms_, name), IndexOf(shaders_, name)})
    if (index >= 0) return index;
  return -1;
}

int32_t DataFileWriter::AddAudioGroup(const std::string& name) {
  audioGroups_.push_back(name);
  groupWaves_.emplace_back();
  return static_cast<int32_t>(audioGroups_.size() - 1);
}

int32_t DataFileWriter::AddGroupWave(int32_t group, const std::vector<uint8_t>& bytes) {
  if (group < 1 || static_cast<size_t>(group) >= groupWaves_.size()) return -1;
  std::vector<std::vector<uint8_t>>& waves = groupWaves_[static_cast<size_t>(group)];
  waves.push_back(bytes);
  return static_cast<int32_t>(waves.size() - 1);
}

std::string DataFileWriter::AudioGroupFileName(int32_t group) {
  return "audiogroup" + std::to_string(group) + ".dat";
}

bool DataFileWriter::BuildAudioGroupFile(int32_t group, std::vector<uint8_t>& out, std::string* error) const {
  out.clear();
  if (group < 1 || static_cast<size_t>(group) >= groupWaves_.size()) {
    if (error) *error = "no audio group " + std::to_string(group);
    return false;
  }
  const std::vector<std::vector<uint8_t>>& waves = groupWaves_[static_cast<size_t>(group)];
  ByteSink sink;
  sink.Raw("FORM", 4);
  sink.U32(0);
  sink.Raw("AUDO", 4);
  const size_t chunkLengthAt = sink.Size();
  sink.U32(0);
  sink.U32(static_cast<uint32_t>(waves.size()));
  const size_t list = sink.Size();
  sink.Zeros(4 * waves.size());
  for (size_t i = 0; i < waves.size(); ++i) {
    if (waves[i].size() > std::numeric_limits<uint32_t>::max() - sink.Size()) {
      if (error) *error = "an entry of audio group " + std::to_string(group) + " exceeds 4 GiB";
      return false;
    }
    sink.Align(4);
    sink.PatchU32(list + 4 * i, sink.Here());
    sink.U32(static_cast<uint32_t>(waves[i].size()));
    sink.Raw(waves[i].data(), waves[i].size());
  }
  sink.Align(4);
  sink.PatchU32(chunkLengthAt, static_cast<uint32_t>(sink.Size() - chunkLengthAt - 4));
  sink.PatchU32(4, static_cast<uint32_t>(sink.Size() - 8));
  out = sink.Bytes();
  return true;
}

bool DataFileWriter::WriteAudioGroupFiles(const std::string& folder, std::string* error) const {
  for (size_t g = 1; g < groupWaves_.size(); ++g) {
    std::vector<uint8_t> bytes;
    if (!BuildAudioGroupFile(static_cast<int32_t>(g), bytes, error)) return false;
    if (!WriteBytesToFile(folder + "/" + AudioGroupFileName(static_cast<int32_t>(g)), bytes, error)) return false;
  }
  return true;
}

bool DataFileWriter::WriteFile(const std::string& path, std::string* error, DataFileLayout* layout) const {
  std::vector<uint8_t> bytes;
  if (!Build(bytes, error, layout)) return false;
  return WriteBytesToFile(path, bytes, error);
}

}  // namespace kwdata
