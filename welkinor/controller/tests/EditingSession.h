// The editor driven by editing actions (EditingActions.h) the way a user gives them, with every
// action checked:
//
// - the editor still runs and has shown no run-time error;
// - the mesh is sound (SkyMeshState's checker: indices in range, three corners, links mutual,
//   one edge for every triangle side and per vertex pair, finite positions; triangles may face
//   out after editing, and free edges may stay, as the mesh model allows both; after the Delete
//   key no edge is left without a triangle; a loaded project keeps the relevant list of the mesh
//   before it, which may name vertices that are gone);
// - a project that the session saved loads again;
// - the undo history: whenever no edit waits for its snapshot, the mesh (positions, colours,
//   groups, layers, edges, triangles and their links) equals its newest snapshot; a new snapshot
//   ends the redo history; Ctrl+Z (or the undo button) gives back the mesh as it was before the
//   last edit (an edit still waiting for its snapshot counts as the last) and Ctrl+Y (or the
//   redo button) the mesh after it, for as many steps as the history holds. The session keeps
//   its own copy of the mesh at every snapshot to compare with.
//
// A session either replays a list of actions or makes up random ones from a seed, aimed at what
// is on the screen (vertices, widgets). The first finding ends it; Minimise then looks for the
// shortest list of actions that still gives the same finding.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "welkinor/controller/tests/EditingActions.h"
#include "welkinor/controller/tests/EditorRun.h"
#include "welkinor/mesh/tests/SkyMeshState.h"

struct EditingFinding {
    size_t action = 0;      // index of the action after which it was found
    std::string signature;  // what kind of finding, without numbers: equal for the same fault
    std::string detail;
};

struct SessionReport {
    std::vector<EditingAction> actions;  // performed, the last one the finding's
    std::optional<EditingFinding> finding;
    int64_t frames = 0;
};

class EditingSession : public EditorRun {
protected:
    // Sessions from now on start with this project opened from the command line (its text; empty:
    // the starting dome), and with `nearLimit` their random actions favour the tools that add
    // to the mesh and paste whatever is copied: the edge and triangle tables' limit, not the
    // session, bounds the sky's growth.
    void StartWith(const std::string& project, bool nearLimit) {
        m_StartProject = project;
        m_NearLimit = nearLimit;
    }
    // The messages the dialogs showed in this run (their text), in order.
    std::vector<std::string> ShownMessages() const;

    // Starts a fresh editor (a new run, an empty save area and files folder) and replays the
    // actions, each checked; stops at the first finding.
    SessionReport Replay(const std::vector<EditingAction>& actions);
    // Starts a fresh editor and performs random actions from the seed until `count` actions are
    // done or `until` has passed, or a finding ends it.
    SessionReport RandomSession(uint32_t seed, size_t count, std::chrono::steady_clock::time_point until);
    // The shortest list found, within `budget`, that replays to a finding of the same signature.
    std::vector<EditingAction> Minimise(const SessionReport& failed, std::chrono::seconds budget);

private:
    struct Counters {
        double undos = 0, redos = 0;
        bool pending = false;
    };

    bool Begin();
    std::optional<EditingFinding> Perform(const EditingAction& action);
    std::optional<EditingFinding> Check(const EditingAction& action);
    std::optional<EditingFinding> UndoStep(const EditingAction& action, bool redo);
    void Do(const EditingAction& action);
    EditingAction Make(std::mt19937& random);

    // The editor's side.
    Counters Observe();
    static SkyMeshState Recorded();
    bool WidgetPoint(const std::string& object, int32_t* x, int32_t* y);
    void WaitForToolbar(bool over);
    void Steps(int count);
    std::string FilePath(int32_t number) const;
    // The transcript's lines of run-time error reports.
    std::vector<std::string> ErrorReports() const;

    std::optional<EditingFinding> Found(const std::string& signature, const std::string& detail);

    // The session's copy of the mesh at every snapshot the editor holds (undo and redo rows);
    // empty where it is not known (several snapshots in one action, or one taken while an edit
    // went on).
    std::vector<std::optional<SkyMeshState>> m_Rows;
    std::set<int32_t> m_Saved;  // the files saved in this run
    std::string m_StartProject;
    bool m_NearLimit = false;
    size_t m_ErrorReports = 0;
    int64_t m_Frames = 0;
    int32_t m_Run = 0;
};
