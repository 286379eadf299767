// The code records (CODE), the variable (VARI) and function (FUNC) references, and
// the occurrence chains through the bytecode.
#include "tools/datafile/DataFileBuild.h"

#include <algorithm>

namespace kwdata {

namespace {
namespace KW_LOCAL {

// Writes the bytecode and the records that refer into it, then threads the uses of each variable
// and function into a chain through the bytecode. WriteCODE notes where each entry's bytecode
// landed, while WriteVARI and WriteFUNC reserve a field for the first use and queue a Chain.
// LinkOccurrences fills those fields and the links, so it must run after all three. Formats above
// 14 use a different layout in each chunk, and this test is what selects it.
bool IsNewFormat(uint8_t version) { return version > 14; }

}  // namespace KW_LOCAL
}  // namespace

// Newer formats get all records first and the bytecode in a second pass, joined by a patched
// offset. Older formats put each entry's bytecode straight after its length, so they need no
// offset field.
bool DataFileBuild::WriteCODE() {
  std::vector<uint32_t>& records = layout_.entries["CODE"];
  // Entries without bytecode keep offset 0. LinkOccurrences does not use that 0, as its range
  // check refuses occurrences in empty bytecode.
  layout_.bytecodeOffsets.assign(w_.code_.size(), 0);
  List list = BeginList(w_.code_.size());
  if (KW_LOCAL::IsNewFormat(Version())) {
    std::vector<size_t> relativeAt;
    for (size_t i = 0; i < w_.code_.size(); ++i) {
      const CodeEntry& c = w_.code_[i];
      SetListEntry(list, i);
      records.push_back(sink_.Here());
      Text(c.name);
      sink_.U32(static_cast<uint32_t>(c.bytecode.size()));
      sink_.U16(c.localCount);
      sink_.U16(c.argumentCount);
      relativeAt.push_back(sink_.ReserveU32());
      sink_.I32(c.entryOffset);
    }
    for (size_t i = 0; i < w_.code_.size(); ++i) {
      const CodeEntry& c = w_.code_[i];
      sink_.Align(4);
      size_t at = sink_.Size();
      // Relative to the offset field's own position.
      sink_.PatchU32(relativeAt[i], static_cast<uint32_t>(at - relativeAt[i]));
      if (!c.bytecode.empty()) layout_.bytecodeOffsets[i] = static_cast<uint32_t>(at);
      sink_.Raw(c.bytecode.data(), c.bytecode.size());
    }
  } else {
    for (size_t i = 0; i < w_.code_.size(); ++i) {
      const CodeEntry& c = w_.code_[i];
      sink_.Align(4);
      SetListEntry(list, i);
      records.push_back(sink_.Here());
      Text(c.name);
      sink_.U32(static_cast<uint32_t>(c.bytecode.size()));
      if (!c.bytecode.empty()) layout_.bytecodeOffsets[i] = sink_.Here();
      sink_.Raw(c.bytecode.data(), c.bytecode.size());
    }
  }
  // LinkOccurrences refuses to patch links until this is set, because the offsets mean nothing
  // before.
  codeWritten_ = true;
  return true;
}

// Only newer formats start with the three counts and carry a scope and id for each variable. A
// count given in variableCounts_ wins over the one worked out here.
bool DataFileBuild::WriteVARI() {
  const bool newFormat = KW_LOCAL::IsNewFormat(Version());
  if (newFormat) {
    const VariableCounts& given = w_.variableCounts_;
    uint32_t globals = 0, instances = 0, locals = 0;
    for (const VariableRef& v : w_.variables_) {
      // A negative id takes no slot. Cast to unsigned, -6 would ask for 4294967291 of them.
      if (v.id < 0) continue;
      // Ids count from 0, so a highest id of 4 needs 5 slots.
      uint32_t needed = static_cast<uint32_t>(v.id) + 1;
      if (v.scope == kScopeGlobal) globals = std::max(globals, needed);
      if (v.scope == kScopeInstance) instances = std::max(instances, needed);
    }
    // This is the largest number of locals in a single code entry, not the sum over the entries.
    for (const CodeEntry& c : w_.code_) locals = std::max(locals, static_cast<uint32_t>(c.locals.size()));
    sink_.U32(given.globals.value_or(globals));
    sink_.U32(given.instances.value_or(instances));
    sink_.U32(given.locals.value_or(locals));
  }
  for (const VariableRef& v : w_.variables_) {
    Text(v.name);
    if (newFormat) {
      sink_.I32(v.scope);
      sink_.I32(v.id);
    }
    sink_.U32(static_cast<uint32_t>(v.occurrences.size()));
    // The chain keeps a pointer to the occurrence list, so the variables must stay in place until
    // LinkOccurrences has run.
    chains_.push_back(Chain{sink_.ReserveU32(), &v.occurrences, true});
  }
  return true;
}

bool DataFileBuild::WriteFUNC() {
  const bool newFormat = KW_LOCAL::IsNewFormat(Version());
  if (newFormat) sink_.U32(static_cast<uint32_t>(w_.functions_.size()));
  for (const FunctionRef& f : w_.functions_) {
    Text(f.name);
    sink_.U32(static_cast<uint32_t>(f.occurrences.size()));
    chains_.push_back(Chain{sink_.ReserveU32(), &f.occurrences, false});
  }
  if (!newFormat) return true;
  // Local-variable name tables: the number of tables, then per code entry
  // with locals {u32 local count, code name, count × {u32 index, name}}.
  uint32_t tables = 0;
  // This count must use the same test as the loop below, which leaves out entries without locals.
  for (const CodeEntry& c : w_.code_)
    if (!c.locals.empty()) ++tables;
  sink_.U32(tables);
  for (const CodeEntry& c : w_.code_) {
    if (c.locals.empty()) continue;
    sink_.U32(static_cast<uint32_t>(c.locals.size()));
    Text(c.name);
    for (size_t i = 0; i < c.locals.size(); ++i) {
      sink_.U32(static_cast<uint32_t>(i));
      Text(c.locals[i]);
    }
  }
  return true;
}

// Occurrences at file positions 1000 and 1040 put 1000 in the reserved field, distance 40 in the
// word at 1004 and 0, the end of the chain, in the word at 1044. The order is that of the list, so
// a distance may be negative.
bool DataFileBuild::LinkOccurrences() {
  for (const Chain& chain : chains_) {
    const std::vector<Occurrence>& occ = *chain.occurrences;
    // A reference without uses needs no CODE chunk, and its reserved field is left as it was.
    if (occ.empty()) continue;
    if (!codeWritten_) return Fail("variable or function occurrences need the CODE chunk");
    std::vector<uint32_t> at;
    for (const Occurrence& o : occ) {
      if (o.codeIndex >= w_.code_.size())
        return Fail("an occurrence refers to code entry " + std::to_string(o.codeIndex) +
                    ", which does not exist");
      const CodeEntry& c = w_.code_[o.codeIndex];
      // Both the word at the offset and the link word after it must fit, hence 8 bytes. The sum is
      // made in 64 bits so that a large offset cannot wrap past the check.
      if (static_cast<uint64_t>(o.offset) + 8 > c.bytecode.size())
        return Fail("an occurrence at " + std::to_string(o.offset) + " lies outside the bytecode of " +
                    c.name);
      at.push_back(layout_.bytecodeOffsets[o.codeIndex] + o.offset);
    }
    sink_.PatchU32(chain.firstAt, at[0]);
    for (size_t i = 0; i < at.size(); ++i) {
      int64_t distance = i + 1 < at.size() ? static_cast<int64_t>(at[i + 1]) - at[i] : 0;
      size_t link = at[i] + 4;
      uint32_t old = sink_.ReadU32(link);
      if (chain.variable) {
        // The loader keeps the top bits and follows a signed 28-bit (29-bit
        // before format 15) distance.
        const int bits = KW_LOCAL::IsNewFormat(Version()) ? 28 : 29;
        // With 28 bits the distance runs from -134217728 to 134217727.
        const int64_t limit = int64_t{1} << (bits - 1);
        if (distance < -limit || distance >= limit)
          return Fail("variable occurrences lie too far apart to be chained");
        const uint32_t mask = (1u << bits) - 1;
        const uint32_t keep = KW_LOCAL::IsNewFormat(Version()) ? 0xF0000000u : 0xE0000000u;
        // The mask cuts the sign extension of a negative distance, which would otherwise overwrite
        // the kept bits: -40 becomes 0x0FFFFFD8 in 28 bits.
        sink_.PatchU32(link, (old & keep) | (static_cast<uint32_t>(distance) & mask));
      } else {
        sink_.PatchU32(link, static_cast<uint32_t>(static_cast<int32_t>(distance)));
      }
    }
  }
  return true;
}

}  // namespace kwdata
