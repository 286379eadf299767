// The data files of the sample games and of kilnrun's process tests: objects, rooms and scripts
// whose code is KSC source (compiled by tools/ksc when the file is written; a new game is written
// so), bytecode written as assembly text (the snippets below), or no bytecode at all (a compiled
// game's own functions run it). Strings are gathered from the text, variables declared from how the
// text uses them, and calls and built-in variables resolved by the loader through the function
// and variable chunks, as a shipped game's are.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/datafile/DataFileWriter.h"

namespace games {

// Code given as KSC source: b.Script("scr_twice", Ksc("return argument0 * 2")). Its names are
// resolved when the file is written, when every resource is known: a `var` local, a resource
// or built-in constant (by the runner's own constant table), a built-in variable (by the
// runner's own list), else an instance variable.
struct Ksc {
    explicit Ksc(std::string text) : source(std::move(text)) {}
    std::string source;
};

// What a game's file is made with besides its resources; the defaults are the sample games'.
struct GameSettings {
    bool objectModel = false;
    // The window's size, which the rooms made by Room take too.
    int32_t windowWidth = 64, windowHeight = 48;
    // The colour (0xBBGGRR) the rooms made by Room are cleared with.
    uint32_t roomColour = 0x000000;
    // The header's game name; empty: the display name.
    std::string gameName;
    // Instance-variable ids 0 and 1 are given to no name the code uses: the object model's
    // objects hold their own things in those slots, and a property read falls back to the slot
    // of the name's instance-variable id. With the object model id 0 is "prototype": a function
    // object keeps its prototype in slot 0 for scripts to read by that name.
    bool reserveModelSlots = true;
};

class GameBuilder {
public:
    explicit GameBuilder(const std::string& displayName, bool objectModel = false);
    GameBuilder(const std::string& displayName, const GameSettings& settings);

    kwdata::DataFileWriter& Writer() { return writer_; }

    // A code entry from assembly text. Its locals are named by their slots (slot 0 holds the
    // arguments object of the object model); `$name$ [-7]` reads one of them, and `$name$ [-12]`
    // the slot of that name in the nearest enclosing environment that has it set (a closure's
    // code names the locals of the code that made it in the same slots). Other variables:
    // `[-5]` a global, a name of the built-in list an engine variable, anything else an
    // instance variable. `$name[]$` takes an array index from the stack. A variable or a called
    // function written as a number ("push.v 0xA0000000 [-13]", "call.i 499999 [1]") is kept as
    // written. The code starts running at byte `entryOffset` of its block.
    int32_t Code(const std::string& name, const std::string& text, const std::vector<std::string>& locals = {},
                 uint16_t argumentCount = 0, int32_t entryOffset = 0);
    // A code entry from KSC source; its locals and argument count are the compiler's.
    int32_t Code(const std::string& name, const Ksc& source);
    // A code entry without bytecode: a compiled game runs its own function of the entry's place
    // in its code table (the function i of the table for entry i).
    int32_t NativeCode(const std::string& name) { return writer_.AddCode(name); }
    // The index of the code entry of that name; -1 when there is none.
    int32_t CodeIndex(const std::string& name);
    // The assembly text of the code entry: as given, or what tools/ksc made of its source once
    // Write has run ("" for an entry without bytecode).
    std::string CodeText(int32_t code) const;
    // A script of its own code entry ("ksc_Script_<name>"); answers the script's index.
    int32_t Script(const std::string& name, const std::string& text, const std::vector<std::string>& locals = {},
                   uint16_t argumentCount = 0, int32_t entryOffset = 0);
    int32_t Script(const std::string& name, const Ksc& source);
    // A one-frame sprite of one colour (0xAARRGGBB) on a texture page of its own, its box the
    // whole sprite, its origin at (originX, originY).
    int32_t Sprite(const std::string& name, int32_t width, int32_t height, uint32_t colour, int32_t originX = 0,
                   int32_t originY = 0);
    // A background of squares of the given size and colours (0xAARRGGBB), side by side from the
    // left, on a texture page of its own.
    int32_t Background(const std::string& name, int32_t size, const std::vector<uint32_t>& colours);
    // An object; its events are added with Event.
    int32_t Object(const kwdata::GameObject& object);
    // An object drawn with (and colliding by) the sprite, -1 for none, and child of the parent
    // object, below 0 for none.
    int32_t Object(const std::string& name, int32_t sprite = -1, int32_t parent = -100) {
        kwdata::GameObject object;
        object.name = name;
        object.sprite = sprite;
        object.parent = parent;
        return Object(object);
    }
    // A solid object drawn with (and colliding by) the sprite: what the place tests call a wall.
    int32_t SolidObject(const std::string& name, int32_t sprite) {
        kwdata::GameObject object;
        object.name = name;
        object.sprite = sprite;
        object.solid = true;
        return Object(object);
    }
    void Event(int32_t object, uint32_t type, uint32_t subtype, const std::string& text,
               const std::vector<std::string>& locals = {});
    void Event(int32_t object, uint32_t type, uint32_t subtype, const Ksc& source);
    // An event run by the code entry already added under that name (a native one, say); Write
    // refuses a name no entry has.
    void EventOf(int32_t object, uint32_t type, uint32_t subtype, const std::string& codeName);
    // A room of instances of the given objects at the given places; answers its index.
    int32_t Room(const std::string& name, const std::vector<kwdata::RoomInstance>& instances,
                 const std::string& creationCode = "", bool persistent = false);
    int32_t Room(const std::string& name, const std::vector<kwdata::RoomInstance>& instances, const Ksc& creationCode,
                 bool persistent = false);

    // Gives the room the code entry already added under that name as its creation code; Write
    // refuses a name no entry has.
    void RoomCodeOf(int32_t room, const std::string& codeName);

    // Shows the room through a visible view 0 of the room's (0, 0, width, height) in a port of
    // (0, 0, portWidth, portHeight), views enabled.
    void View(int32_t room, int32_t width, int32_t height, int32_t portWidth, int32_t portHeight);

    // Assembles every code entry and writes the file; false with the reason.
    bool Write(const std::string& path, std::string* error);

private:
    struct Source {
        int32_t index;
        std::string text;
        bool ksc = false;  // KSC source, not yet compiled into assembly text
    };
    int32_t Declare(const std::string& name, int32_t scope);
    // The index of the code entry of that name, the name kept for Write's refusal when no entry
    // has it.
    int32_t NamedCode(const std::string& name);
    // Gathers the strings the assembly text pushes and declares the variables it names.
    void Gather(const std::string& text);
    // Compiles the KSC sources into assembly text, their locals and argument counts.
    bool CompileSources(std::string* error);
    int32_t AddRoom(const std::string& name, const std::vector<kwdata::RoomInstance>& instances, int32_t code,
                    bool persistent);
    // A texture page of its own holding an image of squares of the image's height, in the colours
    // in turn from the left; answers its page entry.
    int32_t PageEntry(int32_t width, int32_t height, const std::vector<uint32_t>& colours);

    GameSettings settings_;
    kwdata::DataFileWriter writer_;
    std::vector<Source> sources_;
    std::map<std::string, int32_t> variables_;  // declared name → id
    std::set<std::string> strings_;
    std::vector<std::string> unknownCodes_;  // names given to EventOf or RoomCodeOf that no entry has
    int32_t globals_ = 0, instances_ = 0;
};

// Assembly snippets. A value snippet leaves one 16-byte value on the stack.
std::string Num(double value);
std::string Str(const std::string& text);
// Reads a variable: a local ("$x$ [-7]"), global, instance or built-in one by its scope.
std::string Get(const std::string& name, int scope = -1);
// Stores the value snippet into a variable.
std::string Set(const std::string& name, const std::string& value, int scope = -1);
// Calls a built-in or script with value snippets as arguments (argument 0 first); leaves
// its result.
std::string Call(const std::string& function, std::initializer_list<std::string> arguments = {});
// Calls and discards the result.
std::string Do(const std::string& function, std::initializer_list<std::string> arguments = {});
// Two values and an operator instruction ("add.v.v", "set.v.v [3]" ...): left op right.
std::string Op(const std::string& left, const std::string& instruction, const std::string& right);
// Adds 1 to a variable (scope as Get).
std::string Increment(const std::string& name, int scope = -1);
// The values' text forms joined, left to right, as one string value.
std::string Text(std::initializer_list<std::string> values);
// Writes the text value as the whole of the named file in the save area (the variable "file"
// holds its slot meanwhile).
std::string WriteTextFile(const std::string& name, const std::string& text);
// Runs `then` when the two values are equal (a comparison with the epsilon); labels are made
// unique by a counter of this process.
std::string IfEqual(const std::string& left, const std::string& right, const std::string& then);
// with (target) { body }: an object index or an instance id (a value snippet for `target`),
// laid out as pushenv to the block's popenv and popenv back to the body; `continue` in the body
// is "b <name>_next", `break` is a popenv with no target (it leaves the block early) then
// "b <name>_end". `name` makes the labels unique in the code.
std::string With(const std::string& name, int32_t object, const std::string& body);
std::string WithValue(const std::string& name, const std::string& target, const std::string& body);
// Runs `body`; an exception thrown in it (also in the scripts it calls) is stored in the local
// `caught` (a name of the code's locals) and `handler` runs.
std::string TryCatch(const std::string& body, const std::string& caught, const std::string& handler);
// The object model: a property of the global scope, a property of an object value, a method
// called on an object value, a function value called with the global scope as its this, and
// `new` of a constructor value.
std::string Global(const std::string& name);
std::string Property(const std::string& object, const std::string& name);
std::string Method(const std::string& object, const std::string& name,
                   std::initializer_list<std::string> arguments = {});
std::string CallValue(const std::string& function, std::initializer_list<std::string> arguments = {});
std::string New(const std::string& constructor, std::initializer_list<std::string> arguments = {});
// The step counter of an instance: "steps" starts at 0 (in the create event) and a step event
// that begins with CountStep runs AtStep's code on that step.
std::string StartSteps();
std::string CountStep();
std::string AtStep(int step, const std::string& then);
// Logs the colour of a pixel of the last frame (the application surface) as scripts see it.
std::string SayFramePixel(int x, int y);
// Logs the colour of a pixel of what the frame has drawn so far (draw_getpixel, room
// coordinates) as scripts see it; unlike SayFramePixel it names no application surface.
std::string SayDrawnPixel(int x, int y);
// The value under the key in the asynchronous event's map (async_load).
std::string Loaded(const std::string& key);
// Logs the value's text form as a line "@ <text>" through show_debug_message.
std::string Say(const std::string& value);
// Logs "@ <text>".
std::string SayText(const std::string& text);
// The value in hundredths, rounded to a whole number: single-precision places read as the
// figures worked out by hand.
std::string InHundredths(const std::string& value);
// Logs "@ <label> <point count>: x,y x,y ..." with the path's first `count` points, their
// coordinates in hundredths when asked.
std::string SayPath(const std::string& label, const std::string& path, int count, bool hundredths = false);
// Logs "@ <label><the value's text form>".
std::string SayAs(const std::string& label, const std::string& value);
// Compares two values ("<", "<=", "==", "!=", ">=" or ">", with the epsilon) and leaves the
// answer as a value.
std::string Compare(const std::string& left, const std::string& comparison, const std::string& right);

// The "@ " lines of a log, without their mark (and any runner text before it), in order.
std::vector<std::string> GameLines(const std::string& log);

}  // namespace games
