/*
 * Holds log text and one error text until a debugger reply collects them; writing either one out
 * also empties it. The log buffer is allocated by the first line and then reused until
 * Debugger_FreeOutput, after which another line would allocate it again.
 */
#include "net/debugger/DebugOutput.h"

#include <cstring>
#include <mutex>

#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "net/debugger/DebugWire.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t OUTPUT_CAPACITY = 32768;
// A line of 6 bytes still fits after 32760: the text ends at 32766 and the terminator goes at that
// index, inside the allocation.
constexpr int32_t OUTPUT_LIMIT = OUTPUT_CAPACITY - 2;

char* g_Output = nullptr;
int32_t g_OutputLength = 0;
char* g_ErrorText = nullptr;
// Other threads log while the keep-alive thread sends the buffered text.
std::mutex g_OutputLock;

}  // namespace KW_LOCAL
}  // namespace

void Debugger_BufferOutput(const char* text) {
    using namespace KW_LOCAL;
    if (!text) return;
    std::lock_guard<std::mutex> lock(g_OutputLock);
    if (!g_Output) {
        g_Output = static_cast<char*>(MEM_ALLOC(OUTPUT_CAPACITY));
        g_OutputLength = 0;
    }
    const size_t length = std::strlen(text);
    if (static_cast<size_t>(g_OutputLength) + length > static_cast<size_t>(OUTPUT_LIMIT)) return;
    std::memcpy(g_Output + g_OutputLength, text, length);
    g_OutputLength += static_cast<int32_t>(length);
    g_Output[g_OutputLength] = 0;
}

void Debugger_WriteOutput(IBuffer* buffer) {
    using namespace KW_LOCAL;
    // Held over both the write and the reset, so a line logged meanwhile cannot be erased unsent.
    std::lock_guard<std::mutex> lock(g_OutputLock);
    Debug_WriteText(buffer, g_Output ? g_Output : "");
    if (g_Output) {
        g_OutputLength = 0;
        g_Output[0] = 0;
    }
}

int32_t Debugger_OutputLength() { return KW_LOCAL::g_OutputLength; }
int32_t Debugger_OutputCapacity() { return KW_LOCAL::g_Output ? KW_LOCAL::OUTPUT_CAPACITY : 0; }

void Debugger_SetErrorText(const char* text) {
    MEM_FREE(KW_LOCAL::g_ErrorText);
    KW_LOCAL::g_ErrorText = text ? String_Duplicate(text) : nullptr;
}

void Debugger_WriteErrorText(IBuffer* buffer) {
    Debug_WriteText(buffer, KW_LOCAL::g_ErrorText ? KW_LOCAL::g_ErrorText : "");
    Debugger_SetErrorText(nullptr);
}

void Debugger_FreeOutput() {
    using namespace KW_LOCAL;
    std::lock_guard<std::mutex> lock(g_OutputLock);
    MEM_FREE(g_Output);
    g_Output = nullptr;
    g_OutputLength = 0;
    // Called with g_OutputLock held, so Debugger_SetErrorText must not take that lock: a
    // std::mutex cannot be locked twice by one thread.
    Debugger_SetErrorText(nullptr);
}
