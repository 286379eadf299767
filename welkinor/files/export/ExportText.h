// What the text exports share: the two forms their numbers are written in, and the file
// written whole where the name leads, a failure reported by the file's name.
//
// The numbers are formed as the built-ins `string` and `string_format` form them, without a
// call per number: a sky of 44,000 triangles writes a quarter of a million of them.
#pragma once
#include <string>
#include <string_view>

#include "core/CompiledCode.h"

namespace app {

// string(x) appended: "NaN" for a value that is not a number, a value equal to its 64-bit
// integer as that integer ("%lld", so -0 gives "0"), any other with two decimals ("%.2f").
void AppendWhole(std::string* text, double x);
// string_format(x, 0, 6) appended: fixed-point with six decimals in a field of at least six
// characters ("%6.6f"); -0 keeps its sign ("-0.000000"). A value that is not finite is written
// as 0, and no text is longer than 255 characters.
void AppendFixed(std::string* text, double x);

// The text ended by a line break as the text files store it (CR LF).
inline void AppendLine(std::string* text, std::string_view line) {
    text->append(line);
    text->append("\r\n");
}

// Writes the bytes as the file of that name: where the save-area mapping puts the name (a name
// picked in a file dialog stays where it is), replaced whole (written under a temporary name
// and renamed over it). True when it was written; otherwise false after a message that names
// the file and says why.
bool ExportFile_Write(CInstance* self, CInstance* other, const std::string& name, const std::string& bytes);

// The message of an export that wrote nothing: "Could not export the sky to NAME" and the
// reason on a line of its own.
void ExportFile_ReportFailure(CInstance* self, CInstance* other, const std::string& name, const std::string& reason);

}  // namespace app
