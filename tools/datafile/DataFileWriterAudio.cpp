// Sounds (SOND), sound files (AUDO), audio groups (AGRP), and the files of the audio
// groups beyond group 0.
#include "tools/datafile/DataFileBuild.h"

#include <limits>

#include "tools/datafile/DataFileBytes.h"

namespace kwdata {

// Writes the audio chunks of the main file and, separately, one file for each audio group from 1
// up. AddAudioGroup and AddGroupWave collect the groups, BuildAudioGroupFile lays one of them out
// in memory, and WriteAudioGroupFiles puts the results on disk. The three chunk writers return
// true without writing anything when their list is empty.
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
    // The length is stored as a 32-bit word, so a longer entry fails here instead of being cut
    // short by the cast.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) return Fail("an AUDO entry exceeds 4 GiB");
    sink_.U32(static_cast<uint32_t>(bytes.size()));
    sink_.Raw(bytes.data(), bytes.size());
    return true;
  });
}

bool DataFileBuild::WriteAGRP() {
  if (w_.audioGroups_.empty()) return true;
  // WriteResourceList works on lists of optionals, so the names are copied into one in which no
  // slot is empty.
  std::vector<std::optional<std::string>> names(w_.audioGroups_.begin(), w_.audioGroups_.end());
  return WriteResourceList(names, "AGRP", [&](const std::string& name, size_t) {
    Text(name);
    return true;
  });
}

// Both lists must grow together, since the index returned here is later used on groupWaves_.
int32_t DataFileWriter::AddAudioGroup(const std::string& name) {
  audioGroups_.push_back(name);
  groupWaves_.emplace_back();
  return static_cast<int32_t>(audioGroups_.size() - 1);
}

int32_t DataFileWriter::AddGroupWave(int32_t group, const std::vector<uint8_t>& bytes) {
  // Testing for values below 1 first keeps a negative group from becoming a huge index in the
  // cast.
  if (group < 1 || static_cast<size_t>(group) >= groupWaves_.size()) return -1;
  std::vector<std::vector<uint8_t>>& waves = groupWaves_[static_cast<size_t>(group)];
  waves.push_back(bytes);
  return static_cast<int32_t>(waves.size() - 1);
}

std::string DataFileWriter::AudioGroupFileName(int32_t group) {
  return "audiogroup" + std::to_string(group) + ".dat";
}

// Waves of 5 and 3 bytes give a list at 20, entries at 28 and 40, and 48 bytes in total. The chunk
// length is then 48 - 12 - 4 = 32 and the FORM length 48 - 8 = 40. On failure out stays empty.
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
  // The closing padding has to come before the two length patches, which count it.
  sink.Align(4);
  sink.PatchU32(chunkLengthAt, static_cast<uint32_t>(sink.Size() - chunkLengthAt - 4));
  sink.PatchU32(4, static_cast<uint32_t>(sink.Size() - 8));
  out = sink.Bytes();
  return true;
}

bool DataFileWriter::WriteAudioGroupFiles(const std::string& folder, std::string* error) const {
  // The first failure ends the loop, and files of lower groups already written stay on disk.
  for (size_t g = 1; g < groupWaves_.size(); ++g) {
    std::vector<uint8_t> bytes;
    if (!BuildAudioGroupFile(static_cast<int32_t>(g), bytes, error)) return false;
    if (!WriteBytesToFile(folder + "/" + AudioGroupFileName(static_cast<int32_t>(g)), bytes, error)) return false;
  }
  return true;
}

}  // namespace kwdata
