/*
 * Compiles a script by tokenizing and parsing it, then feeding the statements in order to one
 * Generator.
 */
#include "tools/ksc/CompileError.h"
#include "tools/ksc/Generator.h"
#include "tools/ksc/Ksc.h"
#include "tools/ksc/Parser.h"

namespace ksc {

bool Compile(const std::string& source, const Names& names, Compiled* out, std::string* error) {
    try {
        const std::vector<StmtPtr> statements = Parse(Tokenize(source), names.objectModel);
        Generator generator(names);
        for (const StmtPtr& s : statements) generator.Statement(*s);
        *out = generator.Result();
        // *out is assigned only once everything has succeeded; a CompileError leaves it as it was.
        return true;
    } catch (const CompileError& e) {
        if (error) *error = "line " + std::to_string(e.Line()) + ": " + e.what();
        return false;
    }
}

}  // namespace ksc
