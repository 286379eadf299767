// The message of a project file that could not be saved or loaded.
#include "welkinor/files/FileNames.h"
#include "welkinor/files/FileScriptHelpers.h"

namespace app {

namespace {
namespace KW_LOCAL {

// The text with every "#" kept as a "#": show_message breaks the line at a "#" unless a
// backslash comes right before it.
std::string Literal(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '#') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

}  // namespace KW_LOCAL
}  // namespace

void ShowFileFault(CInstance* self, CInstance* other, const std::string& headline, const std::string& detail) {
    CompiledLocal message, call;
    DynValue_SetString(&message, (KW_LOCAL::Literal(headline) + "#" + KW_LOCAL::Literal(detail)).c_str());
    CallValues(self, other, &call, filefn::show_message, static_cast<DynValue*>(&message));
}

}  // namespace app
