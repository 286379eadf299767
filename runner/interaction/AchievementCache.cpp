#include "interaction/AchievementCache.h"

#include <bit>
#include <cstring>
#include <list>
#include <vector>

#include "core/MemoryManager.h"
#include "storage/LoadSave.h"

extern const char kAchievementCacheFile[] = "playerachievementcache.dat";

namespace {
namespace KW_LOCAL {

struct CacheEntry {
    int32_t kind;
    std::string name;
    uint32_t value;
};

// Oldest first. Everything here runs on the main thread.
std::list<CacheEntry> g_Entries;
bool g_Dirty = false;

constexpr int32_t kMaxBeforeAdd = 2048;
// Steps without offers after a failed post or a dropped entry.
constexpr int32_t kBackOffSteps = 600;

// The offer's states: nothing offered, waiting for the service's answer, the answer (taken or
// failed), and the pause after a failure.
enum class OfferState { Idle, Waiting, Taken, Failed, BackOff };

const AchievementService* g_Service = nullptr;
OfferState g_State = OfferState::Idle;
std::list<CacheEntry>::iterator g_Offered = g_Entries.end();
int32_t g_BackOff = 0;

void PutLE32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool Append(int32_t kind, const char* name, uint32_t value) {
    if (static_cast<int32_t>(g_Entries.size()) > kMaxBeforeAdd) return false;
    g_Entries.push_back({kind, name != nullptr ? name : "", value});
    g_Dirty = true;
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

void AchievementCache_Clear() {
    using namespace KW_LOCAL;
    g_Entries.clear();
    g_Dirty = false;
    g_State = OfferState::Idle;
    g_Offered = g_Entries.end();
    g_BackOff = 0;
}

int32_t AchievementCache_Count() { return static_cast<int32_t>(KW_LOCAL::g_Entries.size()); }

void AchievementCache_Add(int32_t kind, const char* name, uint32_t value) {
    if (KW_LOCAL::Append(kind, name, value)) AchievementCache_Save();
}

void AchievementCache_Save() {
    using namespace KW_LOCAL;
    std::vector<uint8_t> bytes;
    for (const CacheEntry& e : g_Entries) {
        PutLE32(bytes, static_cast<uint32_t>(e.kind));
        bytes.insert(bytes.end(), e.name.begin(), e.name.end());
        bytes.push_back(0);
        PutLE32(bytes, e.value);
    }
    if (bytes.empty()) return;
    // A failed write is logged with the file's name by the writer.
    LoadSave_WriteFile(kAchievementCacheFile, bytes.data(), static_cast<int64_t>(bytes.size()));
    g_Dirty = false;
}

// Each record goes into the list; the file is then written once for all of them.
void AchievementCache_Load() {
    using namespace KW_LOCAL;
    if (!g_Entries.empty()) return;
    int32_t size = 0;
    uint8_t* file = LoadSave_ReadSaveFile(kAchievementCacheFile, &size);
    if (file == nullptr) return;
    int32_t at = 0;
    while (at < size) {
        if (size - at < 4) break;
        const int32_t kind = static_cast<int32_t>(GetLE32(file + at));
        const auto* nameStart = file + at + 4;
        const auto* zero = static_cast<const uint8_t*>(std::memchr(nameStart, 0, static_cast<size_t>(size - at - 4)));
        if (zero == nullptr) break;
        const int32_t valueAt = static_cast<int32_t>(zero - file) + 1;
        if (size - valueAt < 4) break;
        Append(kind, reinterpret_cast<const char*>(nameStart), GetLE32(file + valueAt));
        at = valueAt + 4;
    }
    MemoryManager_Free(file);
    if (g_Dirty) AchievementCache_Save();
}

namespace {
namespace KW_LOCAL {

void Remove(std::list<CacheEntry>::iterator entry) {
    g_Entries.erase(entry);
    g_Dirty = true;
    AchievementCache_Save();
}

void BackOff() {
    g_BackOff = kBackOffSteps;
    g_State = OfferState::BackOff;
}

// Offers the oldest entry; an entry of a kind no post operation takes is dropped.
void OfferOldest() {
    if (g_Entries.empty()) return;
    g_Offered = g_Entries.begin();
    g_State = OfferState::Waiting;
    const CacheEntry& entry = *g_Offered;
    if (entry.kind == 1) {
        g_Service->postInteger(entry.kind, entry.name.c_str(), static_cast<int32_t>(entry.value));
    } else if (entry.kind == 2 || entry.kind == 3) {
        g_Service->postFloat(entry.kind, entry.name.c_str(), std::bit_cast<float>(entry.value));
    } else {
        Remove(g_Offered);
        g_Offered = g_Entries.end();
        BackOff();
    }
}

}  // namespace KW_LOCAL
}  // namespace

void AchievementCache_SetService(const AchievementService* service) { KW_LOCAL::g_Service = service; }

void AchievementCache_ServiceAnswered(bool taken) {
    using namespace KW_LOCAL;
    if (g_State == OfferState::Waiting) g_State = taken ? OfferState::Taken : OfferState::Failed;
}

// On this platform no service is ever named, so the step returns at once.
void AchievementCache_Step() {
    using namespace KW_LOCAL;
    if (g_Service == nullptr || !g_Service->available() || g_Entries.empty()) return;
    switch (g_State) {
        case OfferState::Idle:
            OfferOldest();
            break;
        case OfferState::Waiting:
            break;
        case OfferState::Taken:
            Remove(g_Offered);
            g_Offered = g_Entries.end();
            g_State = OfferState::Idle;
            break;
        case OfferState::Failed:
            // The failed post waits behind the others.
            BackOff();
            g_Entries.splice(g_Entries.end(), g_Entries, g_Offered);
            g_Dirty = true;
            AchievementCache_Save();
            g_Offered = g_Entries.end();
            break;
        case OfferState::BackOff:
            if (g_BackOff <= 0)
                g_State = OfferState::Idle;
            else
                --g_BackOff;
            break;
    }
}

void AchievementCache_Shutdown() { AchievementCache_Save(); }
