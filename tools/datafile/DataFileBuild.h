// Internal to the data-file writer: one run of DataFileWriter::Build. The walk
// over the chunks lives in DataFileWriter.cpp, the chunk bodies in one file per
// family of chunks, as the runner's loader reads them:
//   DataFileWriterHeader.cpp      GEN8 OPTN
//   DataFileWriterCode.cpp        CODE VARI FUNC, and the occurrence chains
//   DataFileWriterStrings.cpp     STRG
//   DataFileWriterGraphics.cpp    TPAG TXTR FONT SHDR
//   DataFileWriterSprites.cpp     SPRT BGND PATH
//   DataFileWriterAudio.cpp       SOND AUDO AGRP, and the audio-group files
//   DataFileWriterExtensions.cpp  EXTN
//   DataFileWriterObjects.cpp     SCPT TMLN OBJT
//   DataFileWriterRooms.cpp       ROOM, and the numbering of instances and tiles
// The helpers they share (text ids, texture-page references, offset lists) are in
// DataFileBuild.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/datafile/ByteSink.h"
#include "tools/datafile/DataFileWriter.h"

namespace kwdata {

constexpr int32_t kFirstInstanceId = 100000;
constexpr int32_t kFirstTileId = 10000000;
constexpr size_t kFontCharTableEntries = 256;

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

}  // namespace kwdata
