// load_spyro1_segmentation: the sectors of a Spyro 1 sky as numbers, without touching the mesh.
// Answers a new list holding, per sector in file order, a new list of eleven numbers: the
// sector's placement C, −A, −B (file units), its two sector words, and the smallest and then the
// largest x, y and z of its vertices in dome units ((X + C) / 10.24 and so on; 99999999999 and
// −99999999999 for a sector without vertices). It sets the background colour from the file and
// draws the progress square and bar as the import does. Nothing in the editor calls it.
//
// The whole file is read and checked first: a header, sector table, sector or block (vertices,
// colours, polygons) past the end of the file refuses it with "Invalid sky file", and then no
// list is made, nothing is drawn or changed and the answer is -1.
#include <array>

#include "welkinor/AppScript.h"
#include "welkinor/files/spyro/SpyroNames.h"
#include "welkinor/files/spyro/SpyroPackedWords.h"
#include "welkinor/files/spyro/SpyroScripts.h"
#include "welkinor/files/spyro/SpyroSkyFile.h"

namespace {
namespace KW_LOCAL {
using namespace app;

struct SectorValues {
    std::array<double, 11> values;
};

bool ReadSector(const SpyroSkyBytes& bytes, uint64_t o, SectorValues* values) {
    Spyro1SectorLayout sector;
    if (!SpyroSkyFile_ReadSpyro1Sector(bytes, o, &sector)) return false;
    double low[3] = {99999999999, 99999999999, 99999999999};
    double high[3] = {-99999999999, -99999999999, -99999999999};
    for (uint64_t i = 0; i < sector.vertexCount; ++i) {
        const SpyroFields xyz = SpyroWord_PositionAt(bytes, sector.vertices + 4 * i);
        const double position[3] = {static_cast<double>(xyz[0] + sector.c) / 10.24,
                                    static_cast<double>(xyz[1] - sector.a) / 10.24,
                                    static_cast<double>(xyz[2] - sector.b) / 10.24};
        for (int axis = 0; axis < 3; ++axis) {
            if (Lt(position[axis], low[axis])) low[axis] = position[axis];
            if (Gt(position[axis], high[axis])) high[axis] = position[axis];
        }
    }
    values->values = {static_cast<double>(sector.c), static_cast<double>(-sector.a), static_cast<double>(-sector.b),
                      static_cast<double>(bytes.U32(o)), static_cast<double>(bytes.U32(o + 4)),
                      low[0], low[1], low[2], high[0], high[1], high[2]};
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_load_spyro1_segmentation(CInstance* self, CInstance* other, DynValue* result, int argc,
                                              DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_load_spyro1_segmentation", 1);
    CompiledLocal call;
    trace.line = 1;
    SpyroSkyHeader header;
    std::vector<KW_LOCAL::SectorValues> sectors;
    const bool sound = SpyroSkyFile_ReadSectors(SpyroTextArgument(argc, args, 0), &header, &sectors, KW_LOCAL::ReadSector);
    if (!sound) {
        SpyroRefuseFile(self, other);
        return ReturnReal(result, -1);
    }

    trace.line = 8;
    SpyroSetBackground(self, header.Colour());
    trace.line = 13;
    Call(self, other, &call, spyrofn::draw_set_colour, 16777215);
    Call(self, other, &call, spyrofn::draw_rectangle, 0, 0, 300, 300, 0);
    Call(self, other, &call, spyrofn::draw_set_colour, 0);
    trace.line = 16;
    const double list = CallReal(self, other, &call, spyrofn::ds_list_create);
    const double count = static_cast<double>(sectors.size());
    for (size_t j = 0; j < sectors.size(); ++j) {
        trace.line = 18;
        Call(self, other, &call, spyrofn::draw_rectangle, 0, 140, static_cast<double>(j) * 300 / count, 160, 0);
        trace.line = 19;
        const double sector = CallReal(self, other, &call, spyrofn::ds_list_create);
        Call(self, other, &call, spyrofn::ds_list_add, list, sector);
        trace.line = 22;
        const std::array<double, 11>& v = sectors[j].values;
        Call(self, other, &call, spyrofn::ds_list_add, sector, v[0], v[1], v[2]);
        Call(self, other, &call, spyrofn::ds_list_add, sector, v[3], v[4]);
        Call(self, other, &call, spyrofn::ds_list_add, sector, v[5], v[6], v[7], v[8], v[9], v[10]);
    }
    trace.line = 40;
    return ReturnReal(result, list);
}
