// ModelTable.EveryCaseGivesItsAnswer: the object model against its table. Each case of the
// *.cases files beside this file (written by tools/modeltable/generate.js: Node's answer, or the
// model's where a rule of the model differs, each rule that changes the answer named in a comment
// above the case; a case the rules leave unsettled is a comment) is compiled with KSC into a
// game of header flag 0x8000, many cases a game, played by kilnrun -headless; the answer each
// case logs is compared with the table's and every difference is printed. A case that ends the
// game with a run-time error answers "F:" and its message; the cases after it are played in a
// game of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/Variables.h"
#include "game/BuiltinVariables.h"
#include "kilnrun/tests/games/SampleGame.h"

namespace {
namespace KW_LOCAL {

constexpr size_t kCasesPerGame = 600;
// Games played at once.
constexpr size_t kGamesAtOnce = 3;

struct Case {
    std::string id;
    std::string setup;
    std::string expr;
    std::string expected;  // in the data's form
};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

// Every case of one .cases file, in order.
std::vector<Case> ReadCases(const std::filesystem::path& file) {
    std::vector<Case> cases;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() == 4) cases.push_back(Case{f[0], f[1], f[2], f[3]});
        else ADD_FAILURE() << file << ": a line without its four fields: " << line;
    }
    return cases;
}

// The scripts of scripts.ksc by name: each "// script <name>" line starts one.
std::map<std::string, std::string> ReadScripts(const std::filesystem::path& file) {
    std::map<std::string, std::string> scripts;
    std::ifstream in(file);
    std::string name;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("// script ", 0) == 0) {
            name = line.substr(10);
            scripts[name];
        } else if (!name.empty()) {
            scripts[name] += line + "\n";
        }
    }
    return scripts;
}

// The data's form of an answer's bytes: printable ASCII and well-formed UTF-8 of code points
// other than surrogates as they are; backslash, line end, return and tab escaped; any other
// byte as \xHH (the generator writes the same form).
std::string DataForm(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const char* escape = b == '\\' ? "\\\\" : b == '\n' ? "\\n" : b == '\r' ? "\\r" : b == '\t' ? "\\t" : nullptr;
        if (escape) {
            out += escape;
            ++i;
            continue;
        }
        if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
        bool ok = n > 0 && i + n <= bytes.size();
        uint32_t cp = n == 4 ? b & 7u : n == 3 ? b & 15u : b & 31u;
        for (size_t k = 1; ok && k < n; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = cp << 6 | (c & 0x3Fu);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= least[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            out += bytes.substr(i, n);
            i += n;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
            ++i;
        }
    }
    return out;
}

// The text a game logged for a case: the harness escapes backslashes, line ends and returns.
std::string Unescape(const std::string& logged) {
    std::string out;
    for (size_t i = 0; i < logged.size(); ++i) {
        if (logged[i] == '\\' && i + 1 < logged.size()) {
            const char c = logged[++i];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += logged[i];
        }
    }
    return out;
}

// The message of the run-time error that ended a game: the report's lines after the line
// naming the object, up to the line naming the code.
std::string FatalMessage(const std::string& log) {
    const size_t header = log.find("for object obj_table:");
    if (header == std::string::npos) return "";
    std::istringstream in(log.substr(header));
    std::string line, message;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (line.rfind("at ", 0) == 0 || line.rfind("####", 0) == 0) break;
        if (line.empty() && message.empty()) continue;
        message += (message.empty() ? "" : "\n") + line;
    }
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return message;
}

// The lines of a file.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// A script, never run, that names every member of the table in the order of members.txt: each
// game declares them first, so that their slots are the same in every game (an object walks its
// slots first, in slot order, and the table's orders count on it).
std::string MembersScript(const std::vector<std::string>& members) {
    std::string text = "var o = 0\nvar s = 0\n";
    for (const std::string& m : members) text += "s = o." + m + "\n";
    return text;
}

// The game of the cases [from, to): an object whose create event runs each case in a try
// block of its own and logs its answer.
games::SampleGame TableGame(const std::string& name, const std::map<std::string, std::string>& scripts,
                            const std::vector<Case>& cases, size_t from, size_t to) {
    games::SampleGame g(name, true);
    g.headless = true;
    for (const auto& [script, source] : scripts) {
        if (script == "table_members") g.game.Script(script, games::Ksc(source));
    }
    for (const auto& [script, source] : scripts) {
        if (script != "table_members") g.game.Script(script, games::Ksc(source));
    }
    std::string code;
    for (size_t k = from; k < to; ++k) {
        const std::string n = std::to_string(k);
        code += "try {\n" + cases[k].setup + "\ntable_say(" + n + ", table_render(" + cases[k].expr +
                "))\n} catch (table_e) { table_say(" + n + ", table_thrown(table_e)) }\n";
    }
    const int32_t object = g.game.Object("obj_table");
    g.game.Event(object, 0, 0, games::Ksc(code));
    g.game.Room("rm_table", {{0, 0, object}}, games::Ksc(R"(show_debug_message("@end"))"));
    return g;
}

// Plays the family's cases from `from` in games of kCasesPerGame, and fills in what each case
// logged; a game that ends early gives its next case the run-time error's message and the rest
// another game.
class Family {
public:
    Family(std::string name, std::vector<Case> cases, const std::map<std::string, std::string>& scripts)
        : name_(std::move(name)), cases_(std::move(cases)), scripts_(scripts), answers_(cases_.size()),
          answered_(cases_.size(), false) {}

    // Starts a game of the cases still to play (those a game left unplayed first); false when
    // no case is waiting. A game that does not compile answers its cases with the reason.
    bool StartGame(games::GameFolder& folder) {
        for (;;) {
            size_t from, to;
            if (!replay_.empty()) {
                std::tie(from, to) = replay_.front();
                replay_.erase(replay_.begin());
            } else if (next_ < cases_.size()) {
                from = next_;
                to = next_ = std::min(next_ + kCasesPerGame, cases_.size());
            } else {
                return false;
            }
            const std::string file = name_ + "_" + std::to_string(from) + ".win";
            games::SampleGame game = TableGame("table " + name_, scripts_, cases_, from, to);
            std::string error;
            if (folder.Write(game, file, &error)) {
                running_.push_back(Game{folder.Start(file, true), file, from, to});
                return true;
            }
            for (size_t k = from; k < to; ++k) Answer(k, "compile: " + error);
        }
    }

    // Waits for the family's oldest game and takes its answers.
    void FinishOne(games::GameFolder& folder) {
        const Game game = running_.front();
        running_.erase(running_.begin());
        const games::Played played = folder.Finish(game.pid, game.file);
        std::istringstream in(played.log);
        for (std::string line; std::getline(in, line);) {
            if (line.size() < 2 || line[0] != '@' || !std::isdigit(static_cast<unsigned char>(line[1]))) continue;
            const size_t space = line.find(' ');
            if (space == std::string::npos) continue;
            const size_t k = std::stoul(line.substr(1, space - 1));
            if (k >= game.from && k < game.to) Answer(k, DataForm(Unescape(line.substr(space + 1))));
        }
        size_t first = game.from;
        while (first < game.to && answered_[first]) ++first;
        if (first == game.to) {
            // A game that played all its cases ends cleanly (a sanitized kilnrun fails on a finding).
            EXPECT_EQ(played.exitCode, 0) << game.file << "\n" << played.stdoutText;
            return;
        }
        // The case that ended the game, and a game for those after it.
        Answer(first, "F:" + DataForm(FatalMessage(played.log)));
        if (first + 1 < game.to) replay_.emplace_back(first + 1, game.to);
    }

    // The cases whose answer is not the table's, one report each.
    std::vector<std::string> Differences() const {
        std::vector<std::string> out;
        for (size_t k = 0; k < cases_.size(); ++k) {
            const Case& c = cases_[k];
            if (answered_[k] && answers_[k] == c.expected) continue;
            out.push_back(c.id + "  " + (c.setup.empty() ? "" : c.setup + " ; ") + c.expr + "\n      table: " +
                          c.expected + "\n      model: " + (answered_[k] ? answers_[k] : "(no answer)"));
        }
        return out;
    }

    size_t Count() const { return cases_.size(); }

private:
    struct Game {
        pid_t pid;
        std::string file;
        size_t from, to;
    };

    void Answer(size_t k, const std::string& text) {
        if (answered_[k]) return;
        answers_[k] = text;
        answered_[k] = true;
    }

    std::string name_;
    std::vector<Case> cases_;
    const std::map<std::string, std::string>& scripts_;
    std::vector<std::string> answers_;
    std::vector<bool> answered_;
    size_t next_ = 0;
    std::vector<Game> running_;
    std::vector<std::pair<size_t, size_t>> replay_;
};

TEST(ModelTable, EveryCaseGivesItsAnswer) {
    const std::filesystem::path table = MODEL_TABLE_DIR;
    std::map<std::string, std::string> scripts = ReadScripts(table / "scripts.ksc");
    ASSERT_FALSE(scripts.empty());
    const std::vector<std::string> members = ReadLines(table / "members.txt");
    // An engine variable has no slot of its own in a script object: no member may be one.
    if (Variable_BuiltIn_Count() == 0) Variable_BuiltIn_Init();
    for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i)
        for (const std::string& m : members)
            ASSERT_NE(m, Variable_BuiltIn_GetName(i)) << "members.txt names an engine variable";
    scripts["table_members"] = MembersScript(members);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(table))
        if (entry.path().extension() == ".cases") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    std::vector<Family> families;
    families.reserve(files.size());
    for (const auto& file : files) families.emplace_back(file.stem().string(), ReadCases(file), scripts);

    games::GameFolder folder;
    // Keeps kGamesAtOnce games playing until every case has its answer.
    std::deque<Family*> playing;
    for (;;) {
        for (Family& family : families)
            while (playing.size() < kGamesAtOnce && family.StartGame(folder)) playing.push_back(&family);
        if (playing.empty()) break;
        playing.front()->FinishOne(folder);
        playing.pop_front();
    }

    size_t total = 0;
    std::vector<std::string> differences;
    for (const Family& family : families) {
        total += family.Count();
        for (std::string& d : family.Differences()) differences.push_back(std::move(d));
    }
    std::ostringstream report;
    for (const std::string& d : differences) report << d << "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " of " << total
                                     << " cases differ from the table:\n" << report.str();
}

}  // namespace KW_LOCAL
}  // namespace
