/*
 * Gives each distinct text one id and puts placeholder words in the sink for page references and
 * list offsets.
 */
#include "tools/datafile/DataFileBuild.h"

namespace kwdata {

uint32_t DataFileBuild::StringId(const std::string& text) {
  auto it = stringIds_.find(text);
  if (it != stringIds_.end()) return it->second;
  // Taken before the push, so the id is the text's index in strings_.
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
  // Taken after the count, so `first` is entry 0; entries never set stay zero.
  List list{sink_.Size()};
  sink_.Zeros(4 * count);
  return list;
}

}  // namespace kwdata
