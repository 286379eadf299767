/*
 * Wraps Steam's remote storage interface in plain calls that answer 0.0 or false when the
 * interface is absent. Reads, writes and queries finish at once, while shares and publishes are
 * answered later through callbacks. Steam_PublishWorkshopFile records its texts in s_Publish and
 * starts one share per file; each answer reaches ShareAnswered through a CFileShareResultHandler,
 * and the last one makes the publish call that OnPublished hears about. Steam_RemoteStorage_Init
 * has to create s_Publish first, or publishing is refused; the other calls need only the
 * interface.
 */
#include "net/steam/SteamRemoteStorage.h"

#include <cstring>
#include <memory>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "net/steam/SteamCallbacks.h"
#include "net/steam/SteamLocalFile.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Null until the interfaces have been requested, and again after they are cleared. Share and
// ShareAnswered use it unchecked, so their callers must have tested it.
ISteamRemoteStorage* Storage() { return Steam_Interfaces().remoteStorage; }

double Flag(bool value) { return value ? 1.0 : 0.0; }

// Replaces the cloud file with the bytes, kept on every platform.
double WriteBytes(const char* name, const void* bytes, int32_t size) {
    ISteamRemoteStorage* storage = Storage();
    if (storage == nullptr) return 0.0;
    storage->FileForget(name);
    if (!storage->FileWrite(name, bytes, size)) return 0.0;
    // Reached only after a successful write; its own result is dropped, so 1.0 speaks for the
    // write alone.
    storage->SetSyncPlatforms(name, k_ERemoteStoragePlatformAll);
    return 1.0;
}

// The workshop publish: one at a time, waiting for its shares, then for the publish itself.
class RemoteStorageCallbacks {
public:
    // Set when a publish is accepted and cleared on each path that ends it; while it is set, a
    // second publish is refused, which keeps the fields below from being overwritten midway.
    bool inProgress = false;
    bool shareFailed = false;
    // Share answers still to come; the publish call waits until this reaches zero.
    int outstandingShares = 0;
    // Copies, because the publish call is made from a later callback, when the caller's pointers
    // may no longer be valid.
    std::string file, preview, title, description;

    // One share of the publish answered; the last one starts the publish unless one failed.
    void ShareAnswered(bool failed);
    void Arm(SteamAPICall_t call) { m_Result.Set(call, this, &RemoteStorageCallbacks::OnPublished); }

private:
    void OnPublished(RemoteStoragePublishFileResult_t* answer, bool ioFailure) {
        if (ioFailure || answer->result != k_EResultOK)
            g_pMainConsole->Output("Error publishing to workshop - error code %d\n", answer->result);
        else
            g_pMainConsole->Output("workshop publish success\n");
        // Cleared on success and failure alike, so the next publish can start.
        inProgress = false;
    }
    // Holds one call at a time, which is enough because inProgress admits one publish.
    CCallResult<RemoteStorageCallbacks, RemoteStoragePublishFileResult_t> m_Result;
};

std::unique_ptr<RemoteStorageCallbacks> s_Publish;

// The answer to one share call; `forPublish` shares belong to the publish under way.
class CFileShareResultHandler final : public SteamCallResult<RemoteStorageFileShareResult_t> {
public:
    explicit CFileShareResultHandler(bool forPublish) : m_ForPublish(forPublish) {}

private:
    void OnAnswer(RemoteStorageFileShareResult_t* answer, bool ioFailure) override {
        // Assumed failed until the one good branch says otherwise, so an I/O failure and a Steam
        // error both count against the publish.
        bool failed = true;
        if (ioFailure)
            g_pMainConsole->Output(m_ForPublish ? "File share failed: IO Failure\n" : "File share failed : IO Failure\n");
        else if (answer->result != k_EResultOK)
            g_pMainConsole->Output("File share failed with error: %d\n", answer->result);
        else {
            g_pMainConsole->Output("File share success\n");
            failed = false;
        }
        // Shutdown drops s_Publish before the waiting handlers are deleted, so a publish share
        // checks that its publish still exists.
        if (m_ForPublish && s_Publish != nullptr) s_Publish->ShareAnswered(failed);
    }
    bool m_ForPublish;
};

void RemoteStorageCallbacks::ShareAnswered(bool failed) {
    if (failed) shareFailed = true;
    // With a file and a preview the count starts at 2: the first answer leaves 1 and returns, the
    // second leaves 0 and goes on. A failed share is still counted down, so the decision waits for
    // both.
    if (--outstandingShares > 0) return;
    if (shareFailed) {
        inProgress = false;
        return;
    }
    // Without the utilities interface the app id passed is 0.
    ISteamUtils* utils = Steam_Interfaces().utils;
    const SteamAPICall_t call = Storage()->PublishWorkshopFile(
        file.c_str(), preview.c_str(), utils != nullptr ? utils->GetAppID() : 0, title.c_str(), description.c_str(),
        k_ERemoteStoragePublishedFileVisibilityPublic, nullptr, k_EWorkshopFileTypeCommunity);
    // A publish Steam did not start ends here; otherwise its answer ends it.
    if (call == 0)
        inProgress = false;
    else
        Arm(call);
}

// Shares the file; false when Steam did not start the share.
bool Share(const char* name, bool forPublish) {
    const SteamAPICall_t call = Storage()->FileShare(name);
    Steam_AwaitAnswer<CFileShareResultHandler>(call, forPublish);
    return call != 0;
}

}  // namespace KW_LOCAL
}  // namespace

// A fresh object each time, so no state of an earlier publish carries over.
void Steam_RemoteStorage_Init() { KW_LOCAL::s_Publish = std::make_unique<KW_LOCAL::RemoteStorageCallbacks>(); }

void Steam_RemoteStorage_Shutdown() { KW_LOCAL::s_Publish.reset(); }

double Steam_IsCloudEnabledForApp() { return KW_LOCAL::Storage() != nullptr ? KW_LOCAL::Flag(KW_LOCAL::Storage()->IsCloudEnabledForApp()) : 0.0; }

double Steam_IsCloudEnabledForAccount() {
    using namespace KW_LOCAL;
    return Storage() != nullptr ? Flag(Storage()->IsCloudEnabledForAccount()) : 0.0;
}

double Steam_FilePersisted(const char* name) { return KW_LOCAL::Storage() != nullptr ? KW_LOCAL::Flag(KW_LOCAL::Storage()->FilePersisted(name)) : 0.0; }

double Steam_GetQuotaTotal() {
    // Both stay 0 when there is no interface or the call fills nothing in, so the answer is then
    // 0.
    uint64_t total = 0, available = 0;
    if (KW_LOCAL::Storage() != nullptr) KW_LOCAL::Storage()->GetQuota(&total, &available);
    return static_cast<double>(total);
}

double Steam_GetQuotaFree() {
    uint64_t total = 0, available = 0;
    if (KW_LOCAL::Storage() != nullptr) KW_LOCAL::Storage()->GetQuota(&total, &available);
    return static_cast<double>(available);
}

double Steam_FileWrite(const char* name, const char* data, int32_t size) {
    const size_t length = data != nullptr ? std::strlen(data) : 0;
    // Negative sizes must go to 0 before the unsigned comparison below: -1 cast to size_t would be
    // huge, exceed the length and be cut to the whole text instead of nothing.
    int32_t bytes = size < 0 ? 0 : size;
    if (static_cast<size_t>(bytes) > length) bytes = static_cast<int32_t>(length);
    // A null text has length 0, so it writes an empty file from a valid pointer.
    return KW_LOCAL::WriteBytes(name, data != nullptr ? data : "", bytes);
}

double Steam_FileWriteFile(const char* cloudName, const char* localName) {
    char path[LOADSAVE_NAME_CAPACITY];
    if (!Steam_LocalFilePath(localName, path, sizeof path)) {
        g_pMainConsole->Output("Failed to find local file %s\n", localName);
        return 0.0;
    }
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadWholeFile(path, &size);
    if (bytes == nullptr) {
        g_pMainConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
        return 0.0;
    }
    // The whole file, zero bytes and all.
    const double written = KW_LOCAL::WriteBytes(cloudName, bytes, size);
    // The block belongs to this function once read, and is released whether or not the write
    // succeeded.
    MEM_FREE(bytes);
    return written;
}

bool Steam_FileRead(const char* name, std::string* text) {
    ISteamRemoteStorage* storage = KW_LOCAL::Storage();
    if (storage == nullptr) return false;
    if (!storage->FileExists(name)) {
        g_pMainConsole->Output("File read failed: file does not exist\n");
        return false;
    }
    // An empty cloud file is reported as false, the same as a missing one, though without a log
    // line.
    const int32_t size = storage->GetFileSize(name);
    if (size <= 0) return false;
    // One byte more than the file, kept zero, ends the text when the file holds no zero byte. The
    // five bytes a, b, 0, c, d come out as "ab".
    std::string block(static_cast<size_t>(size) + 1, '\0');
    // A short read is refused whole; the caller's text is assigned only on success and otherwise
    // keeps its old value.
    if (storage->FileRead(name, block.data(), size) != size) return false;
    *text = block.c_str();
    return true;
}

double Steam_FileDelete(const char* name) { return KW_LOCAL::Storage() != nullptr ? KW_LOCAL::Flag(KW_LOCAL::Storage()->FileDelete(name)) : 0.0; }

double Steam_FileExists(const char* name) { return KW_LOCAL::Storage() != nullptr ? KW_LOCAL::Flag(KW_LOCAL::Storage()->FileExists(name)) : 0.0; }

double Steam_FileSize(const char* name) { return KW_LOCAL::Storage() != nullptr ? KW_LOCAL::Storage()->GetFileSize(name) : 0.0; }

double Steam_FileShare(const char* name) {
    using namespace KW_LOCAL;
    if (!Steam_LoggedOn()) {
        g_pMainConsole->Output("File share failed: must be logged on\n");
        return 0.0;
    }
    if (Storage() == nullptr) return 0.0;
    if (!Storage()->FileExists(name)) {
        g_pMainConsole->Output("File share failed: \"%s\" does not exist, must write first\n", name);
        return 0.0;
    }
    g_pMainConsole->Output("Uploading %s to cloud...\n", name);
    // The result is not passed on: 1.0 means the checks passed, not that the share began or
    // succeeded.
    Share(name, false);
    return 1.0;
}

// Returns 1.0 once the request is accepted; whether the item was published shows up later in the
// log. The file name must not be null, since it is copied into a string.
double Steam_PublishWorkshopFile(const char* file, const char* preview, const char* title, const char* description) {
    using namespace KW_LOCAL;
    if (s_Publish == nullptr || Storage() == nullptr) return 0.0;
    if (s_Publish->inProgress) {
        g_pMainConsole->Output("Workshop publish already in progress...\n");
        return 0.0;
    }
    // A null or empty preview means publishing without one, so a single share is made.
    const bool withPreview = preview != nullptr && preview[0] != 0;
    // Names the first file not yet in the cloud, the main file before the preview; only cloud
    // files can be shared.
    const char* missing = !Storage()->FileExists(file)                   ? file
                          : withPreview && !Storage()->FileExists(preview) ? preview
                                                                          : nullptr;
    if (missing != nullptr) {
        g_pMainConsole->Output("Write file \"%s\" to remote storage first\n", missing);
        return 0.0;
    }
    if (!Steam_LoggedOn()) {
        g_pMainConsole->Output("Workshop publish error - user must be logged on\n");
        return 0.0;
    }
    g_pMainConsole->Output("workshop publish - uploading to cloud...\n");
    RemoteStorageCallbacks& publish = *s_Publish;
    publish.inProgress = true;
    publish.shareFailed = false;
    publish.file = file;
    publish.preview = withPreview ? preview : "";
    publish.title = title != nullptr ? title : "";
    publish.description = description != nullptr ? description : "";
    publish.outstandingShares = 0;
    // Count the shares before any can answer; one Steam did not start counts as failed.
    const int shares = withPreview ? 2 : 1;
    publish.outstandingShares = shares;
    int started = 0;
    started += Share(file, true) ? 1 : 0;
    if (withPreview) started += Share(preview, true) ? 1 : 0;
    // If one of two shares started, the count becomes 1 and that single answer ends the publish as
    // failed. If none started, no answer will ever come, so inProgress is cleared here or later
    // publishes would stay blocked.
    if (started < shares) {
        publish.shareFailed = true;
        publish.outstandingShares = started;
        if (started == 0) publish.inProgress = false;
    }
    return 1.0;
}
