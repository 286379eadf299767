// options.ini beside the data file: the [Windows] and [DEFAULT] keys.
#include "game/GameHeader.h"
#include "storage/IniFile.h"

// Does nothing for a null ini. A setting whose switch flag is already set keeps its value here;
// the others take the key's value or the fallback passed to ReadInt.
void OptionsIni_ReadWindows(IniFile* ini) {
    if (!ini) return;
    g_RunnerSettings.createTexturesOnDemand = ini->ReadInt("Windows", "CreateTexturesOnDemand", 0) != 0;
    if (!g_RunnerSettings.switchMultiVB && !g_RunnerSettings.switchNoVB) {
        RunnerSettings_SetVertexBufferMethod(ini->ReadInt("Windows", "VertexBufferMethod", 0));
    }
    if (!g_RunnerSettings.switchManualVSync)
        g_RunnerSettings.alternateSync = ini->ReadInt("Windows", "AlternateSyncMethod", 0) != 0;
    if (!g_RunnerSettings.switchSleepMargin) {
        const int margin = ini->ReadInt("Windows", "SleepMargin", 10);
        // Margins below 1 become 0: -5 gives 0, while 10 stays 10.
        g_RunnerSettings.sleepMargin = margin < 1 ? 0 : margin;
    }
}

void OptionsIni_ReadDefault(IniFile* ini) {
    if (!ini) return;
    // The [Windows] keys are read first, so one call covers both sections.
    OptionsIni_ReadWindows(ini);
    // The orientation keys have no effect on this platform; they are read all the same.
    static const char* const orientations[] = {"OrientLandscape", "OrientLandscapeFlipped", "OrientPortrait",
                                               "OrientPortraitFlipped"};
    for (const char* key : orientations) (void)ini->ReadInt("DEFAULT", key, 1);
    // FindKey guards the writes, so a file without the key leaves the debug mode as it was. A
    // value of 0 clears only debugMode; the overlay flags and assert handler keep their earlier
    // values.
    if (ini->FindKey("DEFAULT", "Debug")) {
        const int debug = ini->ReadInt("DEFAULT", "Debug", 0);
        g_RunnerSettings.debugMode = debug != 0;
        if (debug != 0) {
            g_RunnerSettings.debugOverlayFlags = 2;
            g_RunnerSettings.physicsAssertHandler = true;
        }
    }
    if (ini->FindKey("DEFAULT", "Trace")) g_RunnerSettings.trace = ini->ReadInt("DEFAULT", "Trace", 0) != 0;
}

