// The string table (STRG).
#include "tools/datafile/DataFileBuild.h"

namespace kwdata {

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

}  // namespace kwdata
