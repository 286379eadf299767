// The tokens of a KSC text: names (keywords among them), numbers, strings and operators, each
// with its line.
#pragma once
#include <string>
#include <vector>

namespace ksc {

enum class TokenKind { Name, Number, String, Operator, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // a name, an operator, a string's content, a number as written
    double number = 0;
    int line = 1;
};

// The text's tokens, ending with an End token; throws CompileError on a character or literal
// that is not the language's.
std::vector<Token> Tokenize(const std::string& source);

}  // namespace ksc
