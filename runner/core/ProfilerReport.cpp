// The profiler's two outputs: the text report of dump mode and the record the remote debugger
// asks for.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/Console.h"
#include "core/DynValue.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "core/Profiler.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kLineLimit = 1022;
const char* const kPlatformName = "Win32";

// One row of the report, holding the sums over the tree nodes that share a key.
struct Sample {
    uint32_t key;
    uint64_t callCount;
    uint64_t totalTime;
};

// Copies the code names once. A list already built is kept, and with no code entries the pointer
// stays null, so a later dump tries again.
void BuildCodeNames() {
    Profiler& p = g_Profiler;
    if (p.codeNames) return;
    const int32_t count = Code_Count();
    p.codeNameCount = count;
    if (count <= 0) return;
    p.codeNames = static_cast<char**>(MEM_ALLOC(sizeof(char*) * static_cast<size_t>(count)));
    for (int32_t i = 0; i < count; ++i) {
        const CCode* code = Code_GetByIndex(i);
        p.codeNames[i] = String_Duplicate(code && code->m_pName ? code->m_pName : "");
    }
}

// Numbers travel as reals whatever the buffer type; a double holds each 32-bit integer exactly.
void WriteBuffer(IBuffer* buffer, int32_t type, double value) {
    const DynValue v = DynValue_Real(value);
    buffer->Write(type, &v);
}

double Ms(int64_t microseconds) { return static_cast<double>(microseconds) / 1000.0; }

// One report line: formatted into at most 1022 characters, then a line feed.
void WriteLine(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Longer text is cut, yet still ends in a terminator, so appending it as a C string is well
// defined.
void WriteLine(std::string* out, const char* format, ...) {
    char line[kLineLimit + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    *out += line;
    *out += '\n';
}

// Larger total time first; entries of equal time keep their order of first appearance.
bool CompareSamples(const Sample& a, const Sample& b) { return a.totalTime > b.totalTime; }

}  // namespace KW_LOCAL
}  // namespace

// Splits the key into its top 4 bits and low 28 bits: 0x60000000 is category 6, name 0, and gives
// "[HandleCollision]". The result is cut to fit the capacity, and a capacity of zero or less
// leaves the output untouched.
void Profiler_KeyName(uint32_t key, char* out, int32_t capacity) {
    if (capacity <= 0) return;
    const uint32_t category = key >> 28;
    const int32_t name = static_cast<int32_t>(key & 0x0fffffffu);
    const char* text = nullptr;
    if (category == PROFILE_BUILTIN) {
        // An upper bound is enough, since the 28-bit mask leaves no negative name.
        if (name < Function_Count()) {
            BuiltinHandler handler;
            int argc, flag;
            Function_GetInfo(name, &text, &handler, &argc, &flag);
        }
    } else if (category == PROFILE_CODE) {
        const Profiler& p = g_Profiler;
        // Before the first dump there is no copied list, and an index may lie beyond it; both
        // cases ask the code table directly.
        if (p.codeNames && name < p.codeNameCount) {
            text = p.codeNames[name];
        } else if (const CCode* code = Code_GetByIndex(name)) {
            text = code->m_pName ? code->m_pName : "";
        }
    } else if (category == PROFILE_STEP) {
        if (const char* step = Profiler_StepName(name)) {
            std::snprintf(out, static_cast<size_t>(capacity), "[%s]", step);
            return;
        }
    }
    std::snprintf(out, static_cast<size_t>(capacity), "%s", text ? text : "<?>");
}

// Flattens the call tree into one row per key and writes the whole text in one go. The counts and
// times are only read, so a following report still includes them unless they are reset in between.
bool Profiler_Dump() {
    using namespace KW_LOCAL;
    Profiler& p = g_Profiler;
    if (!p.initialised || !p.dumpFileName) return false;
    g_pMainConsole->Output("Dumping profile data to %s\n", p.dumpFileName);

    BuildCodeNames();

    // The same function or step reached along different paths is one entry of the report.
    std::vector<Sample> samples;
    // Node 0 is the root, which stands for no call, so the walk starts at 1.
    for (int32_t i = 1; i < p.nodeCount; ++i) {
        const ProfileNode& node = p.nodes[i];
        auto it = std::find_if(samples.begin(), samples.end(), [&](const Sample& s) { return s.key == node.key; });
        if (it == samples.end()) {
            samples.push_back(Sample{node.key, node.callCount, node.totalTime});
        } else {
            // A key met under two parents with 3 calls and 2 calls becomes one row of 5 calls.
            it->callCount += node.callCount;
            it->totalTime += node.totalTime;
        }
    }
    std::stable_sort(samples.begin(), samples.end(), CompareSamples);

    // Averages over no frames or no calls are shown as 0 rather than divided by zero.
    const double frames = p.frameCount > 0 ? static_cast<double>(p.frameCount) : 0.0;
    auto per = [](double value, double count) { return count > 0 ? value / count : 0.0; };

    std::string text;
    const char* game = g_ProfilerHooks.gameName ? g_ProfilerHooks.gameName() : nullptr;
    // The line feed in the format and the one WriteLine adds leave a blank line under the title.
    WriteLine(&text, "%s (%s)\n", game ? game : "", kPlatformName);
    WriteLine(&text, "%-30s %d", "Frame Count:", p.frameCount);
    // Whole milliseconds, with the rest dropped: 1999 microseconds show as 1.
    WriteLine(&text, "%-30s %d", "Frame total ms:", static_cast<int32_t>(p.frameTotal / 1000));
    WriteLine(&text, "%-30s %.2f", "Average frame time(ms):", per(Ms(p.frameTotal), frames));
    WriteLine(&text, "%-30s %.2f", "Average step time(ms):", per(Ms(p.stepTotal), frames));
    WriteLine(&text, "%s", "");
    WriteLine(&text, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const Sample& s : samples) {
        char name[256];
        Profiler_KeyName(s.key, name, sizeof(name));
        const double total = static_cast<double>(s.totalTime) / 1000.0;
        const double calls = static_cast<double>(s.callCount);
        // With 6000 microseconds, 3 calls and 2 frames the row reads 3.000, 2.000 and 1.500. A
        // name over 50 characters is not cut by the column width but pushes the numbers to the
        // right.
        WriteLine(&text, "%-50s %-12.3f %-12.3f %.3f", name, per(total, frames), per(total, calls), per(calls, frames));
    }

    // The tests run in this order so that a refused name never reaches the writer and a missing
    // writer is never called; each counts as a failure.
    const bool ok = !p.dumpNameRefused && g_ProfilerHooks.writeFile &&
                    g_ProfilerHooks.writeFile(p.dumpFileName, text.data(), static_cast<int64_t>(text.size()));
    if (!ok) g_pMainConsole->Output("...FAILED to open file\n");
    return ok;
}

// Writes the totals, the tree and the frame records in a fixed order, then resets the profile, so
// a successful request consumes what it sends.
void Profiler_SendToDebugger(IBuffer* buffer) {
    using namespace KW_LOCAL;
    Profiler& p = g_Profiler;
    if (!buffer) return;
    // A single zero frame count is the whole answer when there is no finished frame to show or a
    // frame is still open. The collected data stays for a later request.
    if (!p.initialised || p.inFrame || p.frameCount <= 0) {
        WriteBuffer(buffer, BUFFER_S32, 0);
        return;
    }
    WriteBuffer(buffer, BUFFER_S32, p.frameCount);
    WriteBuffer(buffer, BUFFER_F32, Ms(p.frameTotal));
    WriteBuffer(buffer, BUFFER_F32, Ms(p.stepTotal));
    WriteBuffer(buffer, BUFFER_F32, Ms(p.frameToFrameTotal));
    WriteBuffer(buffer, BUFFER_S32, p.nodeCount);
    // A tree holding only its root is sent as the count 1 with no node entries after it.
    if (p.nodeCount > 1) {
        for (int32_t i = 0; i < p.nodeCount; ++i) {
            const ProfileNode& node = p.nodes[i];
            // Packs the key in decimal for the debugger: category 6 with name 4 becomes 600004.
            WriteBuffer(buffer, BUFFER_U32, (node.key >> 28) * 100000u + (node.key & 0x0fffffffu));
            WriteBuffer(buffer, BUFFER_U32, static_cast<uint32_t>(node.callCount));
            WriteBuffer(buffer, BUFFER_U32, static_cast<uint32_t>(node.totalTime));
            // Child and sibling links are array indices; they stay valid for the receiver because
            // the nodes are sent in array order, root included.
            WriteBuffer(buffer, BUFFER_S32, node.firstChild);
            WriteBuffer(buffer, BUFFER_S32, node.nextSibling);
        }
    }
    // The flag 1 announces frame records, 0 their absence.
    if (p.keepFrameRecords && p.frameRecords) {
        WriteBuffer(buffer, BUFFER_U32, 1);
        const int32_t bytes = p.frameRecordCount * 4;
        if (bytes > 0 && g_ProfilerHooks.copyIntoBuffer)
            g_ProfilerHooks.copyIntoBuffer(buffer, reinterpret_cast<const uint8_t*>(p.frameRecords), bytes);
        // Empties the records but keeps their storage.
        p.frameRecordCount = 0;
    } else {
        WriteBuffer(buffer, BUFFER_U32, 0);
    }
    // Reached only after a full answer; the early returns above skip it.
    Profiler_Reset();
}
