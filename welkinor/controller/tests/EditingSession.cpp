#include "welkinor/controller/tests/EditingSession.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/Instance.h"
#include "core/WithLoop.h"
#include "game/GameStart.h"
#include "platform/dialogs/Dialogs.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/ControllerNames.h"
#include "welkinor/controller/tests/DeltaDebugging.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/ui/WidgetNames.h"

namespace {
namespace KW_LOCAL {

using Kind = EditingAction::Kind;
using Clock = std::chrono::steady_clock;

// With KW_RANDOM_EDITING_LOG naming a file, a random session appends to it each action it
// performed and every table of the mesh after it, value by value, so that the sessions of two
// builds can be compared token for token.
void LogAction(size_t index, const EditingAction& action, CInstance* controller) {
    const char* path = std::getenv("KW_RANDOM_EDITING_LOG");
    if (!path || !*path) return;
    const SkyMeshState mesh = SkyMesh_Read(controller);
    std::ofstream log(path, std::ios::app);
    log << "action " << index << " " << EditingAction_Text(action) << "\n";
    log.precision(17);
    const auto values = [&](const char* name, const std::vector<double>& list) {
        log << name;
        for (const double x : list) log << " " << x;
        log << "\n";
    };
    const auto rows = [&](const char* name, const auto& list) {
        log << name;
        for (const auto& row : list) {
            for (const double x : row) log << " " << x;
        }
        log << "\n";
    };
    for (const auto& [name, list] : {std::pair<const char*, const std::vector<double>*>{"x", &mesh.vx}, {"y", &mesh.vy},
                                     {"z", &mesh.vz}, {"colour", &mesh.color}, {"group", &mesh.group},
                                     {"layer", &mesh.layer}, {"x2d", &mesh.x2d}, {"y2d", &mesh.y2d}, {"d2d", &mesh.d2d},
                                     {"relevant", &mesh.relevant}, {"selected", &mesh.selected}}) {
        values(name, *list);
    }
    rows("edges", mesh.edges);
    rows("corners", mesh.corners);
    rows("links", mesh.links);
}

// The part of the window where the dome shows and no widget lies (the toolbar runs along the
// edges of the 1024 x 768 view).
constexpr int32_t kDomeLeft = 60, kDomeTop = 140, kDomeRight = 880, kDomeBottom = 700;
constexpr double kPasteLimit = 1000;

// The tool buttons; those of the tools that change the mesh's shape come more than once.
const char* const kTools[] = {"oButPaint",    "oButMove",       "oButSketchPencil", "oButPipette", "oButPipetteSelection",
                              "oButGradient",  "oButDelete",    "oButCollapseEdge", "oButCreate",  "oButFill",
                              "oButAutofill",  "oButBeautify",  "oButGrab",         "oButGrabRotate",
                              "oButGrabScale", "oButFlip",      "oButGroup",        "oButDelete",  "oButFill",
                              "oButDelete",    "oButFill",      "oButCreate",       "oButAutofill"};
// Near the limit: the tools that add vertices, edges or triangles (create, fill, autofill), the
// sketch pencil, and the delete tool that makes room again.
const char* const kAddingTools[] = {"oButCreate", "oButFill", "oButAutofill", "oButSketchPencil", "oButDelete",
                                    "oButCreate", "oButFill", "oButAutofill", "oButPaint"};
const char* const kCommands[] = {"oCurSolve", "oButNew", "oButCopy", "oButPaste"};
// Near the limit the sky is not replaced by New's small one.
const char* const kNearLimitCommands[] = {"oCurSolve", "oButCopy", "oButPaste"};
const char* const kToggles[] = {"oButDisplayEdges", "oButDisplayPoints", "oButDisplaySelection", "oButDisplayFaces",
                                "oButDisplaySketch", "oDisplayLayers",   "oDisplayAxis"};

// Where a click on the widget lands: the middle of its hit rectangle.
int32_t HitOffset(const std::string& object) {
    for (const char* centred : {"oButSelect", "oButCamera", "oCurSolve", "oButCopy", "oButPaste", "oButBgColour",
                                "oButPaletteFromSky"}) {
        if (object == centred) return 0;
    }
    if (object == "oButBrushBig" || object == "oButBrushSmall") return 10;
    return 16;
}

std::string WithoutNumbers(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-') {
            if (out.empty() || out.back() != '#') out += '#';
        } else {
            out += c;
        }
    }
    return out;
}

// What differs between two recorded meshes, briefly.
std::string Difference(const SkyMeshState& a, const SkyMeshState& b) {
    std::ostringstream out;
    if (a.V() != b.V() || a.E() != b.E() || a.F() != b.F()) {
        out << a.V() << " vertices, " << a.E() << " edges, " << a.F() << " triangles where " << b.V() << ", "
            << b.E() << ", " << b.F() << " were expected";
        return out.str();
    }
    for (size_t i = 0; i < a.V(); ++i) {
        if (a.vx[i] != b.vx[i] || a.vy[i] != b.vy[i] || a.vz[i] != b.vz[i]) {
            out << "vertex " << i << " at (" << a.vx[i] << ", " << a.vy[i] << ", " << a.vz[i] << ") where ("
                << b.vx[i] << ", " << b.vy[i] << ", " << b.vz[i] << ") was expected";
            return out.str();
        }
        if (a.color[i] != b.color[i] || a.group[i] != b.group[i] || a.layer[i] != b.layer[i]) {
            out << "vertex " << i << " has colour " << a.color[i] << ", group " << a.group[i] << ", layer "
                << a.layer[i] << " where " << b.color[i] << ", " << b.group[i] << ", " << b.layer[i]
                << " were expected";
            return out.str();
        }
    }
    if (a.edges != b.edges) return "the edges differ";
    if (a.corners != b.corners) return "the triangles' corners differ";
    return "the triangles' links differ";
}

bool HasKeys(const EditingAction& a, std::initializer_list<int32_t> keys) {
    return a.kind == Kind::Keys && a.keys == std::vector<int32_t>(keys);
}

}  // namespace KW_LOCAL
}  // namespace

// ---- The editor's side ----

EditingSession::Counters EditingSession::Observe() {
    Counters c;
    c.undos = Var(ctl::num_undo_layers);
    c.redos = Var(ctl::num_redo_layers);
    // An edit waits for its snapshot while undo_worthy is set, and in "create" while the tool's
    // own snapshot is due (tool_used).
    c.pending = Var(ctl::undo_worthy) > 0.5 || (Text(ctl::edit_mode) == "create" && Var(ctl::tool_used) > 0.5);
    return c;
}

SkyMeshState EditingSession::Recorded() {
    SkyMeshState s = SkyMesh_Read(Controller());
    s.x2d.clear();
    s.y2d.clear();
    s.d2d.clear();
    s.relevant.clear();
    s.selected.clear();
    return s;
}

bool EditingSession::WidgetPoint(const std::string& object, int32_t* x, int32_t* y) {
    const auto* end = app::obj::kNames + app::obj::kCount;
    const auto* name = std::find_if(app::obj::kNames, end, [&](const char* n) { return object == n; });
    if (name == end) return false;
    CInstance* widget = nullptr;
    CInstance* other = Controller();
    WithIterator it;
    bool found = WithIterator_Begin(&it, &widget, &other, static_cast<int32_t>(name - app::obj::kNames)) > 0;
    if (found) {
        *x = static_cast<int32_t>(std::floor(widget->m_X)) + KW_LOCAL::HitOffset(object);
        *y = static_cast<int32_t>(std::floor(widget->m_Y)) + KW_LOCAL::HitOffset(object);
    }
    WithIterator_End(&it, &widget, &other);
    // The colour widgets lie above the window while the tool uses no colour.
    return found && *x >= 0 && *y >= 0 && *x < 1024 && *y < 768;
}

void EditingSession::WaitForToolbar(bool over) {
    // The toolbar takes the pointer, or gives it back, once the left button has been up for
    // more than five frames.
    for (int i = 0; i < 20 && (Var(ctl::mouse_over_tools) > 0.5) != over; ++i) Steps(1);
}

std::string EditingSession::FilePath(int32_t number) const {
    return Path("files/sky" + std::to_string(number) + ".welk");
}

std::vector<std::string> EditingSession::ShownMessages() const {
    std::istringstream lines(Transcript());
    std::string line;
    std::vector<std::string> messages;
    while (std::getline(lines, line)) {
        // kind, caption, text, detail, answer
        if (line.rfind("message\t", 0) != 0) continue;
        const size_t text = line.find('\t', 8);
        if (text == std::string::npos) continue;
        messages.push_back(line.substr(text + 1, line.find('\t', text + 1) - text - 1));
    }
    return messages;
}

std::vector<std::string> EditingSession::ErrorReports() const {
    std::istringstream lines(Transcript());
    std::string line;
    std::vector<std::string> reports;
    while (std::getline(lines, line)) {
        if (line.rfind("error", 0) == 0) reports.push_back(line);
    }
    return reports;
}

void EditingSession::Steps(int count) {
    Frame(count);
    m_Frames += count;
}

// ---- Sessions ----

bool EditingSession::Begin() {
    Stop();
    std::error_code ignored;
    for (const char* folder : {"data", "config", "files"}) std::filesystem::remove_all(Path(folder), ignored);
    std::filesystem::create_directories(Path("files"), ignored);
    if (!m_StartProject.empty()) WriteWholeFile(Path("start.welk"), m_StartProject);
    if (!Start(m_StartProject.empty() ? std::vector<std::string>{} : std::vector<std::string>{Path("start.welk")}))
        return false;
    m_Frames = 0;
    Steps(2);
    MoveTo((KW_LOCAL::kDomeLeft + KW_LOCAL::kDomeRight) / 2, (KW_LOCAL::kDomeTop + KW_LOCAL::kDomeBottom) / 2);
    WaitForToolbar(false);
    m_Rows.assign(static_cast<size_t>(std::max(1.0, Var(ctl::num_undo_layers))), std::nullopt);
    m_Rows.back() = Recorded();
    m_ErrorReports = ErrorReports().size();
    m_Saved.clear();
    return true;
}

SessionReport EditingSession::Replay(const std::vector<EditingAction>& actions) {
    SessionReport report;
    if (!Begin()) {
        report.finding = EditingFinding{0, "start", "the editor did not start: " + Log()};
        return report;
    }
    for (const EditingAction& a : actions) {
        report.actions.push_back(a);
        if (std::optional<EditingFinding> f = Perform(a)) {
            f->action = report.actions.size() - 1;
            report.finding = f;
            break;
        }
    }
    report.frames = m_Frames;
    return report;
}

SessionReport EditingSession::RandomSession(uint32_t seed, size_t count, KW_LOCAL::Clock::time_point until) {
    SessionReport report;
    if (!Begin()) {
        report.finding = EditingFinding{0, "start", "the editor did not start: " + Log()};
        return report;
    }
    std::mt19937 random(seed);
    while (report.actions.size() < count && KW_LOCAL::Clock::now() < until) {
        report.actions.push_back(Make(random));
        std::optional<EditingFinding> f = Perform(report.actions.back());
        KW_LOCAL::LogAction(report.actions.size() - 1, report.actions.back(), Controller());
        if (f) {
            f->action = report.actions.size() - 1;
            report.finding = f;
            break;
        }
    }
    report.frames = m_Frames;
    return report;
}

std::vector<EditingAction> EditingSession::Minimise(const SessionReport& failed, std::chrono::seconds budget) {
    using namespace KW_LOCAL;
    if (!failed.finding) return failed.actions;
    const Clock::time_point deadline = Clock::now() + budget;
    const std::string signature = failed.finding->signature;
    auto fails = [&](const std::vector<EditingAction>& list) {
        if (Clock::now() > deadline) return false;
        const SessionReport r = Replay(list);
        return r.finding && r.finding->signature == signature;
    };
    const auto last = failed.actions.begin() + static_cast<std::ptrdiff_t>(failed.finding->action) + 1;
    std::vector<EditingAction> list(failed.actions.begin(), last);
    // Most findings need only the last few actions: try ever longer tails first.
    for (size_t n = 8; n < list.size(); n *= 2) {
        std::vector<EditingAction> tail(list.end() - static_cast<std::ptrdiff_t>(n), list.end());
        if (fails(tail)) {
            list = std::move(tail);
            break;
        }
    }
    return DeltaDebug(std::move(list), fails);
}

// ---- One action ----

void EditingSession::Do(const EditingAction& a) {
    using namespace KW_LOCAL;
    switch (a.kind) {
        case Kind::Click:
        case Kind::Hold:
        case Kind::Save:
        case Kind::Load: {
            if (a.kind == Kind::Save || a.kind == Kind::Load) {
                WriteWholeFile(Path("answers.txt"), FilePath(a.count) + "\n");
                Dialogs_Set(Dialogs_CreateScripted(Path("answers.txt"), Path("transcript.txt")));
            }
            const std::string object = a.kind == Kind::Save ? "oButSave" : a.kind == Kind::Load ? "oButLoad" : a.object;
            int32_t x = 0, y = 0;
            if (!WidgetPoint(object, &x, &y)) return;
            MoveTo(x, y);
            WaitForToolbar(true);
            ButtonDown(1);
            Steps(a.kind == Kind::Hold ? std::max(1, a.count) : 1);
            ButtonUp(1);
            Steps(1);
            return;
        }
        case Kind::Stroke: {
            if (a.points.empty()) return;
            MoveTo(a.points[0].first, a.points[0].second);
            if (a.button != 3) WaitForToolbar(false);
            for (int32_t k : a.keys) KeyDown(k);
            ButtonDown(a.button);
            Steps(1);
            for (size_t i = 1; i < a.points.size(); ++i) {
                MoveTo(a.points[i].first, a.points[i].second);
                Steps(1);
            }
            ButtonUp(a.button);
            Steps(1);
            if (a.keys.empty()) return;
            for (int32_t k : a.keys) KeyUp(k);
            Steps(1);
            return;
        }
        case Kind::Wheel:
            if (a.points.empty()) return;
            MoveTo(a.points[0].first, a.points[0].second);
            if (a.count > 0) {
                WheelUp();
            } else {
                WheelDown();
            }
            Steps(1);
            return;
        case Kind::Keys:
            for (int32_t k : a.keys) KeyDown(k);
            Steps(1);
            for (int32_t k : a.keys) KeyUp(k);
            Steps(1);
            return;
        case Kind::Menu: {
            // The menu opens above its button: the selection menu's six rows from 136 pixels
            // above the button's centre, the camera menu's eight from 176 above; 20 pixels a row.
            const bool select = a.object == "select";
            int32_t x = 0, y = 0;
            if (!WidgetPoint(select ? "oButSelect" : "oButCamera", &x, &y)) return;
            MoveTo(x, y);
            WaitForToolbar(true);
            ButtonDown(1);
            Steps(1);
            MoveTo(x, y - (select ? 136 : 176) + 20 * a.count + 10);
            Steps(1);
            ButtonUp(1);
            Steps(2);
            return;
        }
        case Kind::UndoRedo: return;
    }
}

std::optional<EditingFinding> EditingSession::Found(const std::string& signature, const std::string& detail) {
    return EditingFinding{0, KW_LOCAL::WithoutNumbers(signature), detail};
}

std::optional<EditingFinding> EditingSession::Check(const EditingAction& a) {
    if (m_Exited || !g_RunState.running || Controller() == nullptr) return Found("stopped", "the editor stopped\n" + Log());
    const std::vector<std::string> reports = ErrorReports();
    if (reports.size() > m_ErrorReports) {
        m_ErrorReports = reports.size();
        return Found("error report", "a run-time error was reported:\n" + reports.back());
    }
    InvariantOptions options;
    options.requireFacingIn = false;
    options.requireRelevantVertices = false;
    // The Delete key's deletion leaves no edge without a triangle, anywhere in the mesh.
    options.requireNoFreeEdges = a.kind == KW_LOCAL::Kind::Keys && std::count(a.keys.begin(), a.keys.end(), kKeyDelete) > 0 &&
                                 Text(ctl::edit_mode) != "pipette";
    const std::vector<std::string> faults = SkyMesh_CheckInvariants(SkyMesh_Read(Controller()), options);
    if (faults.empty()) return std::nullopt;
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    return Found("invariant: " + faults[0], all);
}

std::optional<EditingFinding> EditingSession::Perform(const EditingAction& a) {
    using namespace KW_LOCAL;
    if (a.kind == Kind::UndoRedo) {
        for (int32_t i = 0; i < a.count; ++i) {
            if (std::optional<EditingFinding> f = UndoStep(a, false)) return f;
        }
        for (int32_t i = 0; i < a.count; ++i) {
            if (std::optional<EditingFinding> f = UndoStep(a, true)) return f;
        }
        return std::nullopt;
    }
    if (HasKeys(a, {kKeyCtrl, 'Z'}) || HasKeys(a, {kKeyCtrl, 'Y'})) return UndoStep(a, a.keys[1] == 'Y');
    if (a.kind == Kind::Click && (a.object == "oButUndo" || a.object == "oButRedo"))
        return UndoStep(a, a.object == "oButRedo");

    const Counters before = Observe();
    const size_t shown = Transcript().size();
    Do(a);
    if (std::optional<EditingFinding> f = Check(a)) return f;
    const Counters after = Observe();
    if (a.kind == Kind::Save && std::filesystem::exists(FilePath(a.count))) m_Saved.insert(a.count);
    // A project that the editor saved opens again: the load takes its snapshot (after the one
    // that an edit waiting for it takes while the pointer goes to the button).
    if (a.kind == Kind::Load && m_Saved.count(a.count) && after.undos < before.undos + (before.pending ? 2 : 1))
        return Found("a saved project does not load", "the dialogs shown:\n" + Transcript().substr(shown));
    std::ostringstream counters;
    counters << "undo steps " << before.undos << " -> " << after.undos << ", redo steps " << before.redos << " -> "
             << after.redos;
    if (after.undos > before.undos) {
        if (after.redos != 0) return Found("a new snapshot kept the redo steps", counters.str());
        m_Rows.resize(static_cast<size_t>(after.undos));
        for (size_t row = static_cast<size_t>(before.undos); row < m_Rows.size(); ++row) m_Rows[row].reset();
        if (!after.pending) m_Rows.back() = Recorded();
    } else if (after.undos != before.undos || after.redos != before.redos) {
        return Found("the undo history changed without a snapshot, an undo or a redo", counters.str());
    }
    const size_t newest = static_cast<size_t>(after.undos) - 1;
    if (!after.pending && newest < m_Rows.size() && m_Rows[newest]) {
        const SkyMeshState now = Recorded();
        if (now != *m_Rows[newest])
            return Found("an edit that no snapshot holds",
                         "with nothing waiting for a snapshot the mesh differs from the newest one: " +
                             Difference(now, *m_Rows[newest]));
    }
    return std::nullopt;
}

std::optional<EditingFinding> EditingSession::UndoStep(const EditingAction& a, bool redo) {
    using namespace KW_LOCAL;
    const Counters before = Observe();
    const SkyMeshState was = Recorded();
    auto row = [&](double index) -> std::optional<SkyMeshState> {
        if (index < 0 || index >= static_cast<double>(m_Rows.size())) return std::nullopt;
        return m_Rows[static_cast<size_t>(index)];
    };
    // Undo gives back the mesh before the last edit, an edit that waits for its snapshot
    // included; redo the mesh after the edit undone last. An edit that waits for its snapshot
    // leaves nothing to redo.
    std::optional<SkyMeshState> expected = was;
    bool steps = false;
    if (!redo && before.pending) {
        expected = row(before.undos - 1);
        steps = true;
    } else if (!redo && before.undos > 1) {
        expected = row(before.undos - 2);
        steps = true;
    } else if (redo && !before.pending && before.redos > 0) {
        expected = row(before.undos);
        steps = true;
    }
    if (a.kind == Kind::Click) {
        Do(a);
    } else {
        const int32_t letter = redo ? 'Y' : 'Z';
        KeyDown(kKeyCtrl);
        KeyDown(letter);
        Steps(1);
        KeyUp(kKeyCtrl);
        KeyUp(letter);
        Steps(1);
    }
    if (std::optional<EditingFinding> f = Check(a)) return f;
    const Counters after = Observe();
    const SkyMeshState now = Recorded();
    const char* key = a.kind == Kind::Click ? (redo ? "the redo button" : "the undo button") : redo ? "Ctrl+Y" : "Ctrl+Z";
    if (expected && now != *expected)
        return Found(std::string(key) + " gave another mesh",
                     std::string(key) + (redo ? " did not give back the mesh after the edit undone last: "
                                              : " did not give back the mesh before the last edit: ") +
                         Difference(now, *expected));
    std::ostringstream counters;
    counters << key << ": undo steps " << before.undos << " -> " << after.undos << ", redo steps " << before.redos
             << " -> " << after.redos;
    if (!before.pending) {
        const double step = steps ? 1 : 0;
        const double undos = before.undos + (redo ? step : -step), redos = before.redos + (redo ? -step : step);
        if (after.undos != undos || after.redos != redos) return Found(std::string(key) + " counted wrong", counters.str());
    } else if (!redo && after.redos < 1) {
        return Found("Ctrl+Z left nothing to redo", counters.str());
    }
    m_Rows.resize(static_cast<size_t>(after.undos + after.redos));
    if (!after.pending && after.undos >= 1) m_Rows[static_cast<size_t>(after.undos) - 1] = now;
    if (!redo && steps && after.redos >= 1) m_Rows[static_cast<size_t>(after.undos)] = was;
    return std::nullopt;
}

// ---- Random actions ----

EditingAction EditingSession::Make(std::mt19937& random) {
    using namespace KW_LOCAL;
    auto below = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    auto chance = [&](int32_t percent) { return below(100) < percent; };

    // The vertices on the screen, in the dome's part of the window, and those of them at the rim
    // of a hole (an end of an edge or side that has not two triangles): the fill tools pick only
    // vertices that are not closed in.
    const SkyMeshState mesh = SkyMesh_Read(Controller());
    // Every side of a triangle and every edge, sorted by vertex pair: a pair's run counts its
    // triangles (an edge that is no side counts none).
    std::vector<std::pair<VertexPair, bool>> ends;  // (pair, whether a triangle's side)
    ends.reserve(3 * mesh.F() + mesh.E());
    for (const auto& c : mesh.corners) {
        for (int k = 0; k < 3; ++k) ends.push_back({PairOf(c[k], c[(k + 1) % 3]), true});
    }
    for (const auto& e : mesh.edges) ends.push_back({PairOf(e[0], e[1]), false});
    std::sort(ends.begin(), ends.end());
    auto sideCount = [&](const VertexPair& pair) {
        const auto first = std::lower_bound(ends.begin(), ends.end(), std::pair<VertexPair, bool>{pair, false});
        const auto last = std::upper_bound(first, ends.end(), std::pair<VertexPair, bool>{pair, true});
        return std::count_if(first, last, [](const auto& end) { return end.second; });
    };
    std::vector<bool> open(mesh.V()), crowded(mesh.V());
    auto mark = [](std::vector<bool>& flags, long v) {
        if (v >= 0 && static_cast<size_t>(v) < flags.size()) flags[static_cast<size_t>(v)] = true;
    };
    for (size_t i = 0, j = 0; i < ends.size(); i = j) {
        int count = 0;
        for (j = i; j < ends.size() && ends[j].first == ends[i].first; ++j) count += ends[j].second ? 1 : 0;
        if (count == 2) continue;
        mark(open, ends[i].first.first);
        mark(open, ends[i].first.second);
    }
    // The third corners of the triangles on a side that more than two triangles share.
    for (const auto& c : mesh.corners) {
        for (int k = 0; k < 3; ++k) {
            if (sideCount(PairOf(c[k], c[(k + 1) % 3])) > 2) mark(crowded, static_cast<long>(c[(k + 2) % 3]));
        }
    }
    std::vector<std::pair<int32_t, int32_t>> shown, rim, corners;
    const double n = static_cast<double>(mesh.V());
    for (size_t i = 0; i < mesh.V() && i < mesh.d2d.size(); ++i) {
        if (mesh.d2d[i] <= 0) continue;
        const double x = mesh.x2d[i], y = mesh.y2d[i];
        if (x < kDomeLeft || x > kDomeRight || y < kDomeTop || y > kDomeBottom) continue;
        shown.push_back({static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))});
        if (open[i]) rim.push_back(shown.back());
        if (crowded[i]) corners.push_back(shown.back());
    }
    auto clamp = [](std::pair<int32_t, int32_t> p) {
        return std::pair<int32_t, int32_t>{std::clamp(p.first, kDomeLeft, kDomeRight),
                                           std::clamp(p.second, kDomeTop, kDomeBottom)};
    };
    auto anywhere = [&] {
        return std::pair<int32_t, int32_t>{kDomeLeft + below(kDomeRight - kDomeLeft + 1),
                                           kDomeTop + below(kDomeBottom - kDomeTop + 1)};
    };
    // A vertex's screen point give or take a few pixels, now and then anywhere.
    auto nearVertex = [&] {
        if (shown.empty() || chance(15)) return anywhere();
        const auto p = shown[static_cast<size_t>(below(static_cast<int32_t>(shown.size())))];
        return clamp({p.first + below(7) - 3, p.second + below(7) - 3});
    };
    // One of the k points of the list nearest to a point.
    auto nearest = [&](std::vector<std::pair<int32_t, int32_t>> list, std::pair<int32_t, int32_t> from, size_t k) {
        auto distance = [&](const std::pair<int32_t, int32_t>& p) {
            return std::hypot(p.first - from.first, p.second - from.second);
        };
        k = std::min(k, list.size());
        std::partial_sort(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(k), list.end(),
                          [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
        return list[static_cast<size_t>(below(static_cast<int32_t>(k)))];
    };
    // The next point of a stroke: mostly one of the vertices nearest to the last point, so that
    // strokes run along the mesh (the fill tool picks its corners so), else a step aside.
    auto next = [&](std::pair<int32_t, int32_t> from) {
        if (!shown.empty() && chance(65)) return nearest(shown, from, 6);
        return clamp({from.first + below(81) - 40, from.second + below(81) - 40});
    };
    // In the fill tools a stroke mostly runs from rim vertex to rim vertex; the delete brush
    // often takes a short stroke at a rim vertex, where it meets few triangles, or at the far
    // corner of a triangle on a side shared by more than two.
    const std::string tool = Text(ctl::edit_mode);
    const bool alongRim = (tool == "fill" || tool == "autofill") && rim.size() >= 3 && chance(70);
    const bool atRim = tool == "delete" && !rim.empty() && chance(50);
    if (atRim && !corners.empty() && chance(60)) rim = corners;
    auto pick = [&](const auto& list) {
        return std::string(list[static_cast<size_t>(below(static_cast<int32_t>(std::size(list))))]);
    };

    EditingAction a;
    // Near the limit the tools come up more often, and copy and paste; the Delete key does not
    // (with everything selected it leaves no sky to add to), nor the layer buttons (the sky's
    // triangles all lie in layer 0, where the tools add to them).
    const struct {
        int32_t weight;
        char what;
    } kinds[] = {{m_NearLimit ? 18 : 9, 't'},  {2, 'd'}, {2, 'b'}, {m_NearLimit ? 0 : 2, 'l'}, {30, 'L'}, {9, 'R'}, {3, 'M'}, {2, 'w'}, {4, '0'},
                 {5, 'z'},  {3, 'y'}, {m_NearLimit ? 8 : 4, 'c'}, {4, 's'}, {m_NearLimit ? 0 : 2, 'x'},  {3, 'm'}, {2, 'n'}, {1, 'S'}, {1, 'O'},
                 {4, 'u'}, {2, 'U'}, {2, 'C'}};
    int32_t total = 0;
    for (const auto& k : kinds) total += k.weight;
    int32_t roll = below(total);
    char what = 'L';
    for (const auto& k : kinds) {
        if (roll < k.weight) {
            what = k.what;
            break;
        }
        roll -= k.weight;
    }
    const Counters counters = Observe();
    // Pasting the whole sky again and again doubles it each time: the session stops pasting at a
    // size that keeps its frames quick (an autofill stroke over a sky pasted onto itself a few
    // times tests every vertex under the brush against the whole mesh, seconds a frame).
    const bool pasteFits = m_NearLimit || n + Var(ctl::num_copy_vertices) <= kPasteLimit;
    switch (what) {
        case 't': a.kind = Kind::Click, a.object = m_NearLimit ? pick(kAddingTools) : pick(kTools); break;
        case 'd': a.kind = Kind::Click, a.object = pick(kToggles); break;
        case 'C':
            a.kind = Kind::Click, a.object = m_NearLimit ? pick(kNearLimitCommands) : pick(kCommands);
            if (a.object == "oButPaste" && !pasteFits) a.object = "oButCopy";
            break;
        case 'U': a.kind = Kind::Click, a.object = chance(60) ? "oButUndo" : "oButRedo"; break;
        case 'b':
            a.kind = Kind::Hold, a.object = chance(50) ? "oButBrushBig" : "oButBrushSmall", a.count = 1 + below(8);
            break;
        case 'l': a.kind = Kind::Click, a.object = chance(50) ? "oButLayerUp" : "oButLayerDown"; break;
        case 'L':
        case 'R':
        case 'M': {
            a.kind = Kind::Stroke;
            a.button = what == 'L' ? 1 : what == 'R' ? 2 : 3;
            if (what != 'M') {
                const int32_t m = below(100);
                if (m >= 76 && m < 88) a.keys = {kKeyShift};
                if (m >= 88 && m < 96) a.keys = {kKeyCtrl};
                if (m >= 96) a.keys = {kKeyShift, kKeyCtrl};
            }
            if (what == 'L' && alongRim) {
                a.points.push_back(rim[static_cast<size_t>(below(static_cast<int32_t>(rim.size())))]);
                for (int32_t k = 2 + below(5); k > 0; --k) a.points.push_back(nearest(rim, a.points.back(), 4));
                break;
            }
            if (what == 'L' && atRim) {
                a.points.push_back(rim[static_cast<size_t>(below(static_cast<int32_t>(rim.size())))]);
                if (chance(50)) a.points.push_back(clamp({a.points[0].first + below(21) - 10, a.points[0].second + below(21) - 10}));
                break;
            }
            a.points.push_back(what == 'M' ? anywhere() : nearVertex());
            const int32_t length = what == 'M' || chance(65) ? 2 + below(6) : 1;
            while (static_cast<int32_t>(a.points.size()) < length)
                a.points.push_back(what == 'M' ? anywhere() : next(a.points.back()));
            break;
        }
        case 'w': a.kind = Kind::Wheel, a.count = chance(50) ? 1 : -1, a.points = {anywhere()}; break;
        case '0': {
            a.kind = Kind::Keys;
            const int32_t m = below(4);
            if (m == 2) a.keys = {kKeyShift};
            if (m == 3) a.keys = {kKeyCtrl};
            a.keys.push_back('0' + below(10));
            break;
        }
        case 'z': a.kind = Kind::Keys, a.keys = {kKeyCtrl, 'Z'}; break;
        case 'y': a.kind = Kind::Keys, a.keys = {kKeyCtrl, 'Y'}; break;
        case 'c': a.kind = Kind::Keys, a.keys = {kKeyCtrl, chance(50) || !pasteFits ? 'C' : 'V'}; break;
        case 's': {
            const std::vector<int32_t> choices[] = {{kKeyCtrl, 'A'},  {kKeyCtrl, 'I'},  {kKeyCtrl, 'L'}, {kKeyShift, 'A'},
                                                    {kKeyShift, 'L'}, {kKeyNumPlus},    {kKeyNumMinus}};
            a.kind = Kind::Keys, a.keys = choices[below(7)];
            break;
        }
        case 'x': a.kind = Kind::Keys, a.keys = {kKeyDelete}; break;
        case 'm': a.kind = Kind::Menu, a.object = "select", a.count = below(6); break;
        case 'n': a.kind = Kind::Menu, a.object = "camera", a.count = below(8); break;
        case 'S': a.kind = Kind::Save, a.count = below(3); break;
        case 'O': a.kind = Kind::Load, a.count = below(3); break;
        case 'u':
            a.kind = Kind::UndoRedo;
            a.count = 1 + below(static_cast<int32_t>(std::clamp(counters.undos - 1, 0.0, 4.0)) + 1);
            break;
    }
    return a;
}
