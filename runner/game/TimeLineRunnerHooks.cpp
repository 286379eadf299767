/*
 * Forwards the spine's per-step calls to free functions and fills the global hook tables that the
 * collector and the profiler read. Installing only stores pointers to functions and to one static
 * hooks object; the current room is looked up when a list is asked for, so a room change needs no
 * new install. The profiler's storage half can be installed alone, and the full install ends by
 * calling it.
 */
#include "game/TimeLineRunnerHooks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/IBuffer.h"
#include "core/ObjectGC.h"
#include "core/Profiler.h"
#include "game/DataFile.h"
#include "game/Startup.h"
#include "game/GameStart.h"
#include "game/Room.h"
#include "game/SavedGame.h"
#include "game/TimeLine.h"
#include "game/Timing.h"
#include "storage/Buffer.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Static storage is needed because Hooks_SetRunner is given this object's address.
RunnerPeripheryHooks g_PeripheryHooks;

// Gives null while there is no current room. The list is a member of the room, so the pointer is
// good only as long as that room lives.
InstanceList* ActiveList() {
    CGameRoom* room = Run_CurrentRoom();
    return room ? &room->m_Active : nullptr;
}
InstanceList* DeactivatedList() {
    CGameRoom* room = Run_CurrentRoom();
    return room ? &room->m_Deactivated : nullptr;
}

const char* GameName() { return DataFile_GamePath(); }

}  // namespace KW_LOCAL
}  // namespace

// The leading :: selects the free function; without it the name would find this method and recurse
// without end.
void RunnerPeripheryHooks::HandleTimeLines() { ::HandleTimeLines(); }

void RunnerPeripheryHooks::CollectScriptObjects() { ObjectGC_Collect(nullptr); }

// Size 0 is accepted even with null data and yields an empty file; the other bad arguments are
// refused before the disk is touched.
bool Profiler_WriteReportFile(const char* path, const char* data, int64_t size) {
    if (!path || !path[0] || size < 0 || (size > 0 && !data)) return false;
    FileName_CreateParentDirs(path);
    char temp[LOADSAVE_NAME_CAPACITY + 64];
    // The temporary file shares the target's folder because rename cannot cross file systems. For
    // "logs/run.txt" the slash is at index 4, so folder is 5 and the name starts
    // "logs/.kwprofile"; with no slash folder is 0.
    const char* slash = std::strrchr(path, '/');
    const int folder = slash ? static_cast<int>(slash - path + 1) : 0;
    const int length = std::snprintf(temp, sizeof(temp), "%.*s.kwprofile%ld", folder, path, static_cast<long>(getpid()));
    // snprintf returns the length it needed, so a value at or above the buffer size means a
    // truncated name.
    if (length < 0 || length >= static_cast<int>(sizeof(temp))) return false;
    const int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    int64_t done = 0;
    // write may take fewer bytes than asked, so each pass resumes at done. An interrupted call is
    // retried, and a return of 0 counts as failure so the loop cannot spin.
    while (ok && done < size) {
        const ssize_t n = write(fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += n;
    }
    // Synced before the rename, so the old file is not replaced by one whose data has yet to reach
    // the disk.
    ok = ok && fsync(fd) == 0;
    // close stands on the left so that it runs even after an earlier failure; swapped, the short
    // circuit would leak the descriptor.
    ok = (close(fd) == 0) && ok;
    ok = ok && std::rename(temp, path) == 0;
    if (!ok) unlink(temp);
    return ok;
}

bool RunnerPeripheryHooks::GameChangePending() { return Startup_GameChangePending(); }

void RunnerPeripheryHooks::ProcessQueuedLoad() { Game_ProcessQueuedLoadSave(); }

void Profiler_CopyIntoBuffer(IBuffer* buffer, const uint8_t* bytes, int32_t length) {
    if (!buffer || !bytes || length <= 0) return;
    const bool wraps = buffer->m_Type == BUFFER_WRAP;
    const int32_t end = Buffer_CopyWrapped(buffer, bytes, length, 0, length, buffer->m_Position,
                                           buffer->m_Type == BUFFER_GROW, wraps, false);
    // A negative result from the copy leaves the buffer's position where it was.
    if (end < 0) return;
    if (wraps)
        buffer->Seek(1, length);
    else
        buffer->Seek(0, end);
}

void TimeLine_InstallProfilerStorage() {
    g_ProfilerHooks.savePath = LoadSave_SavePath;
    g_ProfilerHooks.writeFile = Profiler_WriteReportFile;
    g_ProfilerHooks.copyIntoBuffer = Profiler_CopyIntoBuffer;
}

void TimeLine_InstallRunnerHooks() {
    using namespace KW_LOCAL;
    Hooks_SetRunner(&g_PeripheryHooks);
    g_ObjectGCRoots.activeList = ActiveList;
    g_ObjectGCRoots.deactivatedList = DeactivatedList;
    g_ProfilerHooks.clock = Timing_Time;
    g_ProfilerHooks.gameName = GameName;
    TimeLine_InstallProfilerStorage();
}
