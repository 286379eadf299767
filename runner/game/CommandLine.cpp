/*
 * Turns the process command line into the parameter table and the switches in g_CommandLine.
 * ScanCommandLineToken does the splitting, and NextCommandLineToken adds the table entry, so a
 * switch and its argument each take their own place among the parameters. ParseCommandLine runs
 * that pair until the text ends and hands the code execution switch on to the code module last.
 * CommandLine_HasHeadless uses the scanner alone and can therefore run before a parse.
 * CommandLine_FromArguments goes the other way and writes text that the scanner splits back into
 * the same arguments, except for their double quotes.
 */
#include "game/CommandLine.h"

#include <cstdlib>
#include <cstring>

#include "core/Code.h"
#include "game/ErrorReport.h"
#include "storage/FileFunctions.h"

CommandLineSwitches g_CommandLine;

namespace {
namespace KW_LOCAL {

constexpr const char* LAUNCH_PREFIX = "zerirora:";
// Begins with LAUNCH_PREFIX, so a test for the short prefix matches both forms; where the
// difference matters, this longer one has to be tested first.
constexpr const char* LAUNCH_URL_PREFIX = "zerirora://";

// A text shorter than the prefix compares unequal, so no length check is needed.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Decimal integer conversion of a switch argument; what is not a number reads 0.
int32_t ToInteger(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    // 64 bits wide so that the digit that passes INT32_MAX still fits before the clamp. "12ab"
    // reads 12, "3000000000" reads 2147483647, and "-3000000000" reads -2147483647.
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX) {
            value = INT32_MAX;
            break;
        }
        ++p;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

std::string LaunchArguments(const std::string& token) {
    std::string rest = StartsWith(token, LAUNCH_URL_PREFIX) ? token.substr(std::strlen(LAUNCH_URL_PREFIX))
                                                            : token.substr(std::strlen(LAUNCH_PREFIX));
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    return rest;
}

}  // namespace KW_LOCAL
}  // namespace

// Answers the index of the separator that ended the token, or the text's length; the next call
// skips the separators itself. The text a "b c"d gives the tokens a and b cd.
size_t ScanCommandLineToken(const char* text, size_t position, std::string* token) {
    token->clear();
    if (!text) return position;
    const size_t length = std::strlen(text);
    if (position > length) position = length;
    while (position < length && static_cast<unsigned char>(text[position]) < '!') ++position;
    bool quoted = false;
    while (position < length) {
        // Compared as unsigned, so bytes from 0x80 up, as in UTF-8 text, belong to the token
        // instead of counting as separators.
        const unsigned char c = static_cast<unsigned char>(text[position]);
        if (c < '!' && !quoted) break;
        ++position;
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        // Characters past the limit are still consumed, so the tail of an overlong token does not
        // come back as the next one.
        if (token->size() < static_cast<size_t>(COMMAND_LINE_TOKEN_MAX)) token->push_back(static_cast<char>(c));
    }
    return position;
}

size_t NextCommandLineToken(const char* text, size_t position, std::string* token) {
    position = ScanCommandLineToken(text, position, token);
    // A full table stops growing, but the token is still returned, so switches after the hundredth
    // parameter keep working.
    if (parameter_count() < COMMAND_LINE_MAX_PARAMETERS) Parameter_Add(token->c_str());
    return position;
}

void ParseCommandLine(const char* text) {
    using namespace KW_LOCAL;
    CommandLineSwitches& s = g_CommandLine;
    s.debugMode = false;
    s.extensionCalls = true;
    s.recording = false;
    s.playback = false;
    s.codeExecution = true;
    s.audio = true;
    s.inAWindow = false;
    s.debugOverlay = 0;
    Parameter_Clear();
    if (!text) text = "";

    const size_t length = std::strlen(text);
    std::string token;
    size_t position = 0;
    // Reads a switch's argument; false (nothing read) at the end of the text.
    auto argument = [&](std::string* out) {
        std::string value;
        position = NextCommandLineToken(text, position, &value);
        // An empty value inside the text, written as "", is a valid argument. An empty one that
        // reaches the end counts as missing, and *out keeps its old value.
        if (value.empty() && position >= length) return false;
        *out = value;
        return true;
    };
    // Each pass consumes at least one character, a separator or part of a token, so the loop ends.
    while (position < length) {
        position = NextCommandLineToken(text, position, &token);
        if (token.empty()) continue;
        if (token == "-debug") {
            // The order of switches matters: with no path known beforehand, "-debug -game x" turns
            // debug mode on, while "-game x -debug" does not.
            if (s.gamePath.empty()) {
                s.debugMode = true;
                s.debugOverlay = 2;
            }
        } else if (token == "-trace") {
            s.trace = true;
        } else if (token == "-ext") {
            s.extensionCalls = false;
        } else if (token == "-noerrors") {
            s.noErrors = true;
            g_ShowErrors = false;
        } else if (token == "-oldexec") {
            s.codeExecution = false;
        } else if (token == "-noaudio") {
            s.audio = false;
        } else if (token == "-inawindow") {
            s.inAWindow = true;
        } else if (token == "-game") {
            argument(&s.gamePath);
        } else if (token == "-exit") {
            argument(&s.exitPath);
        } else if (token == "-dir") {
            argument(&s.dirPath);
        } else if (token == "-record") {
            // The flag follows the file name: without an argument neither changes. -playback
            // stores into the same recordFile, so the later of the two names stays.
            if (argument(&s.recordFile)) s.recording = true;
        } else if (token == "-steam") {
            s.steam = true;
        } else if (token == "-software") {
            s.software = true;
        } else if (token == "-intel") {
            s.intel = true;
        } else if (token == "-audiodebug") {
            // Adds its bit to what is already set: after -debug the value is 0x12.
            s.debugOverlay |= 0x10;
        } else if (token == "-networkdebug") {
            s.networkDebug = true;
        } else if (token == "-vanillaGFX") {
            s.vanillaGFX = true;
        } else if (token == "-playback") {
            if (argument(&s.recordFile)) s.playback = true;
        } else if (token == "-output") {
            argument(&s.outputFile);
        } else if (token == "-debugoutput") {
            argument(&s.debugOutputFile);
        } else if (token == "-headless") {
            s.headless = true;
        } else if (token == "-profiledump") {
            // The frame count is looked for only once a file name was read; without a count,
            // profileFrames keeps its value.
            if (argument(&s.profileDumpFile)) {
                std::string frames;
                if (argument(&frames)) s.profileFrames = ToInteger(frames);
            }
        } else if (StartsWith(token, LAUNCH_PREFIX)) {
            s.launchArgs = LaunchArguments(token);
        } else if (token == "-sleepmargin") {
            std::string margin;
            if (argument(&margin)) {
                s.sleepMargin = ToInteger(margin);
                // Tells an explicit margin of 0 from no switch at all.
                s.sleepMarginSet = true;
            }
        } else if (token == "-multivb") {
            s.multiVB = true;
        } else if (token == "-novb") {
            s.noVB = true;
        } else if (token == "-compresstextures") {
            s.compressTextures = true;
        } else if (token == "-manualvsync") {
            s.manualVSync = true;
        } else if (token == "-debugger") {
            argument(&s.debugger);
        } else if (token == "-debuggerwait") {
            s.debuggerWait = true;
        } else if (token == "-debuggerping") {
            if (argument(&s.debuggerPingHost)) {
                std::string port;
                if (argument(&port)) s.debuggerPingPort = ToInteger(port);
            }
        }
    }
    // Copied after the loop, so the place of -oldexec does not matter, and a parse without it
    // turns code execution on again.
    g_CodeExecutionEnabled = s.codeExecution;
}

bool CommandLine_HasHeadless(const char* text) {
    if (!text) return false;
    const size_t length = std::strlen(text);
    size_t position = 0;
    std::string token;
    while (position < length) {
        position = ScanCommandLineToken(text, position, &token);
        if (token == "-headless") return true;
    }
    return false;
}

std::string CommandLine_FromArguments(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        // An empty argument is written as "" so that it still yields a token: run, a b and an
        // empty argument become run "a b" "".
        bool quote = *arg == '\0';
        for (const char* p = arg; *p; ++p) {
            if (static_cast<unsigned char>(*p) < '!') quote = true;
        }
        if (i > 0) line.push_back(' ');
        if (quote) line.push_back('"');
        for (const char* p = arg; *p; ++p) {
            // The scanner would take an inner quote as a toggle and join or split arguments, so it
            // is left out.
            if (*p != '"') line.push_back(*p);
        }
        if (quote) line.push_back('"');
    }
    return line;
}
