/*
 * Holds a table that pairs the name of a hook entry with a small test telling whether that entry
 * still has its default value. The tests read the live hook tables at the moment they are called,
 * so the answer depends on when one asks: before the install functions have run, an entry still
 * reports as unset. KilnRun_MissingSeams runs the tests and gathers the names that fail, and
 * KilnRun_CheckSeams prints those names and ends the process in builds that ask for it. Nothing
 * here binds a hook; the code just looks at what the install functions left behind.
 */
#include "kilnrun/Seams.h"

#include <cstdio>
#include <type_traits>
#include <typeinfo>

#include "audio/OggAudio.h"
#include "core/Builtins.h"
#include "core/Code.h"
#include "core/Constants.h"
#include "core/DebuggerLink.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/ObjectGC.h"
#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "core/Variables.h"
#include "game/BuiltinVariables.h"
#include "game/DataFile.h"
#include "game/DataFileChunks.h"
#include "game/ErrorReport.h"
#include "game/GlobalVariables.h"
#include "game/Input.h"
#include "game/ReleaseMode.h"
#include "game/Scripts.h"
#include "game/Startup.h"
#include "game/SubsystemHooks.h"
#include "game/WindowProc.h"
#include "graphics/DebugOverlay.h"
#include "graphics/GraphicsServices.h"
#include "graphics/RoomDraw.h"
#include "graphics/Surface.h"
#include "net/AsyncStep.h"
#include "net/DebuggerServerHooks.h"
#include "platform/mci/Mci.h"
#include "sprites/InstanceCollision.h"
#include "sprites/Background.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteAdd.h"
#include "script/FunctionCalls.h"
#include "script/StringConstants.h"
#include "script/Interpreter.h"
#include "storage/Buffer.h"
#include "storage/FileFunctions.h"

namespace {
namespace KW_LOCAL {

// An entry of a hook table is installed when it differs from the entry of a table made afresh
// (null, or the default that raises the error naming the entry).
template <typename Table>
using TableOf = std::remove_cvref_t<Table>;
// Stringizing the arguments gives the entry its name: KW_SEAM(g_GameStateHooks, spriteSize) is
// listed as "g_GameStateHooks.spriteSize". The lambda captures nothing, which is what lets it
// convert to the plain function pointer in SeamEntry, so the table argument has to be a global or
// a call that can be evaluated again inside it. For a getter such as Surface_Services(), decltype
// may yield a reference type; TableOf strips that so a fresh table can be made. The comparison is
// by value, so the entry's type must support !=, and storing the default value again still counts
// as not installed.
#define KW_SEAM(table, entry) \
    SeamEntry { #table "." #entry, [] { return (table).entry != TableOf<decltype(table)>{}.entry; } }
// An interface seam is installed when a program put its own implementation in place of the
// do-nothing one.
#define KW_SEAM_INTERFACE(getter, Interface) \
    SeamEntry { #getter, [] { return typeid(getter) != typeid(Interface); } }
// A plain global is installed when it differs from its default.
#define KW_SEAM_GLOBAL(global, initial) \
    SeamEntry { #global, [] { return global != decltype(global)(initial); } }

// The order here is the order in which missing names are reported, and the groups follow the
// install function that binds them. An array of hooks needs one line per slot, as with
// findResource, because filling the sprite slot says nothing about the background slot. Entries
// whose state can't be compared with a fresh table are written out by hand, with a null test or a
// query function such as Mci_HasDevice. g_BytecodeRunner is compared with its own placeholder
// default, since a null test would not be the same question. Building the table reads no hook, as
// it holds just names and function pointers.
const SeamEntry kSeams[] = {
    // Graphics (InstallGraphics.cpp).
    KW_SEAM(g_StartupHooks, startGraphics),
    KW_SEAM(g_StartupHooks, startFrame),
    KW_SEAM(g_StartupHooks, stopGraphics),
    KW_SEAM_INTERFACE(Hooks_Graphics(), IGraphicsHooks),
    KW_SEAM(Graphics_Services(), textureFreeArray),
    KW_SEAM(Graphics_Services(), textureCreate),
    KW_SEAM(Graphics_Services(), textureFree),
    KW_SEAM(Graphics_Services(), surfaceFreeAll),
    KW_SEAM(Graphics_Services(), renderTargetPopAll),
    KW_SEAM(Graphics_Services(), renderTargetUnwind),
    KW_SEAM(Graphics_Services(), renderTargetForget),
    KW_SEAM(Graphics_Services(), setWorldIdentity),
    KW_SEAM(Graphics_Services(), setView),
    KW_SEAM(Graphics_Services(), profilerBegin),
    KW_SEAM(Graphics_Services(), profilerEnd),
    KW_SEAM(Graphics_Services(), showMessageBox),
    KW_SEAM(Graphics_Services(), resetDueNextFrame),
    KW_SEAM(Graphics_Services(), sleep),
    KW_SEAM(Surface_Services(), textureCreateBlank),
    KW_SEAM(Surface_Services(), textureGetRecord),
    KW_SEAM(Surface_Services(), textureFree),
    KW_SEAM(Surface_Services(), textureDraw),
    KW_SEAM(Surface_Services(), textureDrawExt),
    KW_SEAM(Surface_Services(), textureDrawPart),
    KW_SEAM(Surface_Services(), textureDrawGeneral),
    KW_SEAM(Surface_Services(), textureDrawTiled),
    KW_SEAM(Surface_Services(), getView),
    KW_SEAM(Surface_Services(), getScriptOrtho),
    KW_SEAM(Surface_Services(), setScriptOrtho),
    KW_SEAM(Surface_Services(), markVisibleRegionDirty),
    KW_SEAM(Surface_Services(), inGUI),
    KW_SEAM(Surface_Services(), setGUI),
    KW_SEAM(Buffer_SurfaceHooks(), size),
    KW_SEAM(Buffer_SurfaceHooks(), read),
    KW_SEAM(Buffer_SurfaceHooks(), write),
    KW_SEAM(g_RoomDraw, applicationSurfaceRect),
    KW_SEAM(g_RoomDraw, mouseWindowPosition),
    KW_SEAM(g_WindowHooks, getBackBufferSize),
    KW_SEAM(g_WindowHooks, getApplicationSurface),
    KW_SEAM(g_WindowHooks, getViewScale),
    KW_SEAM(g_InputHooks, getGuiInverse),
    KW_SEAM(g_InputHooks, getGuiSize),
    KW_SEAM(g_InputHooks, getBackBufferSize),
    KW_SEAM(g_InputHooks, getSurfaceOrigin),
    KW_SEAM(g_InputHooks, drawTriangles),
    KW_SEAM(Graphics_Services(), debugOverlayInit),
    KW_SEAM(Graphics_Services(), debugOverlayReset),
    KW_SEAM(Graphics_Services(), debugOverlayEndFrame),
    KW_SEAM(Graphics_Services(), frameRateStats),
    KW_SEAM(DebugOverlay_Hooks(), clock),
    KW_SEAM(DebugOverlay_Hooks(), flags),
    KW_SEAM(DebugOverlay_Hooks(), gameSize),
    KW_SEAM(DebugOverlay_Hooks(), leftReleased),
    KW_SEAM(DebugOverlay_Hooks(), roomPortSize),
    KW_SEAM(DebugOverlay_Hooks(), gameName),
    KW_SEAM(DebugOverlay_Hooks(), gameVersion),
    KW_SEAM(DebugOverlay_Hooks(), objectMarker),
    KW_SEAM(g_DeviceVariableHooks, displayAA),
    KW_SEAM(g_DeviceVariableHooks, screenWidth),
    KW_SEAM(g_DeviceVariableHooks, screenHeight),
    KW_SEAM(g_DeviceVariableHooks, applicationSurface),
    KW_SEAM(g_DeviceVariableHooks, viewCurrent),
    // Resource chunks (ResourceChunks.cpp).
    KW_SEAM(Chunk_ResourceLoaders(), texturePageList),
    KW_SEAM(Chunk_ResourceLoaders(), textures),
    KW_SEAM(Chunk_ResourceLoaders(), sprites),
    KW_SEAM(Chunk_ResourceLoaders(), backgrounds),
    KW_SEAM(Chunk_ResourceLoaders(), afterWalk),
    KW_SEAM(Chunk_ResourceLoaders(), reset),
    KW_SEAM(Chunk_ResourceLoaders(), free),
    // Sprites and backgrounds (InstallSprites.cpp).
    KW_SEAM_INTERFACE(Hooks_Sprites(), ISpriteHooks),
    KW_SEAM(g_InstanceHooks, getSprite),
    SeamEntry{"g_RoomDrawInstanceSprite", [] { return g_RoomDrawInstanceSprite != nullptr; }},
    KW_SEAM(g_GameStateHooks, spriteSize),
    KW_SEAM(g_GameStateHooks, backgroundSize),
    KW_SEAM(g_ConstantHooks, findResource[CONSTANT_RESOURCE_SPRITE]),
    KW_SEAM(g_ConstantHooks, findResource[CONSTANT_RESOURCE_BACKGROUND]),
    KW_SEAM(Surface_Services(), newBitmap),
    KW_SEAM(g_SpriteSpecialHooks, loadVector),
    KW_SEAM(g_SpriteSpecialHooks, freeVector),
    KW_SEAM(g_SpriteSpecialHooks, vectorBounds),
    KW_SEAM(g_SpriteSpecialHooks, drawVector),
    KW_SEAM(g_SpriteSpecialHooks, loadVectorFile),
    KW_SEAM(g_SpriteSpecialHooks, loadSkeleton),
    KW_SEAM(g_SpriteSpecialHooks, deleteSkeleton),
    KW_SEAM(g_SpriteSpecialHooks, drawSkeleton),
    KW_SEAM(g_SpriteSpecialHooks, loadSkeletonFile),
    KW_SEAM(g_InstanceHooks, newSkeleton),
    KW_SEAM(g_InstanceHooks, copySkeleton),
    KW_SEAM(g_InstanceHooks, deleteSkeleton),
    KW_SEAM(g_InstanceHooks, skeletonImageNumber),
    SeamEntry{"g_SkeletonCollisionHooks", Collision_SkeletonHooksInstalled},
    // The game's own state (InstallGame.cpp).
    KW_SEAM(g_GameStateHooks, fps),
    KW_SEAM(g_GameStateHooks, fpsReal),
    KW_SEAM(g_GameStateHooks, timeMicroseconds),
    KW_SEAM(g_GameStateHooks, currentTime),
    KW_SEAM(g_GameStateHooks, programPath),
    SeamEntry{"Process_AddExitWork", Process_HasExitWork},
    KW_SEAM(g_WindowHooks, showCursorOption),
    KW_SEAM(g_WindowHooks, altEnterOption),
    KW_SEAM(g_WindowHooks, getRoomSize),
    KW_SEAM(g_WindowHooks, isViewVisible),
    KW_SEAM(g_ConstantHooks, findResource[CONSTANT_RESOURCE_OBJECT]),
    KW_SEAM(g_ConstantHooks, findResource[CONSTANT_RESOURCE_TIMELINE]),
    KW_SEAM(g_ConstantHooks, findResource[CONSTANT_RESOURCE_SCRIPT]),
    KW_SEAM(g_ConstantHooks, findResource[CONSTANT_RESOURCE_ROOM]),
    KW_SEAM(g_InstanceHooks, builtinVariableCount),
    KW_SEAM(g_InstanceHooks, builtinVariableName),
    // The physics world (InstallPhysics.cpp).
    KW_SEAM_INTERFACE(Hooks_Physics(), IPhysicsHooks),
    KW_SEAM(g_InstanceHooks, createFixtures),
    KW_SEAM(g_InstanceHooks, destroyBody),
    KW_SEAM(g_InstanceHooks, deletePhysicsObject),
    KW_SEAM(g_PhysicsVariableHooks, get),
    KW_SEAM(g_PhysicsVariableHooks, set),
    KW_SEAM(g_StartupHooks, freePhysicsFixtures),
    // Message boxes and the message pump (InstallDialogs.cpp).
    KW_SEAM(g_ConstantHooks, showMessage),
    SeamEntry{"Variable_SetMessageBox", Variable_HasMessageBox},
    SeamEntry{"MemoryManager_SetOutOfMemoryNotifier", MemoryManager_HasOutOfMemoryNotifier},
    SeamEntry{"Support_SetMessagePump", Support_HasMessagePump},
    // Built-in families (InstallFamilies.cpp).
    KW_SEAM(g_StartupHooks, registerFamily),
    KW_SEAM(g_ReleaseModeHooks, bindVertexBuilders),
    KW_SEAM(g_WindowHooks, registerPauseEvent),
    KW_SEAM(g_InputHooks, platformStep),
    KW_SEAM(g_ConstantHooks, addPlatformConstants),
    KW_SEAM(g_GameStateHooks, osVersion),
    KW_SEAM(g_StartupHooks, shutdownPlatformServices),
    KW_SEAM(g_AsyncStepHooks, drainServiceCallbacks),
    KW_SEAM(g_AsyncStepHooks, reapHttpWorkers),
    KW_SEAM(g_SpriteHttpHooks, get),
    KW_SEAM(g_BackgroundHttpHooks, get),
    KW_SEAM(g_InputHooks, updateGamepads),
    KW_SEAM(g_InputHooks, shutdownGamepads),
    KW_SEAM(g_InputHooks, postGamepadsDiscovered),
    KW_SEAM(g_InputHooks, joystickEvents),
    KW_SEAM(g_WindowHooks, deviceChanged),
    KW_SEAM(g_StartupHooks, clearHighScores),
    KW_SEAM(g_StartupHooks, saveHighScores),
    KW_SEAM_INTERFACE(Hooks_Network(), INetworkHooks),
    KW_SEAM(g_DebuggerHooks, writeString),
    KW_SEAM(g_DebuggerHooks, appendOutput),
    KW_SEAM(g_DebuggerHooks, isConnected),
    KW_SEAM(g_DebuggerHooks, startThread),
    KW_SEAM(g_DebuggerHooks, stopThread),
    KW_SEAM(g_DebuggerHooks, pauseLoop),
    KW_SEAM(g_DebuggerHooks, tick),
    KW_SEAM(g_DebuggerHooks, clock),
    KW_SEAM(g_DebuggerServerHooks, processDebugPacket),
    KW_SEAM(g_DebuggerServerHooks, clearBreakpoints),
    KW_SEAM(g_DebuggerServerHooks, setPaused),
    KW_SEAM(g_DebuggerServerHooks, setConnected),
    KW_SEAM(g_DebuggerServerHooks, destroyIPSocket),
    KW_SEAM(g_ErrorReportHooks, debuggerHold),
    KW_SEAM(g_FunctionLookupHooks, findExtensionFunction),
    KW_SEAM(g_ExtensionCallHooks, callById),
    // The particle engine (InstallParticles.cpp).
    KW_SEAM_INTERFACE(Hooks_Particles(), IParticleHooks),
    // Script objects (InstallScript.cpp).
    KW_SEAM(g_ObjectBaseHooks, getProperty),
    KW_SEAM(g_ScopeChainHooks, count),
    KW_SEAM(g_ScopeChainHooks, scope),
    KW_SEAM(g_ScopeChainHooks, callGetter),
    KW_SEAM(g_ScopeChainHooks, callSetter),
    KW_SEAM(g_ObjectGCRoots, dataStructureValues),
    KW_SEAM(g_ScriptObjectHooks, makeScriptFunction),
    KW_SEAM(g_ScriptObjectHooks, callObject),
    KW_SEAM(g_JSScriptTableHooks, record),
    KW_SEAM(g_JSScriptTableHooks, code),
    KW_SEAM(g_InstanceHooks, makeBuiltinAccessor),
    KW_SEAM(g_ScopeChainHooks, makeBuiltinFunction),
    KW_SEAM(g_GameDataHooks, buildResourceObject),
    KW_SEAM(g_StringConstantHooks, dataFileString),
    KW_SEAM(g_GameDataHooks, initObjectModel),
    KW_SEAM_GLOBAL(g_BytecodeRunner, Unbuilt<"g_BytecodeRunner">{}),
    KW_SEAM(g_GameDataHooks, verifyBytecode),
    KW_SEAM(g_VMHooks, processMessages),
    KW_SEAM(g_VMHooks, showStackOverflow),
    KW_SEAM(g_StartupHooks, startInterpreter),
    KW_SEAM(g_StartupHooks, stopInterpreter),
    KW_SEAM(g_ErrorReportHooks, getInterpreterFrame),
    // The sound systems (InstallAudio.cpp).
    KW_SEAM_INTERFACE(Hooks_Audio(), IAudioHooks),
    KW_SEAM(g_ConstantHooks, findResource[CONSTANT_RESOURCE_SOUND]),
    KW_SEAM(g_OggAudioHooks, playSound),
    KW_SEAM(g_OggAudioHooks, stopChannel),
    KW_SEAM(g_OggAudioHooks, pauseChannel),
    KW_SEAM(g_OggAudioHooks, resumeChannel),
    KW_SEAM(g_OggAudioHooks, setChannelPosition),
    KW_SEAM(g_OggAudioHooks, channelPosition),
    KW_SEAM(g_OggAudioHooks, readOggInfo),
    KW_SEAM(g_OggAudioHooks, decompressOgg),
    KW_SEAM(g_OggAudioHooks, createChannels),
    KW_SEAM(g_OggAudioHooks, shutdown),
    KW_SEAM(g_OggAudioHooks, releaseFinishedVoices),
    KW_SEAM(DebugOverlay_Hooks(), drawAudio),
    KW_SEAM(DebugOverlay_Hooks(), drawAudioSyncGroups),
    SeamEntry{"Mci_SetDevice", Mci_HasDevice},
};

#undef KW_SEAM
#undef KW_SEAM_INTERFACE

}  // namespace KW_LOCAL
}  // namespace

// The span views the static table itself, so it stays valid for the whole run and copies nothing.
// No test is run here: a caller that wants an entry's state calls its installed() and gets the
// state at that moment.
std::span<const SeamEntry> KilnRun_Seams() { return KW_LOCAL::kSeams; }

// Gets its result by running the tests anew on each call, with nothing remembered between calls,
// so a hook bound after one call is gone from the list of the next. If newBitmap were the one
// entry left at its default, the result would hold the single string
// "Surface_Services().newBitmap".
std::vector<std::string> KilnRun_MissingSeams() {
    // Starts empty and grows by one string for each failed test, so its size is also the number of
    // missing entries that the check prints.
    std::vector<std::string> missing;
    // The walk goes on past the first failure, so a single run shows all the gaps instead of one
    // per start. Each test looks at its own entry alone, which means one unset hook has no effect
    // on the answer for another, even within the same hook table.
    for (const SeamEntry& seam : KW_LOCAL::kSeams)
        if (!seam.installed()) missing.emplace_back(seam.name);
    // An empty vector means that each listed entry differs from its default; it says nothing about
    // hooks that have no line in the table. The strings are copies of the literal names, so the
    // caller owns them outright.
    return missing;
}

// Has to be called after KilnRun_InstallSubsystems, as KilnRun_Main does: run any earlier, it
// would find entries at their defaults and end the process. It also has to come before
// Startup_Main, so that a gap is reported before the game starts rather than when some hook is
// first used. The body is compiled when KW_CHECK_SEAMS is defined; without it the function is
// empty and the call in KilnRun_Main has no effect, so start-up must not rely on it for anything
// but the check.
void KilnRun_CheckSeams() {
#ifdef KW_CHECK_SEAMS
    // Taken once and kept, so the count in the heading and the names below it come from the same
    // pass over the table.
    const std::vector<std::string> missing = KilnRun_MissingSeams();
    // The usual path: with nothing missing, the check prints nothing and start-up carries on to
    // Startup_Main.
    if (missing.empty()) return;
    // The heading gives the count first, so with two unset entries it reads "Start-up left 2 seam
    // entries unset:" and two indented names follow. The %zu matches the size_t that size()
    // returns; a plain %d would not fit it in 64-bit builds.
    std::fprintf(stderr, "Start-up left %zu seam entries unset:\n", missing.size());
    // Names come out one to a line in table order, so neighbours in the output often belong to the
    // same install function. fprintf's %s needs a C string, hence c_str() instead of the
    // std::string itself.
    for (const std::string& name : missing) std::fprintf(stderr, "  %s\n", name.c_str());
    // Ending here keeps KilnRun_Main from going on to Startup_Main with an entry unbound, and the
    // exit code of 1 lets a script or test that launched the program see the failure without
    // reading the text.
    Process_Exit(1);
#endif
}

#undef KW_SEAM_GLOBAL
