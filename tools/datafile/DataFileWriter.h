// DataFileWriter: collects a game's resources and writes them as a "FORM"
// data file in the chunk order the runner's loader walks:
// GEN8 OPTN EXTN SOND AGRP SPRT BGND PATH SCPT SHDR FONT TMLN OBJT ROOM DAFL
// TPAG CODE VARI FUNC STRG TXTR AUDO.
//
// All integers are little-endian; every reference is a 32-bit offset from the
// first byte of the file (0 = none). Texts live in STRG, each as a u32 byte
// length, the bytes and a terminating 0; references from resources point at
// the first character, the entries of the STRG list at the length word.
// Chunk bodies are padded to 4 bytes, PNG pages start on 128-byte boundaries.
// DAFL is written with no body (length 0), which the loader's walk logs and
// does not dispatch; so are EXTN, SOND, AGRP and AUDO while no extension
// package, no sound, no audio group and no wave was added. AUDO entries are a
// 32-bit byte count and the bytes.
// AGRP lists the audio groups, each entry the offset of its name. The sound
// files of audio groups other than group 0 live in files of their own,
// "audiogroup<n>.dat" (FORM, then an AUDO chunk whose offsets count from the
// start of that file).
//
// Resources are addressed by the index their Add call returns; empty slots are
// made with the AddEmpty... calls. Build reports problems (an occurrence
// outside its code entry, a missing texture-page entry, a mask of the wrong
// size, a text referenced after STRG, a file beyond 4 GiB) through its error
// text instead of writing a file the loader would misread. Code indexes,
// sprite, object and room indexes inside resources are written as given, so
// tests can make files with bad ones.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/datafile/DataFileTypes.h"

namespace kwdata {

// Where one chunk landed in the written file.
struct ChunkPlace {
  std::string tag;
  uint32_t offset = 0;      // of the tag
  uint32_t bodyOffset = 0;  // offset + 8
  uint32_t length = 0;      // body length
};

// Offsets of what Build wrote, for tests that inspect or damage a file.
struct DataFileLayout {
  std::vector<ChunkPlace> chunks;
  // First character of each string of the table.
  std::map<std::string, uint32_t> textOffsets;
  // Index of each string in the table, as code's push.s names it.
  std::map<std::string, int32_t> textIndices;
  // Per chunk tag, the offset of each listed entry in index order (0 for an
  // empty slot): "SPRT", "BGND", "PATH", "SCPT", "SHDR", "FONT", "TMLN",
  // "OBJT", "ROOM", "TPAG", "CODE" (records), "TXTR" (page records), "SOND",
  // "AUDO" (entries), "EXTN" (package records).
  std::map<std::string, std::vector<uint32_t>> entries;
  std::vector<uint32_t> bytecodeOffsets;  // per code entry; 0 without bytecode
  std::vector<uint32_t> pngOffsets;       // per texture page

  const ChunkPlace* Chunk(const std::string& tag) const;
  uint32_t Text(const std::string& text) const;  // 0 when absent
  int32_t TextIndex(const std::string& text) const;  // -1 when absent
  uint32_t Entry(const std::string& tag, size_t index) const;  // 0 when absent
};

// The standard chunk order.
const std::vector<std::string>& StandardChunkOrder();

// "ksc_Script_<name>" and "ksc_Object_<object>_<event>_<number>", the names
// under which the compiled application lists its code.
std::string ScriptCodeName(const std::string& script);
std::string EventCodeName(const std::string& object, uint32_t type, uint32_t subtype);

class DataFileWriter {
 public:
  DataFileWriter();

  // Header and options.
  GameHeader& Header() { return header_; }
  GameOptions& Options() { return options_; }

  // Strings: texts referenced by resources are added automatically; this adds
  // a text that nothing references (it still gets its STRG entry).
  void AddString(const std::string& text);

  // Code, variables and functions.
  int32_t AddCode(const CodeEntry& entry);
  int32_t AddCode(const std::string& name) { CodeEntry entry; entry.name = name; return AddCode(entry); }
  CodeEntry& Code(int32_t index) { return code_.at(static_cast<size_t>(index)); }
  size_t CodeCount() const { return code_.size(); }
  void AddVariable(const VariableRef& variable) { variables_.push_back(variable); }
  void AddFunction(const FunctionRef& function) { functions_.push_back(function); }
  VariableCounts& VariableTableCounts() { return variableCounts_; }

  // Resources; each Add answers the index.
  int32_t AddScript(const Script& script) { return Add(scripts_, script); }
  int32_t AddObject(const GameObject& object) { return Add(objects_, object); }
  int32_t AddRoom(const Room& room) { return Add(rooms_, room); }
  int32_t AddSprite(const Sprite& sprite) { return Add(sprites_, sprite); }
  int32_t AddBackground(const Background& background) { return Add(backgrounds_, background); }
  int32_t AddPath(const Path& path) { return Add(paths_, path); }
  int32_t AddFont(const Font& font) { return Add(fonts_, font); }
  int32_t AddShader(const Shader& shader) { return Add(shaders_, shader); }
  int32_t AddTimeLine(const TimeLine& timeLine) { return Add(timeLines_, timeLine); }
  int32_t AddSound(const Sound& sound) { return Add(sounds_, sound); }
  // An AUDO entry (a sound-file image); answers its audio index.
  int32_t AddWave(const std::vector<uint8_t>& bytes) { return Add(waves_, bytes); }
  int32_t AddExtensionPackage(const ExtensionPackage& package) { return Add(extensions_, package); }
  // An audio group (group 0, the data file's own AUDO list, comes first);
  // answers its index. A sound names its group in its `preload` word.
  int32_t AddAudioGroup(const std::string& name);
  // An entry of the file of audio group `group` (1 upward, added before);
  // answers its audio index in that file, -1 for a group not added.
  int32_t AddGroupWave(int32_t group, const std::vector<uint8_t>& bytes);
  int32_t AddPageEntry(const TexturePageEntry& entry);
  int32_t AddTexturePage(const TexturePage& page);

  // Empty slots (offset 0 in the chunk's list).
  int32_t AddEmptyScript() { return AddEmpty(scripts_); }
  int32_t AddEmptyObject() { return AddEmpty(objects_); }
  int32_t AddEmptyRoom() { return AddEmpty(rooms_); }
  int32_t AddEmptySprite() { return AddEmpty(sprites_); }
  int32_t AddEmptyBackground() { return AddEmpty(backgrounds_); }
  int32_t AddEmptyPath() { return AddEmpty(paths_); }
  int32_t AddEmptyFont() { return AddEmpty(fonts_); }
  int32_t AddEmptyShader() { return AddEmpty(shaders_); }
  int32_t AddEmptyTimeLine() { return AddEmpty(timeLines_); }
  int32_t AddEmptySound() { return AddEmpty(sounds_); }
  int32_t AddEmptyWave() { return AddEmpty(waves_); }
  int32_t AddEmptyExtensionPackage() { return AddEmpty(extensions_); }

  // Convenience: a script with a code entry of its own ("ksc_Script_<name>").
  int32_t AddScriptWithCode(const std::string& name);
  // Convenience: an event of `object` with a code entry of its own
  // ("ksc_Object_<object>_<event>_<number>"); answers the code index, or -1
  // (adding nothing) when `object` is not an object added before.
  int32_t AddEventWithCode(int32_t object, uint32_t type, uint32_t subtype);

  // The index of the resource of that name, looked for as a game looks a name up (objects,
  // sprites, sounds, backgrounds, paths, fonts, time lines, scripts, rooms, shaders: the first
  // match); -1 when no resource has it.
  int32_t ResourceIndex(const std::string& name) const;

  // Access to what was added; the index must name an added, non-empty slot.
  GameObject& Object(int32_t index) { return objects_.at(static_cast<size_t>(index)).value(); }
  Room& RoomAt(int32_t index) { return rooms_.at(static_cast<size_t>(index)).value(); }

  // The 256-entry character table at the end of the FONT chunk; by default
  // 0-127 map to themselves and 128-255 to '?'.
  void SetFontCharacterTable(const std::vector<uint16_t>& table) { fontCharTable_ = table; }

  // Chunk control, for files the loader must cope with.
  // Replaces the body of a chunk of the order (including the five empty
  // ones EXTN SOND AGRP DAFL AUDO) by the given bytes.
  void SetChunkBody(const std::string& tag, const std::vector<uint8_t>& body);
  // Leaves a chunk out.
  void OmitChunk(const std::string& tag);
  // Adds a chunk with an arbitrary tag and body after the chunk `afterTag`
  // (or at the end when `afterTag` is empty or absent).
  void AddCustomChunk(const std::string& tag, const std::vector<uint8_t>& body,
                      const std::string& afterTag = "");
  // Writes the chunks in this order instead (tags outside the standard list
  // must come from AddCustomChunk).
  void SetChunkOrder(const std::vector<std::string>& order) { order_ = order; }

  // Lays the file out. Answers false with a reason when a reference cannot be
  // written; `out` is then left empty.
  bool Build(std::vector<uint8_t>& out, std::string* error = nullptr,
             DataFileLayout* layout = nullptr) const;
  // Builds and writes the file through a temporary name.
  bool WriteFile(const std::string& path, std::string* error = nullptr,
                 DataFileLayout* layout = nullptr) const;
  // The audio-group file of group `group` (1 upward); false for a group not
  // added or an entry beyond 4 GiB.
  bool BuildAudioGroupFile(int32_t group, std::vector<uint8_t>& out, std::string* error = nullptr) const;
  // Writes "audiogroup<n>.dat" into `folder` for every group from 1 on.
  bool WriteAudioGroupFiles(const std::string& folder, std::string* error = nullptr) const;
  // The name of group `group`'s file.
  static std::string AudioGroupFileName(int32_t group);

 private:
  template <typename T>
  static int32_t Add(std::vector<std::optional<T>>& list, const T& item) {
    list.emplace_back(item);
    return static_cast<int32_t>(list.size() - 1);
  }
  template <typename T>
  static int32_t IndexOf(const std::vector<std::optional<T>>& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] && list[i]->name == name) return static_cast<int32_t>(i);
    return -1;
  }
  template <typename T>
  static int32_t AddEmpty(std::vector<std::optional<T>>& list) {
    list.emplace_back(std::nullopt);
    return static_cast<int32_t>(list.size() - 1);
  }

  friend class DataFileBuild;

  GameHeader header_;
  GameOptions options_;
  std::vector<std::string> extraStrings_;
  std::vector<CodeEntry> code_;
  std::vector<VariableRef> variables_;
  std::vector<FunctionRef> functions_;
  VariableCounts variableCounts_;
  std::vector<std::optional<Script>> scripts_;
  std::vector<std::optional<GameObject>> objects_;
  std::vector<std::optional<Room>> rooms_;
  std::vector<std::optional<Sprite>> sprites_;
  std::vector<std::optional<Background>> backgrounds_;
  std::vector<std::optional<Path>> paths_;
  std::vector<std::optional<Font>> fonts_;
  std::vector<std::optional<Shader>> shaders_;
  std::vector<std::optional<TimeLine>> timeLines_;
  std::vector<std::optional<Sound>> sounds_;
  std::vector<std::optional<std::vector<uint8_t>>> waves_;
  std::vector<std::optional<ExtensionPackage>> extensions_;
  std::vector<std::string> audioGroups_;
  std::vector<std::vector<std::vector<uint8_t>>> groupWaves_;  // per group
  std::vector<TexturePageEntry> pageEntries_;
  std::vector<TexturePage> pages_;
  std::vector<uint16_t> fontCharTable_;

  std::map<std::string, std::vector<uint8_t>> bodyOverrides_;
  std::vector<std::string> omitted_;
  struct CustomChunk {
    std::string tag;
    std::vector<uint8_t> body;
    std::string afterTag;
  };
  std::vector<CustomChunk> custom_;
  std::optional<std::vector<std::string>> order_;
};

}  // namespace kwdata
