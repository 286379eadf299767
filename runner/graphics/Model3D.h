// 3-D models: recorded lists of the primitive, vertex and shape commands of 3-D drawing,
// replayed by a draw at a position with a texture. The first draw with a texture argument
// records what the replay produces into a recorder; later draws with it draw the recorder's
// lists again without replaying. Models are saved to and loaded from a small text file.
// A model is known to scripts by its slot in the model table. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/GraphicsRecorder.h"

// Command kinds.
enum ModelCommandKind : int32_t {
    MC_PRIMITIVE_BEGIN = 0, MC_PRIMITIVE_END = 1,
    MC_VERTEX = 2, MC_VERTEX_COLOUR = 3, MC_VERTEX_TEXTURE = 4, MC_VERTEX_TEXTURE_COLOUR = 5,
    MC_VERTEX_NORMAL = 6, MC_VERTEX_NORMAL_COLOUR = 7, MC_VERTEX_NORMAL_TEXTURE = 8,
    MC_VERTEX_NORMAL_TEXTURE_COLOUR = 9,
    MC_BLOCK = 10, MC_CYLINDER = 11, MC_CONE = 12, MC_ELLIPSOID = 13, MC_WALL = 14, MC_FLOOR = 15,
};
constexpr int32_t kModelCommandValues = 10;

// A kind and ten values; most are floats, the integer ones (colours, the closed flag and
// step counts) hold 32-bit integers. Values a kind does not use are 0.
struct ModelCommand {
    int32_t kind = 0;
    union Value {
        float f;
        int32_t i;
    } value[kModelCommandValues] = {};
};

// True for the values (numbered 1 to 10) that hold integers in a command of the kind.
bool ModelCommand_IsInteger(int32_t kind, int32_t valueNumber);

struct Model3D {
    std::vector<ModelCommand> commands;
    std::vector<std::unique_ptr<GraphicsRecorder>> recorders;
};

// ---- The table -----------------------------------------------------------------------------
// A new empty model in the lowest empty slot (else a new one at the end); its index.
int32_t Model_Create();
// The model in a slot; null for an index outside the table or an empty slot.
Model3D* Model_Get(int64_t index);
void Model_Destroy(int64_t index);
// Destroys every model.
void Model_FreeAll();

// ---- One model -----------------------------------------------------------------------------
// Deletes every command and recorder.
void Model_Clear(Model3D* model);
void Model_AddCommand(Model3D* model, const ModelCommand& command);
// The model's recorder of a texture value: the one an earlier draw with it made, recoloured to
// the current draw colour when that changed, or a new one that a replay of the commands fills.
GraphicsRecorder* Model_Recorder(Model3D* model, int32_t texture);
// Draws the model with its world moved to (x, y, z) and a texture value.
void Model_Draw(Model3D* model, float x, float y, float z, int32_t texture);

// ---- The file ------------------------------------------------------------------------------
// The file's text: "100", the command count, then per command its kind and the ten values
// in fixed notation, each line ended by CR LF.
std::vector<char> Model_FileText(const Model3D* model);
// Replaces the model with the commands of a file's text (after Model_Clear). False, with the
// model left empty, when the text does not begin with the line "100", has fewer command lines
// than its count, a command line of fewer than eleven numbers, or a number its field cannot
// hold. Line ends are CR, LF or NUL; empty lines are skipped.
bool Model_LoadText(Model3D* model, const uint8_t* data, int64_t size);
// Writes the file through the save area's whole-file writer (a failure is logged there).
bool Model_Save(const Model3D* model, const char* name);
