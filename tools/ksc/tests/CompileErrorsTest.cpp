// KscErrors: a fault in the text gives "line N: what is wrong" and no code; no text, however
// damaged or deep, crashes the compiler.
#include <gtest/gtest.h>

#include <random>

#include "tools/ksc/Ksc.h"

namespace {
namespace KW_LOCAL {

// Feeds KSC source texts to ksc::Compile and compares the error text it gives back. TestNames
// supplies the few names the compiler can look up and the switch for the object model; ErrorOf
// turns one compilation into a string that is empty on success, so accepted and refused texts are
// checked the same way. The tables pair short texts with their whole message, while the last two
// tests build their texts in loops: very deep or long ones, and random ones.
ksc::Names TestNames(bool objectModel = false) {
    ksc::Names names;
    names.objectModel = objectModel;
    names.isBuiltinVariable = [](const std::string& name) { return name == "x" || name == "argument0"; };
    // A name without a value here counts as no constant. The tables rely on both entries:
    // assigning to c_red is refused because it is a constant, and scriptref(scr_cb) compiles while
    // scriptref(nothing) does not.
    names.constant = [](const std::string& name) -> std::optional<double> {
        if (name == "c_red") return 255;
        if (name == "scr_cb") return 3;
        return std::nullopt;
    };
    return names;
}

// The compiled code is dropped; only the outcome matters. Leaving out objectModel compiles the
// text as for a game without the object model.
std::string ErrorOf(const std::string& source, bool objectModel = false) {
    ksc::Compiled compiled;
    std::string error;
    return ksc::Compile(source, TestNames(objectModel), &compiled, &error) ? "" : error;
}

// Both members are C strings, so a source ends at its first zero byte. The row about character 0
// still works because it spells the escape out as a backslash, u and four digits, which the
// compiler has to decode itself.
struct Fault {
    const char* source;
    const char* error;
};

TEST(KscErrors, NameTheLineAndTheFault) {
    const Fault faults[] = {
        {"x = ", "line 1: expected a value, found the end of the text"},
        {"if x > 1 {\n y = 2\n", "line 3: the block of line 1 is never closed"},
        {"x = \"abc", "line 1: the string is never closed"},
        {"x = \"abc\ny = 1\"", "line 1: the string is not closed on its line"},
        {"x = \"a\\qb\"", "line 1: the escape \\q is not one of the language's"},
        {"x = '\\u12'", "line 1: the escape needs 4 hexadecimal digits"},
        {"x = 'a\\x0'", "line 1: the escape needs 2 hexadecimal digits"},
        {"x = \"\\u0000\"", "line 1: a string cannot hold the character 0"},
        {"x = 1e", "line 1: a name cannot begin with a digit"},
        {"\n\nbreak", "line 3: break outside a loop, switch or with"},
        {"switch (a) { case 1: continue }", "line 1: continue outside a loop or with"},
        {"x + 1", "line 1: an expression that is not a statement"},
        {"5 = x", "line 1: only a variable can be assigned"},
        {"c_red = 4", "line 1: c_red is a constant, not a variable"},
        {"x = 1 +* 2", "line 1: expected a value, found '*'"},
        {"x = 1\n/* never", "line 2: the comment is never closed"},
        {"x = #", "line 1: unexpected character '#'"},
        {"x = \x01", "line 1: unexpected character byte 1"},
        {"switch (a) { x = 1 }", "line 1: a statement before the switch's first case"},
        {"switch (a) {\ndefault:\ndefault: }", "line 3: a second default in one switch"},
        {"try { }", "line 1: a try without catch or finally"},
        {"do x = 1 while", "line 1: expected 'until' after the body of the do loop, found 'while'"},
        {"for (i = 0; i < 3) x = 1", "line 1: expected ';' after the condition of the for loop, found ')'"},
        {"x = 12abc", "line 1: a name cannot begin with a digit"},
        {"x = $", "line 1: the number $ has no digits"},
        {"a(1)(2)", "line 1: only a built-in or script can be called"},
        {"x = a.b(1)", "line 1: only a built-in or script can be called"},
        {"(1)[2] = 3", "line 1: only a variable can be indexed"},
        {"var 5", "line 1: expected a local variable's name, found 5"},
        {"else x = 1", "line 1: 'else' cannot start a statement"},
        {"try x = 1 catch (5) y = 1", "line 1: expected the catch variable's name, found 5"},
        {"x = (1 + 2", "line 1: expected ')' to close the parenthesis, found the end of the text"},
        {"x = a[1", "line 1: expected ']' after the array index, found the end of the text"},
    };
    // The source is printed on a mismatch because the rows share this one line, and EXPECT lets
    // the remaining rows run after a failure.
    for (const Fault& f : faults) EXPECT_EQ(ErrorOf(f.source), f.error) << f.source;
}

// The object model's forms are taken only in its games, and have faults of their own.
TEST(KscErrors, NameTheFaultsOfTheObjectModelsForms) {
    // Operators and keywords of the model are refused by name with the flag they need, but a
    // literal's opening brace or bracket gets the general message about a missing value.
    const Fault withoutModel[] = {
        {"x = new Foo()", "line 1: new needs the object model (header flag 0x8000)"},
        {"x = typeof y", "line 1: typeof needs the object model (header flag 0x8000)"},
        {"x = a === b", "line 1: '===' needs the object model (header flag 0x8000)"},
        {"x = a in b", "line 1: 'in' needs the object model (header flag 0x8000)"},
        {"for (var k in o) x = 1", "line 1: for-in needs the object model (header flag 0x8000)"},
        {"x = {a: 1}", "line 1: expected a value, found '{'"},
        {"x = [1]", "line 1: expected a value, found '['"},
    };
    for (const Fault& f : withoutModel) EXPECT_EQ(ErrorOf(f.source), f.error) << f.source;
    // These texts are compiled with the model on, so each fault lies in the form itself. In the
    // row with o.f(1) + 2 the blame falls on the plus sign, unlike x + 1 in the first table, which
    // is refused as an expression that is no statement.
    const Fault withModel[] = {
        {"x = {1.5: 2}", "line 1: expected a property's name, found 1.5"},
        {"x = {a 2}", "line 1: expected ':' after the property's name, found 2"},
        {"x = {a: 1 b: 2}", "line 1: expected '}' after the object's properties, found 'b'"},
        {"x = [1, 2", "line 1: expected ']' after the array's elements, found the end of the text"},
        {"x = scriptref(1)", "line 1: scriptref takes the name of a script"},
        {"x = scriptref(nothing)", "line 1: scriptref takes the name of a script"},
        {"var a; x = a[1, 2]", "line 1: an element of an object takes one key"},
        {"true = 1", "line 1: true is a value, not a variable"},
        {"this.x = 1; this = 2", "line 1: this is a value, not a variable"},
        {"for (k in o x = 1", "line 1: expected ')' after the object of the for-in loop, found 'x'"},
        {"for (a.b in o) x = 1", "line 1: an expression that is not a statement"},
        {"o.f(1) + 2", "line 1: expected a value, found '+'"},
        {"x = new", "line 1: expected a value, found the end of the text"},
    };
    for (const Fault& f : withModel) EXPECT_EQ(ErrorOf(f.source, true), f.error) << f.source;
    // What the model takes.
    for (const char* source : {"x = {}", "x = {a: 1, \"b c\": [1, [2]], 3: {d: -0},}", "o.f(1)(2)[3](4)",
                               "x = new Date(0).toISOString()", "x = new (scriptref(scr_cb))",
                               "for (var k in o) { if k == \"a\" break; continue }", "x = typeof typeof 1",
                               "o[\"k\"] += 1; o.k -= 2; argument[1] = 3; self.a[2] = 4",
                               "x = 'a;\"b\\n\\r\\u00e9\\ud83d\\ude00\\ud800;'"})
        EXPECT_EQ(ErrorOf(source, true), "") << source;
}

// Two messages are expected: one for brackets, prefix operators and statements inside each other,
// another for flat chains of operators or members, which grow long without any bracket.
TEST(KscErrors, RefuseNestingDeeperThanTheCompilerFollows) {
    // As many closing as opening parentheses, so the text is well formed and only its depth can be
    // refused.
    const std::string open(5000, '('), close(5000, ')');
    EXPECT_EQ(ErrorOf("x = " + open + "1" + close), "line 1: the text is nested too deeply");
    EXPECT_EQ(ErrorOf("x = " + std::string(5000, '!') + "1"), "line 1: the text is nested too deeply");
    std::string ifs;
    for (int i = 0; i < 1000; ++i) ifs += "if 1\n";
    const std::string deepIfs = ErrorOf(ifs + "x = 1");
    EXPECT_EQ(deepIfs.rfind("line 1", 0), 0u) << deepIfs;
    EXPECT_NE(deepIfs.find(": the text is nested too deeply"), std::string::npos) << deepIfs;
    std::string sum = "x = 1";
    for (int i = 0; i < 5000; ++i) sum += " + 1";
    EXPECT_EQ(ErrorOf(sum), "line 1: the expression is too long or nested too deeply");
    std::string members = "x = a";
    for (int i = 0; i < 5000; ++i) members += ".b";
    EXPECT_EQ(ErrorOf(members), "line 1: the expression is too long or nested too deeply");
    // Within the limits the text compiles, and numbers far outside an instruction's range too.
    EXPECT_EQ(ErrorOf("x = " + std::string(90, '(') + "1" + std::string(90, ')')), "");
    // The huge numbers stand where an instance or an array index is expected, once negative and
    // once with a fraction, and none of them may be refused.
    EXPECT_EQ(ErrorOf("x = 99999999999999999999.y + $FFFFFFFFFFFF; with (-99999999999999999999) z = 1;\n"
                      "w = argument[99999999999999999999] + argument[-1.5]"), "");
}

// Texts made of the language's own pieces in random order, and random bytes: each is compiled
// or refused with a line, never a crash (the sanitizer build watches the memory), with the
// object model and without.
TEST(KscErrors, NoTextCrashesTheCompiler) {
    // Whole words and operators get past the splitting into tokens far more often than random
    // bytes do, so these texts reach the later stages. The list mixes in names TestNames knows and
    // words of the object model, which the run without the model has to refuse or read as plain
    // names.
    const std::vector<std::string> pieces = {
        "if", "else", "while", "do", "until", "for", "repeat", "switch", "case", "default", ":", "with", "try",
        "catch", "finally", "throw", "break", "continue", "return", "exit", "var", "{", "}", "(", ")", "[", "]",
        ",", ";", ".", "=", "+=", "++", "--", "+", "-", "*", "/", "div", "mod", "&&", "||", "^^", "!", "~", "<",
        "==", "<>", "x", "y", "a", "global", "other", "self", "c_red", "f", "1", "2.5", "$F", "\"s\"", "'t'",
        "begin", "end", "\n", "new", "typeof", "in", "instanceof", "===", "!==", ">>>", "this", "true", "null",
        "scriptref", "scr_cb", "'\\u00e9'", "\"\\n\"", "1e5"};
    // The fixed seed gives the same texts on every run, and taking remainders instead of a library
    // distribution keeps them the same across standard libraries, so a failing text comes back.
    std::mt19937 random(107);
    for (int text = 0; text < 3000; ++text) {
        std::string source;
        // From 0 to 59 pieces or bytes; 0 gives the empty text.
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) {
            // Every third text, 1000 of the 3000, is made of raw bytes, zero bytes included; the
            // others are made of pieces.
            if (text % 3 == 0) {
                source += static_cast<char>(random() % 256);
            } else {
                // The space keeps neighbours apart: without it = and == would join into another
                // operator, and x and 1 into one name.
                source += pieces[random() % pieces.size()] + " ";
            }
        }
        for (const bool objectModel : {false, true}) {
            ksc::Compiled compiled;
            std::string error;
            // Either outcome is accepted, since a random text may happen to be valid; a refusal
            // must still begin with a line number.
            if (!ksc::Compile(source, TestNames(objectModel), &compiled, &error)) {
                EXPECT_EQ(error.rfind("line ", 0), 0u) << source << "\n" << error;
            }
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace
