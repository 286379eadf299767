// What a code block leaves on the value stack before each of its instructions: the entries from
// the level's bottom up, each a plain number (or bytes no instruction reads as anything else), a
// string handle, a whole value or a with block's record. The bytecode check at load follows
// every path of a block with it, and the interpreter asks it at a throw which entries lie above
// the try's starting depth and what a handler starts with.
//
// The block is decoded from its start as the interpreter decodes it: an opcode byte runs the
// handler of its low five bits, and a word with bit 30 set carries the operand of its first
// type (none for types 8 to 15). Paths are followed from the entry and from the catch or finally
// target of each "@@try_hook@@" call whose targets are pushed as constants; what no path
// reaches is only decoded. An instruction takes its operands by the types its handler reads:
// a whole value only where a whole value lies, a string only where a string lies, plain bytes
// from anything but a with block's record; paths that meet must agree on the depth, and where
// they disagree on what an entry is, it counts as plain bytes from there on.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/Verifier.h"

enum class VMEntryClass : uint8_t {
    Plain,     // numbers, or bytes no instruction may read as a value or a string
    String,    // a 4-byte string handle
    Variable,  // a 16-byte value
    With,      // a with block's record (its real size is read from its words)
};

// One entry of a shape: its size as the analysis counts it (a with record counts 16), the
// depth with it on top, and the shape beneath it. Shapes are shared: equal shapes are one node.
struct VMShapeNode {
    int32_t parent;  // -1 for the empty stack (node 0)
    int32_t depth;
    int32_t size;
    VMEntryClass cls;
};

// The nominal size of a with block's record.
constexpr int32_t VM_WITH_RECORD_SIZE = 16;

class VMCodeAnalysis {
public:
    static constexpr int32_t kNotReached = -1;

    // Decodes the block and follows every path from the entry. With tables, the ids the block
    // names are checked against them and the targets of try hooks found; without (the
    // interpreter's own analysis of code checked at load) nothing is checked that the load did,
    // and tryHookFunction names the hook. False with "offset N: what is wrong".
    bool Build(const uint8_t* code, int32_t length, int32_t entry, const VMVerifyTables* tables,
               int32_t tryHookFunction, std::string* error);
    // Follows the paths from another entry (a handler's) with the shape given; false, leaving
    // the analysis as it was, when they do not agree with what is known.
    bool AddEntry(int32_t pc, int32_t shape, std::string* error);

    bool IsStart(int32_t pc) const {
        return pc >= 0 && pc < m_Length && pc % 4 == 0 && m_Start[static_cast<size_t>(pc / 4)];
    }
    bool Reached(int32_t pc) const { return IsStart(pc) && m_Shape[static_cast<size_t>(pc / 4)] != kNotReached; }
    // The shape before the instruction at pc, and the one its handler leaves beneath what it
    // pushes (after it took its operands). Both only for reached instructions.
    int32_t ShapeAt(int32_t pc) const { return m_Shape[static_cast<size_t>(pc / 4)]; }
    int32_t BaseAt(int32_t pc) const { return m_Base[static_cast<size_t>(pc / 4)]; }
    const VMShapeNode& Node(int32_t id) const { return m_Nodes[static_cast<size_t>(id)]; }
    // The shape every path that runs off the code's end (or branches to it) leaves there;
    // kNotReached when none does, or when they leave different ones.
    int32_t EndShape() const { return m_EndShape >= 0 ? m_EndShape : kNotReached; }
    // True when no path takes a value or a string as plain bytes (an operator of another type
    // reading it, say) and no paths meet with a value or a string where another has plain bytes:
    // every reference the code puts on its stack is then let go by the value rules.
    bool KeepsValuesWhole() const { return !m_LosesValues; }
    // The shape with one more entry on top.
    int32_t Push(int32_t shape, VMEntryClass cls, int32_t size);
    int32_t Length() const { return m_Length; }

private:
    struct Work {
        int32_t pc;
        int32_t shape;
    };
    // What one instruction does: the shape beneath its results, the one it leaves for the next
    // instruction (kNotReached when none runs next) and the branch it may take.
    struct Effect {
        int32_t base = kNotReached;
        int32_t next = kNotReached;
        int32_t target = -1;
        int32_t targetShape = kNotReached;
    };

    bool Fail(int32_t pc, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool Decode();
    bool CheckOperands(int32_t pc, uint32_t word);
    bool CheckVariable(int32_t pc, int32_t slot, int32_t id);
    bool CheckFunction(int32_t pc, int32_t id);
    bool Flow(std::vector<Work> work);
    bool Step(int32_t pc, uint32_t word, int32_t shape, Effect* effect, std::vector<Work>* work);
    bool BranchTarget(int32_t pc, uint32_t word, int32_t* target);
    bool EndsRun(int32_t pc, int32_t shape);
    // Notes the shape a path leaves at the code's end.
    void NoteEnd(int32_t shape);
    int32_t Merge(int32_t pc, int32_t a, int32_t b);
    void TryHookEntries(int32_t pc, int32_t base, std::vector<Work>* work);
    bool PushedConstant(int32_t convIndex, int32_t* value) const;
    uint32_t WordAt(int32_t pc) const;
    // The operand bytes the handler of the word reads after it (whether or not the word
    // carries them).
    static int32_t OperandBytesRead(uint32_t word);

    // Takes from the shape; kNotReached after reporting why the instruction at pc cannot.
    // `consumes`: false where the bytes are only looked at (a copy made of them), so that values
    // and strings among them stay what they are.
    int32_t TakePlain(int32_t pc, int32_t shape, int32_t bytes, bool consumes = true);
    int32_t TakeClass(int32_t pc, int32_t shape, VMEntryClass cls);
    // An operand as the operator handlers read it (type 15 is a 4-byte integer, types 7 to 14
    // take nothing), and an entry as "popz" and "ret" size it (types 7 and up take nothing).
    int32_t TakeOperand(int32_t pc, int32_t shape, uint8_t type);
    int32_t TakeEntry(int32_t pc, int32_t shape, uint8_t type);
    int32_t PushType(int32_t shape, uint8_t type);
    int32_t PushPlain(int32_t shape, int32_t bytes);
    // The shape whose top `bytes` bytes are plain (no with record among them); kNotReached when
    // a record lies there or the level holds fewer.
    int32_t Flatten(int32_t pc, int32_t shape, int32_t bytes);
    // The top `moved` bytes beneath the `over` bytes under them.
    int32_t Swap(int32_t pc, int32_t shape, int32_t moved, int32_t over);

    const uint8_t* m_Code = nullptr;
    int32_t m_Length = 0;
    const VMVerifyTables* m_Tables = nullptr;
    int32_t m_TryHook = -1;
    std::string* m_Error = nullptr;
    bool m_Failed = false;
    int64_t m_Budget = 0;
    int32_t m_Pc = 0;  // the instruction being followed
    std::vector<uint8_t> m_Start;  // per word: an instruction starts there
    std::vector<int32_t> m_Prev;   // per word: where the instruction before it starts (-1: none)
    std::vector<int32_t> m_Shape;  // per word: the shape before the instruction
    std::vector<int32_t> m_Base;   // per word: the shape beneath its results
    int32_t m_EndShape = kNotReached;  // see EndShape; kPathsDisagree when paths leave different ones
    static constexpr int32_t kPathsDisagree = -2;
    bool m_LosesValues = false;  // see KeepsValuesWhole
    std::vector<VMShapeNode> m_Nodes;
    std::unordered_map<uint64_t, int32_t> m_NodeIds;
    // While an entry is added: the words whose shapes changed, with what they were.
    struct Undo {
        int32_t index;
        int32_t shape;
        int32_t base;
    };
    std::vector<Undo>* m_Undo = nullptr;
};
