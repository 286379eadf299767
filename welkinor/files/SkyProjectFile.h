// The sky project file (".welk"): plain text made only of numbers, each written as "%g" with a
// three-digit exponent and followed by one space, with no header and no line breaks. In order:
// the background colour, the vertices, the edges, the triangles, the selection, the 40 palette
// colours and the sketch lines that are not erased, each list after its count. A colour is
// three values, blue, green and red.
//
// The reader takes a whole file and checks all of it before anything is used: a file that
// ends early, holds a text where a value is due, a count that is negative, not whole, larger
// than the values that follow or than an array's rows can hold, a vertex number outside the
// file's vertices, a neighbour link below -1 or a layer outside 0 … 5 is refused with the
// fault in words. Links at or past the triangle count, repeated vertices and the like load as
// they are.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Entries of the palette.
constexpr int SKY_PALETTE_SIZE = 40;
// Layers a vertex may be on.
constexpr double SKY_MIN_LAYER = 0;
constexpr double SKY_MAX_LAYER = 5;

// A file's content as the editor takes it over: colours already rebuilt from their three values.
struct SkyProjectContent {
    struct Vertex {
        double x, y, z, color, group, layer;
    };
    double background = 0;
    std::vector<Vertex> vertices;
    std::vector<std::array<double, 2>> edges;      // the two vertex numbers
    std::vector<std::array<double, 6>> triangles;  // three vertex numbers, then the three links
    std::vector<double> selected;
    std::array<double, SKY_PALETTE_SIZE> palette{};
    std::vector<std::array<double, 6>> sketchLines;  // x1, y1, z1, x2, y2, z2
};

// Appends one value as the file writes it ("1.23e-005 ", "255 ", "-1 ").
void SkyProjectFile_AppendValue(std::string* text, double value);

// The colour the three values blue, green, red stand for: each cut toward zero, then
// red + green × 256 + blue × 65536, with no clamping (a component of 256 carries over).
double SkyProjectFile_Colour(double blue, double green, double red);

// Reads a whole file (a UTF-8 byte-order mark at its start is skipped). True with the content
// filled; false with the fault in words, the content then unspecified.
bool SkyProjectFile_Read(const uint8_t* data, size_t size, SkyProjectContent* content, std::string* fault);
