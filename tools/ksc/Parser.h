// A KSC text parsed into its statements.
#pragma once
#include <vector>

#include "tools/ksc/Lexer.h"
#include "tools/ksc/Syntax.h"

namespace ksc {

// The statements of the tokens; throws CompileError at the first fault. The object model's forms
// (literals, calls of values, new, typeof, ===, for-in ...) are taken only with objectModel.
std::vector<StmtPtr> Parse(const std::vector<Token>& tokens, bool objectModel);

}  // namespace ksc
