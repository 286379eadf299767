/*
 * Turns source text into a list of tokens in one left-to-right pass. Blanks and comments are
 * skipped before each token, then the first character decides which reader takes over: name,
 * hexadecimal number, decimal number, string or operator. The readers share one position and one
 * line count, and each leaves the position just past what it consumed. Nothing is recovered after
 * a mistake: the first bad character or literal throws a CompileError and no list is returned.
 * Keywords come out as plain names.
 */
#include "tools/ksc/Lexer.h"

#include <array>
#include <cctype>
#include <charconv>

#include "tools/ksc/CompileError.h"

namespace ksc {
namespace {
namespace KW_LOCAL {

// Longest first, so that "<<" is not read as two "<" and "===" not as "==" and "=".
constexpr std::array<const char*, 3> kThreeCharacterOperators = {"===", "!==", ">>>"};
constexpr std::array<const char*, 20> kTwoCharacterOperators = {
    "<=", ">=", "==", "!=", "<>", "&&", "||", "^^", "<<", ">>",
    "+=", "-=", "*=", "/=", "|=", "&=", "^=", "++", "--", ":="};
// Tried last, so a character that neither stands here nor starts another kind of token ends in the
// "unexpected character" error.
constexpr const char* kOneCharacterOperators = "+-*/%<>=!~&|^()[]{},;:.";

// The cast matters here and below: the ctype functions are undefined for negative values, which a
// plain char can hold for bytes from 0x80 up.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
public:
    explicit Lexer(const std::string& source) : s_(source) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        // Skipping runs before the first token and again after each one, so Next always starts
        // inside the text on a character that is neither blank nor part of a comment.
        for (SkipSpaceAndComments(); at_ < s_.size(); SkipSpaceAndComments()) tokens.push_back(Next());
        tokens.push_back(Token{TokenKind::End, "", 0, line_});
        return tokens;
    }

private:
    // Past the end this answers '\0', which lets callers look ahead without checking the length.
    char Peek(size_t ahead = 0) const { return at_ + ahead < s_.size() ? s_[at_ + ahead] : '\0'; }

    void SkipSpaceAndComments() {
        while (at_ < s_.size()) {
            const char c = s_[at_];
            // Tested before isspace, which also accepts a line end and would leave it uncounted.
            if (c == '\n') {
                ++line_;
                ++at_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++at_;
            } else if (c == '/' && Peek(1) == '/') {
                while (at_ < s_.size() && s_[at_] != '\n') ++at_;
            } else if (c == '/' && Peek(1) == '*') {
                // Kept because line_ moves on inside the comment; the error names the line where
                // the comment opened.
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
        // Must come before the decimal test, which would read the 0 of "0xFF" and then stumble
        // over the x.
        if (c == '$' || (c == '0' && (Peek(1) == 'x' || Peek(1) == 'X'))) return HexNumber();
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) return Number();
        if (c == '"' || c == '\'') return String(c);
        // The longest match wins without regard to what follows: "+++" gives "++" and then "+".
        for (const char* op : kThreeCharacterOperators)
            if (c == op[0] && Peek(1) == op[1] && Peek(2) == op[2]) {
                at_ += 3;
                return Token{TokenKind::Operator, op, 0, line_};
            }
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
        // The point belongs to the number only when a digit follows, so "1.x" gives the number 1,
        // a "." and a name.
        if (Peek() == '.' && IsDigit(Peek(1))) {
            ++at_;
            while (at_ < s_.size() && IsDigit(s_[at_])) ++at_;
        }
        // An exponent: e or E, an optional sign and digits.
        const size_t sign = Peek(1) == '+' || Peek(1) == '-' ? 1 : 0;
        // Without a digit after the e nothing is consumed here, and "1e" is then refused below as
        // a name beginning with a digit.
        if ((Peek() == 'e' || Peek() == 'E') && IsDigit(Peek(1 + sign))) {
            at_ += 1 + sign;
            while (at_ < s_.size() && IsDigit(s_[at_])) ++at_;
        }
        Token token{TokenKind::Number, s_.substr(start, at_ - start), 0, line_};
        // from_chars ignores the locale, so the decimal separator is a point everywhere. A value
        // too large for a double, such as 1e999, comes back as an error code.
        const auto result = std::from_chars(token.text.data(), token.text.data() + token.text.size(), token.number);
        if (result.ec != std::errc()) throw CompileError(line_, "the number " + token.text + " is out of range");
        if (at_ < s_.size() && IsNamePart(s_[at_])) throw CompileError(line_, "a name cannot begin with a digit");
        return token;
    }

    Token HexNumber() {
        const size_t start = at_;
        // Skips "$" or "0x"; if the position has not moved past this by the end of the loop, there
        // were no digits.
        at_ += s_[at_] == '$' ? 1 : 2;
        const size_t digits = at_;
        double value = 0;
        while (at_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[at_]))) {
            const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[at_++])));
            // For "$FF": 15, then 15 * 16 + 15 = 255. Accumulating in a double means a very long
            // literal grows large instead of wrapping round, so the range test still catches it.
            value = value * 16 + (IsDigit(d) ? d - '0' : d - 'a' + 10);
        }
        const std::string text = s_.substr(start, at_ - start);
        if (at_ == digits) throw CompileError(line_, "the number " + text + " has no digits");
        if (value > 9007199254740992.0) throw CompileError(line_, "the number " + text + " is out of range");
        if (at_ < s_.size() && IsNamePart(s_[at_]))
            throw CompileError(line_, "the number " + text + " runs into a name");
        return Token{TokenKind::Number, text, value, line_};
    }

    // A string in '' or "": any character but a line end, and the escapes \\ \' \" \n \r \t \b
    // \f \v, \xHH and \uHHHH (a pair of surrogates is one character; a surrogate alone is kept
    // as one), each written as UTF-8. The token holds the string's bytes.
    Token String(char quote) {
        const int start = line_;
        std::string text;
        for (++at_; at_ < s_.size() && s_[at_] != quote; ++at_) {
            if (s_[at_] == '\n') throw CompileError(start, "the string is not closed on its line");
            if (s_[at_] == '\0') throw CompileError(start, "a string cannot hold the character 0");
            if (s_[at_] != '\\') {
                text += s_[at_];
            } else {
                // Escape stops on the escape's last character because the loop's own ++at_ takes
                // the final step.
                Escape(start, &text);
            }
        }
        if (at_ >= s_.size()) throw CompileError(start, "the string is never closed");
        ++at_;
        return Token{TokenKind::String, text, 0, start};
    }

    // The escape whose backslash is at at_; leaves at_ on its last character.
    void Escape(int line, std::string* text) {
        const char c = Peek(1);
        // Pairs of characters: the one written after the backslash, then the one it stands for.
        const char* simple = "\\\\''\"\"n\nr\rt\tb\bf\fv\v";
        for (const char* e = simple; *e; e += 2)
            if (c == e[0]) {
                *text += e[1];
                ++at_;
                return;
            }
        if (c == 'x' || c == 'u') {
            uint32_t unit = HexDigits(line, c == 'x' ? 2 : 4, at_ + 2);
            at_ += c == 'x' ? 3 : 5;
            // A high surrogate followed by the escape of a low one is one character.
            if (c == 'u' && unit >= 0xD800 && unit <= 0xDBFF && Peek(1) == '\\' && Peek(2) == 'u') {
                const uint32_t low = HexDigits(line, 4, at_ + 3);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    at_ += 6;
                }
            }
            if (unit == 0) throw CompileError(line, "a string cannot hold the character 0");
            AppendUtf8(text, unit);
            return;
        }
        const std::string shown = c == '\n' || c == '\0' ? "a line end" : std::string("\\") + c;
        throw CompileError(line, "the escape " + shown + " is not one of the language's");
    }

    // The value of n hexadecimal digits from position from.
    uint32_t HexDigits(int line, int n, size_t from) const {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i) {
            // Digits cut off by the end of the text read as '\0', which fails the test below like
            // any other wrong character.
            const char d = from + i < s_.size() ? s_[from + i] : '\0';
            if (!std::isxdigit(static_cast<unsigned char>(d)))
                throw CompileError(line, "the escape needs " + std::to_string(n) + " hexadecimal digits");
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(d)));
            value = value * 16 + static_cast<uint32_t>(IsDigit(lower) ? lower - '0' : lower - 'a' + 10);
        }
        return value;
    }

    // The code point picks a length of one to four bytes: 0xE9 becomes C3 A9. Joined surrogates
    // reach at most 0x10FFFF, which fits four bytes; a lone surrogate takes the three-byte branch.
    static void AppendUtf8(std::string* text, uint32_t cp) {
        if (cp < 0x80) {
            *text += static_cast<char>(cp);
        } else if (cp < 0x800) {
            *text += static_cast<char>(0xC0 | (cp >> 6));
            *text += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *text += static_cast<char>(0xE0 | (cp >> 12));
            *text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *text += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *text += static_cast<char>(0xF0 | (cp >> 18));
            *text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *text += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // A reference, not a copy: the source must outlive the Lexer.
    const std::string& s_;
    size_t at_ = 0;
    // Advanced only while skipping blanks and comments, which suffices because no token can
    // contain a line end.
    int line_ = 1;
};

}  // namespace KW_LOCAL
}  // namespace

std::vector<Token> Tokenize(const std::string& source) { return KW_LOCAL::Lexer(source).Run(); }

}  // namespace ksc
