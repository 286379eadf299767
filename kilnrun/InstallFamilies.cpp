// The built-in families whose code lives outside the spine, registered when start-up reaches
// their label, and the hooks those areas give the game.
#include <cstring>

#include "audio/SoundFamily.h"
#include "core/DebuggerLink.h"
#include "core/Builtins.h"
#include "game/ReleaseMode.h"
#include "game/Startup.h"
#include "graphics/D3DFunctions.h"
#include "graphics/Shader.h"
#include "graphics/VertexBuffer.h"
#include "graphics/VertexFormat.h"
#include "interaction/Families.h"
#include "interaction/HighScoreTable.h"
#include "interaction/actions/ActionFamily.h"
#include "kilnrun/KilnRun.h"
#include "net/BufferAsync.h"
#include "net/HttpFunctions.h"
#include "net/Extensions.h"
#include "net/NetworkFunctions.h"
#include "net/NetworkHooks.h"
#include "net/debugger/DebugWire.h"
#include "net/steam/SteamFamily.h"
#include "physics/ParticleFunctions.h"
#include "physics/PhysicsFunctions.h"
#include "script/ObjectOperators.h"
#include "sprites/GameFunctions.h"
#include "sprites/GraphicsFunctions.h"
#include "sprites/resources/ResourceFunctions.h"

namespace {
namespace KW_LOCAL {

// Connects start-up to the built-in families through a hook that takes a label.
// KilnRun_InstallFamilies only stores the function pointers and installs the areas' hooks; no
// family is registered at that moment. Start-up later calls the stored hook with one label at a
// time, and the chain of comparisons runs the initialisers belonging to it. A label that matches
// nothing here is passed over silently.
void RegisterFamily(const char* label) {
    // The match is exact, case and both trailing dots included: "HighScore" without the dots would
    // register nothing. The label must not be null, since strcmp reads it.
    if (std::strcmp(label, "HighScore..") == 0) {
        HighScore_Init();
    } else if (std::strcmp(label, "Game..") == 0) {
        InitGameFunctions();
    } else if (std::strcmp(label, "Graphic..") == 0) {
        InitGraphicsFunctions();
    } else if (std::strcmp(label, "Action..") == 0) {
        InitActionFunctions();
    } else if (std::strcmp(label, "Resource..") == 0) {
        InitResourceFunctions();
    } else if (std::strcmp(label, "3D..") == 0) {
        Init3DFunctions();
    } else if (std::strcmp(label, "Particle..") == 0) {
        InitParticleFunctions();
    } else if (std::strcmp(label, "Interaction..") == 0) {
        InitInteractionFunctions();
    } else if (std::strcmp(label, "Misc..") == 0) {
        InitMiscFunctions();
    } else if (std::strcmp(label, "Sound..") == 0) {
        InitSoundFunctions();
    } else if (std::strcmp(label, "Physics..") == 0) {
        InitPhysicsFunctions();
    } else if (std::strcmp(label, "Gamepad..") == 0) {
        InitGamepadFunctions();
    } else if (std::strcmp(label, "Zuna..") == 0) {
        // One label can stand for several groups; these two and the script helpers have no label
        // of their own in this chain, so they are registered only when "Zuna.." arrives.
        InitZunaFunctions();
        InitWin8Functions();
        JS_RegisterHelpers();
    } else if (std::strcmp(label, "Buffers..") == 0) {
        InitVertexBufferFunctions();
    } else if (std::strcmp(label, "Networking..") == 0) {
        // The HTTP and asynchronous buffer functions come in with the networking label, not with
        // "Buffers..".
        InitNetworkingFunctions();
        Http_InstallFunctions();
        BufferAsync_InstallFunctions();
    } else if (std::strcmp(label, "Shaders..") == 0) {
        // Vertex formats, Steam and push functions also depend on this label.
        InitShaderFunctions();
        InitVertexFormatFunctions();
        InitSteamFunctions();
        InitPushFunctions();
    }
}

}  // namespace KW_LOCAL
}  // namespace

// Has to run before start-up reaches the first of these labels, because a label announced earlier
// would not get to RegisterFamily.
void KilnRun_InstallFamilies() {
    g_StartupHooks.registerFamily = KW_LOCAL::RegisterFamily;
    g_ReleaseModeHooks.bindVertexBuilders = VertexBuffer_BindWriters;
    Interaction_InstallHooks();
    Network_InstallHooks();
    // This and the two assignments below come after Network_InstallHooks, so they replace whatever
    // those fields held until then.
    g_DebuggerHooks.writeString = Debug_WriteText;
    g_FunctionLookupHooks.findExtensionFunction = Extension_FindFunction;
    g_ExtensionCallHooks.callById = Extension_CallById;
}
