/*
 * Keeps the models in a slot table and turns their command lists into geometry. A draw asks for
 * the recorder of its texture; if there is none, the commands are replayed through the ordinary
 * 3-D drawing calls while g_Primitive3D.recorder points at a new one. The finished recorder then
 * goes to the vertex buffer drawing with the position, so a replay happens once per texture until
 * the model is cleared.
 */
#include "graphics/Model3D.h"

#include <cmath>

#include "graphics/Primitive3D.h"
#include "graphics/Shapes3D.h"

namespace {
namespace KW_LOCAL {

// A null entry is a free slot. Entries are not erased singly, because an index is the handle
// scripts hold; growing the vector moves the pointers but not the models.
std::vector<std::unique_ptr<Model3D>> s_Models;

// Numbers start at 1, as in ModelCommand_IsInteger, which must agree with the choice between F and
// I.
float F(const ModelCommand& c, int32_t number) { return c.value[number - 1].f; }
int32_t I(const ModelCommand& c, int32_t number) { return c.value[number - 1].i; }

// The kind of a primitive-begin command is kept as a float and rounded when replayed.
int32_t RoundedKind(float value) {
    // In the default rounding mode ties go to even: 4.5 gives 4 and 5.5 gives 6. NaN and values
    // outside 32 bits give 0, as casting them would be undefined.
    const double r = std::nearbyint(static_cast<double>(value));
    return r >= -2147483648.0 && r < 2147483648.0 ? static_cast<int32_t>(r) : 0;
}

// The kinds that carry no colour value of their own. The range test relies on the shapes being
// numbered consecutively from MC_BLOCK to MC_FLOOR.
bool TakesDrawColour(int32_t kind) {
    return kind == MC_VERTEX || kind == MC_VERTEX_TEXTURE || kind == MC_VERTEX_NORMAL ||
           kind == MC_VERTEX_NORMAL_TEXTURE || (kind >= MC_BLOCK && kind <= MC_FLOOR);
}

void Replay(const ModelCommand& c, double texture) {
    switch (c.kind) {
        case MC_PRIMITIVE_BEGIN: GR_D3D_PrimitiveBegin(RoundedKind(F(c, 1)), texture); break;
        case MC_PRIMITIVE_END: GR_D3D_PrimitiveEnd(); break;
        case MC_VERTEX: GR_D3D_AddVertex(F(c, 1), F(c, 2), F(c, 3)); break;
        case MC_VERTEX_COLOUR:
            GR_D3D_AddVertexColour(F(c, 1), F(c, 2), F(c, 3), static_cast<uint32_t>(I(c, 4)), F(c, 5));
            break;
        case MC_VERTEX_TEXTURE: GR_D3D_AddVertexTexture(F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5)); break;
        case MC_VERTEX_TEXTURE_COLOUR:
            GR_D3D_AddVertexTextureColour(F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), static_cast<uint32_t>(I(c, 6)),
                                          F(c, 7));
            break;
        case MC_VERTEX_NORMAL: GR_D3D_AddVertexNormal(F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6)); break;
        case MC_VERTEX_NORMAL_COLOUR:
            GR_D3D_AddVertexNormalColour(F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6),
                                         static_cast<uint32_t>(I(c, 7)), F(c, 8));
            break;
        case MC_VERTEX_NORMAL_TEXTURE:
            GR_D3D_AddVertexNormalTexture(F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), F(c, 7), F(c, 8));
            break;
        case MC_VERTEX_NORMAL_TEXTURE_COLOUR:
            GR_D3D_AddVertexNormalTextureColour(F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), F(c, 7),
                                                F(c, 8), static_cast<uint32_t>(I(c, 9)), F(c, 10));
            break;
        case MC_BLOCK:
            GR_D3D_DrawBlock(F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), texture, F(c, 7), F(c, 8));
            break;
        case MC_CYLINDER:
        case MC_CONE: {
            // Both functions take the same arguments, so one call serves both; value 9 is the
            // closed flag and value 10 the step count.
            auto draw = c.kind == MC_CYLINDER ? GR_D3D_DrawCylinder : GR_D3D_DrawCone;
            draw(F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), texture, F(c, 7), F(c, 8), I(c, 9) != 0,
                 I(c, 10));
            break;
        }
        case MC_ELLIPSOID:
            GR_D3D_DrawEllipsoid(F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), texture, F(c, 7), F(c, 8),
                                 I(c, 9));
            break;
        case MC_WALL:
            GR_D3D_DrawWall(F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), texture, F(c, 7), F(c, 8));
            break;
        case MC_FLOOR:
            GR_D3D_DrawFloor(F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), texture, F(c, 7), F(c, 8));
            break;
        // The file loader accepts any 32-bit kind, so an unknown one can arrive here and draws
        // nothing.
        default: break;
    }
}

}  // namespace KW_LOCAL
}  // namespace

// The model file is written and parsed by this answer. A colour of 255 wrongly taken for a float
// would be about 3.6e-43 and be saved as 0.0000.
bool ModelCommand_IsInteger(int32_t kind, int32_t number) {
    switch (kind) {
        case MC_VERTEX_COLOUR: return number == 4;
        case MC_VERTEX_TEXTURE_COLOUR: return number == 6;
        case MC_VERTEX_NORMAL_COLOUR: return number == 7;
        case MC_VERTEX_NORMAL_TEXTURE_COLOUR: return number == 9;
        case MC_CYLINDER:
        case MC_CONE: return number == 9 || number == 10;
        case MC_ELLIPSOID: return number == 9;
        default: return false;
    }
}

// ---- The table ---------------------------------------------------------------------------------

int32_t Model_Create() {
    using namespace KW_LOCAL;
    // With slots 0 to 2 in use and 1 destroyed, the next two calls return 1 and then 3.
    for (size_t i = 0; i < s_Models.size(); ++i) {
        if (!s_Models[i]) {
            s_Models[i] = std::make_unique<Model3D>();
            return static_cast<int32_t>(i);
        }
    }
    s_Models.push_back(std::make_unique<Model3D>());
    return static_cast<int32_t>(s_Models.size() - 1);
}

Model3D* Model_Get(int64_t index) {
    // The range is checked in 64 bits before the cast, so a negative or huge index cannot wrap
    // into a valid slot.
    if (index < 0 || index >= static_cast<int64_t>(KW_LOCAL::s_Models.size())) return nullptr;
    return KW_LOCAL::s_Models[static_cast<size_t>(index)].get();
}

void Model_Destroy(int64_t index) {
    if (Model_Get(index) != nullptr) KW_LOCAL::s_Models[static_cast<size_t>(index)].reset();
}

// The slots go too, so the next model created gets index 0 again.
void Model_FreeAll() { KW_LOCAL::s_Models.clear(); }

// ---- One model ---------------------------------------------------------------------------------

void Model_Clear(Model3D* model) {
    model->commands.clear();
    model->commands.shrink_to_fit();
    // Recorders hold geometry made from the old commands, so they must go with them; the next draw
    // replays.
    model->recorders.clear();
}

// Existing recorders stay as they are; the new command is replayed only for textures that have no
// recorder yet.
void Model_AddCommand(Model3D* model, const ModelCommand& command) { model->commands.push_back(command); }

GraphicsRecorder* Model_Recorder(Model3D* model, int32_t texture) {
    const uint32_t drawColour = Primitive3D_DrawColour();
    for (const std::unique_ptr<GraphicsRecorder>& r : model->recorders) {
        if (r->textureKey != texture) continue;
        if (r->recordedColour != drawColour) GraphicsRecorder_Recolour(r.get(), drawColour);
        return r.get();
    }
    model->recorders.push_back(std::make_unique<GraphicsRecorder>());
    GraphicsRecorder* recorder = model->recorders.back().get();
    recorder->textureKey = texture;
    recorder->recordedColour = drawColour;
    // Set before the replay so that its output lands in this recorder, and reset to null after it
    // so that later drawing is not captured as well.
    g_Primitive3D.recorder = recorder;
    bool takesDrawColour = false;
    for (const ModelCommand& c : model->commands) {
        KW_LOCAL::Replay(c, texture);
        takesDrawColour = takesDrawColour || KW_LOCAL::TakesDrawColour(c.kind);
    }
    // No command used the draw colour, or there were none, so 0 is stored in place of the current
    // colour.
    if (!takesDrawColour) recorder->recordedColour = 0;
    g_Primitive3D.recorder = nullptr;
    return recorder;
}

void Model_Draw(Model3D* model, float x, float y, float z, int32_t texture) {
    // The position is passed at draw time and is not part of the recorded vertices, so one
    // recorder serves every position.
    Model_DrawVertexBuffers(Model_Recorder(model, texture), x, y, z);
}
