// Extension packages (EXTN).
#include "tools/datafile/DataFileBuild.h"

namespace kwdata {

// Writes extension packages as three nested levels: the package, its files, and the functions of
// each file. WriteEXTN handles the packages and hands each file to WriteExtensionFile, which
// writes the functions with their argument types. An empty package list writes nothing.
bool DataFileBuild::WriteEXTN() {
  if (w_.extensions_.empty()) return true;
  return WriteResourceList(w_.extensions_, "EXTN", [&](const ExtensionPackage& p, size_t) {
    Text(p.name);
    Text(p.secondText);
    Text(p.thirdText);
    List files = BeginList(p.files.size());
    for (size_t j = 0; j < p.files.size(); ++j) {
      // A missing file is skipped without SetListEntry, so its slot remains and later files keep
      // their index.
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
    // Missing functions also keep their slot in the list.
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

}  // namespace kwdata
