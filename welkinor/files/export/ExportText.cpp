/*
 * Formats numbers onto the exporters' in-memory text, then writes the finished bytes to disk in
 * one call, with refused paths and failed writes reported through one message helper.
 */
#include "welkinor/files/export/ExportText.h"

#include <cmath>
#include <cstdio>

#include "storage/LoadSave.h"
#include "welkinor/files/FileScriptHelpers.h"

namespace app {

void AppendWhole(std::string* text, double x) {
    // Holds "%.2f" of even the largest double, which has 309 digits before the point.
    char field[512];
    if (std::isnan(x)) {
        text->append("NaN");
        return;
    }
    // Casting a double outside the 64-bit range is undefined, so the range is tested first;
    // infinities fail it and reach the last format.
    if (x > -9223372036854775808.0 && x < 9223372036854775808.0) {
        const long long whole = static_cast<long long>(x);
        // 2.5 truncates to 2, differs, and becomes "2.50" below; 3.0 survives the round trip and
        // becomes "3".
        if (static_cast<double>(whole) == x) {
            std::snprintf(field, sizeof(field), "%lld", whole);
            text->append(field);
            return;
        }
    }
    std::snprintf(field, sizeof(field), "%.2f", x);
    text->append(field);
}

void AppendFixed(std::string* text, double x) {
    // As string_format takes its number: a value that is not finite counts as 0, and the text
    // holds at most 255 characters.
    char field[256];
    std::snprintf(field, sizeof(field), "%6.6f", std::isfinite(x) ? x : 0.0);
    text->append(field);
}

void ExportFile_ReportFailure(CInstance* self, CInstance* other, const std::string& name, const std::string& reason) {
    ShowFileFault(self, other, "Could not export the sky to " + name, reason);
}

bool ExportFile_Write(CInstance* self, CInstance* other, const std::string& name, const std::string& bytes) {
    char mapped[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(mapped, sizeof(mapped), name.c_str());
    // An empty mapped path counts as refusal, so no write is tried.
    if (mapped[0] == 0) {
        ExportFile_ReportFailure(self, other, name, "The editor may not write there.");
        return false;
    }
    if (!LoadSave_WriteFile(mapped, bytes.data(), static_cast<int64_t>(bytes.size()))) {
        ExportFile_ReportFailure(self, other, name, "The file could not be written.");
        return false;
    }
    return true;
}

}  // namespace app
