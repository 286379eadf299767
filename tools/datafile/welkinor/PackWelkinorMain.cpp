// welkinor_pack: writes Welkinor's data file from welkinor/resources, and the C++ source that
// carries the same bytes into the editor's program.
//
//   welkinor_pack --resources <folder> --font <font file> --out <data file> [--cxx <source> <symbol>]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/datafile/welkinor/WelkinorPack.h"

namespace {
namespace KW_LOCAL {

// Writes through a temporary name, so that a failed run never leaves half a file behind.
bool WriteWhole(const std::string& path, const char* data, size_t size) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    out.flush();
    if (!out) {
      std::fprintf(stderr, "welkinor_pack: cannot write %s\n", temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "welkinor_pack: cannot rename %s to %s\n", temporary.c_str(), path.c_str());
    return false;
  }
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: welkinor_pack --resources <folder> --font <font file> --out <data file> "
               "[--cxx <source> <symbol>]\n");
  return 2;
}

}  // namespace KW_LOCAL
}  // namespace

int main(int argc, char** argv) {
  using namespace KW_LOCAL;
  kwpack::PackInputs inputs;
  std::string out, cxx, symbol;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--resources" && i + 1 < argc) {
      inputs.resources = argv[++i];
    } else if (arg == "--font" && i + 1 < argc) {
      inputs.fontFile = argv[++i];
    } else if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--cxx" && i + 2 < argc) {
      cxx = argv[++i];
      symbol = argv[++i];
    } else {
      return Usage();
    }
  }
  if (inputs.resources.empty() || inputs.fontFile.empty() || out.empty()) return Usage();

  kwdata::DataFileWriter writer;
  std::string error;
  std::vector<uint8_t> bytes;
  if (!kwpack::Pack_Build(inputs, &writer, &error) || !writer.Build(bytes, &error)) {
    std::fprintf(stderr, "welkinor_pack: %s\n", error.c_str());
    return 1;
  }
  if (!WriteWhole(out, reinterpret_cast<const char*>(bytes.data()), bytes.size())) return 1;
  if (!cxx.empty()) {
    const std::string source = kwpack::Pack_CxxSource(bytes, symbol);
    if (!WriteWhole(cxx, source.data(), source.size())) return 1;
  }
  return 0;
}
