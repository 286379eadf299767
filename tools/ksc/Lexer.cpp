#include "tools/ksc/Lexer.h"

#include <array>
#include <cctype>
#include <charconv>

#include "tools/ksc/CompileError.h"

namespace ksc {
namespace {

// Longest first, so that "<<" is not read as two "<".
constexpr std::array<const char*, 20> kTwoCharacterOperators = {
    "<=", ">=", "==", "!=", "<>", "&&", "||", "^^", "<<", ">>",
    "+=", "-=", "*=", "/=", "|=", "&=", "^=", "++", "--", ":="};
constexpr const char* kOneCharacterOperators = "+-*/%<>=!~&|^()[]{},;:.";

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
public:
    explicit Lexer(const std::string& source) : s_(source) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        for (SkipSpaceAndComments(); at_ < s_.size(); SkipSpaceAndComments()) tokens.push_back(Next());
        tokens.push_back(Token{TokenKind::End, "", 0, line_});
        return tokens;
    }

private:
    char Peek(size_t ahead = 0) const { return at_ + ahead < s_.size() ? s_[at_ + ahead] : '\0'; }

    void SkipSpaceAndComments() {
        while (at_ < s_.size()) {
            const char c = s_[at_];
            if (c == '\n') {
                ++line_;
                ++at_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++at_;
            } else if (c == '/' && Peek(1) == '/') {
                while (at_ < s_.size() && s_[at_] != '\n') ++at_;
            } else if (c == '/' && Peek(1) == '*') {
                const int start = line_;
                at_ += 2;
                while (at_ < s_.size() && !(s_[at_] == '*' && Peek(1) == '/')) line_ += s_[at_++] == '\n';
                if (at_ >= s_.size()) throw CompileError(start, "the comment is never closed");
                at_ += 2;
            } else {
                return;
            }
        }
    }

    Token Next() {
        const char c = s_[at_];
        if (IsNameStart(c)) {
            const size_t start = at_;
            while (at_ < s_.size() && IsNamePart(s_[at_])) ++at_;
            return Token{TokenKind::Name, s_.substr(start, at_ - start), 0, line_};
        }
        if (c == '$' || (c == '0' && (Peek(1) == 'x' || Peek(1) == 'X'))) return HexNumber();
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) return Number();
        if (c == '"' || c == '\'') return String(c);
        for (const char* op : kTwoCharacterOperators)
            if (c == op[0] && Peek(1) == op[1]) {
                at_ += 2;
                return Token{TokenKind::Operator, op, 0, line_};
            }
        for (const char* op = kOneCharacterOperators; *op; ++op)
            if (c == *op) {
                ++at_;
                return Token{TokenKind::Operator, std::string(1, c), 0, line_};
            }
        const std::string shown = std::isprint(static_cast<unsigned char>(c))
                                      ? std::string("'") + c + "'"
                                      : "byte " + std::to_string(static_cast<unsigned char>(c));
        throw CompileError(line_, "unexpected character " + shown);
    }

    Token Number() {
        const size_t start = at_;
        while (at_ < s_.size() && IsDigit(s_[at_])) ++at_;
        if (Peek() == '.' && IsDigit(Peek(1))) {
            ++at_;
            while (at_ < s_.size() && IsDigit(s_[at_])) ++at_;
        }
        Token token{TokenKind::Number, s_.substr(start, at_ - start), 0, line_};
        const auto result = std::from_chars(token.text.data(), token.text.data() + token.text.size(), token.number);
        if (result.ec != std::errc()) throw CompileError(line_, "the number " + token.text + " is out of range");
        if (at_ < s_.size() && IsNamePart(s_[at_])) throw CompileError(line_, "a name cannot begin with a digit");
        return token;
    }

    Token HexNumber() {
        const size_t start = at_;
        at_ += s_[at_] == '$' ? 1 : 2;
        const size_t digits = at_;
        double value = 0;
        while (at_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[at_]))) {
            const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[at_++])));
            value = value * 16 + (IsDigit(d) ? d - '0' : d - 'a' + 10);
        }
        const std::string text = s_.substr(start, at_ - start);
        if (at_ == digits) throw CompileError(line_, "the number " + text + " has no digits");
        if (value > 9007199254740992.0) throw CompileError(line_, "the number " + text + " is out of range");
        if (at_ < s_.size() && IsNamePart(s_[at_]))
            throw CompileError(line_, "the number " + text + " runs into a name");
        return Token{TokenKind::Number, text, value, line_};
    }

    // The assembly text holds a string between double quotes on one line.
    Token String(char quote) {
        const int start = line_;
        const size_t begin = ++at_;
        while (at_ < s_.size() && s_[at_] != quote) {
            if (s_[at_] == '\n') throw CompileError(start, "the string is not closed on its line");
            if (s_[at_] == '"') throw CompileError(start, "a string cannot hold a double quote");
            ++at_;
        }
        if (at_ >= s_.size()) throw CompileError(start, "the string is never closed");
        return Token{TokenKind::String, s_.substr(begin, at_++ - begin), 0, start};
    }

    const std::string& s_;
    size_t at_ = 0;
    int line_ = 1;
};

}  // namespace

std::vector<Token> Tokenize(const std::string& source) { return Lexer(source).Run(); }

}  // namespace ksc
