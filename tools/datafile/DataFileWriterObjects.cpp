// Scripts (SCPT), time lines (TMLN) and objects (OBJT), with the action lists of
// the last two.
#include "tools/datafile/DataFileBuild.h"

namespace kwdata {

namespace {
namespace KW_LOCAL {

// Action records carry the code index in word 8; the other words are unused
// by this runner and written as 0.
constexpr uint32_t kActionRecordWords = 14;
// Words count from 0, so the code index sits at byte 32 of a 56-byte record.
constexpr uint32_t kActionCodeWord = 8;

}  // namespace KW_LOCAL
}  // namespace

bool DataFileBuild::WriteSCPT() {
  return WriteResourceList(w_.scripts_, "SCPT", [&](const Script& s, size_t) {
    Text(s.name);
    sink_.I32(s.codeIndex);
    return true;
  });
}

// Writes one full record for each code index, in the given order. It has no way to fail and
// returns true in each case, which is why the callers here do not test the result.
bool DataFileBuild::WriteActionList(const std::vector<int32_t>& actions) {
  List list = BeginList(actions.size());
  for (size_t i = 0; i < actions.size(); ++i) {
    SetListEntry(list, i);
    for (uint32_t word = 0; word < KW_LOCAL::kActionRecordWords; ++word)
      sink_.I32(word == KW_LOCAL::kActionCodeWord ? actions[i] : 0);
  }
  return true;
}

bool DataFileBuild::WriteTMLN() {
  return WriteResourceList(w_.timeLines_, "TMLN", [&](const TimeLine& t, size_t) {
    Text(t.name);
    sink_.U32(static_cast<uint32_t>(t.moments.size()));
    std::vector<size_t> listAt;
    // The moments form one unbroken table of time and offset, so the action lists have to wait for
    // the second loop.
    for (const TimeLineMoment& m : t.moments) {
      sink_.I32(m.time);
      listAt.push_back(sink_.ReserveU32());
    }
    for (size_t i = 0; i < t.moments.size(); ++i) {
      // The patch must come before WriteActionList, while the current position is still the start
      // of that list.
      sink_.PatchU32(listAt[i], sink_.Here());
      WriteActionList(t.moments[i].actions);
    }
    return true;
  });
}

// Versions up to 5 have no physics fields, 6 to 8 have them without friction, awake and kinematic,
// and 9 and above have the full set. The point count stands before those three fields but the
// points themselves come after them.
bool DataFileBuild::WriteOBJT() {
  const uint8_t version = Version();
  return WriteResourceList(w_.objects_, "OBJT", [&](const GameObject& o, size_t) {
    Text(o.name);
    sink_.I32(o.sprite);
    Bool(o.visible);
    Bool(o.solid);
    sink_.I32(o.depth);
    Bool(o.persistent);
    sink_.I32(o.parent);
    sink_.I32(o.mask);
    if (version > 5) {
      Bool(o.usesPhysics);
      Bool(o.sensor);
      sink_.I32(o.shapeKind);
      sink_.F32(o.density);
      sink_.F32(o.restitution);
      sink_.I32(o.collisionGroup);
      sink_.F32(o.linearDamping);
      sink_.F32(o.angularDamping);
      sink_.U32(static_cast<uint32_t>(o.points.size()));
      if (version >= 9) {
        sink_.F32(o.friction);
        Bool(o.awake);
        Bool(o.kinematic);
      }
      for (const PhysicsPoint& p : o.points) {
        sink_.F32(p.x);
        sink_.F32(p.y);
      }
    }
    // The table loop below picks events by type, so one with a type out of range would match no
    // slot and vanish silently. It is reported as an error instead.
    for (const ObjectEvent& e : o.events)
      if (e.type >= kEventTypeCount)
        return Fail("object " + o.name + " has an event of type " + std::to_string(e.type));
    List table = BeginList(kEventTypeCount);
    // Each type gets a list, even an empty one, so the slot number is the event type. Events of
    // one type keep their order in the object.
    for (uint32_t type = 0; type < kEventTypeCount; ++type) {
      std::vector<const ObjectEvent*> events;
      for (const ObjectEvent& e : o.events)
        if (e.type == type) events.push_back(&e);
      SetListEntry(table, type);
      List list = BeginList(events.size());
      for (size_t i = 0; i < events.size(); ++i) {
        SetListEntry(list, i);
        sink_.U32(events[i]->subtype);
        WriteActionList(events[i]->actions);
      }
    }
    return true;
  });
}

}  // namespace kwdata
