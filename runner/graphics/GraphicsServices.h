// What the device, frame, texture and batch code asks of its neighbours: the texture
// array, surfaces and their target stack, matrices and views, shaders, vertex formats,
// the debug overlay, the profiler and the message box. The program's start-up installs every
// entry whose neighbour is built. Script vertex formats raise the error naming the entry until
// they are built; without the debug overlay nothing is drawn or measured over the frame and
// the frame-rate statistics read 0; without script vertex buffers there is none to free.
#pragma once
#include <cstdint>
#include "core/Unbuilt.h"

struct GRTexture;

struct GraphicsServices {
    // Texture array: empties it (graphics start); makes a texture from 32-bit pixels and
    // answers its index and device record (the white texture).
    void (*textureFreeArray)() = nullptr;
    int32_t (*textureCreate)(int32_t width, int32_t height, const void* pixels, int32_t bytesPerPixel,
                             GRTexture** record) = nullptr;
    void (*textureFree)(int32_t index) = nullptr;

    // Surfaces and the render-target stack: frees every surface; pops every saved target;
    // unwinds the target stack at the frame end to the level of the given frame depth;
    // forgets a texture record in every saved level and bound slot.
    void (*surfaceFreeAll)() = nullptr;
    void (*renderTargetPopAll)() = nullptr;
    void (*renderTargetUnwind)(int32_t frameDepth) = nullptr;
    void (*renderTargetForget)(GRTexture* record) = nullptr;

    // Matrices and views: world = identity; the view and projection of a rectangle.
    void (*setWorldIdentity)() = nullptr;
    void (*setView)(float x, float y, float w, float h, float angle) = nullptr;

    // Vertex formats: the size in bytes of a vertex of a format id (0 when unknown) and
    // making the format current on the device (false when it cannot be).
    uint32_t (*vertexFormatStride)(uint32_t formatId) = Unbuilt<"Graphics_Services().vertexFormatStride">{};
    bool (*vertexFormatApply)(uint32_t formatId) = Unbuilt<"Graphics_Services().vertexFormatApply">{};

    // Script vertex buffers: releases them all (shutdown).
    void (*vertexBuffersFreeAll)() = nullptr;

    // Shaders: takes the applied shader off and puts it back (after the 2-D state is reset:
    // its base-texture stage and reserved uniforms return).
    void (*shaderReapply)() = nullptr;

    // Debug overlay.
    void (*debugOverlayInit)() = nullptr;
    void (*debugOverlayReset)() = nullptr;
    void (*debugOverlayEndFrame)() = nullptr;

    // Profiler steps (begin with the step number, end).
    void (*profilerBegin)(int32_t step) = nullptr;
    void (*profilerEnd)() = nullptr;

    // The plain message box of the interaction services (text only).
    void (*showMessageBox)(const char* text) = nullptr;
    // The three frame-rate statistics of the main loop (minimum, maximum, average).
    void (*frameRateStats)(int32_t* minFps, int32_t* maxFps, int32_t* avgFps) = nullptr;
    // True when a device reset is due on the next frame (the main loop's countdown is 1).
    bool (*resetDueNextFrame)() = nullptr;
    // Sleeps for the microseconds given, pumping messages (the main loop's timing).
    void (*sleep)(int64_t microseconds) = nullptr;
};

// The installed services; neighbours fill in their entries.
GraphicsServices& Graphics_Services();

// Profiler steps of the graphics core.
constexpr int32_t kProfileFlush = 14;
constexpr int32_t kProfileBeginScene = 25;
constexpr int32_t kProfileEndScene = 26;

// Runs the profiler hooks around a block.
class GraphicsProfileScope {
public:
    explicit GraphicsProfileScope(int32_t step);
    ~GraphicsProfileScope();
    GraphicsProfileScope(const GraphicsProfileScope&) = delete;
    GraphicsProfileScope& operator=(const GraphicsProfileScope&) = delete;
};

// Binds the graphics core's parts to each other for a running game (textures, views,
// surfaces and their buffer transfers, the GUI layer). Called before the device starts.
void Graphics_InstallServices();
