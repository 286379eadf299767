// The model file: text lines ended by CR LF when written; read with CR, LF or NUL as line
// ends and decimal numbers only. A file that cannot be read whole is refused and leaves the
// model empty.
#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/DynValue.h"
#include "graphics/Model3D.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kModelFileVersion = 100;

void Append(std::vector<char>* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::vector<char>* out, const char* format, ...) {
    char text[80];  // room for any float in fixed notation
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (length > 0) out->insert(out->end(), text, text + std::min<size_t>(static_cast<size_t>(length), sizeof(text) - 1));
}

// The lines of a file: line ends are skipped before a line, so empty lines never appear.
class LineReader {
public:
    LineReader(const uint8_t* data, int64_t size) : m_Data(data), m_Size(size) {}
    bool Next(std::string* line) {
        while (m_Position < m_Size && IsLineEnd(m_Data[m_Position])) ++m_Position;
        if (m_Position >= m_Size) return false;
        const int64_t start = m_Position;
        while (m_Position < m_Size && !IsLineEnd(m_Data[m_Position])) ++m_Position;
        line->assign(reinterpret_cast<const char*>(m_Data + start), static_cast<size_t>(m_Position - start));
        return true;
    }

private:
    static bool IsLineEnd(uint8_t c) { return c == '\r' || c == '\n' || c == 0; }
    const uint8_t* m_Data;
    int64_t m_Size;
    int64_t m_Position = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

enum class IntParse { Ok, NoDigits, TooLarge };

// A leading decimal integer after blanks, with an optional sign, that must fit 32 bits.
IntParse ParseInt(const char** cursor, int32_t* out) {
    const char* p = *cursor;
    while (IsBlank(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (!(*p >= '0' && *p <= '9')) return IntParse::NoDigits;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > 2147483648LL) return IntParse::TooLarge;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return IntParse::TooLarge;
    *out = static_cast<int32_t>(value);
    *cursor = p;
    return IntParse::Ok;
}

// One value of a command line into its field: a float, or for the integer fields the number
// truncated. False when there is no number or the field cannot hold it.
bool ParseValue(const char** cursor, bool integer, ModelCommand::Value* out) {
    const char* end = nullptr;
    const double d = Text_ParseDecimal(*cursor, &end);
    if (end == *cursor) return false;
    *cursor = end;
    if (integer) {
        if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
        out->i = static_cast<int32_t>(d);
    } else {
        if (!(d >= -FLT_MAX && d <= FLT_MAX)) return false;
        out->f = static_cast<float>(d);
    }
    return true;
}

bool ParseCommand(const std::string& line, ModelCommand* command) {
    const char* p = line.c_str();
    if (ParseInt(&p, &command->kind) != IntParse::Ok) return false;
    for (int32_t n = 1; n <= kModelCommandValues; ++n) {
        if (!ParseValue(&p, ModelCommand_IsInteger(command->kind, n), &command->value[n - 1])) return false;
    }
    return true;
}

bool LoadCommands(Model3D* model, const uint8_t* data, int64_t size) {
    LineReader reader(data, size);
    std::string line;
    if (!reader.Next(&line) || line != "100") return false;
    int32_t count = 0;
    if (reader.Next(&line)) {
        // A count line without a leading number counts 0 commands.
        const char* p = line.c_str();
        if (ParseInt(&p, &count) == IntParse::TooLarge) return false;
    }
    // Commands are added as their lines are read, so a count larger than the file never
    // reserves more than the file holds.
    for (int32_t c = 0; c < count; ++c) {
        ModelCommand command;
        if (!reader.Next(&line) || !ParseCommand(line, &command)) return false;
        Model_AddCommand(model, command);
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

std::vector<char> Model_FileText(const Model3D* model) {
    using namespace KW_LOCAL;
    std::vector<char> out;
    Append(&out, "%d\r\n", kModelFileVersion);
    Append(&out, "%d\r\n", static_cast<int32_t>(model->commands.size()));
    for (const ModelCommand& c : model->commands) {
        Append(&out, "%d", c.kind);
        for (int32_t n = 1; n <= kModelCommandValues; ++n) {
            const ModelCommand::Value& v = c.value[n - 1];
            const double value = ModelCommand_IsInteger(c.kind, n) ? static_cast<double>(v.i) : static_cast<double>(v.f);
            Append(&out, " %10.4f", value);
        }
        Append(&out, "\r\n");
    }
    return out;
}

bool Model_LoadText(Model3D* model, const uint8_t* data, int64_t size) {
    Model_Clear(model);
    if (data == nullptr) return false;
    if (!KW_LOCAL::LoadCommands(model, data, size)) {
        Model_Clear(model);
        return false;
    }
    return true;
}

bool Model_Save(const Model3D* model, const char* name) {
    const std::vector<char> text = Model_FileText(model);
    return LoadSave_WriteFile(name, text.data(), static_cast<int64_t>(text.size()));
}
