// The imports of the Spyro sky files transcribed from their descriptions, step for step, as an
// independent check of the scripts: the buffer reads, the search of every vertex made so far in
// index order for the first one at the new position, the triangle emission with its facing
// test and corner colours. Only sound files are given to it.
#pragma once
#include <array>
#include <vector>

#include "welkinor/files/spyro/tests/SpyroSkyBuilder.h"

struct SpyroReferenceMesh {
    double background = 0;
    std::vector<std::array<double, 3>> positions;
    std::vector<double> colours;
    std::vector<std::array<int, 3>> triangles;
};

SpyroReferenceMesh SpyroReference_Spyro1(const SpyroFileBytes& file);
SpyroReferenceMesh SpyroReference_Spyro2(const SpyroFileBytes& file);
