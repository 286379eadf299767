// Events and scripts whose code is bytecode, run by the plain runner.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/TestGame.h"

namespace {

constexpr uint32_t kPushI = 0x840F0000u;      // push.i: the immediate as a 4-byte integer
constexpr uint32_t kRetI = 0x9C020000u;       // ret.i
constexpr uint32_t kPopzV = 0x9E050000u;      // popz.v
constexpr uint32_t kCallI = 0xD9020000u;      // call.i: argument count, then the function id
constexpr uint32_t kScriptExecute = 499999u;  // the id of script_execute

}  // namespace

// Scripts, an object's create event and the room's creation code all held as bytecode: the
// plain runner runs them, resolving the calls the function chunk lists, and logs their values.
TEST_F(KilnRunProcess, BytecodeEventsAndScriptsRunAndLogTheirValues) {
    kwdata::DataFileWriter w;
    auto script = [&](const std::string& name, std::vector<uint32_t> words) {
        kwdata::CodeEntry entry;
        entry.name = kwdata::ScriptCodeName(name);
        entry.bytecode = Bytes(words);
        w.AddScript(kwdata::Script{name, w.AddCode(entry)});
    };
    script("scr_first", {kPushI | 4321, kRetI});
    script("scr_second", {kPushI | 8765, kRetI});
    script("scr_which", {kPushI | 1, kRetI});  // the index of scr_second
    // Each call's operand word is patched with the id of the function the chunk names.
    std::vector<std::pair<std::string, kwdata::Occurrence>> calls;
    auto code = [&](const std::string& name, const std::vector<std::pair<uint32_t, std::string>>& program) {
        std::vector<uint32_t> words;
        const auto index = static_cast<uint32_t>(w.CodeCount());
        for (const auto& [word, callee] : program) {
            if (!callee.empty()) calls.push_back({callee, kwdata::Occurrence{index, static_cast<uint32_t>(words.size() * 4)}});
            words.push_back(word);
            if ((word & 0xFFFF0000u) == kCallI) words.push_back(callee.empty() ? kScriptExecute : 0u);
        }
        kwdata::CodeEntry entry;
        entry.name = name;
        entry.bytecode = Bytes(words);
        return w.AddCode(entry);
    };
    // create: show_debug_message(scr_first())
    const int32_t create = code("ksc_Object_obj_logger_0_0",
                                {{kCallI, "scr_first"}, {kCallI | 1, "show_debug_message"}, {kPopzV, ""}});
    // room: show_debug_message(script_execute(scr_which()))
    const int32_t roomCode = code("room_code", {{kCallI, "scr_which"}, {kCallI | 1, ""},
                                                {kCallI | 1, "show_debug_message"}, {kPopzV, ""}});
    std::map<std::string, kwdata::FunctionRef> functions;
    for (const auto& [name, occurrence] : calls) {
        functions[name].name = name;
        functions[name].occurrences.push_back(occurrence);
    }
    for (const auto& [name, function] : functions) w.AddFunction(function);
    kwdata::GameObject logger;
    logger.name = "obj_logger";
    logger.events.push_back(kwdata::ObjectEvent{0, 0, {create}});
    kwdata::Room room;
    room.name = "start";
    room.creationCode = roomCode;
    room.instances.push_back(kwdata::RoomInstance{});
    room.instances.back().object = w.AddObject(logger);
    w.AddRoom(room);

    const RunResult r =
        Run(KILNRUN_PATH, {"-game", Write(w, "game.win"), "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t first = r.log.find("4321\n");
    const size_t second = r.log.find("8765\n");
    EXPECT_NE(first, std::string::npos) << r.log;
    EXPECT_NE(second, std::string::npos) << r.log;
    EXPECT_LT(first, second) << "the create event runs before the room's creation code";
}
