/*
 * Collects resources into indexed lists and lays them out as one FORM file. Build hands the writer
 * to a fresh DataFileBuild, whose Run settles the chunk order and writes the chunks front to back,
 * recording each place in the layout. References may point at data written later, so they are kept
 * as pending and patched once all chunks are down; the FORM length comes last. WriteFile passes
 * the finished bytes to WriteBytesToFile, so a failed build touches no file on disk.
 */
#include "tools/datafile/DataFileWriter.h"

#include <algorithm>
#include <limits>

#include "tools/datafile/ByteSink.h"
#include "tools/datafile/DataFileBytes.h"
#include "tools/datafile/DataFileBuild.h"

namespace kwdata {

namespace {
namespace KW_LOCAL {

// Tags that WriteBody accepts without writing anything, which leaves a bare header of length 0.
const char* const kEmptyChunks[] = {"DAFL"};

}  // namespace KW_LOCAL
}  // namespace

// STRG has to follow every chunk that refers to texts, because ResolveReferences rejects a text
// that the written table does not hold.
const std::vector<std::string>& StandardChunkOrder() {
  static const std::vector<std::string> order = {
      "GEN8", "OPTN", "EXTN", "SOND", "AGRP", "SPRT", "BGND", "PATH", "SCPT", "SHDR", "FONT",
      "TMLN", "OBJT", "ROOM", "DAFL", "TPAG", "CODE", "VARI", "FUNC", "STRG", "TXTR", "AUDO"};
  return order;
}

std::string ScriptCodeName(const std::string& script) { return "ksc_Script_" + script; }

// Type 4, subtype 2 of object Door gives "ksc_Object_Door_Collision_2". A type outside the table
// falls back to its number, so type 14 gives "Event14".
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

// Answers -1 when absent because 0 is the index of a real string, whereas Text can use 0, which is
// never the offset of a text.
int32_t DataFileLayout::TextIndex(const std::string& text) const {
  auto it = textIndices.find(text);
  return it == textIndices.end() ? -1 : it->second;
}

// An unknown tag, an index past the end and an empty slot all answer 0, so the caller cannot tell
// them apart.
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

// The code entry goes in first because the script record stores its index.
int32_t DataFileWriter::AddScriptWithCode(const std::string& name) {
  int32_t code = AddCode(ScriptCodeName(name));
  return AddScript(Script{name, code});
}

// Each call appends a new event with a single action, even if the object already has one of the
// same type and subtype. The reference to the object stays valid through AddCode, which grows only
// the code list.
int32_t DataFileWriter::AddEventWithCode(int32_t object, uint32_t type, uint32_t subtype) {
  if (object < 0 || static_cast<size_t>(object) >= objects_.size() || !objects_[static_cast<size_t>(object)])
    return -1;
  GameObject& obj = *objects_[static_cast<size_t>(object)];
  int32_t code = AddCode(EventCodeName(obj.name, type, subtype));
  obj.events.push_back(ObjectEvent{type, subtype, {code}});
  return code;
}

// A second call for the same tag replaces the first body. The bytes are used only if the tag is in
// the final chunk order; this call does not add it there.
void DataFileWriter::SetChunkBody(const std::string& tag, const std::vector<uint8_t>& body) {
  bodyOverrides_[tag] = body;
}

void DataFileWriter::OmitChunk(const std::string& tag) { omitted_.push_back(tag); }

void DataFileWriter::AddCustomChunk(const std::string& tag, const std::vector<uint8_t>& body,
                                    const std::string& afterTag) {
  custom_.push_back(CustomChunk{tag, body, afterTag});
}

std::vector<std::string> DataFileBuild::ChunkOrder() const {
  std::vector<std::string> order = w_.order_ ? *w_.order_ : StandardChunkOrder();
  for (const auto& c : w_.custom_) {
    // A tag already in the order keeps its place and afterTag is ignored; WriteChunk still finds
    // the custom body by tag.
    if (std::find(order.begin(), order.end(), c.tag) != order.end()) continue;
    auto after = c.afterTag.empty() ? order.end() : std::find(order.begin(), order.end(), c.afterTag);
    if (after == order.end()) order.push_back(c.tag);
    else order.insert(after + 1, c.tag);
  }
  // Omitted tags are dropped only now, so a chunk that is left out can still serve as the anchor
  // for a custom one.
  std::vector<std::string> kept;
  for (const std::string& tag : order)
    if (std::find(w_.omitted_.begin(), w_.omitted_.end(), tag) == w_.omitted_.end())
      kept.push_back(tag);
  return kept;
}

bool DataFileBuild::Run(std::vector<uint8_t>& out, std::string* error, DataFileLayout* layout) {
  out.clear();
  PrepareIds();
  // Texts that nothing references are registered before the chunk loop, since they must be known
  // by the time STRG is written.
  for (const std::string& s : w_.extraStrings_) StringId(s);

  sink_.Tag("FORM");
  // Placeholder for the FORM length, patched at offset 4 once the final size is known.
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
  // Both steps need every chunk in place. The short circuit stops at the first failure, so its
  // reason is the one reported.
  ok = ok && LinkOccurrences() && ResolveReferences();
  if (ok && sink_.Size() > std::numeric_limits<uint32_t>::max())
    ok = Fail("the data file would exceed 4 GiB");
  if (!ok) {
    if (error) *error = error_;
    return false;
  }
  // The length leaves out the 8 bytes of tag and length word: a file of 108 bytes stores 100.
  sink_.PatchU32(4, static_cast<uint32_t>(sink_.Size() - 8));
  out = std::move(sink_.Bytes());
  if (layout) *layout = std::move(layout_);
  return true;
}

// Picks the body in a fixed order: a SetChunkBody override, then the first custom chunk with this
// tag, then the generated body. Given bytes are written exactly as supplied; only generated bodies
// are padded.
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
  // Measured after the padding, so a 10-byte generated body that starts on a 4-byte boundary is
  // stored with length 12.
  size_t length = sink_.Size() - bodyStart;
  if (length > std::numeric_limits<uint32_t>::max()) return Fail("chunk " + tag + " is too long");
  sink_.PatchU32(lengthAt, static_cast<uint32_t>(length));
  layout_.chunks.push_back(ChunkPlace{tag, static_cast<uint32_t>(start),
                                      static_cast<uint32_t>(bodyStart), static_cast<uint32_t>(length)});
  return true;
}

bool DataFileBuild::WriteBody(const std::string& tag) {
  for (const char* empty : KW_LOCAL::kEmptyChunks)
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
  // Reached when a custom order names a tag that has no generator and no supplied body.
  return Fail("chunk " + tag + " has no body: give one with SetChunkBody or AddCustomChunk");
}

bool DataFileBuild::ResolveReferences() {
  for (const PendingRef& ref : sink_.Pending()) {
    uint32_t value = 0;
    switch (ref.kind) {
      case RefKind::Text:
        // An index past the offsets means the text was first registered after STRG had been
        // written, so it has no place in the file.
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

// All ten lists are searched before the loop takes the first hit. The answer does not tell the
// kind: a name held by object 3 and sprite 0 gives 3.
int32_t DataFileWriter::ResourceIndex(const std::string& name) const {
  for (const int32_t index :
       {IndexOf(objects_, name), IndexOf(sprites_, name), IndexOf(sounds_, name), IndexOf(backgrounds_, name),
        IndexOf(paths_, name), IndexOf(fonts_, name), IndexOf(timeLines_, name), IndexOf(scripts_, name),
        IndexOf(rooms_, name), IndexOf(shaders_, name)})
    if (index >= 0) return index;
  return -1;
}

bool DataFileWriter::WriteFile(const std::string& path, std::string* error, DataFileLayout* layout) const {
  std::vector<uint8_t> bytes;
  if (!Build(bytes, error, layout)) return false;
  return WriteBytesToFile(path, bytes, error);
}

}  // namespace kwdata
