// The path table: paths and their names by index. Slots only grow; a deleted path leaves its
// slot empty so indexes stay stable.
#include <deque>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/RuntimeError.h"
#include "game/DataFileView.h"
#include "sprites/Path.h"

namespace {
namespace KW_LOCAL {

// Owns the paths. It keeps the same size as s_Names, with one index for both, and a null entry is
// an empty slot.
std::vector<PathResource*> s_Paths;
// A deque: appending never moves the names, so a name given out stays valid while its path lives.
std::deque<std::string> s_Names;
// Tells why the last Path_Load failed; each load clears it first.
std::string s_LoadError;

const char kUndefined[] = "<undefined>";
// Name, kind, closed flag, precision and point count come before the points.
constexpr uint64_t PATH_ENTRY_HEADER = 20;
constexpr uint64_t PATH_POINT_SIZE = 12;

// Frees the paths made so far; entries not reached yet are null, which delete ignores. The live
// table is not touched.
bool LoadFailed(std::vector<PathResource*>& made, const std::string& why) {
    for (PathResource* path : made) delete path;
    s_LoadError = why;
    g_pMainConsole->Output("Path chunk damaged: %s\n", why.c_str());
    return false;
}

// The index is compared in 64 bits before it is narrowed, so a huge value cannot wrap round to a
// valid slot. Empty slots count as invalid.
bool Valid(int64_t index) {
    return index >= 0 && index < static_cast<int64_t>(s_Paths.size()) && s_Paths[static_cast<size_t>(index)] != nullptr;
}

int32_t AppendSlot(PathResource* path) {
    s_Paths.push_back(path);
    // The path is already in the table here, so size - 1 is its own index: the third slot gets
    // "__newpath2".
    s_Names.push_back("__newpath" + std::to_string(s_Paths.size() - 1));
    return static_cast<int32_t>(s_Paths.size()) - 1;
}

}  // namespace KW_LOCAL
}  // namespace

// Forgets the paths without deleting them, which is why Path_FreeAll deletes them first.
void Path_ResetTable() {
    KW_LOCAL::s_Paths.clear();
    KW_LOCAL::s_Names.clear();
}

void Path_FreeAll() {
    for (PathResource* path : KW_LOCAL::s_Paths) delete path;
    Path_ResetTable();
}

void Path_DeleteAll() { Path_FreeAll(); }

bool Path_Load(const DataFileView& view, const DataChunk& chunk) {
    using namespace KW_LOCAL;
    s_LoadError.clear();
    uint32_t count = 0;
    std::vector<PathResource*> made;
    if (!view.Has(chunk.offset, chunk.length) || !ChunkListCount(view, chunk, &count))
        return LoadFailed(made, "the path list runs past its chunk");
    // Everything is checked first; the table changes only when the whole chunk is sound.
    made.assign(count, nullptr);
    std::vector<const char*> names(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        // The offsets follow the 4-byte count: entry 2 is read 12 bytes into the chunk.
        const uint32_t offset = view.U32(chunk.offset + 4 + 4 * static_cast<uint64_t>(i));
        // An offset of 0 is an empty slot; it stays null so that later paths keep their indexes.
        if (offset == 0) continue;
        const std::string which = "path " + std::to_string(i);
        // The header has to be known to lie in the file before its fields are read below.
        if (!view.Has(offset, PATH_ENTRY_HEADER)) return LoadFailed(made, which + " lies outside the file");
        names[i] = view.Text(view.U32(offset));
        if (names[i] == nullptr) return LoadFailed(made, "the name of " + which + " lies outside the file");
        const int32_t precision = view.I32(offset + 12);
        if (precision > PATH_PRECISION_STORED_MAX)
            return LoadFailed(made, which + " (" + names[i] + ") has the precision " + std::to_string(precision) +
                                        ", above " + std::to_string(PATH_PRECISION_STORED_MAX));
        // Held in 64 bits so that the size in bytes cannot overflow: 400,000,000 points need
        // 4,800,000,000 bytes, more than 32 bits can hold.
        const uint64_t points = view.U32(offset + 16);
        if (!view.Has(offset + PATH_ENTRY_HEADER, points * PATH_POINT_SIZE))
            return LoadFailed(made, "the " + std::to_string(points) + " points of " + which + " (" + names[i] +
                                        ") run past the file");
        // Stored in the list at once, so that a failure at a later entry frees this path too.
        made[i] = new PathResource();
        made[i]->LoadFromChunk(view, offset);
    }
    // From here nothing can be rejected any more. Pointers and names handed out from the old table
    // end here.
    Path_FreeAll();
    s_Paths = made;
    s_Names.assign(count, std::string());
    for (uint32_t i = 0; i < count; ++i)
        if (names[i] != nullptr) s_Names[i] = names[i];
    return true;
}

const char* Path_LoadError() { return KW_LOCAL::s_LoadError.c_str(); }

// Counts slots, including empty ones, so a walk over the indexes must check each with Path_Exists.
int32_t Path_Count() { return static_cast<int32_t>(KW_LOCAL::s_Paths.size()); }

bool Path_Exists(int64_t index) { return KW_LOCAL::Valid(index); }

PathResource* Path_Get(int64_t index) { return KW_LOCAL::Valid(index) ? KW_LOCAL::s_Paths[static_cast<size_t>(index)] : nullptr; }

const char* Path_GetName(int64_t index) {
    using namespace KW_LOCAL;
    return Valid(index) ? s_Names[static_cast<size_t>(index)].c_str() : kUndefined;
}

// Returns the lowest index if several paths share the name. Empty slots are skipped, as their
// cleared names would otherwise match an empty one.
int32_t Path_Find(const char* name) {
    using namespace KW_LOCAL;
    if (name == nullptr) return -1;
    for (size_t i = 0; i < s_Paths.size(); ++i)
        if (s_Paths[i] != nullptr && s_Names[i] == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t Path_Add() { return KW_LOCAL::AppendSlot(new PathResource()); }

bool Path_Delete(int64_t index) {
    using namespace KW_LOCAL;
    if (!Valid(index)) return false;
    delete s_Paths[static_cast<size_t>(index)];
    // The slot is emptied, not removed: after deleting 1 out of 0 to 2, path 2 is still 2 and the
    // next Path_Add gives 3.
    s_Paths[static_cast<size_t>(index)] = nullptr;
    s_Names[static_cast<size_t>(index)].clear();
    return true;
}

int32_t Path_Duplicate(int64_t index) {
    using namespace KW_LOCAL;
    if (!Valid(index)) return -1;
    auto* copy = new PathResource();
    copy->Assign(*s_Paths[static_cast<size_t>(index)]);
    // The copy gets a generated name of its own, not that of its source.
    return AppendSlot(copy);
}

bool Path_Assign(int64_t destination, int64_t source) {
    using namespace KW_LOCAL;
    // Only the source has to exist. The destination may be an empty slot, but not an index past
    // the table.
    if (!Valid(source) || destination < 0 || destination >= static_cast<int64_t>(s_Paths.size())) return false;
    if (destination == source) {
        Runtime_NonFatalError("ERROR: Can not assign a path to itself!");
        return false;
    }
    // A reference to the table entry, so that a path created for an empty slot is stored there.
    PathResource*& slot = s_Paths[static_cast<size_t>(destination)];
    if (slot == nullptr) slot = new PathResource();
    slot->Assign(*s_Paths[static_cast<size_t>(source)]);
    return true;
}

const PathPoint& PathPoint_Get(const PathResource* path, int32_t index) {
    // Static because a reference to it is returned and must outlive the call.
    static const PathPoint kNone{0.0f, 0.0f, 1.0f};
    if (path == nullptr || index < 0 || index >= path->GetPointCount()) return kNone;
    return path->ControlPoints()[static_cast<size_t>(index)];
}
