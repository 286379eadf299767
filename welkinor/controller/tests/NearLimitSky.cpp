/*
 * Builds a triangulated sphere in memory and writes it out as project text, padded with extra
 * edges towards a wanted total. Vertices come first, since triangles name them by index; a map of
 * directed sides then finds each triangle's neighbours and settles which triangle writes an edge.
 * Edge rows are gathered apart from the main text because their count, which goes before them, is
 * known only at the end.
 */
#include "welkinor/controller/tests/NearLimitSky.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

NearLimitSky NearLimitSky_Build(int bands, int columns, int64_t totalEdges) {
    std::vector<std::array<double, 3>> vertices;
    vertices.push_back({0, 0, 100});
    for (int r = 1; r < bands; ++r) {
        // Ring 1 is the one next to the north pole, as z takes the negated sine. Vertex c of ring
        // r gets index (r - 1) * columns + 1 + c, which the triangles rely on.
        const double latitude = (-90 + 180.0 * r / bands) * M_PI / 180;
        for (int c = 0; c < columns; ++c) {
            const double longitude = 360.0 * c / columns * M_PI / 180;
            vertices.push_back({100 * std::cos(latitude) * std::cos(longitude),
                                -100 * std::cos(latitude) * std::sin(longitude), -100 * std::sin(latitude)});
        }
    }
    vertices.push_back({0, 0, -100});

    // Corners running anticlockwise seen from the centre, as the starting dome's do.
    std::vector<std::array<int64_t, 3>> triangles;
    const int64_t south = static_cast<int64_t>(vertices.size()) - 1;
    for (int r = 0; r < bands; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int c1 = (c + 1) % columns;
            // `above` is negative in the first band and `below` starts no ring in the last, so the
            // pole branches leave them out.
            const int64_t above = static_cast<int64_t>(r - 1) * columns + 1, below = static_cast<int64_t>(r) * columns + 1;
            if (r == 0) {
                triangles.push_back({0, 1 + c, 1 + c1});
            } else if (r == bands - 1) {
                triangles.push_back({south, above + c1, above + c});
            } else {
                triangles.push_back({above + c, below + c, above + c1});
                triangles.push_back({below + c, below + c1, above + c1});
            }
        }
    }

    // The neighbour across side k (corner k to corner k + 1) runs that side the other way; each
    // side's edge is listed once, from the first triangle that has it.
    std::map<std::pair<int64_t, int64_t>, int64_t> sideOwner;
    for (size_t t = 0; t < triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k) sideOwner[{triangles[t][k], triangles[t][(k + 1) % 3]}] = static_cast<int64_t>(t);
    }
    std::string edgeText, triangleText;
    int64_t edges = 0;
    for (size_t t = 0; t < triangles.size(); ++t) {
        std::string links;
        for (int k = 0; k < 3; ++k) {
            const int64_t a = triangles[t][k], b = triangles[t][(k + 1) % 3];
            const auto across = sideOwner.find({b, a});
            const int64_t n = across == sideOwner.end() ? -1 : across->second;
            links += " " + std::to_string(n);
            // Two triangles sharing a side find each other, so only the lower-numbered one writes
            // the edge.
            if (n == -1 || n > static_cast<int64_t>(t)) {
                edgeText += " " + std::to_string(a) + " " + std::to_string(b);
                ++edges;
            }
        }
        triangleText += " " + std::to_string(triangles[t][0]) + " " + std::to_string(triangles[t][1]) + " " +
                        std::to_string(triangles[t][2]) + links;
    }

    // Vertices 1 to `columns` already have edges to the pole, so free ones start in the second
    // ring. With 209 columns and a total of 67,107, the 67,089 sides leave 18, to vertices 210 to
    // 227. A total below the sides' own count removes nothing.
    for (int64_t below = 1 + columns; edges < totalEdges && below < south; ++below) {
        edgeText += " 0 " + std::to_string(below);
        ++edges;
    }

    NearLimitSky sky;
    sky.vertices = static_cast<int64_t>(vertices.size());
    sky.edges = edges;
    sky.triangles = static_cast<int64_t>(triangles.size());
    char number[64];
    std::string& text = sky.project;
    text = "0 0 0 " + std::to_string(vertices.size());
    for (const auto& v : vertices) {
        std::snprintf(number, sizeof(number), " %.6f %.6f %.6f", v[0], v[1], v[2]);
        text += number;
        text += " 255 255 255 0 0";
    }
    text += " " + std::to_string(edges) + edgeText;
    text += " " + std::to_string(triangles.size()) + triangleText;
    text += " 0";
    for (int k = 0; k < 40; ++k) text += " 0 0 0";
    text += " 0\n";
    return sky;
}

NearLimitSky NearLimitSky_WithRoomFor(int64_t room) { return NearLimitSky_Build(108, 209, 67109 - room); }
