#include "kilnrun/tests/games/GameBuilder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <regex>
#include <sstream>

#include "core/Builtins.h"
#include "core/Constants.h"
#include "core/Variables.h"
#include "game/BuiltinVariables.h"
#include "script/Bytecode.h"
#include "tools/bytecode/Assembler.h"
#include "tools/datafile/PngEncode.h"
#include "tools/ksc/Ksc.h"

namespace games {

namespace {
namespace KW_LOCAL {

// The engine's variables the games read and write (resolved by name when the file loads).
const std::set<std::string> kBuiltinVariables = {
    "x", "y", "id", "object_index", "argument_count", "argument", "argument0", "argument1", "argument2",
    "room", "room_persistent", "async_load", "hspeed", "vspeed", "image_index", "depth", "view_enabled",
    "view_xview", "view_yview", "view_visible", "view_wview", "view_hview", "view_xport", "view_yport",
    "view_wport", "view_hport", "view_current", "phy_position_x", "phy_position_y", "phy_speed_y", "phy_collision_points", "other", "self",
    "application_surface", "room_width", "room_height", "event_type", "event_number", "alarm", "speed",
    "path_index", "timeline_index", "timeline_running", "mouse_x", "mouse_y", "score",
    "lives", "path_position", "path_speed", "direction", "timeline_position", "timeline_speed",
    "timeline_loop", "friction", "gravity", "gravity_direction", "sprite_index", "image_speed",
    "keyboard_string", "keyboard_lastkey"};

// The runner's own list of built-in variables.
const std::set<std::string>& RunnerBuiltinVariables() {
    // The set is built once, on first use, and the runner's table is filled first if it is still
    // empty; names added to that table later would not be seen here.
    static const std::set<std::string> names = [] {
        if (Variable_BuiltIn_Count() == 0) Variable_BuiltIn_Init();
        std::set<std::string> list;
        for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i) list.insert(Variable_BuiltIn_GetName(i));
        return list;
    }();
    return names;
}

// A name in either list counts. Gather, the KSC compiler and Write all ask this same question, so
// a name skipped when variables are declared is also the one left to the loader.
bool IsBuiltinVariable(const std::string& name) {
    return kBuiltinVariables.count(name) || RunnerBuiltinVariables().count(name);
}

// A built-in constant of the runner's own table, by its exact name.
std::optional<double> RunnerConstant(const std::string& name) {
    // The table is filled on demand, then searched from its end, so the last entry of a name wins.
    // An entry of that name that is not a real number is passed over and the search goes on.
    if (Code_Constant_Count() == 0) Code_Constant_Init();
    for (int i = Code_Constant_Count(); i-- > 0;)
        if (name == Code_Constant_GetName(i) && Code_Constant_GetValue(i)->Kind() == VALUE_REAL)
            return DynValue_ToReal(Code_Constant_GetValue(i));
    return std::nullopt;
}

// This bit is set in a variable operand that takes no array index; Write clears it for names
// written as "name[]".
constexpr uint32_t kNoArrayIndex = 0x80000000u;
// The numbers standing for variable and function names while code is assembled, above any id.
constexpr uint32_t kNamed = 0x08000000u;
// The scope is the word's immediate; without it the scope is taken from the stack.
constexpr uint32_t kScopeInWord = 0x20000000u;
// The plain push also carries numbers and strings, so only its first type tells whether a variable
// operand follows; the other forms listed here need no such check.
bool HasVariableOperand(uint32_t word) {
    const uint8_t op = VM_Opcode(word);
    if (op == VM_OP_PUSH_L || op == VM_OP_PUSH_G || op == VM_OP_PUSH_B || op == VM_OP_POP) return true;
    return op == VM_OP_PUSH && VM_FirstType(word) == 5;
}

std::string Line(const std::string& text) { return "    " + text + "\n"; }

// The text a "push.s" line pushes: from the first double quote after the mnemonic to the last
// one of the line, which only white space or a comment may follow (as the assembler reads it).
bool PushedString(const std::string& line, std::string* text) {
    // Taking the last quote as the end lets the text hold quotes of its own: push.s "say "hi""
    // yields say "hi".
    const size_t at = line.find("push.s");
    if (at == std::string::npos) return false;
    const size_t open = line.find_first_not_of(" \t", at + 6);
    // White space must stand between the mnemonic and the quote; `open == at + 6` means there was
    // none.
    if (open == std::string::npos || open == at + 6 || line[open] != '"') return false;
    const size_t close = line.rfind('"');
    // First and last quote are the same character, so the string is not closed.
    if (close == open) return false;
    const size_t after = line.find_first_not_of(" \t", close + 1);
    if (after != std::string::npos && line[after] != ';') return false;
    *text = line.substr(open + 1, close - open - 1);
    return true;
}

// The arguments, the last pushed first, then what `then` pushes and the instruction.
std::string WithArguments(std::initializer_list<std::string> arguments, const std::string& then) {
    // For arguments {a, b} the text is b, a, then `then`, which leaves argument 0 nearest the top
    // of the stack when the call runs.
    std::string text;
    std::vector<std::string> list(arguments);
    for (auto a = list.rbegin(); a != list.rend(); ++a) text += *a;
    return text + then;
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

// Makes the settings in a single expression, which the delegating constructor needs in its
// initializer list.
GameSettings WithObjectModel(bool objectModel) {
    GameSettings settings;
    settings.objectModel = objectModel;
    return settings;
}

}  // namespace KW_LOCAL
}  // namespace

GameBuilder::GameBuilder(const std::string& displayName, bool objectModel)
    : GameBuilder(displayName, KW_LOCAL::WithObjectModel(objectModel)) {}

GameBuilder::GameBuilder(const std::string& displayName, const GameSettings& settings) : settings_(settings) {
    writer_.Header().displayName = displayName;
    writer_.Header().gameName = settings.gameName.empty() ? displayName : settings.gameName;
    writer_.Header().windowWidth = settings.windowWidth;
    writer_.Header().windowHeight = settings.windowHeight;
    if (settings.objectModel) writer_.Header().infoFlags |= kwdata::kInfoObjectModel;
    // These must be the first instance variables declared: Declare numbers them from 0, so they
    // take ids 100000 and 100001 and the first name used by code gets 100002.
    if (settings.reserveModelSlots) {
        // A function object keeps its prototype in slot 0, which scripts reach as "prototype".
        Declare(settings.objectModel ? "prototype" : "unused0", kwdata::kScopeInstance);
        Declare("unused1", kwdata::kScopeInstance);
    }
}

// A name is declared once and its first scope stays: asking again, even with another scope,
// returns the first id. Globals and instance variables are counted apart, so the first of each
// kind has the id 100000.
int32_t GameBuilder::Declare(const std::string& name, int32_t scope) {
    auto found = variables_.find(name);
    if (found != variables_.end()) return found->second;
    int32_t& count = scope == kwdata::kScopeGlobal ? globals_ : instances_;
    const int32_t id = 100000 + count;
    variables_[name] = id;
    // The writer receives the count before the increment, the same number the id was made from.
    // `count` is a reference, so this also advances the member counter.
    writer_.AddVariable(kwdata::VariableRef{name, scope, count++, {}});
    return id;
}

int32_t GameBuilder::Code(const std::string& name, const std::string& text, const std::vector<std::string>& locals,
                          uint16_t argumentCount, int32_t entryOffset) {
    std::vector<std::string> slots = locals;
    // Slot 0 must be "arguments", because Write numbers locals by their place in this list: locals
    // {"i"} become {"arguments", "i"}, and i gets the id 100001.
    if (slots.empty() || slots[0] != "arguments") slots.insert(slots.begin(), "arguments");
    kwdata::CodeEntry entry;
    entry.name = name;
    entry.locals = slots;
    entry.localCount = static_cast<uint16_t>(slots.size());
    entry.argumentCount = argumentCount;
    entry.entryOffset = entryOffset;
    const int32_t index = writer_.AddCode(entry);
    // The index ties the text to its entry; Write and CodeText find their way back through it.
    sources_.push_back({index, text});
    Gather(text);
    return index;
}

void GameBuilder::Gather(const std::string& text) {
    // Strings the text pushes, and the globals and instance variables it names ("$.name$": of
    // the instance whose id is on the stack). A pushed string is read without a regular
    // expression, whose matching recurses once a character and would run out of stack on a
    // long string.
    static const std::regex variable(R"re(\$(\.?)([A-Za-z_0-9]+)(\[\])?\$(\s*\[(-?\d+)\])?)re");
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string pushed;
        if (KW_LOCAL::PushedString(line, &pushed)) {
            strings_.insert(pushed);
            // Leaving the line here keeps a "$name$" inside a pushed string from being declared as
            // a variable.
            continue;
        }
        std::smatch m;
        // Only the first variable of a line is looked at, which suits text with one instruction
        // per line.
        if (std::regex_search(line, m, variable)) {
            const std::string var = m[2];
            // For "push.v $hits$ [-5]" group 2 is hits and group 5 is -5, so hits becomes a
            // global. With no bracket the scope counts as 0 and the name becomes an instance
            // variable.
            const int scope = m[4].matched ? std::stoi(m[5]) : 0;
            // Locals (-7 and -12) get their ids from their slots and built-in names are left to
            // the loader, so neither is declared. After a leading dot the scope comes from the
            // stack, so the bracket's number is not consulted.
            if ((m[1].length() == 0 && (scope == -7 || scope == -12)) || KW_LOCAL::IsBuiltinVariable(var)) continue;
            Declare(var, m[1].length() == 0 && scope == -5 ? kwdata::kScopeGlobal : kwdata::kScopeInstance);
        }
    }
}

// Searches in the order the entries were added; with duplicate names the first one is found.
int32_t GameBuilder::CodeIndex(const std::string& name) {
    for (size_t i = 0; i < writer_.CodeCount(); ++i)
        if (writer_.Code(static_cast<int32_t>(i)).name == name) return static_cast<int32_t>(i);
    return -1;
}

std::string GameBuilder::CodeText(int32_t code) const {
    for (const Source& source : sources_)
        if (source.index == code) return source.text;
    return "";
}

// An unknown name does not fail here: the caller stores -1 for the moment, and Write refuses the
// game before it builds anything.
int32_t GameBuilder::NamedCode(const std::string& name) {
    const int32_t index = CodeIndex(name);
    if (index < 0) unknownCodes_.push_back(name);
    return index;
}

// Only the name and the place in the code table are settled now. Locals and argument count are
// filled in by CompileSources, and Gather has to wait because it reads assembly, not KSC.
int32_t GameBuilder::Code(const std::string& name, const Ksc& source) {
    kwdata::CodeEntry entry;
    entry.name = name;
    const int32_t index = writer_.AddCode(entry);
    sources_.push_back({index, source.source, true});
    return index;
}

bool GameBuilder::CompileSources(std::string* error) {
    ksc::Names names;
    names.isBuiltinVariable = KW_LOCAL::IsBuiltinVariable;
    names.objectModel = settings_.objectModel;
    // Resources are looked up before the runner's constants, so a resource hides a constant of the
    // same name. Its value is its index.
    names.constant = [this](const std::string& name) -> std::optional<double> {
        const int32_t resource = writer_.ResourceIndex(name);
        if (resource >= 0) return resource;
        return KW_LOCAL::RunnerConstant(name);
    };
    for (Source& source : sources_) {
        // Skips assembly texts and sources already compiled; the flag is cleared below once the
        // text has been replaced by assembly.
        if (!source.ksc) continue;
        kwdata::CodeEntry& entry = writer_.Code(source.index);
        ksc::Compiled compiled;
        if (!ksc::Compile(source.text, names, &compiled, error)) {
            *error = entry.name + ": " + *error;
            return false;
        }
        // The compiler's locals move up by one behind "arguments": its first local is slot 1, id
        // 100001. The assembly text must be resolved against this list, so both are replaced
        // together.
        entry.locals = {"arguments"};
        entry.locals.insert(entry.locals.end(), compiled.locals.begin(), compiled.locals.end());
        entry.localCount = static_cast<uint16_t>(entry.locals.size());
        entry.argumentCount = compiled.argumentCount;
        source.text = compiled.assembly;
        source.ksc = false;
        // Strings and variables of KSC code become known only here, so Write must compile before
        // it hands the strings to the writer.
        Gather(source.text);
    }
    return true;
}

int32_t GameBuilder::Script(const std::string& name, const std::string& text, const std::vector<std::string>& locals,
                            uint16_t argumentCount, int32_t entryOffset) {
    // The code entry comes first, since the script record holds its index.
    const int32_t code = Code(kwdata::ScriptCodeName(name), text, locals, argumentCount, entryOffset);
    return writer_.AddScript(kwdata::Script{name, code});
}

int32_t GameBuilder::Script(const std::string& name, const Ksc& source) {
    const int32_t code = Code(kwdata::ScriptCodeName(name), source);
    return writer_.AddScript(kwdata::Script{name, code});
}

// `colours` must not be empty, because its size is the divisor that picks a colour. Width and
// height are stored as signed 16-bit numbers and must fit them.
int32_t GameBuilder::PageEntry(int32_t width, int32_t height, const std::vector<uint32_t>& colours) {
    std::vector<uint8_t> rgba;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Each square is as wide as the image is high: at height 8, x = 17 gives 17 / 8 = 2,
            // the third colour. The remainder starts the colours over when the image is wider than
            // their squares.
            const uint32_t colour = colours[static_cast<size_t>(x / height) % colours.size()];
            // Colours come as 0xAARRGGBB and the encoder takes red, green, blue, alpha: 0xFF102030
            // becomes the bytes 10 20 30 FF.
            rgba.insert(rgba.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                     static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 24)});
        }
    std::vector<uint8_t> png;
    kwdata::EncodePngRGBA(width, height, rgba, png, nullptr);
    const auto page = static_cast<int16_t>(writer_.AddTexturePage(kwdata::TexturePage{0, std::move(png)}));
    const auto w = static_cast<int16_t>(width), h = static_cast<int16_t>(height);
    // The image fills its whole page, so the entry starts at 0, 0 and its sizes are all equal:
    // nothing is cropped or scaled.
    return writer_.AddPageEntry({0, 0, w, h, 0, 0, w, h, w, h, page});
}

int32_t GameBuilder::Sprite(const std::string& name, int32_t width, int32_t height, uint32_t colour, int32_t originX,
                            int32_t originY) {
    kwdata::Sprite sprite;
    sprite.name = name;
    sprite.width = width, sprite.height = height;
    // The box edges are inclusive: a sprite 16 wide reaches from 0 to 15.
    sprite.bboxRight = width - 1, sprite.bboxBottom = height - 1;
    sprite.originX = originX, sprite.originY = originY;
    sprite.precise = false;
    sprite.frames = {PageEntry(width, height, {colour})};
    return writer_.AddSprite(sprite);
}

int32_t GameBuilder::Background(const std::string& name, int32_t size, const std::vector<uint32_t>& colours) {
    kwdata::Background background;
    background.name = name;
    // Three colours of size 8 make an image 24 wide and 8 high, one square for each colour.
    background.pageEntry = PageEntry(size * static_cast<int32_t>(colours.size()), size, colours);
    return writer_.AddBackground(background);
}

int32_t GameBuilder::Object(const kwdata::GameObject& object) { return writer_.AddObject(object); }

// The object must have been added already, since the code entry's name is made from its name, the
// type and the subtype. Adding the same event twice gives two entries of one name, of which
// CodeIndex finds the first.
void GameBuilder::Event(int32_t object, uint32_t type, uint32_t subtype, const std::string& text,
                        const std::vector<std::string>& locals) {
    const int32_t code =
        Code(kwdata::EventCodeName(writer_.Object(object).name, type, subtype), text, locals);
    writer_.Object(object).events.push_back(kwdata::ObjectEvent{type, subtype, {code}});
}

void GameBuilder::Event(int32_t object, uint32_t type, uint32_t subtype, const Ksc& source) {
    const int32_t code = Code(kwdata::EventCodeName(writer_.Object(object).name, type, subtype), source);
    writer_.Object(object).events.push_back(kwdata::ObjectEvent{type, subtype, {code}});
}

void GameBuilder::EventOf(int32_t object, uint32_t type, uint32_t subtype, const std::string& codeName) {
    writer_.Object(object).events.push_back(kwdata::ObjectEvent{type, subtype, {NamedCode(codeName)}});
}

int32_t GameBuilder::Room(const std::string& name, const std::vector<kwdata::RoomInstance>& instances,
                          const std::string& creationCode, bool persistent) {
    // An empty text adds no code entry; the -1 tells AddRoom to leave the room's creation code at
    // its default.
    return AddRoom(name, instances, creationCode.empty() ? -1 : Code("room_code_" + name, creationCode), persistent);
}

int32_t GameBuilder::Room(const std::string& name, const std::vector<kwdata::RoomInstance>& instances,
                          const Ksc& creationCode, bool persistent) {
    // KSC creation code gets an entry even when its source is empty, unlike the text form above.
    return AddRoom(name, instances, Code("room_code_" + name, creationCode), persistent);
}

int32_t GameBuilder::AddRoom(const std::string& name, const std::vector<kwdata::RoomInstance>& instances,
                             int32_t code, bool persistent) {
    kwdata::Room room;
    room.name = name;
    // The size is read from the header at this moment, so a later change to the header does not
    // reach rooms already made.
    room.width = writer_.Header().windowWidth;
    room.height = writer_.Header().windowHeight;
    room.speed = 60;
    room.colour = settings_.roomColour;
    room.persistent = persistent;
    room.instances = instances;
    if (code >= 0) room.creationCode = code;
    return writer_.AddRoom(room);
}

void GameBuilder::RoomCodeOf(int32_t room, const std::string& codeName) {
    // Replaces creation code the room may already have; the room must exist by now.
    writer_.RoomAt(room).creationCode = NamedCode(codeName);
}

void GameBuilder::View(int32_t room, int32_t width, int32_t height, int32_t portWidth, int32_t portHeight) {
    kwdata::Room& r = writer_.RoomAt(room);
    r.flags |= 1;  // views enabled
    // Leaves exactly one view, so a second call for the same room sets view 0 anew instead of
    // adding another.
    r.views.resize(1);
    r.views[0].visible = true;
    r.views[0].viewWidth = width, r.views[0].viewHeight = height;
    r.views[0].portWidth = portWidth, r.views[0].portHeight = portHeight;
}

bool GameBuilder::Write(const std::string& path, std::string* error) {
    using namespace KW_LOCAL;
    if (!unknownCodes_.empty()) {
        *error = "no code entry is named \"" + unknownCodes_.front() + "\"";
        return false;
    }
    // Must run before the strings are added, because compiling gathers more strings and declares
    // more variables.
    if (!CompileSources(error)) return false;
    for (const std::string& s : strings_) writer_.AddString(s);
    // The string table's order is fixed by the texts: a first build tells each text's index.
    std::vector<uint8_t> bytes;
    kwdata::DataFileLayout layout;
    // Only the layout of this build is kept, for the string indices the assembler asks for; the
    // entries assembled below have no bytecode yet.
    if (!writer_.Build(bytes, error, &layout)) return false;
    // Shared by all code entries, so each function or built-in name ends up as one record listing
    // its places across the whole game.
    std::map<std::string, std::vector<kwdata::Occurrence>> calls, builtins;
    for (const Source& source : sources_) {
        const std::string codeName = writer_.Code(source.index).name;
        const std::vector<std::string>& locals = writer_.Code(source.index).locals;
        std::vector<std::string> functions, variables;
        kwasm::AssemblerNames names;
        names.string = [&](const std::string& s) { return layout.TextIndex(s); };
        // Every name gets a number standing for it, replaced below; numbers from kNamed up
        // stand for names, an operand written as a smaller number is kept.
        names.variable = [&](const std::string& name) {
            variables.push_back(name);
            return static_cast<int32_t>(kNamed + variables.size() - 1);
        };
        names.function = [&](const std::string& name) {
            functions.push_back(name);
            return static_cast<int32_t>(kNamed + functions.size() - 1);
        };
        std::vector<uint32_t> words;
        if (!kwasm::Assemble(source.text, names, &words, error)) {
            *error = codeName + ": " + *error;
            return false;
        }
        // Steps by whole instructions, from bytes to words, so that an operand is not mistaken for
        // an instruction.
        for (size_t at = 0; at < words.size(); at += static_cast<size_t>(VM_InstructionSize(words[at])) / 4) {
            const uint32_t word = words[at];
            const auto occurrence = kwdata::Occurrence{static_cast<uint32_t>(source.index), static_cast<uint32_t>(at * 4)};
            // An operand below kNamed was written as a number, like "call.i 499999 [1]", and stays
            // as it is.
            if (VM_Opcode(word) == VM_OP_CALL && VM_FirstType(word) == 2 && words[at + 1] >= kNamed) {
                calls[functions.at(words[at + 1] - kNamed)].push_back(occurrence);
                // The operand is left at 0 and the place is recorded under the function's name, by
                // which the loader resolves it.
                words[at + 1] = 0;
            } else if (HasVariableOperand(word) && VM_HasExtraOperand(word) &&
                       (words[at + 1] & 0x70000000u) == 0x20000000u && (words[at + 1] & 0x0FFFFFFFu) >= kNamed) {
                std::string name = variables.at((words[at + 1] & 0x0FFFFFFFu) - kNamed);
                uint32_t flags = words[at + 1] & 0xF0000000u;
                // The "[]" and the leading dot are turned into flags and cut off, because locals
                // and declared variables are kept under the bare name. An operand 0xA... becomes
                // 0x2... for "hits[]" and 0x8... for ".hits".
                if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0) {
                    name.resize(name.size() - 2);
                    flags &= ~kNoArrayIndex;
                }
                if (name.size() > 1 && name[0] == '.') {
                    name.erase(0, 1);
                    flags &= ~kScopeInWord;
                }
                // Locals are tried first, and only under scope -7 or -12 held in the instruction.
                // So a local called score is reached with [-7], while [-1] still means the
                // engine's variable.
                int32_t id = -1;
                for (size_t slot = 0; slot < locals.size(); ++slot)
                    if (locals[slot] == name && (flags & kScopeInWord) &&
                        (VM_Immediate(word) == -7 || VM_Immediate(word) == -12))
                        id = 100000 + static_cast<int32_t>(slot);
                if (id < 0 && IsBuiltinVariable(name)) {
                    builtins[name].push_back(occurrence);
                    // The id is a placeholder; the recorded place lets the loader fill in the
                    // engine's variable.
                    id = 0;
                } else if (id < 0) {
                    auto declared = variables_.find(name);
                    // Reached, for example, by a [-7] name missing from the entry's locals: Gather
                    // skipped it, so nothing declared it unless other code uses the name as a
                    // global or instance variable.
                    if (declared == variables_.end()) {
                        *error = codeName + ": no variable " + name;
                        return false;
                    }
                    id = declared->second;
                }
                // Puts the flags back above the id: 0xA0000000 with the id 100002 (0x186A2) gives
                // 0xA00186A2.
                words[at + 1] = flags | (static_cast<uint32_t>(id) & 0x0FFFFFFFu);
            }
        }
        std::vector<uint8_t> code(words.size() * 4);
        // Copies the words in the byte order of the machine that runs this.
        std::memcpy(code.data(), words.data(), code.size());
        writer_.Code(source.index).bytecode = code;
    }
    // References are added after the loop, when each name's list of places is complete.
    for (const auto& [name, occurrences] : calls) writer_.AddFunction(kwdata::FunctionRef{name, occurrences});
    for (const auto& [name, occurrences] : builtins)
        writer_.AddVariable(kwdata::VariableRef{name, kwdata::kScopeInstance, kwdata::kVariableIdBuiltin, occurrences});
    // Audio groups other than 0 have files of their own beside the data file.
    const std::string folder = path.substr(0, path.rfind('/'));
    // The audio group files are written only once the data file itself has been.
    return writer_.WriteFile(path, error) && writer_.WriteAudioGroupFiles(folder, error);
}

std::string Num(double value) {
    using namespace KW_LOCAL;
    // Whole numbers inside the signed 16-bit range use the short push; others, such as 0.5 or
    // 40000, are pushed as doubles. Either way the conversion leaves a full value, which the other
    // snippets expect.
    if (value == std::floor(value) && std::fabs(value) < 32768) return Line("push.i.e " + std::to_string(static_cast<int>(value))) + Line("conv.i.v");
    char text[64];
    // Seventeen significant digits are enough to read back exactly the same double.
    std::snprintf(text, sizeof text, "%.17g", value);
    return Line(std::string("push.d ") + text) + Line("conv.d.v");
}

// The text goes in unescaped. Quotes inside are fine, but a line break would split the
// instruction, since the text is read line by line.
std::string Str(const std::string& text) { return KW_LOCAL::Line("push.s \"" + text + "\"") + KW_LOCAL::Line("conv.s.v"); }

std::string Get(const std::string& name, int scope) {
    return KW_LOCAL::Line("push.v $" + name + "$ [" + std::to_string(scope) + "]");
}

// The value's code must leave exactly one value, which the pop then takes.
std::string Set(const std::string& name, const std::string& value, int scope) {
    return value + KW_LOCAL::Line("pop.v.v $" + name + "$ [" + std::to_string(scope) + "]");
}

std::string Call(const std::string& function, std::initializer_list<std::string> arguments) {
    return KW_LOCAL::WithArguments(arguments, KW_LOCAL::Line("call.i " + function + " [" + std::to_string(arguments.size()) + "]"));
}

// Dropping the result keeps the stack level, so the snippet can stand as a statement anywhere.
std::string Do(const std::string& function, std::initializer_list<std::string> arguments) {
    return Call(function, arguments) + KW_LOCAL::Line("popz.v");
}

// The left value is pushed first and lies below the right one, so order matters for subtraction
// and comparisons.
std::string Op(const std::string& left, const std::string& instruction, const std::string& right) {
    return left + right + KW_LOCAL::Line(instruction);
}

std::string IfEqual(const std::string& left, const std::string& right, const std::string& then) {
    static int labels = 0;
    const std::string label = "if_" + std::to_string(++labels);
    // 0x300 is the "==" code that Compare makes as 3 << 8. The branch takes the boolean directly,
    // so no conversion is needed. `then` must leave the stack as it found it, because both paths
    // meet at the label.
    return Op(left, "set.v.v [0x300]", right) + KW_LOCAL::Line("bf " + label) + then + label + ":\n";
}

std::string TryCatch(const std::string& body, const std::string& caught, const std::string& handler) {
    using namespace KW_LOCAL;
    static int labels = 0;
    const std::string n = std::to_string(++labels);
    const std::string unhook = Line("call.i @@try_unhook@@ [0]") + Line("popz.v");
    // The hook receives the handler's label as argument 0 and -1 as argument 1. The normal path
    // unhooks and jumps over the handler; the other starts at the caught label by storing the
    // exception from the stack into the local. Both paths unhook once, so a body that jumps out of
    // the block would leave the hook in place.
    return Line("push.e -1") + Line("conv.i.v") + Line("push.i caught_" + n) + Line("conv.i.v") +
           Line("call.i @@try_hook@@ [2]") + Line("popz.v") + body + unhook + Line("b tried_" + n) + "caught_" + n +
           ":\n" + Line("pop.v.v $" + caught + "$ [-7]") + handler + unhook + Line("call.i @@finish_catch@@ [0]") +
           Line("popz.v") + "tried_" + n + ":\n";
}

std::string Global(const std::string& name) { return Property(KW_LOCAL::Line("call.i @@GlobalScope@@ [0]"), name); }

std::string Property(const std::string& object, const std::string& name) {
    // The object below is the scope the read takes from the stack. Gather treats -9 like an
    // instance variable, so property names share those ids.
    return object + KW_LOCAL::Line("push.v $" + name + "$ [-9]");
}

std::string Method(const std::string& object, const std::string& name, std::initializer_list<std::string> arguments) {
    using namespace KW_LOCAL;
    // The object is pushed after the arguments and duplicated: the read uses up the copy and
    // leaves the function, with the object beneath it as its this. The count covers the arguments
    // alone.
    return WithArguments(arguments, object + Line("dup.v 0") + Line("push.v $" + name + "$ [-9]") +
                                        Line("call.v " + std::to_string(arguments.size())));
}

std::string CallValue(const std::string& function, std::initializer_list<std::string> arguments) {
    using namespace KW_LOCAL;
    // Same stack layout as Method, with the global scope in the object's place and the function
    // value pushed directly.
    return WithArguments(arguments, Line("call.i @@GlobalScope@@ [0]") + function +
                                        Line("call.v " + std::to_string(arguments.size())));
}

std::string New(const std::string& constructor, std::initializer_list<std::string> arguments) {
    // The constructor is pushed last and so becomes argument 0, which is why the count is one
    // higher: two arguments give [3].
    return KW_LOCAL::WithArguments(arguments, constructor + KW_LOCAL::Line("call.i @@new@@ [" + std::to_string(arguments.size() + 1) + "]"));
}

std::string StartSteps() { return Set("steps", Num(0)); }

std::string Increment(const std::string& name, int scope) {
    return Set(name, Op(Get(name, scope), "add.v.v", Num(1)), scope);
}

std::string Text(std::initializer_list<std::string> values) {
    std::string text;
    for (const std::string& value : values) {
        // Each value passes through `string` first, so that add.v.v joins texts instead of summing
        // numbers. The list needs at least one value, since an empty one yields no code and leaves
        // nothing on the stack.
        const std::string piece = Call("string", {value});
        text = text.empty() ? piece : Op(text, "add.v.v", piece);
    }
    return text;
}

std::string WriteTextFile(const std::string& name, const std::string& text) {
    // The code for `text` runs after the file is opened, so it must not change the variable "file"
    // itself.
    return Set("file", Call("file_text_open_write", {Str(name)})) + Do("file_text_write_string", {Get("file"), text}) +
           Do("file_text_close", {Get("file")});
}

namespace {
namespace KW_LOCAL {

// The with-block over the target that `pushTarget` leaves on the stack as an integer.
std::string WithBlock(const std::string& name, const std::string& pushTarget, const std::string& body) {
    // Entry jumps to popenv when there is no instance to run for, and popenv returns to the body
    // for each further one. The end label lies after popenv so that a break can skip it.
    return pushTarget + Line("pushenv " + name + "_next") + name + "_body:\n" + body + name + "_next:\n" +
           Line("popenv " + name + "_body") + name + "_end:\n";
}

}  // namespace KW_LOCAL
}  // namespace

std::string WithValue(const std::string& name, const std::string& target, const std::string& body) {
    // pushenv takes an integer, so a value has to be converted; With pushes its object index as an
    // integer already.
    return KW_LOCAL::WithBlock(name, target + KW_LOCAL::Line("conv.v.i"), body);
}

std::string With(const std::string& name, int32_t object, const std::string& body) {
    return KW_LOCAL::WithBlock(name, KW_LOCAL::Line("push.i " + std::to_string(object)), body);
}

std::string CountStep() { return Increment("steps"); }

// With StartSteps at 0 and CountStep run first, the first step compares against 1, so code meant
// for the first step uses AtStep(1, ...).
std::string AtStep(int step, const std::string& then) { return IfEqual(Get("steps"), Num(step), then); }

std::string SayFramePixel(int x, int y) {
    return Say(Call("surface_getpixel", {Get("application_surface"), Num(x), Num(y)}));
}

std::string SayDrawnPixel(int x, int y) { return Say(Call("draw_getpixel", {Num(x), Num(y)})); }

std::string Say(const std::string& value) {
    // The "@ " put in front is the mark GameLines looks for; the two must change together.
    return Do("show_debug_message", {Op(Str("@ "), "add.v.v", Call("string", {value}))});
}

std::string Loaded(const std::string& key) { return Call("ds_map_find_value", {Get("async_load"), Str(key)}); }

// The mark is joined while the code is built, so the game holds one finished string and needs no
// conversion.
std::string SayText(const std::string& text) { return Do("show_debug_message", {Str("@ " + text)}); }

std::string InHundredths(const std::string& value) {
    // Adding a half before floor rounds to the nearest: 1.234 gives 123.9 and then 123, -1.234
    // gives -122.9 and then -123. Exact halves go up, so -0.125 gives -12.
    return Call("floor", {Op(Op(value, "mul.v.v", Num(100)), "add.v.v", Num(0.5))});
}

std::string SayPath(const std::string& label, const std::string& path, int count, bool hundredths) {
    const auto coordinate = [&](const char* function, int n) {
        const std::string value = Call(function, {path, Num(n)});
        return hundredths ? InHundredths(value) : value;
    };
    std::string text = Text({Str(label + " "), Call("path_get_number", {path}), Str(":")});
    // The loop runs while the code is built, not in the game, and repeats the `path` snippet for
    // each coordinate, so that snippet should have no side effects. Label "p" and two points give
    // "p 2: 0,0 10,5".
    for (int n = 0; n < count; ++n)
        text = Op(text, "add.v.v",
                  Text({Str(" "), coordinate("path_get_point_x", n), Str(","), coordinate("path_get_point_y", n)}));
    return Say(text);
}

std::string SayAs(const std::string& label, const std::string& value) {
    return Say(Op(Str(label), "add.v.v", Call("string", {value})));
}

std::string Compare(const std::string& left, const std::string& comparison, const std::string& right) {
    static const std::map<std::string, int> kinds = {{"<", 1}, {"<=", 2}, {"==", 3}, {"!=", 4}, {">=", 5}, {">", 6}};
    // The comparison's number sits in the second byte: ">=" gives 5 << 8 = 1280. An unknown
    // comparison throws from `at`. The boolean is converted so the answer can be stored or passed
    // on like other values.
    return Op(left, "set.v.v [" + std::to_string(kinds.at(comparison) << 8) + "]", right) + KW_LOCAL::Line("conv.b.v");
}

std::vector<std::string> GameLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    // A game's line may follow runner text that has no line end of its own ("cannot bind port ").
    while (std::getline(in, line)) {
        // The first mark of a line counts: "cannot bind port @ ready" gives "ready", and a later
        // "@ " stays part of the text. Lines without a mark are dropped.
        const size_t mark = line.find("@ ");
        if (mark != std::string::npos) lines.push_back(line.substr(mark + 2));
    }
    return lines;
}

}  // namespace games
