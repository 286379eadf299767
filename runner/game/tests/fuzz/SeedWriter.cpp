// Writes the fuzz target's seed files with the data-file writer library: small games that
// reach every loader of the walk (header, options, extension packages, scripts, objects with
// events, code, variables and functions in both bytecode formats).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datafile/DataFileWriter.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;

// Builds small games in memory and saves each as a seed file in the folder given on the command
// line. Words packs 32-bit words lowest byte first, so 0x40050000 becomes 00 00 05 40; Game uses
// it for the one code entry that its script, references and events share. main varies that game by
// format number, options layout or extension packages, adds a game with no content, and passes
// each to Write. The exit code is 0 if every file was written, 1 if one failed and 2 for wrong
// arguments.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : words)
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
    return bytes;
}

DataFileWriter Game(uint8_t format) {
    DataFileWriter w;
    w.Header().formatVersion = format;
    w.Header().infoFlags = 0x64;
    w.Options().constants = {{"VersionMajor", "2"}, {"LIVES", "3"}};
    // Added first because the script, references and events below refer to it by the returned
    // index.
    const int32_t code = w.AddCode(CodeEntry{"ksc_Script_scr_move",
                                            Words({0x40050000u, 0, 0x40050000u, 0, 0x13000000u, 0x40050000u, 0}),
                                            1, 2, 3, {"a", "b"}});
    w.AddScript(Script{"scr_move", code});
    w.AddEmptyScript();
    // Each reference pairs the code index with a byte offset. Offsets 0 and 8 here and 20 for the
    // function fall on words 0, 2 and 5, the three 0x40050000 words, so changing the code means
    // moving them too.
    w.AddVariable(VariableRef{"hp", kScopeInstance, 0, {{static_cast<uint32_t>(code), 0}, {static_cast<uint32_t>(code), 8}}});
    w.AddVariable(VariableRef{"score", kScopeGlobal, 0, {}});
    w.AddFunction(FunctionRef{"show_message", {{static_cast<uint32_t>(code), 20}}});
    GameObject parent;
    parent.name = "obj_parent";
    parent.events.push_back(ObjectEvent{kEventCreate, 0, {code}});
    parent.events.push_back(ObjectEvent{kEventKeyboard, 65, {code}});
    w.AddObject(parent);
    GameObject child;
    child.name = "obj_child";
    // Index 0 is obj_parent, so the parent must stay the first object added.
    child.parent = 0;
    child.usesPhysics = true;
    child.points = {{0, 0}, {4, 0}, {4, 4}};
    child.events.push_back(ObjectEvent{kEventCollision, 0, {code}});
    w.AddObject(child);
    w.AddEmptyObject();
    return w;
}

bool Write(const DataFileWriter& w, const std::string& path) {
    std::string error;
    if (!w.WriteFile(path, &error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

int main(int argc, char** argv) {
    using namespace kwdata;
    using namespace KW_LOCAL;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    // &= still calls Write after an earlier failure, so one bad path does not keep the other seeds
    // from being tried.
    ok &= Write(DataFileWriter(), folder + "/empty_game.win");
    ok &= Write(Game(15), folder + "/format15.win");
    ok &= Write(Game(14), folder + "/format14.win");
    DataFileWriter older = Game(8);
    older.Options().layoutVersion = 3;
    ok &= Write(older, folder + "/format8.win");
    DataFileWriter extensions = Game(15);
    ExtensionFile library{.fileName = "kw_library.dll", .initFunction = "f", .kind = 1};
    library.functions = {ExtensionFunction{.name = "f", .id = 1, .externalName = "f", .argumentTypes = {1, 2}},
                         std::nullopt};
    extensions.AddExtensionPackage(ExtensionPackage{.name = "pk", .files = {library, std::nullopt}});
    extensions.AddEmptyExtensionPackage();
    ok &= Write(extensions, folder + "/extensions.win");
    return ok ? 0 : 1;
}
