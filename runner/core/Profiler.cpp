// The profiler's markers, frames and steps, and its start and end.
#include "core/Profiler.h"

#include <chrono>
#include <cstring>

#include "core/Code.h"
#include "core/DynValue.h"
#include "core/MemoryManager.h"

Profiler g_Profiler;
bool g_ProfilerSampling = false;
ProfilerHooks g_ProfilerHooks;

namespace {
namespace KW_LOCAL {

// Overhead of the previous sampled frame, saved because Profiler_BeginFrame restarts the running
// total; 0 while sampling is off.
int64_t g_LastFrameOverhead = 0;

// Indexed directly by step number, so the order must match the step constants.
const char* const kStepNames[PROFILE_STEP_COUNT] = {
    "HandleCollision",     "Collision_Instance", "Compute_BoundingBox", "PreciseCollision",
    "HandleStep",          "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists",
    "HandleAlarm",         "HandleMouse",        "HandleOther",         "ParticleSystem_UpdateAll",
    "DrawRoom",            "DrawTheRoom",        "GraphicsFlush",       "SpriteDraw",
    "SpriteDrawSimple",    "SoundTick",          "ProcessMessages",     "Mainloop_Process",
    "RoomSpeedSync",       "DoAStep",            "RoundTrip",           "ProfileCode",
    "TickDebugger",        "Start_Frame",        "End_Frame",
};

// Times are in microseconds, and an installed clock must count in the same unit, since the dump
// interval is compared in millionths of a second.
int64_t Now() {
    if (g_ProfilerHooks.clock) return static_cast<int64_t>(g_ProfilerHooks.clock());
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The code entries' bracket: a marker per bytecode run while sampling.
void CodePush(int32_t codeIndex) { Profiler_PushIfEnabled(PROFILE_CODE, codeIndex); }
void CodePop() { Profiler_PopIfEnabled(); }

bool HasFolderPart(const char* name) { return std::strchr(name, '/') || std::strchr(name, '\\'); }

// Capacities and most counts keep their old values, so a caller must reset the whole record
// afterwards, as Profiler_Start and Profiler_Free do.
void FreeTables() {
    Profiler& p = g_Profiler;
    if (p.stack) MEM_FREE(p.stack);
    if (p.nodes) MEM_FREE(p.nodes);
    if (p.frameRecords) MEM_FREE(p.frameRecords);
    if (p.codeNames) {
        for (int32_t i = 0; i < p.codeNameCount; ++i)
            if (p.codeNames[i]) MEM_FREE(p.codeNames[i]);
        MEM_FREE(p.codeNames);
    }
    if (p.dumpFileName) MEM_FREE(p.dumpFileName);
    p.stack = nullptr;
    p.nodes = nullptr;
    p.frameRecords = nullptr;
    p.codeNames = nullptr;
    p.codeNameCount = 0;
    p.dumpFileName = nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

const char* Profiler_StepName(int32_t step) {
    return step >= 0 && step < PROFILE_STEP_COUNT ? KW_LOCAL::kStepNames[step] : nullptr;
}

// --- start and end -------------------------------------------------------------------------------

void Profiler_Start(const char* dumpFile, int32_t intervalSeconds) {
    using namespace KW_LOCAL;
    // Must come before the record is reset, or the pointers to the old tables would be lost.
    FreeTables();
    Profiler& p = g_Profiler;
    p = Profiler{};
    // A null or empty name selects the other mode: frame records are kept in memory instead of a
    // report being written to a file.
    const bool withFile = dumpFile != nullptr && dumpFile[0] != 0;
    p.dumpToFile = withFile;
    p.keepFrameRecords = !withFile;
    p.initialised = true;
    p.dumpInterval = intervalSeconds;

    p.stackCapacity = PROFILER_STACK_GROWTH;
    p.stack = static_cast<ProfileMarker*>(MEM_ALLOC(sizeof(ProfileMarker) * PROFILER_STACK_GROWTH));
    p.nodeCapacity = PROFILER_NODE_START;
    p.nodes = static_cast<ProfileNode*>(MEM_ALLOC(sizeof(ProfileNode) * PROFILER_NODE_START));
    g_ProfilerSampling = false;
    g_LastFrameOverhead = 0;
    // Node 0 is the root of the tree, the parent of markers pushed while no other is open. It
    // needs the node array allocated above.
    Profiler_AddNode(0);
    p.currentNode = 0;

    if (p.keepFrameRecords) {
        p.frameRecordCapacity = PROFILER_RECORD_START;
        p.frameRecords = static_cast<uint32_t*>(MEM_ALLOC(sizeof(uint32_t) * PROFILER_RECORD_START));
    }
    if (withFile) {
        // A dump file requests sampling by itself; markers are still taken only once
        // Profiler_BeginFrame turns sampling on.
        p.requested = true;
        // A name with a slash or backslash is used as given; a bare file name is first mapped to a
        // save path by the hook.
        if (HasFolderPart(dumpFile)) {
            p.dumpFileName = String_Duplicate(dumpFile);
        } else {
            char mapped[2048] = "";
            if (g_ProfilerHooks.savePath) g_ProfilerHooks.savePath(mapped, sizeof(mapped), dumpFile);
            // A refused name keeps the name as given; writing the report then fails and says so.
            p.dumpFileName = String_Duplicate(mapped[0] ? mapped : dumpFile);
            p.dumpNameRefused = mapped[0] == 0;
        }
    }
    g_CodeProfilerHooks.push = CodePush;
    g_CodeProfilerHooks.pop = CodePop;
}

void Profiler_Free() {
    using namespace KW_LOCAL;
    FreeTables();
    Profiler& p = g_Profiler;
    p = Profiler{};
    g_ProfilerSampling = false;
    g_LastFrameOverhead = 0;
    // Hooks that someone else has installed since are left in place.
    if (g_CodeProfilerHooks.push == CodePush) g_CodeProfilerHooks = CodeProfilerHooks{};
}

// Empties the tree and the totals but keeps the allocated arrays, the frame records and the dump
// name. Markers still open are dropped.
void Profiler_Reset() {
    Profiler& p = g_Profiler;
    if (!p.initialised) return;
    p.frameCount = 0;
    p.frameTotal = 0;
    p.frameToFrameTotal = 0;
    p.stepTotal = 0;
    p.lastStepTime = 0;
    p.stackCount = 0;
    p.nodeCount = 0;
    Profiler_AddNode(0);
    p.currentNode = 0;
}

// --- the tree ------------------------------------------------------------------------------------

int32_t Profiler_AddNode(uint32_t key) {
    Profiler& p = g_Profiler;
    // Grows while one slot is still free: with a capacity of 8, the array doubles to 16 when 7
    // nodes are in use. Growing can move the array, so callers hold node indices, not pointers,
    // across this call.
    if (p.nodeCount >= p.nodeCapacity - 1) {
        const int32_t capacity = p.nodeCapacity > 0 ? p.nodeCapacity * 2 : PROFILER_NODE_START;
        p.nodes = static_cast<ProfileNode*>(MEM_REALLOC(p.nodes, sizeof(ProfileNode) * static_cast<size_t>(capacity)));
        p.nodeCapacity = capacity;
    }
    const int32_t index = p.nodeCount++;
    // The two -1 values are the empty child and sibling links, on which the walk in
    // Profiler_FindOrAddChild stops.
    p.nodes[index] = ProfileNode{key, 0, 0, -1, -1, 0};
    return index;
}

// The key is searched only among the children of this parent, so the same step called from two
// places has two nodes with separate times.
int32_t Profiler_FindOrAddChild(int32_t parent, uint32_t key) {
    Profiler& p = g_Profiler;
    // Remembers the end of the sibling chain, so a new node is appended and siblings stay in the
    // order they were first seen.
    int32_t last = -1;
    for (int32_t child = p.nodes[parent].firstChild; child >= 0; child = p.nodes[child].nextSibling) {
        if (p.nodes[child].key == key) return child;
        last = child;
    }
    const int32_t node = Profiler_AddNode(key);  // may move the array
    if (last < 0)
        p.nodes[parent].firstChild = node;
    else
        p.nodes[last].nextSibling = node;
    return node;
}

void Profiler_GrowStack() {
    Profiler& p = g_Profiler;
    const int32_t capacity = p.stackCapacity + PROFILER_STACK_GROWTH;
    p.stack = static_cast<ProfileMarker*>(MEM_REALLOC(p.stack, sizeof(ProfileMarker) * static_cast<size_t>(capacity)));
    p.stackCapacity = capacity;
}

// --- markers -------------------------------------------------------------------------------------

void Profiler_Push(int32_t category, int32_t name) {
    Profiler& p = g_Profiler;
    if (!p.initialised) return;
    const int64_t t0 = KW_LOCAL::Now();
    // The category takes the top 4 bits and the name the low 28: category 2 with name 5 gives
    // 0x20000005.
    const uint32_t key = (static_cast<uint32_t>(category) << 28) | (static_cast<uint32_t>(name) & 0x0fffffffu);
    const int32_t node = Profiler_FindOrAddChild(p.currentNode, key);
    p.currentNode = node;
    // Growing comes before the reference to the new marker is taken, because it can move the
    // stack.
    if (p.stackCount >= p.stackCapacity) Profiler_GrowStack();
    ProfileMarker& marker = p.stack[p.stackCount++];
    marker = ProfileMarker{category, name, node, 0};
    const int64_t t1 = KW_LOCAL::Now();
    // The time spent in this function is added to the overhead, and the start is stored on a clock
    // without overhead. With 10 of overhead, t0 1000 and t1 1004, the overhead becomes 14 and the
    // start 990. If nested pushes raise it to 20 by a pop at 1100, the duration is 1100 - 20 - 990
    // = 90.
    p.overhead += t1 - t0;
    marker.start = t1 - p.overhead;
}

void Profiler_Pop() {
    Profiler& p = g_Profiler;
    // A pop without its push has nothing to close.
    if (!p.initialised || p.stackCount <= 0) return;
    const ProfileMarker marker = p.stack[--p.stackCount];
    const uint32_t duration = static_cast<uint32_t>(KW_LOCAL::Now() - p.overhead - marker.start);
    ProfileNode& node = p.nodes[marker.node];
    node.callCount += 1;
    node.totalTime += duration;
    // Added as unsigned, so a large sum wraps instead of overflowing a signed value.
    node.frameTime = static_cast<int32_t>(static_cast<uint32_t>(node.frameTime) + duration);
    // Goes back to the enclosing marker's node, or to the root when none is open, so the next push
    // lands under the right parent.
    p.currentNode = p.stackCount > 0 ? p.stack[p.stackCount - 1].node : 0;
}

void Profiler_PopIfEnabled() {
    if (g_ProfilerSampling) Profiler_Pop();
}

// --- frames and steps ----------------------------------------------------------------------------

void Profiler_BeginFrame() {
    using namespace KW_LOCAL;
    Profiler& p = g_Profiler;
    if (!p.initialised || !p.requested || p.paused) {
        g_ProfilerSampling = false;
        // A zero start marks a gap: the first frame sampled after it adds nothing to the
        // frame-to-frame total.
        p.frameStart = 0;
        g_LastFrameOverhead = 0;
        return;
    }
    g_ProfilerSampling = true;
    p.inFrame = true;
    // Has to be saved before the next line clears it. The total starts from zero in each sampled
    // frame, so times from different frames must not be mixed.
    g_LastFrameOverhead = p.overhead;
    p.overhead = 0;
    // Drops markers left open by the last frame, for example when a pause made
    // Profiler_PopIfEnabled skip their pops.
    p.stackCount = 0;
    p.currentNode = 0;
    const int64_t now = Now();
    // Measures from one frame's start to the next, overhead and waiting included: starts at 1000
    // and 17000 add 16000.
    if (p.frameStart != 0) p.frameToFrameTotal += now - p.frameStart;
    p.frameStart = now;
}

int64_t Profiler_LastFrameOverhead() { return KW_LOCAL::g_LastFrameOverhead; }

void Profiler_EndFrame() {
    Profiler& p = g_Profiler;
    p.inFrame = false;
    if (!g_ProfilerSampling) return;
    p.frameCount += 1;
    const uint32_t frameTime = static_cast<uint32_t>(KW_LOCAL::Now() - p.frameStart - p.overhead);
    p.frameTotal += frameTime;

    if (p.keepFrameRecords) {
        // A record takes three words for the frame and three for each node, so 4 nodes need 15
        // words. The sum is made in 64 bits so that it cannot overflow before the comparison.
        const int64_t need = static_cast<int64_t>(p.frameRecordCount) + 3ll * p.nodeCount + 3;
        if (p.frameRecordCapacity < need) {
            int64_t capacity = p.frameRecordCapacity > 0 ? p.frameRecordCapacity : PROFILER_RECORD_START;
            while (capacity < need) capacity *= 2;
            p.frameRecords = static_cast<uint32_t*>(
                MEM_REALLOC(p.frameRecords, sizeof(uint32_t) * static_cast<size_t>(capacity)));
            p.frameRecordCapacity = static_cast<int32_t>(capacity);
        }
        // Taken only after the growth above, which may have moved the records.
        uint32_t* out = p.frameRecords + p.frameRecordCount;
        *out++ = frameTime;
        *out++ = static_cast<uint32_t>(p.lastStepTime);
        *out++ = static_cast<uint32_t>(p.nodeCount);
        // With the root alone, just the three frame words are written, so a reader must expect no
        // node words when the node count is 1.
        if (p.nodeCount > 1) {
            for (int32_t i = 0; i < p.nodeCount; ++i) {
                // The first word recodes the key in decimal: category 2 with name 5 becomes
                // 200005. The third packs the links, sibling in the high half and first child in
                // the low half, with -1 stored as 0xffff: sibling 3 and no child give 0x0003ffff.
                ProfileNode& node = p.nodes[i];
                *out++ = (node.key >> 28) * 100000u + (node.key & 0x0fffffffu);
                *out++ = static_cast<uint32_t>(node.frameTime);
                // Only the per-frame time restarts; the call count and total time go on growing
                // over the frames.
                node.frameTime = 0;
                *out++ = (static_cast<uint32_t>(node.nextSibling) << 16) | (static_cast<uint32_t>(node.firstChild) & 0xffffu);
            }
        }
        // Moves on by the words really written, which can be fewer than were reserved.
        p.frameRecordCount = static_cast<int32_t>(out - p.frameRecords);
    }

    if (p.dumpToFile && p.dumpInterval >= 1) {
        const int64_t now = KW_LOCAL::Now();
        // The first frame only starts the interval. With an interval of 5, a report is written at
        // the first frame end more than 5000000 microseconds later; an interval below 1 turns
        // these reports off.
        if (p.lastDumpTime == 0) {
            p.lastDumpTime = now;
        } else if (now - p.lastDumpTime > static_cast<int64_t>(p.dumpInterval) * 1000000) {
            Profiler_Dump();
            // Uses the time read before the dump, so the time spent writing counts towards the
            // next interval.
            p.lastDumpTime = now;
        }
    }
}

void Profiler_BeginStep() {
    Profiler& p = g_Profiler;
    if (!g_ProfilerSampling) return;
    // Taking the overhead off here and again in Profiler_EndStep leaves only the overhead gathered
    // during the step to be subtracted from its time.
    p.stepStart = KW_LOCAL::Now() - p.overhead;
    p.lastStepTime = 0;
    Profiler_Push(PROFILE_STEP, PROFILE_DO_A_STEP);
}

void Profiler_EndStep() {
    Profiler& p = g_Profiler;
    if (!g_ProfilerSampling) return;
    // Closes the marker pushed by Profiler_BeginStep, so markers opened within the step must
    // already be popped.
    Profiler_Pop();
    const int64_t stepTime = KW_LOCAL::Now() - p.stepStart - p.overhead;
    p.stepTotal += stepTime;
    p.lastStepTime = stepTime;
}

// Pausing stops sampling at once, even in mid-frame; resuming waits for the next
// Profiler_BeginFrame.
void Profiler_SetPaused(bool paused) {
    g_Profiler.paused = paused;
    if (paused) g_ProfilerSampling = false;
}

// Withdrawing the request also acts at once, while a new request takes effect at the next frame's
// start.
void Profiler_SetRequested(bool requested) {
    g_Profiler.requested = requested;
    if (!requested) g_ProfilerSampling = false;
}

// At least one sampled frame must have ended since the start or the last reset, so an empty report
// is not counted as pending.
bool Profiler_HasDumpPending() {
    return g_Profiler.initialised && g_Profiler.dumpToFile && g_Profiler.frameCount > 0;
}
