// The model library under test: matrix_get answers a world matrix the test sets, and the four
// model built-ins record the commands they are given, so that a test sees exactly what a
// builder adds to its model.
#pragma once
#include <array>
#include <vector>

#include "welkinor/link/tests/LinkedApp.h"

// One model command: its kind (0 primitive begin, 1 primitive end, 8 vertex with normal and
// texture, 9 the same with colour) and its arguments as numbers, the model index first.
struct ModelCommand {
    int kind;
    std::vector<double> args;
};

// A recorded vertex, read from a kind 8 or 9 command.
struct ModelVertex {
    std::array<double, 3> position, normal;
    std::array<double, 2> uv;
    bool coloured;
    double colour, alpha;
};

class ModelTestGame : public LinkedApp {
public:
    static std::vector<ModelCommand>& Commands();

protected:
    void SetUp() override;
    void InstallBuiltins() override;

    // The world matrix matrix_get(2) answers (row after row, stored as 32-bit floats).
    static void SetWorld(const std::array<double, 16>& matrix);
    static std::array<double, 16> Identity();

    // The vertices of the recorded commands, in order.
    static std::vector<ModelVertex> Vertices();
    // The number of commands of one kind.
    static int CountKind(int kind);

    // The two globals as numbers (empty when a global holds no array).
    std::vector<double> WorldGlobal();
    std::vector<double> NormalGlobal();
};
