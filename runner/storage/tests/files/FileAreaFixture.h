// A throw-away world for the file tests: a temporary root holding the XDG data folder (the
// save area lives in data/TestGame), the current folder (work), the bundle folder (bundle) and
// a folder outside every area (other). Log lines and non-fatal errors are captured.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"
#include "storage/FileFunctions.h"
#include "storage/IniFile.h"
#include "storage/LoadSave.h"
#include "core/tests/support/BuiltinCall.h"

// Builds a private folder tree for each test, points the storage layer at it and undoes this
// afterwards, so that a test can compare what a built-in answers with what is on disk. SetUp
// resets the process-wide state (slot tables, whitelists, areas, captured errors) that a former
// test may have left. Errors reach one static list through the reporter installed there. CallReal
// and CallText pack arguments as Arg, run the handler through CallInto and turn its CallResult
// into a double or a string.
inline std::vector<std::string>& CapturedErrors() {
    static std::vector<std::string> errors;
    return errors;
}
inline void CaptureError(const char* message, bool) { CapturedErrors().push_back(message); }

class FileAreaTest : public testing::Test {
protected:
    void SetUp() override {
        // The path is resolved first because getcwd gives resolved names too; with a link in the
        // temporary path, expected and mapped names would differ. realpath allocates with malloc,
        // hence std::free.
        char* real = realpath(m_Folder.Path().c_str(), nullptr);
        m_Root = real;
        std::free(real);
        m_Work = m_Root + "/work";
        m_Bundle = m_Root + "/bundle";
        m_Other = m_Root + "/other";
        m_Save = m_Root + "/data/TestGame";
        for (const std::string& d : {m_Work, m_Bundle, m_Other, m_Save}) std::filesystem::create_directories(d);

        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        m_OldCwd = cwd;
        ASSERT_EQ(chdir(m_Work.c_str()), 0);
        // The data folder and the game name both go into the save path, so they are set before the
        // areas are reset and the prefix is asked for. The log is cleared after that, so tests
        // start with an empty one.
        setenv("XDG_DATA_HOME", (m_Root + "/data").c_str(), 1);

        LoadSave_SetGameName("TestGame");
        LoadSave_SetRoaming(false);
        LoadSave_SetBundleFolder(m_Bundle.c_str());
        LoadSave_SetWorkingDirectory(nullptr);
        LoadSave_ResetAreas();
        LoadSave_ClearWhitelists();
        GetSavePrePend();
        m_Guard.ClearText();

        CapturedErrors().clear();
        m_PreviousReporter = Runtime_SetErrorReporter(CaptureError);
        // Slots are overwritten, not closed, so that the first open of a test gets slot 1.
        for (TextFileSlot& s : g_TextFiles) s = TextFileSlot{};
        for (BinaryFileSlot& s : g_BinaryFiles) s = BinaryFileSlot{};
    }

    void TearDown() override {
        // Closing comes first: pending data is written while the save area is still in force, and
        // errors still go to the capturing reporter.
        File_CloseAll();
        if (g_pCurrentIni != nullptr) {
            delete g_pCurrentIni;
            g_pCurrentIni = nullptr;
        }
        Runtime_SetErrorReporter(m_PreviousReporter);
        LoadSave_ClearWhitelists();
        LoadSave_SetWorkingDirectory(nullptr);
        EXPECT_EQ(chdir(m_OldCwd.c_str()), 0);
        std::error_code ec;
        // Gives the owner access to the root again, not to its contents; a failure lands in ec and
        // does not throw.
        std::filesystem::permissions(m_Root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        unsetenv("XDG_DATA_HOME");
        LoadSave_ResetAreas();
    }

    // Replaces "$SAVE", "$WORK", "$BUNDLE", "$OTHER" and "$ROOT" in a text.
    std::string Expand(std::string text) const {
        const std::pair<const char*, const std::string*> names[] = {
            {"$SAVE", &m_Save}, {"$WORK", &m_Work}, {"$BUNDLE", &m_Bundle}, {"$OTHER", &m_Other}, {"$ROOT", &m_Root}};
        for (const auto& [key, value] : names) {
            // The search restarts at the front after each replacement, so a folder path holding
            // its own key would loop forever. "$SAVE/a.txt" becomes the root plus
            // "/data/TestGame/a.txt".
            for (size_t at = text.find(key); at != std::string::npos; at = text.find(key)) {
                text.replace(at, std::strlen(key), *value);
            }
        }
        return text;
    }

    static void WriteDisk(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    // A missing file and an empty one both read as ""; OnDisk tells them apart.
    static std::string ReadDisk(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // lstat looks at a link itself, so a dangling link counts as present.
    static bool OnDisk(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }

    std::string Log() const { return m_Guard.MainText(); }
    void ClearLog() { m_Guard.ClearText(); }
    static std::vector<std::string> Errors() { return CapturedErrors(); }

    std::string SaveMap(const std::string& name) {
        char out[LOADSAVE_NAME_CAPACITY];
        LoadSave_SavePath(out, sizeof(out), name.c_str());
        return out;
    }
    std::string BundleMap(const std::string& name) {
        char out[LOADSAVE_NAME_CAPACITY];
        LoadSave_BundlePath(out, sizeof(out), name.c_str());
        return out;
    }

    kwtest::TempFolder m_Folder{"kwfiles"};
    std::string m_Root, m_Work, m_Bundle, m_Other, m_Save, m_OldCwd;
    TestExitGuard m_Guard;
    RuntimeErrorReporter m_PreviousReporter = nullptr;
};

// Built-in calls with owned argument values.
struct Arg {
    // Arg has no destructor: CallInto frees the value after the call, so a list of arguments
    // serves one call.
    DynValue value;
    Arg(double d) : value(DynValue_Real(d)) {}
    Arg(int i) : value(DynValue_Real(i)) {}
    Arg(const char* text) { DynValue_InitString(&value, text); }
    Arg(const std::string& text) { DynValue_InitString(&value, text.c_str()); }
};

struct CallResult {
    DynValue value = DynValue_Undefined();
    CallResult() = default;
    CallResult(const CallResult&) = delete;
    CallResult& operator=(const CallResult&) = delete;
    ~CallResult() { DynValue_Free(&value); }
    bool IsUndefined() const { return value.Kind() == VALUE_UNDEFINED; }
    // The built-in set no result: it is as the call started it.
    bool LeftAsGiven() const { return kwtest::IsStartingResult(value); }
    // The odd number keeps an unset or non-real result from passing as one of the 0, 1 or -1
    // answers the tests expect.
    double Real() const { return value.Kind() == VALUE_REAL ? value.real : -99999; }
    std::string Text() const {
        const char* t = value.Kind() == VALUE_STRING ? DynValue_GetText(&value) : nullptr;
        return t ? t : "<no text>";
    }
};

inline void CallInto(CallResult& result, BuiltinHandler handler, std::vector<Arg> args) {
    std::vector<DynValue> values;
    for (Arg& a : args) values.push_back(a.value);
    kwtest::CallHandler(handler, &result.value, nullptr, nullptr, static_cast<int>(values.size()), values.data());
    for (DynValue& v : values) DynValue_Free(&v);
}

inline double CallReal(BuiltinHandler handler, std::vector<Arg> args = {}) {
    CallResult r;
    CallInto(r, handler, std::move(args));
    return r.Real();
}

inline std::string CallText(BuiltinHandler handler, std::vector<Arg> args = {}) {
    CallResult r;
    CallInto(r, handler, std::move(args));
    return r.Text();
}
