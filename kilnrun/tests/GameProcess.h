// What the process tests of kilnrun share: running kilnrun or the compiled test game on a data
// file in a temporary folder and reading its log, and games whose code is bytecode written as
// assembly text.
#pragma once
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Builtins.h"
#include "core/tests/support/ChildProcess.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/WaitFor.h"
#include "kilnrun/tests/TestGame.h"
#include "script/Bytecode.h"
#include "tools/bytecode/Assembler.h"
#include "tools/datafile/DataFileWriter.h"

struct RunResult {
    int exitCode = -1;    // -1 when the process did not exit normally
    int signal = 0;       // the signal that ended it
    std::string log;      // the -output / -debugoutput file
    std::string stdoutText;
};

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A loopback TCP port free when asked; empty when none could be found.
inline std::string FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    return bound ? std::to_string(ntohs(address.sin_port)) : std::string();
}

inline bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// The lines of a log that start with `prefix`.
inline std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
    return lines;
}

class KilnRunProcess : public ::testing::Test {
protected:
    // A data file whose code entries line up with the test game's code table; one room.
    static kwdata::DataFileWriter Game(const std::vector<std::pair<std::string, std::vector<kwdata::ObjectEvent>>>& objects,
                                       bool roomCode = false) {
        kwdata::DataFileWriter w;
        for (const char* name : TESTGAME_CODE_ORDER) w.AddCode(name);
        w.Header().displayName = "kilnrun test game";
        kwdata::Room room;
        room.name = "start";
        room.speed = 60;
        if (roomCode) room.creationCode = 4;
        for (size_t i = 0; i < objects.size(); ++i) {
            kwdata::GameObject object;
            object.name = objects[i].first;
            object.events = objects[i].second;
            const int32_t index = w.AddObject(object);
            kwdata::RoomInstance instance;
            instance.object = index;
            room.instances.push_back(instance);
        }
        w.AddRoom(room);
        return w;
    }
    static kwdata::ObjectEvent Event(uint32_t type, uint32_t subtype, const char* code) {
        int32_t index = 0;
        for (const char* name : TESTGAME_CODE_ORDER) {
            if (std::string(name) == code) break;
            ++index;
        }
        return kwdata::ObjectEvent{type, subtype, {index}};
    }

    std::string Write(const kwdata::DataFileWriter& writer, const std::string& name) {
        const std::string path = dir_ + "/" + name;
        std::string error;
        EXPECT_TRUE(writer.WriteFile(path, &error)) << error;
        return path;
    }

    // Starts the program, its output going to stdout.txt; the caller waits with Finish.
    pid_t Start(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& extraEnvironment = {}) {
        kwtest::ChildProcess process({program, args, extraEnvironment, {}, "", dir_ + "/stdout.txt"});
        const pid_t pid = process.Pid();
        if (process.Started()) processes_.emplace(pid, std::move(process));
        return pid;
    }
    // Waits for the program to end (a hung one is killed after some minutes) and reads its log.
    RunResult Finish(pid_t pid) {
        RunResult result;
        const auto process = processes_.find(pid);
        if (process == processes_.end()) return result;
        const kwtest::ChildProcess::Ended ended = process->second.Wait();
        processes_.erase(process);
        result.exitCode = ended.exitCode;
        result.signal = ended.signal;
        result.log = ReadFile(log_);
        result.stdoutText = ReadFile(dir_ + "/stdout.txt");
        return result;
    }
    RunResult Run(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& extraEnvironment = {}) {
        return Finish(Start(program, args, extraEnvironment));
    }
    // Waits until the log holds `text`.
    bool WaitForLog(const std::string& text) {
        return kwtest::WaitFor([&] { return ReadFile(log_).find(text) != std::string::npos; });
    }

    kwtest::TempFolder folder_{"kilnrun_test_", kwtest::TempFolder::Keep::WhenAsked};
    const std::string dir_ = folder_.Path();
    const std::string log_ = folder_.Path("o.log");
    // The programs started and not yet finished, by pid; killed when the test ends.
    std::map<pid_t, kwtest::ChildProcess> processes_;
};

inline std::vector<uint8_t> Bytes(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// A data file of bytecode written as assembly text: variables are declared by the file (globals
// and the property names the code reads), calls are resolved by its function chunk, strings
// come from its string table.
class AssembledGame {
public:
    AssembledGame() {
        for (const char* name : {"keep"}) Declare(name, kwdata::kScopeGlobal);
        // Slots 0 and 1 of the model's objects hold its own things (a function's prototype
        // object, an array's elements), and a property read falls back to the slot of the
        // name's instance-variable id: no name the code reads takes those two ids.
        for (const char* name : {"unread0", "unread1", "name", "list", "split", "length", "PI", "Math", "JSON", "parse", "stringify", "Date",
                                 "toISOString", "message", "Object"})
            Declare(name, kwdata::kScopeInstance);
    }

    // A code entry from text; its locals are named by their slots (slot 0 holds the arguments).
    int32_t Code(const std::string& name, const std::vector<std::string>& locals, const std::string& text,
                 uint16_t argumentCount = 0, int32_t entryOffset = 0) {
        kwdata::CodeEntry entry;
        entry.name = name;
        entry.locals = locals;
        entry.localCount = static_cast<uint16_t>(locals.size());
        entry.argumentCount = argumentCount;
        entry.entryOffset = entryOffset;
        const auto index = static_cast<int32_t>(writer_.CodeCount());
        writer_.AddCode(entry);
        sources_.push_back({index, text});
        for (size_t i = 0; i < locals.size(); ++i) locals_[name + "/" + locals[i]] = 100000 + static_cast<int32_t>(i);
        return index;
    }
    void AddString(const std::string& text) { writer_.AddString(text); }
    kwdata::DataFileWriter& Writer() { return writer_; }

    // Assembles every code entry against the file's tables; false with the error.
    bool Assemble(std::string* error) {
        // The string table's order is fixed by the texts, not by the code: a first build tells
        // each text's index.
        std::vector<uint8_t> bytes;
        kwdata::DataFileLayout layout;
        if (!writer_.Build(bytes, error, &layout)) return false;
        std::vector<std::string> functions;
        for (auto& [index, text] : sources_) {
            const std::string codeName = writer_.Code(index).name;
            kwasm::AssemblerNames names;
            names.string = [&](const std::string& s) { return layout.TextIndex(s); };
            names.variable = [&](const std::string& name) {
                if (auto local = locals_.find(codeName + "/" + name); local != locals_.end()) return local->second;
                auto declared = variables_.find(name);
                return declared != variables_.end() ? declared->second : -1;
            };
            // A function's id is the loader's to patch: the call gets a number standing for the
            // name, replaced below by an occurrence of that name.
            names.function = [&](const std::string& name) {
                functions.push_back(name);
                return static_cast<int32_t>(functions.size() - 1);
            };
            std::vector<uint32_t> words;
            functions.clear();
            if (!kwasm::Assemble(text, names, &words, error)) {
                *error = codeName + ": " + *error;
                return false;
            }
            for (size_t at = 0; at < words.size(); at += static_cast<size_t>(VM_InstructionSize(words[at])) / 4) {
                if (VM_Opcode(words[at]) != VM_OP_CALL || words[at + 1] >= FUNCTION_ID_SCRIPT_BASE) continue;
                calls_[functions[words[at + 1]]].push_back(
                    kwdata::Occurrence{static_cast<uint32_t>(index), static_cast<uint32_t>(at * 4)});
                words[at + 1] = 0;
            }
            writer_.Code(index).bytecode = Bytes(words);
        }
        for (const auto& [name, occurrences] : calls_) writer_.AddFunction(kwdata::FunctionRef{name, occurrences});
        return true;
    }

    // Declares a variable the code names, of global (kwdata::kScopeGlobal) or instance scope.
    void Declare(const char* name, int32_t scope) {
        int32_t& count = scope == kwdata::kScopeGlobal ? globals_ : instances_;
        variables_[name] = 100000 + count;
        writer_.AddVariable(kwdata::VariableRef{name, scope, count++, {}});
    }

private:

    kwdata::DataFileWriter writer_;
    std::vector<std::pair<int32_t, std::string>> sources_;
    std::map<std::string, int32_t> variables_;
    std::map<std::string, int32_t> locals_;
    std::map<std::string, std::vector<kwdata::Occurrence>> calls_;
    int32_t globals_ = 0, instances_ = 0;
};

// The lines of the log from the first that is `first` on.
inline std::vector<std::string> LinesFrom(const std::string& log, const std::string& first) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    bool on = false;
    while (std::getline(in, line)) {
        on = on || line == first;
        if (on) lines.push_back(line);
    }
    return lines;
}

// At most `count` lines of the log from the first that is `first` on.
inline std::vector<std::string> LinesFrom(const std::string& log, const std::string& first, size_t count) {
    std::vector<std::string> lines = LinesFrom(log, first);
    if (lines.size() > count) lines.resize(count);
    return lines;
}

// A room of one instance of an object with the given create and step code.
inline void AddRoomWithObject(kwdata::DataFileWriter& w, int32_t create, int32_t step) {
    kwdata::GameObject object;
    object.name = "obj_e2e";
    object.events.push_back(kwdata::ObjectEvent{0, 0, {create}});
    if (step >= 0) object.events.push_back(kwdata::ObjectEvent{3, 0, {step}});
    kwdata::Room room;
    room.name = "start";
    room.speed = 60;
    room.instances.push_back(kwdata::RoomInstance{});
    room.instances.back().object = w.AddObject(object);
    w.AddRoom(room);
}

// Assembles the game and gives it that room; the failure carries the assembler's error.
inline ::testing::AssertionResult AssembleWithObject(AssembledGame& game, int32_t create, int32_t step) {
    std::string error;
    if (!game.Assemble(&error)) return ::testing::AssertionFailure() << error;
    AddRoomWithObject(game.Writer(), create, step);
    return ::testing::AssertionSuccess();
}

// Assembly text for games: operands that push one argument value, and calls of built-ins or
// scripts by name.
inline std::string AsmNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "push.d %.17g\nconv.d.v\n", value);
    return text;
}
// A variable of the scope (-5 global, -1 self, an object index).
inline std::string AsmVariable(const std::string& name, int scope = -5) {
    return "push.v $" + name + "$ [" + std::to_string(scope) + "]\n";
}
// Calls the function with the arguments (first argument first) and stores its result in the
// global `result`, or drops it when `result` is empty.
inline std::string AsmCall(const std::string& function, const std::vector<std::string>& args,
                           const std::string& result = "") {
    std::string text;
    for (size_t i = args.size(); i-- > 0;) text += args[i];
    text += "call.i " + function + " [" + std::to_string(args.size()) + "]\n";
    return text + (result.empty() ? "popz.v\n" : "pop.v.v $" + result + "$ [-5]\n");
}
// Stores the number in the variable of the scope.
inline std::string AsmSet(const std::string& name, double value, int scope = -5) {
    return AsmNumber(value) + "pop.v.v $" + name + "$ [" + std::to_string(scope) + "]\n";
}
// Logs the value on the stack's top, or a variable's value.
inline std::string AsmLog(const std::string& value) { return AsmCall("show_debug_message", {value}); }
