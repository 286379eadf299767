// PathResource: a named list of control points (position and a speed factor in percent) and
// the polyline of internal points made from them, either the control points themselves
// (straight) or a smooth curve through them, with its length and the position at a fraction of
// it; and the path table through which everything reaches a path by index. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DataFileView;
struct DataChunk;

struct PathPoint {
    float x, y, speed;
};

// A point of the polyline; length is the distance along the polyline from its first point.
struct PathInternalPoint {
    float x, y, speed, length;
};

constexpr int32_t PATH_KIND_STRAIGHT = 0;
constexpr int32_t PATH_KIND_SMOOTH = 1;
constexpr int32_t PATH_PRECISION_DEFAULT = 4;
constexpr int32_t PATH_PRECISION_MAX = 8;
// A stored precision above this is damage: a curve piece makes up to 2^precision − 1 points.
constexpr int32_t PATH_PRECISION_STORED_MAX = 16;

class PathResource {
public:
    PathResource() = default;
    PathResource(const PathResource&) = delete;
    PathResource& operator=(const PathResource&) = delete;

    // Kind, closed flag, precision and control points of the PATH entry at `offset`, which
    // Path_Load has checked against the file.
    void LoadFromChunk(const DataFileView& view, uint64_t offset);
    // Copies kind, closed flag, precision and control points of the other path.
    void Assign(const PathResource& other);
    // No control or internal points (the arrays keep their room for the next points).
    void Clear();

    // Every editing operation ends with the polyline, length and time made anew.
    int32_t AddPoint(float x, float y, float speed);
    // Before index (index = count appends); nothing outside 0..count.
    void InsertPoint(int32_t index, float x, float y, float speed);
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    void Append(const PathResource* other);
    void Reverse();
    void Shift(float dx, float dy);
    // About the centre of the control points' bounding box.
    void Mirror();
    void Flip();
    void Rotate(float degrees);
    void Rescale(float xscale, float yscale);
    // Kinds other than 0 and 1 become 0; the precision is clamped to 0..8.
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    void SetPrecision(int32_t precision);

    // The middle of the control points' bounding box; (0, 0) without points.
    void GetCentre(float* x, float* y) const;
    float GetLength() const { return m_Length; }
    // Sum over the segments of length / (mean speed of its ends / 100).
    float GetTime() const { return m_Time; }
    int32_t GetPointCount() const { return static_cast<int32_t>(m_Points.size()); }
    int32_t GetKind() const { return m_Kind; }
    bool GetClosed() const { return m_Closed; }
    int32_t GetPrecision() const { return m_Precision; }
    // Position and speed at a fraction of the length (clamped to the ends); (0, 0, 100) for a
    // path without points.
    void GetPosition(float t, float* x, float* y, float* speed) const;
    float GetX(float t) const;
    float GetY(float t) const;
    float GetSpeed(float t) const;
    // A line strip through round(length / 4) + 1 positions in the draw colour, offset by
    // (x, y) when absolute, else so that the path starts at (x, y).
    void Draw(float x, float y, bool absolute) const;

    const std::vector<PathPoint>& ControlPoints() const { return m_Points; }
    const std::vector<PathInternalPoint>& InternalPoints() const { return m_Internal; }

private:
    void Recompute();
    void ComputeStraight();
    void ComputeSmooth();
    void Subdivide(PathPoint start, PathPoint control, PathPoint end, int32_t depth);
    void ComputeLengths();
    void AddInternalPoint(const PathPoint& point);
    void AccumulateSegment(size_t index);

    std::vector<PathPoint> m_Points;
    std::vector<PathInternalPoint> m_Internal;
    int32_t m_Kind = PATH_KIND_STRAIGHT;
    bool m_Closed = true;
    int32_t m_Precision = PATH_PRECISION_DEFAULT;
    float m_Length = 0.0f;
    float m_Time = 0.0f;
};

// ---- The path table --------------------------------------------------------------------------
// Slots only grow; a deleted path leaves its slot empty and Path_Add never reuses it.

void Path_ResetTable();
// Every path deleted, the table empty (before the PATH chunk is read, and at shutdown).
void Path_FreeAll();
void Path_DeleteAll();
// Reads the PATH chunk into the table. Every entry, name and point list is checked against the
// file first, and a stored precision above 16 counts as damage; a damaged chunk changes nothing
// in the table and answers false (Path_LoadError tells why).
bool Path_Load(const DataFileView& view, const DataChunk& chunk);
const char* Path_LoadError();
int32_t Path_Count();
bool Path_Exists(int64_t index);
PathResource* Path_Get(int64_t index);
// "<undefined>" for an index without a path; "" for a path that has no name.
const char* Path_GetName(int64_t index);
// The lowest index whose name equals the text exactly, else -1.
int32_t Path_Find(const char* name);
// A new empty path named "__newpath<index>"; its index.
int32_t Path_Add();
bool Path_Delete(int64_t index);
// A new slot holding a copy of the path; -1 when the index names no path.
int32_t Path_Duplicate(int64_t index);
// Makes the destination a copy of the source (an empty destination slot gets a new path);
// false when the source names no path or the destination is outside the table. A path
// assigned to itself reports "ERROR: Can not assign a path to itself!" and answers false.
bool Path_Assign(int64_t destination, int64_t source);
// The control point; the point (0, 0, 1) for an index outside the path's points.
const PathPoint& PathPoint_Get(const PathResource* path, int32_t index);
