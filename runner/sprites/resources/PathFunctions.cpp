// The path built-ins: properties and positions along a path, adding, copying, appending and
// deleting paths, and editing their points.
#include "sprites/Path.h"
#include "sprites/resources/ResourceHandlers.h"

namespace {
namespace KW_LOCAL {

// Common body of the getters that take only a path. The caller chooses the answer for a missing
// path: 0 for the closed flag, -1 for the other getters.
template <typename Field>
void PathNumber(DynValue* result, int argc, DynValue* args, double missing, Field field) {
    const PathResource* path = Path_Get(GameArgs<1>(argc, args).Int(0));
    GameResult(result, path != nullptr ? static_cast<double>(field(*path)) : missing);
}

// The getters of (path, number): what `read` makes of the path and the arguments, or -1 when
// the path is missing.
template <typename Read>
void PathValue(DynValue* result, int argc, DynValue* args, Read read) {
    // The whole argument pack goes to the reader, so each getter picks the conversion of argument
    // 1: Int for a point index, Float or Real for a position.
    GameArgs<2> a(argc, args);
    const PathResource* path = Path_Get(a.Int(0));
    // The reader runs only when the path exists, so with a missing path the second argument is
    // never read and cannot raise an error.
    GameResult(result, path != nullptr ? static_cast<double>(read(*path, a)) : -1.0);
}

// The editing built-ins: path first, then the numbers the edit takes; nothing for a missing
// path.
template <int N, typename Edit>
void EditPath(int argc, DynValue* args, Edit edit) {
    // N counts the path itself, so an edit taking three numbers uses 4. The callable's parameter
    // must be GameArgs of the same N, or the call below does not compile.
    GameArgs<N> a(argc, args);
    PathResource* path = Path_Get(a.Int(0));
    // The edit reads its own arguments, so for a missing path they stay unread. No error is
    // reported and no result is written.
    if (path != nullptr) edit(*path, a);
}

}  // namespace KW_LOCAL
}  // namespace

KW_RESOURCE_HANDLER(F_PathExists) { ResourceFlag(result, Path_Exists(GameArgs<1>(argc, args).Int(0))); }
KW_RESOURCE_HANDLER(F_PathGetName) { ResourceText(result, Path_GetName(GameArgs<1>(argc, args).Int(0))); }
KW_RESOURCE_HANDLER(F_PathGetLength) {
    KW_LOCAL::PathNumber(result, argc, args, -1.0, [](const PathResource& p) { return p.GetLength(); });
}
KW_RESOURCE_HANDLER(F_PathGetKind) {
    KW_LOCAL::PathNumber(result, argc, args, -1.0, [](const PathResource& p) { return p.GetKind(); });
}
// A missing path answers 0, the same as an open one.
KW_RESOURCE_HANDLER(F_PathGetClosed) {
    KW_LOCAL::PathNumber(result, argc, args, 0.0, [](const PathResource& p) { return p.GetClosed() ? 1 : 0; });
}
KW_RESOURCE_HANDLER(F_PathGetPrecision) {
    KW_LOCAL::PathNumber(result, argc, args, -1.0, [](const PathResource& p) { return p.GetPrecision(); });
}
KW_RESOURCE_HANDLER(F_PathGetNumber) {
    KW_LOCAL::PathNumber(result, argc, args, -1.0, [](const PathResource& p) { return p.GetPointCount(); });
}

// path_get_time(path, position): position × the path's time, kept in single precision.
KW_RESOURCE_HANDLER(F_PathGetTime) {
    // The product is rounded to float and then widened again: position 0.1 on a path with time 1
    // answers about 0.1000000015, not 0.1.
    KW_LOCAL::PathValue(result, argc, args,
              [](const PathResource& p, GameArgs<2>& a) { return static_cast<float>(a.Real(1) * p.GetTime()); });
}

// Point index outside the path: its constant point (0, 0, speed 1).
KW_RESOURCE_HANDLER(F_PathGetPointX) {
    // Two kinds of failure differ here: a missing path answers -1, while a point index outside an
    // existing path answers 0.
    KW_LOCAL::PathValue(result, argc, args, [](const PathResource& p, GameArgs<2>& a) { return PathPoint_Get(&p, a.Int(1)).x; });
}
KW_RESOURCE_HANDLER(F_PathGetPointY) {
    KW_LOCAL::PathValue(result, argc, args, [](const PathResource& p, GameArgs<2>& a) { return PathPoint_Get(&p, a.Int(1)).y; });
}
// A point index outside the path answers 1, the constant point's speed, and a missing path -1.
KW_RESOURCE_HANDLER(F_PathGetPointSpeed) {
    KW_LOCAL::PathValue(result, argc, args,
              [](const PathResource& p, GameArgs<2>& a) { return PathPoint_Get(&p, a.Int(1)).speed; });
}
// Positions are fractions of the length.
KW_RESOURCE_HANDLER(F_PathGetX) {
    // The position is read in single precision; 0.5 asks for the point halfway along the length.
    KW_LOCAL::PathValue(result, argc, args, [](const PathResource& p, GameArgs<2>& a) { return p.GetX(a.Float(1)); });
}
KW_RESOURCE_HANDLER(F_PathGetY) {
    KW_LOCAL::PathValue(result, argc, args, [](const PathResource& p, GameArgs<2>& a) { return p.GetY(a.Float(1)); });
}
KW_RESOURCE_HANDLER(F_PathGetSpeed) {
    KW_LOCAL::PathValue(result, argc, args, [](const PathResource& p, GameArgs<2>& a) { return p.GetSpeed(a.Float(1)); });
}

KW_RESOURCE_HANDLER(F_PathSetKind) {
    KW_LOCAL::EditPath<2>(argc, args, [](PathResource& p, GameArgs<2>& a) { p.SetKind(a.Int(1)); });
}
KW_RESOURCE_HANDLER(F_PathSetClosed) {
    KW_LOCAL::EditPath<2>(argc, args, [](PathResource& p, GameArgs<2>& a) { p.SetClosed(a.Bool(1)); });
}
// The number goes to the path as given; any limit on it is up to SetPrecision.
KW_RESOURCE_HANDLER(F_PathSetPrecision) {
    KW_LOCAL::EditPath<2>(argc, args, [](PathResource& p, GameArgs<2>& a) { p.SetPrecision(a.Int(1)); });
}

KW_RESOURCE_HANDLER(F_PathAdd) { GameResult(result, Path_Add()); }

KW_RESOURCE_HANDLER(F_PathDuplicate) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    // A missing path answers 0 with an error, where background_duplicate answers -1.
    if (!ResourceRequire(result, Path_Exists(index), "Trying to duplicate non-existing path.", 0.0)) return;
    GameResult(result, Path_Duplicate(index));
}

KW_RESOURCE_HANDLER(F_PathAssign) {
    GameArgs<2> a(argc, args);
    // Writes no result; the error is the only sign that the assignment failed.
    if (!Path_Assign(a.Int(0), a.Int(1))) ResourceError("Error assigning a path.");
}

// path_append(destination, source): the source's points after the destination's.
KW_RESOURCE_HANDLER(F_PathAppend) {
    GameArgs<2> a(argc, args);
    PathResource* destination = Path_Get(a.Int(0));
    const PathResource* source = Path_Get(a.Int(1));
    // The two paths are tested separately, without an early return, so a call with both missing
    // reports both errors.
    if (destination == nullptr) ResourceError("Appending to non-existing path.");
    if (source == nullptr) ResourceError("Appending a non-existing path.");
    // Both indices may name the same path, in which case Append gets the destination itself as its
    // source.
    if (destination != nullptr && source != nullptr) destination->Append(source);
}

KW_RESOURCE_HANDLER(F_PathDelete) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    if (!ResourceRequire(result, Path_Exists(index), "Trying to delete non-existing path.", 0.0)) return;
    // Reached only for a path that existed, so a 0 without an error means the deletion itself
    // failed.
    ResourceFlag(result, Path_Delete(index));
}

// Three single-precision numbers follow the path, hence the pack of four.
KW_RESOURCE_HANDLER(F_PathAddPoint) {
    KW_LOCAL::EditPath<4>(argc, args, [](PathResource& p, GameArgs<4>& a) { p.AddPoint(a.Float(1), a.Float(2), a.Float(3)); });
}
// Argument 1 is the point's index, read as an integer; the point's three numbers follow it.
KW_RESOURCE_HANDLER(F_PathInsertPoint) {
    KW_LOCAL::EditPath<5>(argc, args, [](PathResource& p, GameArgs<5>& a) {
        p.InsertPoint(a.Int(1), a.Float(2), a.Float(3), a.Float(4));
    });
}
// Takes its arguments in the same layout as path_insert_point: path, point index, then the three
// new numbers.
KW_RESOURCE_HANDLER(F_PathChangePoint) {
    KW_LOCAL::EditPath<5>(argc, args, [](PathResource& p, GameArgs<5>& a) {
        p.ChangePoint(a.Int(1), a.Float(2), a.Float(3), a.Float(4));
    });
}
KW_RESOURCE_HANDLER(F_PathDeletePoint) {
    KW_LOCAL::EditPath<2>(argc, args, [](PathResource& p, GameArgs<2>& a) { p.DeletePoint(a.Int(1)); });
}
// Takes nothing but the path, so the pack holds one argument and the callable leaves it unnamed.
KW_RESOURCE_HANDLER(F_PathClearPoints) {
    KW_LOCAL::EditPath<1>(argc, args, [](PathResource& p, GameArgs<1>&) { p.Clear(); });
}
KW_RESOURCE_HANDLER(F_PathReverse) {
    KW_LOCAL::EditPath<1>(argc, args, [](PathResource& p, GameArgs<1>&) { p.Reverse(); });
}
KW_RESOURCE_HANDLER(F_PathMirror) {
    KW_LOCAL::EditPath<1>(argc, args, [](PathResource& p, GameArgs<1>&) { p.Mirror(); });
}
KW_RESOURCE_HANDLER(F_PathFlip) {
    KW_LOCAL::EditPath<1>(argc, args, [](PathResource& p, GameArgs<1>&) { p.Flip(); });
}
KW_RESOURCE_HANDLER(F_PathRotate) {
    KW_LOCAL::EditPath<2>(argc, args, [](PathResource& p, GameArgs<2>& a) { p.Rotate(a.Float(1)); });
}
// Takes two separate factors, so both must be given: a missing one is undefined and its getter
// refuses it.
KW_RESOURCE_HANDLER(F_PathRescale) {
    KW_LOCAL::EditPath<3>(argc, args, [](PathResource& p, GameArgs<3>& a) { p.Rescale(a.Float(1), a.Float(2)); });
}
KW_RESOURCE_HANDLER(F_PathShift) {
    KW_LOCAL::EditPath<3>(argc, args, [](PathResource& p, GameArgs<3>& a) { p.Shift(a.Float(1), a.Float(2)); });
}
