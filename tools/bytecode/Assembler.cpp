/*
 * Turns bytecode text into 32-bit words in two passes. The first reads line by line, decodes each
 * mnemonic to its opcode and types, and records the offset of each label; the second resolves
 * operands and writes the bytes. Two passes are needed because a branch may name a label further
 * down. A line copied from a listing brings its own bytes, which are checked against its offset
 * and mnemonic and then written unchanged. Names of functions, variables and strings go through
 * the caller's lookups, and the first error stops the run with its line number.
 */
#include "tools/bytecode/Assembler.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "script/Bytecode.h"

namespace kwasm {
namespace {
namespace KW_LOCAL {

// This flag and the next sit above the low 28 bits, which hold the variable's id in a $name$
// reference.
constexpr uint32_t kNamedVariable = 1u << 29;
constexpr uint32_t kNoArrayIndex = 1u << 31;
// Branch distances are signed 23-bit word counts, so they run from -4194304 to 4194303.
constexpr int32_t kBranchLimit = 1 << 22;
// "popenv" with the type byte 0xF0.
constexpr uint32_t kLeaveWithBlock = static_cast<uint32_t>(VM_OP_POPENV) << 24 | 0xF0u << 16;

// The casts matter: isspace is undefined for negative values, which a plain char gives for bytes
// above 127. Carriage returns go too, so text with CRLF line ends reads the same.
std::string Trim(const std::string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(begin, end - begin);
}

// The number of type suffixes the mnemonic of an opcode carries.
int SuffixCount(uint8_t opcode) {
    // This bit is tested first because an opcode may have both: 0xB6 has 0x80 set as well and
    // still takes no suffix. 0xC0 takes one and 0x07 two.
    if (opcode & 0x20) return 0;
    return (opcode & 0x80) ? 1 : 2;
}

// The mnemonic the listing writes for a word.
std::string MnemonicOf(uint32_t word) {
    const uint8_t opcode = VM_Opcode(word);
    std::string text = VM_OpcodeName(opcode);
    const int n = SuffixCount(opcode);
    if (n >= 1) text += VM_DataTypeSuffix(VM_FirstType(word));
    if (n == 2) text += VM_DataTypeSuffix(VM_SecondType(word));
    return text;
}

// Every named opcode byte by its mnemonic's base name.
const std::multimap<std::string, uint8_t>& Opcodes() {
    // Built once, on the first call. It is a multimap because several opcode bytes may share a
    // name; DecodeMnemonic then chooses between them by their suffixes.
    static const std::multimap<std::string, uint8_t> table = [] {
        std::multimap<std::string, uint8_t> t;
        for (int op = 0; op < 256; ++op) {
            const std::string name = VM_OpcodeName(static_cast<uint8_t>(op));
            if (name != "unknown") t.emplace(name, static_cast<uint8_t>(op));
        }
        return t;
    }();
    return table;
}

std::optional<uint8_t> ParseType(const std::string& suffix) {
    for (int t = 0; t < 16; ++t) {
        const char* s = VM_DataTypeSuffix(static_cast<uint8_t>(t));
        // The suffix names start with a dot, which the caller has already cut off, hence s + 1.
        // The test of *s skips types without a name.
        if (*s && suffix == s + 1) return static_cast<uint8_t>(t);
    }
    char* end = nullptr;
    const long n = std::strtol(suffix.c_str(), &end, 10);
    // A type may also be written as its number, 0 to 15. The test for an empty suffix is needed
    // because strtol reads it as 0 with nothing left over, so "add." would pass as type 0.
    if (!suffix.empty() && *end == 0 && n >= 0 && n < 16) return static_cast<uint8_t>(n);
    return std::nullopt;
}

std::optional<int64_t> ParseInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // strtoll sets errno on overflow but doesn't clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the prefix into account: 0x10 is 16, and 010 is octal, 8.
    const long long n = std::strtoll(text.c_str(), &end, 0);
    if (*end != 0 || errno == ERANGE) return std::nullopt;
    return n;
}

// One instruction line, decoded as far as it can be before labels are known.
struct Instruction {
    int line = 0;
    // Byte offset from the start of the program, the base that branch distances are counted from.
    int32_t pc = 0;
    uint32_t word = 0;
    std::string operand;               // as written
    // Optional because a written [0] has to replace the field, while no bracket must leave it
    // alone.
    std::optional<int32_t> immediate;  // from the bracketed field
    // Empty for a line written by hand; ReadLine and Encode use that to tell the two kinds apart.
    std::vector<uint8_t> bytes;        // a listing line's own bytes
};

// Labels and the running offset build up in the object, so each text needs a new one. It keeps the
// caller's names by reference and the error by pointer, and both must outlive Run.
class Assembly {
public:
    Assembly(const AssemblerNames& names, std::string* error) : m_Names(names), m_Error(error) {}

    bool Run(const std::string& text, std::vector<uint32_t>* words) {
        size_t start = 0;
        int line = 0;
        // The comparison includes the size, so the last line is read even without a newline at its
        // end. The loop ends because start then becomes size + 1.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (!ReadLine(text.substr(start, end - start), ++line)) return false;
            start = end + 1;
        }
        std::vector<uint8_t> bytes;
        for (const Instruction& i : m_Instructions)
            if (!Encode(i, &bytes)) return false;
        // Filled only after every instruction has been encoded, so a failed run leaves the
        // caller's words as they were.
        words->assign(bytes.size() / 4, 0);
        std::memcpy(words->data(), bytes.data(), bytes.size());
        return true;
    }

private:
    // Returns false so that a caller can report and leave in one return statement.
    bool Fail(int line, const std::string& what) {
        *m_Error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // The text without its comment (a ";" outside a quoted string).
    static std::string WithoutComment(const std::string& text) {
        // Each quote toggles the state and a backslash has no special meaning, so a string operand
        // can't contain an escaped quote.
        bool quoted = false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '"') quoted = !quoted;
            if (text[i] == ';' && !quoted) return text.substr(0, i);
        }
        return text;
    }

    bool ReadLine(const std::string& raw, int line) {
        std::string text = Trim(WithoutComment(raw));
        if (text.empty()) return true;
        // A label stands alone on its line; blanks or quotes mean the colon belongs to something
        // else. The label takes the offset of the next instruction and uses no space itself.
        if (text.back() == ':' && text.find_first_of(" \t\"") == std::string::npos) {
            const std::string label = text.substr(0, text.size() - 1);
            if (!m_Labels.emplace(label, m_Pc).second) return Fail(line, "the label " + label + " is set twice");
            return true;
        }
        Instruction ins;
        ins.line = line;
        ins.pc = m_Pc;
        // Comes first because it cuts the offset and bytes off the text, leaving the same form as
        // a line written by hand for the steps below.
        if (!ReadListingPrefix(&text, &ins)) return false;
        // A trailing bracketed field holds the immediate the listing does not print.
        if (text.back() == ']') {
            const size_t open = text.rfind('[');
            if (open == std::string::npos) return Fail(line, "a ']' without its '['");
            const auto n = ParseInteger(Trim(text.substr(open + 1, text.size() - open - 2)));
            // The range takes both the signed and the unsigned spelling of 16 bits: -1 and 65535
            // both become 0xFFFF.
            if (!n || *n < -32768 || *n > 65535) return Fail(line, "the bracketed immediate is no 16-bit number");
            ins.immediate = static_cast<int32_t>(*n);
            text = Trim(text.substr(0, open));
        }
        const size_t space = text.find_first_of(" \t");
        const std::string mnemonic = text.substr(0, space);
        // Everything after the first blank is the operand, so a quoted string keeps its inner
        // blanks.
        ins.operand = space == std::string::npos ? "" : Trim(text.substr(space));
        // For a listing line only the mnemonic is compared with the bytes. Its operand text and
        // bracketed immediate have no effect on the output, since Encode copies the bytes.
        if (!ins.bytes.empty()) {
            std::memcpy(&ins.word, ins.bytes.data(), 4);
            if (MnemonicOf(ins.word) != mnemonic)
                return Fail(line, "the bytes are " + MnemonicOf(ins.word) + ", the text says " + mnemonic);
        } else if (!DecodeMnemonic(mnemonic, line, &ins.word)) {
            return false;
        }
        // The size follows from the opcode and types alone, so the offsets of later labels are
        // known before any operand is resolved.
        m_Pc += VM_InstructionSize(ins.word);
        m_Instructions.push_back(std::move(ins));
        return true;
    }

    // "00000010 : 0000059e" in front of the mnemonic: the instruction's offset and bytes.
    bool ReadListingPrefix(std::string* text, Instruction* ins) {
        const size_t colon = text->find(" : ");
        // Without an eight-character offset in front of the separator, the line counts as one
        // written by hand. The same goes for an offset with other characters than lower-case
        // hexadecimal digits.
        if (colon != 8) return true;
        const std::string offset = text->substr(0, 8);
        if (offset.find_first_not_of("0123456789abcdef") != std::string::npos) return true;
        const size_t bytesEnd = text->find_first_of(" \t", colon + 3);
        const std::string hex = text->substr(colon + 3, bytesEnd - colon - 3);
        if (hex.size() < 8 || hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
            return Fail(ins->line, "the instruction's bytes are not whole hexadecimal bytes");
        // Offsets have to run on without gaps from the start: 00000010 is accepted only when 16
        // bytes come before it.
        if (std::strtol(offset.c_str(), nullptr, 16) != m_Pc)
            return Fail(ins->line, "the listing's offset " + offset + " is not the instruction's " + std::to_string(m_Pc));
        for (size_t i = 0; i < hex.size(); i += 2)
            ins->bytes.push_back(static_cast<uint8_t>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
        // The low byte comes first: on a little-endian machine 0000059e loads as 0x9E050000, with
        // the opcode 0x9E in the top byte.
        uint32_t word;
        std::memcpy(&word, ins->bytes.data(), 4);
        // Too few bytes would lose part of the operand and too many would hide a second
        // instruction; either way the offsets after this line would be wrong.
        if (static_cast<size_t>(VM_InstructionSize(word)) != ins->bytes.size())
            return Fail(ins->line, "the bytes do not hold one whole instruction");
        *text = bytesEnd == std::string::npos ? "" : Trim(text->substr(bytesEnd));
        if (text->empty()) return Fail(ins->line, "a listing line without its mnemonic");
        return true;
    }

    // The opcode and types of a mnemonic: the base name (which may hold a dot itself), then as
    // many type suffixes as the opcode's mnemonic carries.
    bool DecodeMnemonic(const std::string& mnemonic, int line, uint32_t* word) {
        for (const auto& [base, opcode] : Opcodes()) {
            if (mnemonic.compare(0, base.size(), base) != 0) continue;
            // A name must be followed by a dot or the end, so a short name doesn't match the
            // beginning of a longer one.
            if (mnemonic.size() > base.size() && mnemonic[base.size()] != '.') continue;
            std::vector<uint8_t> types;
            bool parsed = true;
            // Position at stands on a dot. In "pop.i.v" it starts at 3 and takes "i", then moves
            // to 5 and takes "v".
            for (size_t at = base.size(); at < mnemonic.size() && parsed;) {
                const size_t next = mnemonic.find('.', at + 1);
                const auto type = ParseType(mnemonic.substr(at + 1, next == std::string::npos ? next : next - at - 1));
                if (type) types.push_back(*type);
                parsed = type.has_value();
                at = next == std::string::npos ? mnemonic.size() : next;
            }
            // Bytes that share a name are told apart here by their number of suffixes. A leftover
            // piece that is no type also rules out the entry, as when part of a dotted name
            // remains.
            if (!parsed || static_cast<int>(types.size()) != SuffixCount(opcode)) continue;
            // "call" of a function value has no operand; of an id it has one.
            if (opcode == VM_OP_CALL && !types.empty() && types[0] == VM_TYPE_VARIABLE) continue;
            // Together with the test above, the first type decides which of the two call opcodes a
            // mnemonic means.
            if (opcode == VM_OP_CALLV && !types.empty() && types[0] != VM_TYPE_VARIABLE) continue;
            *word = static_cast<uint32_t>(opcode) << 24;
            // "break" words carry the immediate type (no suffix shows it).
            if (opcode == VM_OP_BREAK) *word |= static_cast<uint32_t>(VM_TYPE_IMMEDIATE) << 16;
            if (!types.empty()) *word |= static_cast<uint32_t>(types[0]) << 16;
            // The first type fills bits 16 to 19 and the second bits 20 to 23, so types 5 and 2
            // give 0x25 in that byte. The low 16 bits stay zero for the immediate.
            if (types.size() == 2) *word |= static_cast<uint32_t>(types[1]) << 20;
            return true;
        }
        return Fail(line, "unknown mnemonic " + mnemonic);
    }

    // Appends the value in the machine's byte order, the same order in which words are loaded
    // elsewhere here. The operand's size is that of T, so the casts at the calls are part of the
    // format.
    template <typename T>
    static void Put(std::vector<uint8_t>* bytes, T value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes->insert(bytes->end(), p, p + sizeof(T));
    }

    // A negative id means the name is unknown. If the caller gave no lookup, every name fails this
    // way, while plain numbers still work because they never get here.
    bool Lookup(const std::function<int32_t(const std::string&)>& resolve, const std::string& name, const char* what,
                int line, int32_t* id) {
        *id = resolve ? resolve(name) : -1;
        return *id >= 0 || Fail(line, std::string("unknown ") + what + " " + name);
    }

    bool Encode(const Instruction& ins, std::vector<uint8_t>* bytes) {
        if (!ins.bytes.empty()) {
            bytes->insert(bytes->end(), ins.bytes.begin(), ins.bytes.end());
            return true;
        }
        uint32_t word = ins.word;
        const std::string& operand = ins.operand;
        std::vector<uint8_t> extra;
        // Tested ahead of the branch case, which needs a label or a number as its operand and
        // would refuse an empty one.
        if (VM_Opcode(word) == VM_OP_POPENV && operand.empty()) {
            // The popenv that leaves its with block early (a break out of it) goes nowhere.
            word = kLeaveWithBlock;
        } else if (VM_IsBranchForm(word)) {
            int32_t target;
            // Labels are tried first, so a label that looks like a number wins over the offset.
            if (auto label = m_Labels.find(operand); label != m_Labels.end()) {
                target = label->second;
            } else if (auto n = ParseInteger(operand)) {
                target = static_cast<int32_t>(*n);
            } else {
                return Fail(ins.line, "the branch target " + operand + " is neither a label nor an offset");
            }
            // The distance is counted in words from the branch itself: from 8 to 24 is 4, and from
            // 8 back to 0 is -2, stored as 0x7FFFFE. A target that is not a whole number of words
            // away is caught by the remainder below.
            const int32_t words = (target - ins.pc) / 4;
            if ((target - ins.pc) % 4 != 0 || words >= kBranchLimit || words < -kBranchLimit)
                return Fail(ins.line, "the branch target " + operand + " is out of reach");
            word = (word & 0xFF000000u) | (static_cast<uint32_t>(words) & 0x7FFFFFu);
        } else if (VM_HasExtraOperand(word) && VM_OperandSize(VM_FirstType(word)) > 0) {
            if (!EncodeOperand(ins, &word, &extra)) return false;
        } else if (!operand.empty()) {
            // A word without an operand takes the immediate (type 15 prints it as one).
            const auto n = ParseInteger(operand);
            if (!n || *n < -32768 || *n > 65535) return Fail(ins.line, "the operand " + operand + " is no immediate");
            word = (word & 0xFFFF0000u) | (static_cast<uint32_t>(*n) & 0xFFFFu);
        }
        if (ins.immediate) {
            // A branch keeps its distance in these low bits, so an immediate would overwrite part
            // of it. For other words the bracket comes last and replaces an immediate given as the
            // operand.
            if (VM_IsBranchForm(word)) return Fail(ins.line, "a branch has no immediate");
            word = (word & 0xFFFF0000u) | (static_cast<uint32_t>(*ins.immediate) & 0xFFFFu);
        }
        Put(bytes, word);
        bytes->insert(bytes->end(), extra.begin(), extra.end());
        return true;
    }

    bool EncodeOperand(const Instruction& ins, uint32_t* word, std::vector<uint8_t>* extra) {
        const std::string& operand = ins.operand;
        const auto number = ParseInteger(operand);
        // A store's operand names its variable whatever the type of the value beneath it
        // ("pop.i.v": the value on top of the index and scope it takes).
        switch (VM_Opcode(*word) == VM_OP_POP ? static_cast<uint8_t>(VM_TYPE_VARIABLE) : VM_FirstType(*word)) {
        case VM_TYPE_DOUBLE:
        case VM_TYPE_FLOAT: {
            char* end = nullptr;
            const double d = std::strtod(operand.c_str(), &end);
            if (operand.empty() || *end != 0) return Fail(ins.line, "the operand " + operand + " is no number");
            // The word's own type decides the width: eight bytes for a double, four for a float.
            // It has to agree with the instruction size already added to the offsets.
            if (VM_FirstType(*word) == VM_TYPE_DOUBLE) {
                Put(extra, d);
            } else {
                Put(extra, static_cast<float>(d));
            }
            return true;
        }
        case VM_TYPE_LONG:
            if (!number) return Fail(ins.line, "the operand " + operand + " is no integer");
            Put(extra, static_cast<int64_t>(*number));
            return true;
        case VM_TYPE_BOOL:
            if (operand != "true" && operand != "false" && !number)
                return Fail(ins.line, "the operand " + operand + " is no bool");
            // A bool takes four bytes. A number is stored as given, without being reduced to 0 or
            // 1.
            Put(extra, static_cast<int32_t>(number ? *number : operand == "true"));
            return true;
        case VM_TYPE_INT: {
            // A call names its function; any other integer operand is a number or a label's
            // offset (a handler's position, say).
            int32_t id = 0;
            if (number) {
                id = static_cast<int32_t>(*number);
            } else if (auto label = m_Labels.find(operand); label != m_Labels.end() && VM_Opcode(*word) != VM_OP_CALL) {
                // A call is kept away from the labels, so a label with the same name as a function
                // can't take its place.
                id = label->second;
            } else if (VM_Opcode(*word) != VM_OP_CALL) {
                return Fail(ins.line, "the operand " + operand + " is no integer");
            } else if (!Lookup(m_Names.function, operand, "function", ins.line, &id)) {
                return false;
            }
            Put(extra, id);
            return true;
        }
        case VM_TYPE_VARIABLE: {
            // $name$: the scope in the word, no array index; a number is the whole reference.
            uint32_t ref;
            if (number) {
                ref = static_cast<uint32_t>(*number);
            } else if (operand.size() > 2 && operand.front() == '$' && operand.back() == '$') {
                int32_t id;
                if (!Lookup(m_Names.variable, operand.substr(1, operand.size() - 2), "variable", ins.line, &id))
                    return false;
                // An id of 5 becomes 0xA0000005: both flags on top and the id below. To refer to a
                // variable in any other form, the operand must be the whole number.
                ref = kNamedVariable | kNoArrayIndex | (static_cast<uint32_t>(id) & 0x0FFFFFFFu);
            } else {
                return Fail(ins.line, "the operand " + operand + " is no variable");
            }
            Put(extra, ref);
            return true;
        }
        case VM_TYPE_STRING:
        case VM_TYPE_DEBUG_STRING: {
            int32_t index;
            if (number) {
                index = static_cast<int32_t>(*number);
            } else if (operand.size() >= 2 && operand.front() == '"' && operand.back() == '"') {
                if (!Lookup(m_Names.string, operand.substr(1, operand.size() - 2), "string", ins.line, &index))
                    return false;
            } else {
                return Fail(ins.line, "the operand " + operand + " is no string");
            }
            Put(extra, index);
            return true;
        }
        default:
            return Fail(ins.line, "a type without an operand");
        }
    }

    const AssemblerNames& m_Names;
    std::string* m_Error;
    std::vector<Instruction> m_Instructions;
    // Complete only after the first pass, so Encode may look up labels in it but ReadLine may not.
    std::map<std::string, int32_t> m_Labels;
    int32_t m_Pc = 0;
};

}  // namespace KW_LOCAL
}  // namespace

bool Assemble(const std::string& text, const AssemblerNames& names, std::vector<uint32_t>* words,
              std::string* error) {
    // Gives the messages somewhere to go when the caller passes no error string. On success the
    // caller's string is not touched.
    std::string ignored;
    return KW_LOCAL::Assembly(names, error ? error : &ignored).Run(text, words);
}

std::function<int32_t(const std::string&)> TableStrings(std::vector<std::string> table) {
    // The returned function owns the table, so it stays valid after the caller's copy is gone. If
    // a text occurs twice the first index is given, and -1 for an absent text is what Lookup
    // reports as unknown.
    return [table = std::move(table)](const std::string& text) {
        for (size_t k = 0; k < table.size(); ++k)
            if (table[k] == text) return static_cast<int32_t>(k);
        return -1;
    };
}

}  // namespace kwasm
