// The seams between the runner spine and the subsystems it drives every frame: graphics,
// sprites and collision, input and the window, audio, physics, particles, networking and the
// extensions, layers, and the other spine parts that land later (time lines, saved games).
// Each subsystem implements its interface and installs it (the program's start-up, or the spine
// for its own parts); until then the spine talks to an implementation that does nothing where
// "nothing there" is the true answer (no sound playing, no particles, no sockets, no
// extensions loaded, no physics world: a room's world is made only once physics is built, and
// every use of physics by an instance or a variable raises the error naming its hook), and
// raises the error naming the entry where a game asked for something only the missing
// subsystem can answer (collisions, paths).
#pragma once
#include <cstdint>

class CGameRoom;
class CInstance;
class CPhysicsWorld;
struct DataChunk;
struct DataFileView;
enum class ChunkDispatch;

class IGraphicsHooks;
IGraphicsHooks& Hooks_Graphics();

class IGraphicsHooks {
public:
    virtual ~IGraphicsHooks() = default;
    virtual void StartFrame() {}
    // present: the frame is shown (no room change pending and drawing enabled).
    virtual void EndFrame(bool present) { (void)present; }
    // The main loop's frame end: as EndFrame, but the window may take the frame later, while
    // the next step runs; FinishPresent puts it there (before the loop or a script waits).
    virtual void EndFrameShownLater(bool present) { EndFrame(present); }
    virtual void FinishPresent() {}
    virtual void DrawRoom(CGameRoom* room) { (void)room; }
    // The window and display code's pending resize: apply the size, then reset the device.
    virtual void ApplyPendingWindowSize() {}
    virtual void ResetDevice() {}
    // Sizes the window from the room's visible views (room start).
    virtual void SizeWindowFromViews(CGameRoom* room) { (void)room; }
    // Texture interpolation back to the default taken at device creation (game start).
    virtual void SetDefaultInterpolation() {}
    // The game's data are loaded and it starts: decides where its rooms are drawn.
    virtual void ChooseRoomTarget() {}
    // Text state, render-state cache and a vertex format under construction (game end).
    virtual void ResetAfterGame() {}
    // Waits out the rest of the frame; the plain implementation sleeps with Timing_Sleep.
    virtual void WaitFrame(int64_t microseconds);
    // Opens and closes a timing bar of the debug overlay (colour in script order; the name a
    // constant text). Without graphics nothing is measured.
    virtual void PushTimer(uint32_t colour, const char* name) { (void)colour, (void)name; }
    virtual void PopTimer() {}
};

// A timing bar of the debug overlay open for the life of the object.
class TimingBarScope {
public:
    TimingBarScope(uint32_t colour, const char* name) { Hooks_Graphics().PushTimer(colour, name); }
    ~TimingBarScope() { Hooks_Graphics().PopTimer(); }
    TimingBarScope(const TimingBarScope&) = delete;
    TimingBarScope& operator=(const TimingBarScope&) = delete;
};

class ISpriteHooks {
public:
    virtual ~ISpriteHooks() = default;
    // Size of a background resource; false when it does not exist.
    virtual bool BackgroundSize(int32_t index, int32_t* width, int32_t* height) {
        (void)index, (void)width, (void)height;
        return false;
    }
    // Bounding boxes, then precise masks; never an instance with itself or a destroyed one.
    virtual bool InstancesCollide(CInstance* a, CInstance* b, bool precise);
    // Whether InstancesCollide is false for every two instances whose bounding boxes do not
    // meet: the step's collision events then test only the pairs whose boxes can meet.
    virtual bool CollidesWithinBoxes() { return false; }
    virtual bool InstanceContainsPoint(CInstance* instance, float x, float y, bool precise);
    // Moves the instance along its path; true when the path ended this step.
    virtual bool AdvancePath(CInstance* instance);
};

class IInputHooks {
public:
    virtual ~IInputHooks() = default;
    virtual void StartFrame() {}
    virtual void Clear() {}
    virtual void CopyPointerSlots() {}
    virtual void DrawVirtualKeys() {}
    virtual void DeleteAllVirtualKeys() {}
    // Empties the window's message queue; false once the window was asked to quit.
    virtual bool ProcessMessages() { return true; }
    virtual bool WindowVisible() { return true; }
    // Whether the game window is the active window (freeze when inactive).
    virtual bool GameWindowActive() { return true; }
    virtual void SetCursor(int32_t cursor) { (void)cursor; }
    // Posts a "gamepad discovered" asynchronous event for every connected pad (restart).
    virtual void PostGamepadsDiscovered() {}
    // The frame tables: keys 0-255, mouse buttons 1 left, 2 right, 3 middle of device 0.
    virtual bool KeyDown(int32_t key) { (void)key; return false; }
    virtual bool KeyPressed(int32_t key) { (void)key; return false; }
    virtual bool KeyReleased(int32_t key) { (void)key; return false; }
    virtual bool MouseDown(int32_t button) { (void)button; return false; }
    virtual bool MousePressed(int32_t button) { (void)button; return false; }
    virtual bool MouseReleased(int32_t button) { (void)button; return false; }
    virtual bool WheelUp() { return false; }
    virtual bool WheelDown() { return false; }
    // Mouse device 0 in room coordinates.
    virtual int32_t MouseRoomX() { return 0; }
    virtual int32_t MouseRoomY() { return 0; }
    // The joystick events of the step.
    virtual void JoystickEvents() {}
    // The platform services' per-step hook (achievement posts, the pause event).
    virtual void PlatformStep() {}
};

class IAudioHooks {
public:
    virtual ~IAudioHooks() = default;
    virtual void SoundTick() {}
    virtual void StopAll() {}
    // The chunk walk begins: the sound tables are emptied.
    virtual void WalkStart() {}
    // The SOND and AUDO chunks: Loaded, Failed (the load error is pending), or Skipped while
    // their loader is not part of the build (the walk logs it).
    virtual ChunkDispatch LoadSounds(const DataFileView& view, const DataChunk& chunk);
    virtual ChunkDispatch LoadWaves(const DataFileView& view, const DataChunk& chunk);
    // The AGRP chunk (only read with the new-audio option).
    virtual ChunkDispatch LoadGroups(const DataFileView& view, const DataChunk& chunk);
    // The game's preparation: the sound systems start and the preloaded sounds are prepared;
    // false fails the start.
    virtual bool PrepareSounds() { return true; }
    // The end of the game's preparation: the sounds of the default audio group are prepared.
    virtual void PrepareDefaultAudioGroup() {}
    // The end of a run: the sound systems stop.
    virtual void EndRun() {}
    // The runner shuts down: the sounds are freed.
    virtual void Shutdown() {}
};

class IPhysicsHooks {
public:
    virtual ~IPhysicsHooks() = default;
    // A room's world (pixels to metres, room speed, gravity); none while physics is not built.
    virtual CPhysicsWorld* CreateWorld(float pixelsToMetres, int32_t speed, float gravityX, float gravityY) {
        (void)pixelsToMetres, (void)speed, (void)gravityX, (void)gravityY;
        return nullptr;
    }
    virtual CPhysicsWorld* CopyWorld(const CPhysicsWorld* source) {
        (void)source;
        return nullptr;
    }
    virtual void DestroyWorld(CPhysicsWorld* world) { (void)world; }
    // One frame of the world at the room speed; someInstanceOnPath: an active instance had a
    // path during the step's animation pass.
    virtual void UpdateWorld(CPhysicsWorld* world, int32_t speed, bool someInstanceOnPath) {
        (void)world, (void)speed, (void)someInstanceOnPath;
    }
};

class IParticleHooks {
public:
    virtual ~IParticleHooks() = default;
    // Empties the particle types and systems (early in each run's start-up).
    virtual void Reset() {}
    // The particles' shape textures (start-up, once the graphics are started).
    virtual void CreateTextures() {}
    // Frees the particle engine (shutdown, before the graphics stop).
    virtual void Shutdown() {}
    virtual void UpdateAll() {}
    // The room draw's walk over the automatically drawn systems by depth: the deepest depth,
    // the next one below a depth (-1e9 for none), and the drawing of the systems at a depth.
    virtual float DeepestDepth() { return -1e9f; }
    virtual float NextDepth(float depth) {
        (void)depth;
        return -1e9f;
    }
    virtual void DrawAtDepth(float depth) { (void)depth; }
    // Clears both effect systems' particles (every room start).
    virtual void ClearEffects() {}
};

class INetworkHooks {
public:
    virtual ~INetworkHooks() = default;
    // Socket polling and the Steam callbacks.
    virtual void Poll() {}
    // The runner's shutdown: the sockets close and Steam shuts down.
    virtual void Shutdown() {}
    // Finished HTTP threads and the asynchronous request list, turned into events.
    virtual void ProcessAsync() {}
    // The game ended: the asynchronous requests that belong to it go without events (open
    // dialogs close).
    virtual void EndGame() {}
    // The extension chunk: Loaded, Failed (the load error is pending), or Skipped while the
    // extension layer is not part of the build (the walk logs it). A new walk forgets the
    // packages; the game's preparation defines their functions (false fails it).
    virtual ChunkDispatch LoadExtensions(const DataFileView& view, const DataChunk& chunk);
    virtual void ResetExtensions() {}
    virtual bool PrepareExtensions() { return true; }
    // Extension initialisation and finalisation functions; false when one cannot be found.
    virtual bool RunExtensionInit() { return true; }
    virtual bool RunExtensionFinal() { return true; }
    // The remote debugger's turn at the end of a frame.
    virtual void DebuggerTick() {}
    // The remote debugger's link: opened at start-up as the command line asks; while it waits
    // for the debugger the game start skips the first room and the main loop starts paused.
    virtual void DebuggerInit() {}
    virtual bool DebuggerWaitsForStart() { return false; }
    virtual void DebuggerEnterMainLoop() {}
};

class ILayerHooks {
public:
    virtual ~ILayerHooks() = default;
    // The room entry's stored layers (record version 2 and above) at the list offset.
    virtual bool LoadStoredLayers(CGameRoom* room, const DataFileView& view, uint32_t listOffset) {
        (void)room, (void)view, (void)listOffset;
        return true;
    }
    virtual void CopyStoredLayers(CGameRoom* target, const CGameRoom* source) { (void)target, (void)source; }
    virtual void FreeStoredLayers(CGameRoom* room) { (void)room; }
    // The id of the first stored instance layer that lists the instance id, -1 when none.
    virtual int32_t InstanceLayerId(const CGameRoom* room, int32_t instanceId) {
        (void)room, (void)instanceId;
        return -1;
    }
    virtual void BuildRoomLayers(CGameRoom* room) { (void)room; }
    virtual void FreeAll() {}
    virtual void AddInstance(CInstance* instance) { (void)instance; }
    virtual void RemoveInstance(CInstance* instance) { (void)instance; }
};

// Spine parts built elsewhere: time lines, saved games, the script-object collection.
class IRunnerHooks {
public:
    virtual ~IRunnerHooks() = default;
    virtual void HandleTimeLines() {}
    // A saved game queued by game_load.
    virtual void ProcessQueuedLoad() {}
    virtual void CollectScriptObjects() {}
    // True when a change of game was requested (the main loop then aborts with -400).
    virtual bool GameChangePending() { return false; }
};

// The implementation in force for each seam; installing null puts the do-nothing one back.
IGraphicsHooks& Hooks_Graphics();
ISpriteHooks& Hooks_Sprites();
IInputHooks& Hooks_Input();
IAudioHooks& Hooks_Audio();
IPhysicsHooks& Hooks_Physics();
IParticleHooks& Hooks_Particles();
INetworkHooks& Hooks_Network();
ILayerHooks& Hooks_Layers();
IRunnerHooks& Hooks_Runner();

void Hooks_SetGraphics(IGraphicsHooks* hooks);
void Hooks_SetSprites(ISpriteHooks* hooks);
void Hooks_SetInput(IInputHooks* hooks);
void Hooks_SetAudio(IAudioHooks* hooks);
void Hooks_SetPhysics(IPhysicsHooks* hooks);
void Hooks_SetParticles(IParticleHooks* hooks);
void Hooks_SetNetwork(INetworkHooks* hooks);
void Hooks_SetLayers(ILayerHooks* hooks);
void Hooks_SetRunner(IRunnerHooks* hooks);
// Every seam back to its do-nothing implementation.
void Hooks_ResetAll();
