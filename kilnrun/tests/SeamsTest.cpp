// The seam list against the installer: after the program's start-up has installed everything,
// every entry of the list is set, and the list is exactly the one below. Removing an entry from
// the installer fails the first test; a new seam must be added here and to kilnrun/Seams.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "storage/BufferFunctions.h"
#include "storage/FileFunctions.h"
#include "game/GlobalVariables.h"
#include "game/Startup.h"
#include "game/SubsystemHooks.h"
#include "kilnrun/KilnRun.h"
#include "kilnrun/Seams.h"

namespace {
namespace KW_LOCAL {

// Checks that the program's start-up fills its table of hooks, and that the built-in functions
// follow from it. The hooks and the function table are state shared by the whole process, so each
// test begins by running the installer again instead of relying on what an earlier test left. The
// first two tests compare the seam list and the missing-seam check with known names. The last two
// go one step further and call an installed hook, registerFamily, then look in the function table
// for what it registered. Those two empty the table before they start and again at the end.
const char* const kExpectedSeams[] = {
    "g_StartupHooks.startGraphics",
    "g_StartupHooks.startFrame",
    "g_StartupHooks.stopGraphics",
    "Hooks_Graphics()",
    "Graphics_Services().textureFreeArray",
    "Graphics_Services().textureCreate",
    "Graphics_Services().textureFree",
    "Graphics_Services().surfaceFreeAll",
    "Graphics_Services().renderTargetPopAll",
    "Graphics_Services().renderTargetUnwind",
    "Graphics_Services().renderTargetForget",
    "Graphics_Services().setWorldIdentity",
    "Graphics_Services().setView",
    "Graphics_Services().profilerBegin",
    "Graphics_Services().profilerEnd",
    "Graphics_Services().showMessageBox",
    "Graphics_Services().resetDueNextFrame",
    "Graphics_Services().sleep",
    "Surface_Services().textureCreateBlank",
    "Surface_Services().textureGetRecord",
    "Surface_Services().textureFree",
    "Surface_Services().textureDraw",
    "Surface_Services().textureDrawExt",
    "Surface_Services().textureDrawPart",
    "Surface_Services().textureDrawGeneral",
    "Surface_Services().textureDrawTiled",
    "Surface_Services().getView",
    "Surface_Services().getScriptOrtho",
    "Surface_Services().setScriptOrtho",
    "Surface_Services().markVisibleRegionDirty",
    "Surface_Services().inGUI",
    "Surface_Services().setGUI",
    "Buffer_SurfaceHooks().size",
    "Buffer_SurfaceHooks().read",
    "Buffer_SurfaceHooks().write",
    "g_RoomDraw.applicationSurfaceRect",
    "g_RoomDraw.mouseWindowPosition",
    "g_WindowHooks.getBackBufferSize",
    "g_WindowHooks.getApplicationSurface",
    "g_WindowHooks.getViewScale",
    "g_InputHooks.getGuiInverse",
    "g_InputHooks.getGuiSize",
    "g_InputHooks.getBackBufferSize",
    "g_InputHooks.getSurfaceOrigin",
    "g_InputHooks.drawTriangles",
    "Graphics_Services().debugOverlayInit",
    "Graphics_Services().debugOverlayReset",
    "Graphics_Services().debugOverlayEndFrame",
    "Graphics_Services().frameRateStats",
    "DebugOverlay_Hooks().clock",
    "DebugOverlay_Hooks().flags",
    "DebugOverlay_Hooks().gameSize",
    "DebugOverlay_Hooks().leftReleased",
    "DebugOverlay_Hooks().roomPortSize",
    "DebugOverlay_Hooks().gameName",
    "DebugOverlay_Hooks().gameVersion",
    "DebugOverlay_Hooks().objectMarker",
    "g_DeviceVariableHooks.displayAA",
    "g_DeviceVariableHooks.screenWidth",
    "g_DeviceVariableHooks.screenHeight",
    "g_DeviceVariableHooks.applicationSurface",
    "g_DeviceVariableHooks.viewCurrent",
    "Chunk_ResourceLoaders().texturePageList",
    "Chunk_ResourceLoaders().textures",
    "Chunk_ResourceLoaders().sprites",
    "Chunk_ResourceLoaders().backgrounds",
    "Chunk_ResourceLoaders().afterWalk",
    "Chunk_ResourceLoaders().reset",
    "Chunk_ResourceLoaders().free",
    "Hooks_Sprites()",
    "g_InstanceHooks.getSprite",
    "g_RoomDrawInstanceSprite",
    "g_GameStateHooks.spriteSize",
    "g_GameStateHooks.backgroundSize",
    "g_ConstantHooks.findResource[CONSTANT_RESOURCE_SPRITE]",
    "g_ConstantHooks.findResource[CONSTANT_RESOURCE_BACKGROUND]",
    "Surface_Services().newBitmap",
    "g_SpriteSpecialHooks.loadVector",
    "g_SpriteSpecialHooks.freeVector",
    "g_SpriteSpecialHooks.vectorBounds",
    "g_SpriteSpecialHooks.drawVector",
    "g_SpriteSpecialHooks.loadVectorFile",
    "g_SpriteSpecialHooks.loadSkeleton",
    "g_SpriteSpecialHooks.deleteSkeleton",
    "g_SpriteSpecialHooks.drawSkeleton",
    "g_SpriteSpecialHooks.loadSkeletonFile",
    "g_InstanceHooks.newSkeleton",
    "g_InstanceHooks.copySkeleton",
    "g_InstanceHooks.deleteSkeleton",
    "g_InstanceHooks.skeletonImageNumber",
    "g_SkeletonCollisionHooks",
    "g_GameStateHooks.fps",
    "g_GameStateHooks.fpsReal",
    "g_GameStateHooks.timeMicroseconds",
    "g_GameStateHooks.currentTime",
    "g_GameStateHooks.programPath",
    "Process_AddExitWork",
    "g_WindowHooks.showCursorOption",
    "g_WindowHooks.altEnterOption",
    "g_WindowHooks.getRoomSize",
    "g_WindowHooks.isViewVisible",
    "g_ConstantHooks.findResource[CONSTANT_RESOURCE_OBJECT]",
    "g_ConstantHooks.findResource[CONSTANT_RESOURCE_TIMELINE]",
    "g_ConstantHooks.findResource[CONSTANT_RESOURCE_SCRIPT]",
    "g_ConstantHooks.findResource[CONSTANT_RESOURCE_ROOM]",
    "g_InstanceHooks.builtinVariableCount",
    "g_InstanceHooks.builtinVariableName",
    "Hooks_Physics()",
    "g_InstanceHooks.createFixtures",
    "g_InstanceHooks.destroyBody",
    "g_InstanceHooks.deletePhysicsObject",
    "g_PhysicsVariableHooks.get",
    "g_PhysicsVariableHooks.set",
    "g_StartupHooks.freePhysicsFixtures",
    "g_ConstantHooks.showMessage",
    "Variable_SetMessageBox",
    "MemoryManager_SetOutOfMemoryNotifier",
    "Support_SetMessagePump",
    "g_StartupHooks.registerFamily",
    "g_ReleaseModeHooks.bindVertexBuilders",
    "g_WindowHooks.registerPauseEvent",
    "g_InputHooks.platformStep",
    "g_ConstantHooks.addPlatformConstants",
    "g_GameStateHooks.osVersion",
    "g_StartupHooks.shutdownPlatformServices",
    "g_AsyncStepHooks.drainServiceCallbacks",
    "g_AsyncStepHooks.reapHttpWorkers",
    "g_SpriteHttpHooks.get",
    "g_BackgroundHttpHooks.get",
    "g_InputHooks.updateGamepads",
    "g_InputHooks.shutdownGamepads",
    "g_InputHooks.postGamepadsDiscovered",
    "g_InputHooks.joystickEvents",
    "g_WindowHooks.deviceChanged",
    "g_StartupHooks.clearHighScores",
    "g_StartupHooks.saveHighScores",
    "Hooks_Network()",
    "g_DebuggerHooks.writeString",
    "g_DebuggerHooks.appendOutput",
    "g_DebuggerHooks.isConnected",
    "g_DebuggerHooks.startThread",
    "g_DebuggerHooks.stopThread",
    "g_DebuggerHooks.pauseLoop",
    "g_DebuggerHooks.tick",
    "g_DebuggerHooks.clock",
    "g_DebuggerServerHooks.processDebugPacket",
    "g_DebuggerServerHooks.clearBreakpoints",
    "g_DebuggerServerHooks.setPaused",
    "g_DebuggerServerHooks.setConnected",
    "g_DebuggerServerHooks.destroyIPSocket",
    "g_ErrorReportHooks.debuggerHold",
    "g_FunctionLookupHooks.findExtensionFunction",
    "g_ExtensionCallHooks.callById",
    "Hooks_Particles()",
    "g_ObjectBaseHooks.getProperty",
    "g_ScopeChainHooks.count",
    "g_ScopeChainHooks.scope",
    "g_ScopeChainHooks.callGetter",
    "g_ScopeChainHooks.callSetter",
    "g_ObjectGCRoots.dataStructureValues",
    "g_ScriptObjectHooks.makeScriptFunction",
    "g_ScriptObjectHooks.callObject",
    "g_JSScriptTableHooks.record",
    "g_JSScriptTableHooks.code",
    "g_InstanceHooks.makeBuiltinAccessor",
    "g_ScopeChainHooks.makeBuiltinFunction",
    "g_GameDataHooks.buildResourceObject",
    "g_StringConstantHooks.dataFileString",
    "g_GameDataHooks.initObjectModel",
    "g_BytecodeRunner",
    "g_GameDataHooks.verifyBytecode",
    "g_VMHooks.processMessages",
    "g_VMHooks.showStackOverflow",
    "g_StartupHooks.startInterpreter",
    "g_StartupHooks.stopInterpreter",
    "g_ErrorReportHooks.getInterpreterFrame",
    "Hooks_Audio()",
    "g_ConstantHooks.findResource[CONSTANT_RESOURCE_SOUND]",
    "g_OggAudioHooks.playSound",
    "g_OggAudioHooks.stopChannel",
    "g_OggAudioHooks.pauseChannel",
    "g_OggAudioHooks.resumeChannel",
    "g_OggAudioHooks.setChannelPosition",
    "g_OggAudioHooks.channelPosition",
    "g_OggAudioHooks.readOggInfo",
    "g_OggAudioHooks.decompressOgg",
    "g_OggAudioHooks.createChannels",
    "g_OggAudioHooks.shutdown",
    "g_OggAudioHooks.releaseFinishedVoices",
    "DebugOverlay_Hooks().drawAudio",
    "DebugOverlay_Hooks().drawAudioSyncGroups",
    "Mci_SetDevice",
};

// Formats seam names for a failure message, one to a line and indented by two spaces: {"a", "b"}
// gives "  a\n  b\n". An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += "  " + name + "\n";
    return text;
}

// Two separate checks: the list has the expected names in the expected order, and none of its
// entries is reported as missing after an install. The first alone would pass for an entry that is
// listed but not set.
TEST(Seams, StartUpInstallsExactlyTheListedEntries) {
    KilnRun_InstallSubsystems();
    std::vector<std::string> listed;
    // Copied into strings so that the comparison below is by text and a failure prints the names.
    for (const SeamEntry& seam : KilnRun_Seams()) listed.emplace_back(seam.name);
    // A non-fatal check, so a difference in the list still lets the check for missing entries run
    // and report in the same pass.
    EXPECT_EQ(listed, std::vector<std::string>(std::begin(kExpectedSeams), std::end(kExpectedSeams)));
    const std::vector<std::string> missing = KilnRun_MissingSeams();
    EXPECT_TRUE(missing.empty()) << "not installed by the start-up:\n" << Joined(missing);
}

// The check tells entries put back to their defaults, and an interface seam put back to its
// do-nothing implementation, from installed ones.
TEST(Seams, EntriesBackAtTheirDefaultsAreNamed) {
    // Everything has to be installed first, so that what is reported below comes from the two
    // resets and not from a hook that was unset all along.
    KilnRun_InstallSubsystems();
    // Assigning a fresh struct resets all its members at once, which is why both spriteSize and
    // fps are expected below although they stand in different parts of the list.
    g_GameStateHooks = GameStateHooks{};
    // This covers the other kind of seam, a whole interface set through a function, listed under
    // its accessor's name "Hooks_Sprites()" and not as a struct member.
    Hooks_SetSprites(nullptr);
    const std::vector<std::string> missing = KilnRun_MissingSeams();
    // The search compares text, so these names must be spelled exactly as in the list above; a
    // renamed seam has to be changed here too.
    EXPECT_NE(std::find(missing.begin(), missing.end(), "g_GameStateHooks.spriteSize"), missing.end());
    EXPECT_NE(std::find(missing.begin(), missing.end(), "g_GameStateHooks.fps"), missing.end());
    EXPECT_NE(std::find(missing.begin(), missing.end(), "Hooks_Sprites()"), missing.end());
    // The reverse case: the graphics interface was not touched, so it must not be named. Without
    // this line a check that reported every entry would pass the three lines above.
    EXPECT_EQ(std::find(missing.begin(), missing.end(), "Hooks_Graphics()"), missing.end());
    // Installing again puts back what this test reset, for the tests that run after it in the same
    // process, and the next line shows that a second install is enough to restore every listed
    // entry.
    KilnRun_InstallSubsystems();
    EXPECT_TRUE(KilnRun_MissingSeams().empty()) << Joined(KilnRun_MissingSeams());
}

// The start-up registers the network built-ins when the family walk reaches their label.
TEST(Seams, TheNetworkingLabelRegistersTheNetworkBuiltIns) {
    // Needed before the call below, since registerFamily is itself one of the hooks that the
    // installer sets.
    KilnRun_InstallSubsystems();
    // Emptied so that the count at the end takes in only what the networking label registers,
    // whatever ran before.
    Function_FreeAll();
    g_StartupHooks.registerFamily("Networking..");
    int id = -1;
    // Three names are sampled here; the exact count below catches a built-in added to or dropped
    // from the rest.
    for (const char* name : {"network_create_socket", "network_send_udp_raw", "network_set_config"})
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    // An exact number, so a change to the set of built-ins registered under this label must be
    // matched here.
    EXPECT_EQ(Function_Count(), 16);
    Function_FreeAll();
}

// The networking label also puts the HTTP and asynchronous buffer handlers in the places the
// file and buffer families registered.
TEST(Seams, TheNetworkingLabelReplacesTheHttpAndAsyncBufferHandlers) {
    // The installer supplies the registerFamily hook; the file and buffer families are then
    // registered by hand, because the label must find their handlers already in the table for
    // there to be something to replace.
    KilnRun_InstallSubsystems();
    Function_FreeAll();
    InitFileFunctions();  // the start-up's own families
    InitBufferFunctions();
    // The http names belong to the file functions and the buffer names to the buffer functions, so
    // both families have to be registered before the first loop looks them up.
    const char* const names[] = {"http_get", "http_post_string", "http_get_file", "http_request",
                                 "buffer_save_async", "buffer_load_async", "buffer_async_group_begin",
                                 "buffer_async_group_end", "buffer_async_group_option"};
    // Holds the handlers from before the label, in the order of names: before[i] belongs to
    // names[i]. The second loop relies on this pairing.
    std::vector<BuiltinHandler> before;
    for (const char* name : names) {
        int id = -1;
        // Fatal, unlike the checks in the other tests: a name that is not found would leave id at
        // -1 for the call below. Stopping here also keeps the handlers and the names in step.
        ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
        BuiltinHandler handler = nullptr;
        // Only the handler is wanted, so null is passed for the other details.
        Function_GetInfo(id, nullptr, &handler, nullptr, nullptr);
        before.push_back(handler);
    }
    g_StartupHooks.registerFamily("Networking..");
    for (size_t i = 0; i < std::size(names); ++i) {
        int id = -1;
        // Looked up by name again instead of keeping the ids of the first loop, so the test does
        // not depend on a built-in keeping its id when its handler is replaced.
        ASSERT_TRUE(Code_Function_Find(names[i], &id));
        BuiltinHandler handler = nullptr;
        Function_GetInfo(id, nullptr, &handler, nullptr, nullptr);
        // Compares function pointers without calling either handler: the test shows that the entry
        // changed, not what the new handler does.
        EXPECT_NE(handler, before[i]) << names[i];
    }
    // Leaves no built-ins of this test in the shared table for the tests that follow.
    Function_FreeAll();
}

}  // namespace KW_LOCAL
}  // namespace
