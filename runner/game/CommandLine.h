// The process command line: the tokenizer, the parameter table that parameter_count and
// parameter_string read, and the switches a parse sets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int COMMAND_LINE_TOKEN_MAX = 4095;   // characters a token keeps
constexpr int COMMAND_LINE_MAX_PARAMETERS = 100;

// The switches. The first group is reset at the start of every parse; the rest keep their
// values from an earlier run unless the new command line sets them again.
struct CommandLineSwitches {
    // Reset by every parse.
    bool debugMode = false;            // -debug (only while no game path is known)
    bool extensionCalls = true;        // -ext turns the calls of extension functions off
    bool recording = false;            // -record
    bool playback = false;             // -playback
    bool codeExecution = true;         // -oldexec turns it off
    bool audio = true;                 // -noaudio turns it off
    bool inAWindow = false;            // -inawindow
    int32_t debugOverlay = 0;          // 2: frame rate (-debug), 0x10: audio (-audiodebug)

    // Kept between runs.
    bool trace = false;                // -trace
    bool noErrors = false;             // -noerrors was given
    bool steam = false;                // -steam
    bool software = false;             // -software
    bool intel = false;                // -intel
    bool networkDebug = false;         // -networkdebug
    bool vanillaGFX = false;           // -vanillaGFX
    bool headless = false;             // -headless
    bool sleepMarginSet = false;       // -sleepmargin
    int32_t sleepMargin = 0;
    bool multiVB = false;              // -multivb
    bool noVB = false;                 // -novb
    bool compressTextures = false;     // -compresstextures
    bool manualVSync = false;          // -manualvsync
    int32_t profileFrames = 0;         // -profiledump <file> <frames>
    std::string gamePath;              // -game (empty: none)
    std::string exitPath;              // -exit
    std::string dirPath;               // -dir (kept; nothing reads it)
    std::string recordFile;            // -record / -playback
    std::string outputFile;            // -output
    std::string debugOutputFile;       // -debugoutput
    std::string profileDumpFile;       // -profiledump
    std::string launchArgs;            // a "zerirora:" token
    std::string debugger;              // -debugger PORT or ADDRESS:PORT (empty: no debugger link)
    bool debuggerWait = false;         // -debuggerwait: the first room waits for the debugger
    std::string debuggerPingHost;      // -debuggerping HOST PORT
    int32_t debuggerPingPort = 0;
};
extern CommandLineSwitches g_CommandLine;

// Reads the token that starts at or after `position` of `text` into `token` (at most
// COMMAND_LINE_TOKEN_MAX characters kept) and appends a copy to the parameter table; answers
// the position after it. Characters below '!' separate tokens outside double quotes; a double
// quote toggles quoting and is not copied; an unmatched quote runs to the end of the text.
size_t NextCommandLineToken(const char* text, size_t position, std::string* token);
// Reads the same token without touching the parameter table.
size_t ScanCommandLineToken(const char* text, size_t position, std::string* token);

// Resets the per-parse switches and the parameter table, then reads every token of `text`.
// Every token is compared with the switches (the program's own path matches none). "-game" replaces `gamePath`; "-debug" acts only while
// `gamePath` is empty (no data.win beside the executable and no earlier -game).
void ParseCommandLine(const char* text);
// True when `text` holds the token "-headless" (the parameter table is not touched).
bool CommandLine_HasHeadless(const char* text);

// Builds a command line from an argument vector: each argument quoted when it holds a
// character below '!' or nothing at all. Double quotes inside an argument cannot be kept.
std::string CommandLine_FromArguments(int argc, const char* const* argv);

// The parameter table itself belongs to the file built-ins (Parameter_Add, parameter_count and
// parameter_string in storage/FileFunctions.h).
