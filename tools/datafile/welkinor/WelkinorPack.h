// Packs Welkinor's resources into a data file: the manifest's tables, the art on texture
// pages, the font rendered from a font file and the shader's sources, through the data-file
// writer. The build runs it (welkinor_pack) and embeds the file in the editor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/welkinor/WelkinorManifest.h"

namespace kwpack {

struct PackInputs {
  std::string resources;  // the folder of manifest.txt, the shader sources and art/
  std::string fontFile;   // the font file the glyphs are rendered from
};

// Fills the writer with everything the manifest names. False with a reason when an input is
// missing or does not agree with the manifest.
bool Pack_Build(const PackInputs& inputs, kwdata::DataFileWriter* writer, std::string* error);

// A C++ source that defines the bytes as `const uint8_t <symbol>[]` and their count as
// `const int32_t <symbol>Size`, both with external linkage.
std::string Pack_CxxSource(const std::vector<uint8_t>& bytes, const std::string& symbol);

}  // namespace kwpack
