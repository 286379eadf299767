#include "welkinor/controller/tests/EditorRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

#include "core/GlobalTables.h"
#include "core/ProcessExit.h"
#include "game/CommandLine.h"
#include "game/GameStart.h"
#include "game/Input.h"
#include "game/MainLoop.h"
#include "game/Startup.h"
#include "game/SubsystemHooks.h"
#include "game/WindowProc.h"
#include "kilnrun/KilnRun.h"
#include "platform/dialogs/Dialogs.h"
#include "storage/LoadSave.h"
#include "welkinor/AppScript.h"
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/link/LinkRecord.h"

namespace {
namespace KW_LOCAL {

// One wrapper of each kind is instantiated per index below this number, and TestTable picks them
// by code index, so it must be at least WelkinorLink_CodeCount().
constexpr size_t kEntries = 279;

// What the tests see of the code table.
struct TestState {
    std::vector<std::string> calls;
    std::map<int32_t, EditorRun::StandIn> standIns;
    std::function<void(int32_t)> afterControllerEvent;
    // The pointer the test put in the window (MoveTo), from the start on where the window
    // system left it. The test's display is shared: another program's window opening or closing
    // over ours sends a real pointer move into it, which the test's pointer overrides.
    int32_t pointerX = 0, pointerY = 0;
};
TestState& State() {
    static TestState state;
    return state;
}

// A table entry is a plain function pointer and can't carry its index, so the index is a template
// argument. The call goes to the program's own table, not to TestTable, which would lead back
// here.
template <int32_t N>
void ControllerEvent(CInstance* self, CInstance* other) {
    WelkinorLink_CodeTable()[N].event(self, other);
    if (State().afterControllerEvent) State().afterControllerEvent(N);
}

template <int32_t N>
DynValue* ScriptEntry(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    const CompiledCodeEntry& real = WelkinorLink_CodeTable()[N];
    std::string name = real.name;
    // The prefix is 11 characters long: "ksc_Script_undo_add_layer" is recorded as
    // "undo_add_layer".
    if (name.rfind("ksc_Script_", 0) == 0) name = name.substr(11);
    State().calls.push_back(name);
    const auto standIn = State().standIns.find(N);
    if (standIn != State().standIns.end()) {
        standIn->second(self, argc, args, result);
        return result;
    }
    return real.script(self, other, result, argc, args);
}

template <size_t... I>
std::array<CompiledEventFunction, sizeof...(I)> ControllerEvents(std::index_sequence<I...>) {
    return {&ControllerEvent<static_cast<int32_t>(I)>...};
}
template <size_t... I>
std::array<CompiledScriptFunction, sizeof...(I)> ScriptEntries(std::index_sequence<I...>) {
    return {&ScriptEntry<static_cast<int32_t>(I)>...};
}

const std::vector<CompiledCodeEntry>& TestTable() {
    static const std::vector<CompiledCodeEntry> table = [] {
        const auto controller = ControllerEvents(std::make_index_sequence<kEntries>());
        const auto scripts = ScriptEntries(std::make_index_sequence<kEntries>());
        std::vector<CompiledCodeEntry> t;
        for (int32_t i = 0; i < WelkinorLink_CodeCount(); ++i) {
            const CompiledCodeEntry& real = WelkinorLink_CodeTable()[i];
            const size_t n = static_cast<size_t>(i);
            if (real.script) {
                t.push_back(Compiled_Script(real.name, scripts[n]));
            } else if (std::string(real.name).rfind("ksc_Object_oController_", 0) == 0) {
                t.push_back(Compiled_Event(real.name, controller[n]));
            } else {
                // Events of other objects go in unwrapped: neither recorded nor reported to the
                // probe.
                t.push_back(real);
            }
        }
        return t;
    }();
    return table;
}

const std::vector<uint8_t>& DataFileBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(WELKINOR_DATA_FILE, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

CompiledLinkInfo* TestLink(CompiledLinkInfo* info) {
    WelkinorLink_Fill(info, DataFileBytes().data(), static_cast<int32_t>(DataFileBytes().size()));
    // Set after the fill, so that the test's table is the one that stands.
    info->codeTable = TestTable().data();
    return info;
}

template <typename F>
bool Exits(F&& f) {
    // A result of -12345 is read as "no exit"; any other, 0 included, counts as one.
    return CatchExit(std::forward<F>(f)) != -12345;
}

}  // namespace KW_LOCAL
}  // namespace

std::string ReadWholeFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
}

void EditorRun::SetUp() {
    using namespace KW_LOCAL;
    if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == 0)
        GTEST_SKIP() << "no display";
    ASSERT_FALSE(DataFileBytes().empty()) << "no data file at " WELKINOR_DATA_FILE;
    m_Dir.emplace("welkinor_controller_", kwtest::TempFolder::Keep::WhenAsked);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR"}) {
        const char* old = std::getenv(name);
        m_SavedEnvironment.push_back({name, old ? old : ""});
    }
    setenv("XDG_DATA_HOME", m_Dir->Path("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_Dir->Path("config").c_str(), 1);
    // The runs' temporary folders go with the test's folder, also those of runs a test ends early.
    setenv("TMPDIR", m_Dir->Path("tmp").c_str(), 1);
    State() = TestState{};
    m_Guard = std::make_unique<TestExitGuard>();
}

// Also works when Start never ran or SetUp skipped the test: the shutdown is then left out and
// only the hooks and state are reset.
void EditorRun::Stop() {
    using namespace KW_LOCAL;
    if (m_Running) {
        // The game-end events need the runner still up, so they run before the shutdown below.
        Close();
        Exits([] {
            EndRun();
            Window_PostQuit();
            ShutdownRunner();
            Run_FreeGlobals();
            Window_ClearQuit();
        });
        m_Running = false;
    }
    g_StartupHooks = StartupHooks{};
    DomeProjection_SetViewReaders(nullptr, nullptr);
    Compiled_SetLinkProvider(nullptr);
    Dialogs_Set(nullptr);
    // A name one run picked or named on the command line opens no file for the next.
    LoadSave_ClearWhitelists();
    State() = TestState{};
}

void EditorRun::TearDown() {
    Stop();
    m_Guard.reset();
    for (const auto& [name, value] : m_SavedEnvironment) {
        // An unset variable was saved as "", so an empty value means removing it.
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    m_SavedEnvironment.clear();
    m_Dir.reset();
}

bool EditorRun::Start(const std::vector<std::string>& parameters, const std::string& answers) {
    using namespace KW_LOCAL;
    WriteWholeFile(Path("answers.txt"), answers);
    Dialogs_Set(Dialogs_CreateScripted(Path("answers.txt"), Path("transcript.txt")));
    Compiled_SetLinkProvider(TestLink);
    KilnRun_InstallSubsystems();
    Controller_InstallViewReaders();
    std::string line = "\"" + std::string(GetExecutablePath()) + "\"";
    // Each parameter gets its own quotes, so "a b.welk" stays one parameter. Quotes inside a
    // parameter are not escaped.
    for (const std::string& p : parameters) line += " \"" + p + "\"";
    g_Startup.commandLine = line;
    // Cleared before parsing, so that switches of an earlier run don't carry over.
    g_CommandLine = CommandLineSwitches{};
    ParseCommandLine(line.c_str());
    g_RunHeadless = false;
    // Set before the start-up, so that Stop also shuts down a run that exited halfway through it.
    m_Running = true;
    m_Exited = Exits([] {
        InitSubsystems();
        InitRunner();
    });
    g_WindowHasFocus = true;
    g_FrameTiming.frameWaitingEnabled = false;
    State().pointerX = g_InputIncoming.pointerX;
    State().pointerY = g_InputIncoming.pointerY;
    return !m_Exited && g_Startup.started && g_RunState.running && Controller() != nullptr;
}

void EditorRun::Frame(int count) {
    using namespace KW_LOCAL;
    for (int i = 0; i < count && !m_Exited && g_RunState.running; ++i) {
        Hooks_Input().CopyPointerSlots();
        // Real pointer moves may have come in with the messages processed at the end of the
        // previous pass; sending the test's position again just before the frame overrides them.
        IO_OnMouseMove(State().pointerX, State().pointerY);
        m_Exited = Exits([] { Run_Frame(); });
        if (!m_Exited) Hooks_Input().ProcessMessages();
    }
}

void EditorRun::Tap(std::initializer_list<int32_t> keys) {
    for (int32_t k : keys) KeyDown(k);
    Frame();
    for (int32_t k : keys) KeyUp(k);
    Frame();
}

void EditorRun::Close() {
    if (!m_Running || m_Exited || !g_RunState.running) return;
    // Cleared first: from here on Frame runs nothing and a second Close returns at once.
    g_RunState.running = false;
    m_Exited = KW_LOCAL::Exits([] { Game_End(); });
}

void EditorRun::KeyDown(int32_t key) { IO_OnKeyDown(key, false); }
void EditorRun::KeyUp(int32_t key) { IO_OnKeyUp(key); }
void EditorRun::ButtonDown(int32_t button) { IO_OnMouseDown(button, KW_LOCAL::State().pointerX, KW_LOCAL::State().pointerY); }
void EditorRun::ButtonUp(int32_t button) { IO_OnMouseUp(button, KW_LOCAL::State().pointerX, KW_LOCAL::State().pointerY); }
// The position is stored as well as sent, because Frame sends the stored one again before each
// frame and the buttons use it too.
void EditorRun::MoveTo(int32_t x, int32_t y) {
    KW_LOCAL::State().pointerX = x;
    KW_LOCAL::State().pointerY = y;
    IO_OnMouseMove(x, y);
}
void EditorRun::WheelDown() { IO_OnWheelDown(); }
void EditorRun::WheelUp() { IO_OnWheelUp(); }

CInstance* EditorRun::Controller() { return InstanceMap_Find(100000); }

double EditorRun::Var(const CompiledNameRef& variable) {
    const DynValue* v = app::Var(Controller(), variable);
    // A variable that holds no value yet reads as 0. The indexed overload has no such check.
    return v->Kind() == VALUE_UNDEFINED || v->Kind() == VALUE_UNSET ? 0.0 : app::Get(Controller(), variable);
}
double EditorRun::Var(const CompiledNameRef& variable, double index) { return app::Get(Controller(), variable, index); }
std::string EditorRun::Text(const CompiledNameRef& variable) {
    const DynValue* v = app::Var(Controller(), variable);
    if (v->Kind() != VALUE_STRING) return "<not a string>";
    const char* text = DynValue_GetText(v);
    return text ? text : "";
}
void EditorRun::SetVar(const CompiledNameRef& variable, double x) { app::Set(Controller(), variable, x); }
void EditorRun::SetText(const CompiledNameRef& variable, const char* text) {
    DynValue_SetString(app::Var(Controller(), variable), text);
}

std::vector<std::string> EditorRun::TakeCalls() {
    std::vector<std::string> calls = std::move(KW_LOCAL::State().calls);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    KW_LOCAL::State().calls.clear();
    return calls;
}
void EditorRun::StandInFor(int32_t entry, StandIn standIn) { KW_LOCAL::State().standIns[entry] = std::move(standIn); }
void EditorRun::AfterControllerEvent(std::function<void(int32_t)> probe) {
    KW_LOCAL::State().afterControllerEvent = std::move(probe);
}

std::string EditorRun::SaveArea() const { return m_Dir->Path("data/Welkinor"); }

std::string EditorRun::AutosavePath() const {
    const std::string program = std::filesystem::path(GetExecutablePath()).parent_path().string() + "/";
    const std::string current = std::filesystem::current_path().string();
    // The closing slash keeps "/w" from matching "/work/". With current folder "/w" and program
    // folder "/w/build/tests/", the folder becomes "build/tests/"; started from "/w/build/tests"
    // itself, it is empty.
    const std::string under = current == "/" ? current : current + "/";
    const std::string folder = program.rfind(under, 0) == 0 ? program.substr(under.size()) : "";
    return SaveArea() + "/" + folder + "autosave.welk";
}
std::string EditorRun::Transcript() const { return ReadWholeFile(m_Dir->Path("transcript.txt")); }
std::string EditorRun::Log() const { return m_Guard ? m_Guard->MainText() + m_Guard->OutputText() : ""; }
