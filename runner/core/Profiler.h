// The profiler: nested markers around built-in calls, code runs and named runner steps build a
// call tree of nodes with call counts and times in microseconds. The profile goes to the remote
// debugger on request (with one record per frame) or, in dump mode, into a text report written
// every given number of seconds and once more at the end. The profiler's own cost is measured
// and left out of every duration and of the frame time used for pacing.
#pragma once
#include <cstdint>

class IBuffer;

// Marker categories.
constexpr int32_t PROFILE_BUILTIN = 0;  // name: built-in function index
constexpr int32_t PROFILE_CODE = 1;     // name: code index
constexpr int32_t PROFILE_STEP = 6;     // name: index into the step names

// The named runner steps (category 6).
enum ProfileStep : int32_t {
    PROFILE_HANDLE_COLLISION = 0,
    PROFILE_COLLISION_INSTANCE = 1,
    PROFILE_COMPUTE_BOUNDING_BOX = 2,
    PROFILE_PRECISE_COLLISION = 3,
    PROFILE_HANDLE_STEP = 4,
    PROFILE_HANDLE_INSTANCE_MOVEMENT = 5,
    PROFILE_PHYSICS_WORLD_UPDATE = 6,
    PROFILE_UPDATE_ACTIVE_LISTS = 7,
    PROFILE_HANDLE_ALARM = 8,
    PROFILE_HANDLE_MOUSE = 9,
    PROFILE_HANDLE_OTHER = 10,
    PROFILE_PARTICLE_UPDATE_ALL = 11,
    PROFILE_DRAW_ROOM = 12,
    PROFILE_DRAW_THE_ROOM = 13,
    PROFILE_GRAPHICS_FLUSH = 14,
    PROFILE_SPRITE_DRAW = 15,
    PROFILE_SPRITE_DRAW_SIMPLE = 16,
    PROFILE_SOUND_TICK = 17,
    PROFILE_PROCESS_MESSAGES = 18,
    PROFILE_MAINLOOP_PROCESS = 19,
    PROFILE_ROOM_SPEED_SYNC = 20,
    PROFILE_DO_A_STEP = 21,
    PROFILE_ROUND_TRIP = 22,
    PROFILE_PROFILE_CODE = 23,
    PROFILE_TICK_DEBUGGER = 24,
    PROFILE_START_FRAME = 25,
    PROFILE_END_FRAME = 26,
    PROFILE_STEP_COUNT = 27,
};
// The step's name ("HandleCollision" ...), null outside the table.
const char* Profiler_StepName(int32_t step);

struct ProfileNode {
    uint32_t key;          // category << 28 | name & 0x0fffffff; the root is 0
    uint64_t callCount;
    uint64_t totalTime;    // microseconds
    int32_t firstChild;    // -1: none
    int32_t nextSibling;   // -1: none
    int32_t frameTime;     // microseconds in the current frame
};

struct ProfileMarker {
    int32_t category;
    int32_t name;
    int32_t node;
    int64_t start;
};

struct Profiler {
    int64_t overhead = 0;
    ProfileMarker* stack = nullptr;
    int32_t stackCount = 0;
    int32_t stackCapacity = 0;
    ProfileNode* nodes = nullptr;
    int32_t nodeCount = 0;
    int32_t nodeCapacity = 0;
    bool initialised = false;
    bool requested = false;
    bool paused = false;
    bool inFrame = false;
    bool keepFrameRecords = false;
    bool dumpToFile = false;
    char* dumpFileName = nullptr;   // memory-manager copy, already mapped
    bool dumpNameRefused = false;   // the save area refused the bare name given
    int64_t lastDumpTime = 0;
    char** codeNames = nullptr;     // by code index, built at the first dump
    int32_t codeNameCount = 0;
    int32_t dumpInterval = 0;       // seconds
    int32_t frameCount = 0;
    int64_t frameStart = 0;
    int64_t frameTotal = 0;
    int64_t frameToFrameTotal = 0;
    int64_t stepStart = 0;
    int64_t stepTotal = 0;
    int64_t lastStepTime = 0;
    int32_t currentNode = 0;
    uint32_t* frameRecords = nullptr;
    int32_t frameRecordCount = 0;     // words used
    int32_t frameRecordCapacity = 0;  // words
};
extern Profiler g_Profiler;
// Whether markers are taken this frame; every instrumented place tests it first.
extern bool g_ProfilerSampling;

// What the profiler asks of the rest of the runner. Without a clock it reads the monotonic
// clock in microseconds; without a game name the report's first line names none. The file and
// buffer services come from the storage library, installed by the runner spine; without them a
// bare dump name stays as given, no report can be written and no frame records reach the
// debugger.
struct ProfilerHooks {
    uint64_t (*clock)() = nullptr;
    const char* (*gameName)() = nullptr;
    // The save-area form of a name (empty when the area refuses it).
    void (*savePath)(char* destination, int capacity, const char* name) = nullptr;
    // Replaces the file at the path whole (its folders created first); false on failure.
    bool (*writeFile)(const char* path, const char* data, int64_t size) = nullptr;
    // Copies bytes into the buffer at its position under its grow, wrap and fixed rules and
    // moves the position past them.
    void (*copyIntoBuffer)(IBuffer* buffer, const uint8_t* bytes, int32_t length) = nullptr;
};
extern ProfilerHooks g_ProfilerHooks;

constexpr int32_t PROFILER_STACK_GROWTH = 10;
constexpr int32_t PROFILER_NODE_START = 128;
constexpr int32_t PROFILER_RECORD_START = 0x8000;

// Debugger mode without a file; dump mode with one (a bare name goes to the save area).
void Profiler_Start(const char* dumpFile, int32_t intervalSeconds);
void Profiler_Push(int32_t category, int32_t name);
void Profiler_Pop();
void Profiler_PopIfEnabled();
// Pushes and pops only while sampling (the form the instrumented places use).
inline void Profiler_PushIfEnabled(int32_t category, int32_t name) {
    if (g_ProfilerSampling) Profiler_Push(category, name);
}
// A named runner step's marker (the graphics layer's profiler hooks take these two).
inline void Profiler_PushStep(int32_t step) { Profiler_PushIfEnabled(PROFILE_STEP, step); }
inline void Profiler_PopStep() { Profiler_PopIfEnabled(); }
void Profiler_BeginFrame();
void Profiler_EndFrame();
void Profiler_BeginStep();
void Profiler_EndStep();
// The profiler's own microseconds in the frame that ended at the last frame begin (0 when not
// sampling); the frame pacing leaves them out of the measured frame time.
int64_t Profiler_LastFrameOverhead();
void Profiler_SetPaused(bool paused);
void Profiler_SetRequested(bool requested);
void Profiler_SendToDebugger(IBuffer* buffer);
// Writes the text report; false when the file could not be written.
bool Profiler_Dump();
// Whether the end of the run should write a last report (dump mode with frames sampled).
bool Profiler_HasDumpPending();
void Profiler_Reset();
void Profiler_Free();

// Internal steps, open for tests.
int32_t Profiler_AddNode(uint32_t key);
int32_t Profiler_FindOrAddChild(int32_t parent, uint32_t key);
void Profiler_GrowStack();
// The name a node's key shows in the report: a built-in's name, a code entry's name, a step
// name in square brackets, or "<?>".
void Profiler_KeyName(uint32_t key, char* out, int32_t capacity);

// Brackets a block in a step marker while sampling.
class ProfileScope {
public:
    explicit ProfileScope(int32_t step) : m_Pushed(g_ProfilerSampling) {
        if (m_Pushed) Profiler_Push(PROFILE_STEP, step);
    }
    ~ProfileScope() {
        if (m_Pushed) Profiler_PopIfEnabled();
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    bool m_Pushed;
};
