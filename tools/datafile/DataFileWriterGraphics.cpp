// Texture-page entries (TPAG), texture pages (TXTR), fonts (FONT) and shaders (SHDR).
#include "tools/datafile/DataFileBuild.h"

#include <algorithm>

namespace kwdata {

namespace {
namespace KW_LOCAL {

// Writes the graphics chunks, mostly as records whose offset fields are reserved first and patched
// once the data they point to has a position. WriteTPAG leaves the entry offsets in pageOffsets_
// and sets pagesWritten_ for later use by the builder. WriteTXTR and WriteSHDR place bulk data
// after the words that refer to it, and WriteFONT closes its chunk with a character table of fixed
// size.
constexpr size_t kPngAlignment = 128;

}  // namespace KW_LOCAL
}  // namespace

bool DataFileBuild::WriteTPAG() {
  std::vector<uint32_t>& offsets = layout_.entries["TPAG"];
  List list = BeginList(w_.pageEntries_.size());
  for (size_t i = 0; i < w_.pageEntries_.size(); ++i) {
    const TexturePageEntry& e = w_.pageEntries_[i];
    // An entry is eleven 16-bit values, 22 bytes, so without this step every second entry would
    // start off a four-byte boundary.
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

// The page records come first and the images follow in a second pass, each starting on a multiple
// of 128. After data that ends at 1000, the next image starts at 1024.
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
    sink_.Align(KW_LOCAL::kPngAlignment);
    sink_.PatchU32(dataAt[i], sink_.Here());
    layout_.pngOffsets.push_back(sink_.Here());
    sink_.Raw(w_.pages_[i].png.data(), w_.pages_[i].png.size());
  }
  return true;
}

bool DataFileBuild::WriteFONT() {
  bool ok = WriteResourceList(w_.fonts_, "FONT", [&](const Font& f, size_t) {
    Text(f.name);
    Text(f.faceName);
    sink_.I32(f.size);
    Bool(f.bold);
    Bool(f.italic);
    // A negative value is stored as 0 and the others are shifted up by one, so 0 is stored as 1.
    uint32_t antialiasByte = f.antialias < 0 ? 0 : static_cast<uint32_t>((f.antialias + 1) & 0xFF);
    // First character 32, charset 1 and antialias 0 pack to 0x01010020.
    sink_.U32(static_cast<uint32_t>(f.first) | (static_cast<uint32_t>(f.charset) << 16) |
              (antialiasByte << 24));
    sink_.U32(f.last);
    if (!PageRef(f.pageEntry, ("font " + f.name).c_str())) return false;
    sink_.F32(f.scaleX);
    sink_.F32(f.scaleY);
    // The font is const, so a copy is sorted by character. The stable sort keeps glyphs with the
    // same character in their given order.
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
  // The loop count is fixed: a short or empty table is filled up with 0, and values beyond the
  // count are left out.
  for (size_t i = 0; i < kFontCharTableEntries; ++i)
    sink_.U16(i < w_.fontCharTable_.size() ? w_.fontCharTable_[i] : 0);
  return true;
}

bool DataFileBuild::WriteSHDR() {
  return WriteResourceList(w_.shaders_, "SHDR", [&](const Shader& s, size_t) {
    Text(s.name);
    // The top bit tells whether extension words follow the attribute names. Type 1 is stored as
    // 0x80000001 with an extension and as 1 without, and a stray top bit in the type is cleared in
    // that case.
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
        // The size stored in the blob counts only when there is no data; otherwise the real length
        // is written.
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

}  // namespace kwdata
