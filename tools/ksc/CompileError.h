// A fault in the text being compiled: what is wrong and on which line.
#pragma once
#include <stdexcept>
#include <string>

namespace ksc {

class CompileError : public std::runtime_error {
public:
    CompileError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
    int Line() const { return line_; }

private:
    int line_;
};

}  // namespace ksc
