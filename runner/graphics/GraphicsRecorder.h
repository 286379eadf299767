// A model's cache of one texture argument: the vertices its replay produced, turned into
// three lists (triangles, lines, points) that every later draw with that texture draws
// straight from memory, with no replay. Of the triangles, a draw sends only those that can
// reach the viewport.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/ModelCulling.h"
#include "graphics/VertexBatch.h"

struct GraphicsRecorder {
    uint32_t recordedColour = 0;   // the draw colour (bit 0 cleared) the vertices were made with
    // The texture argument of the draw that made it; its texture is looked up at every draw,
    // so a texture freed since then is drawn as none rather than followed.
    int32_t textureKey = -1;
    std::vector<BatchVertex36> triangles;
    std::vector<BatchVertex36> lines;
    std::vector<BatchVertex36> points;
    TriangleRuns triangleRuns;  // made at the first draw
};

// Takes a submitted primitive: strips and fans become triangles (every odd strip triangle
// turned round so all keep the strip's winding), line strips become line pairs, lists are
// appended as whole primitives.
void GraphicsRecorder_Record(GraphicsRecorder* recorder, int32_t kind, int32_t n, const BatchVertex36* vertices);
// Vertices that took the recorded colour take a new one (bit 0 cleared); the new colour is
// recorded.
void GraphicsRecorder_Recolour(GraphicsRecorder* recorder, uint32_t colour);
// Draws the three lists at a position: the world matrix is moved there for the draw, the
// texture is bound with repeat on, and the batch is told its binding is gone afterwards. While
// the fixed function draws (no shader of the game's places the vertices), triangles that lie
// wholly outside the clip volume are not sent.
void Model_DrawVertexBuffers(GraphicsRecorder* recorder, float x, float y, float z);
