// The 3-D drawing tests: the graphics started on a 64 x 48 back buffer cleared black, the 3-D
// family registered, and built-ins called by name through the registry as compiled code calls
// them. Errors are collected; a fatal one ends the call.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Graphics2DFixture.h"
#include "core/DynValue.h"

// An argument of a call: a real, a string, an array of reals or undefined.
struct A {
    enum Kind { Real, Text, Array, Undefined } kind;
    double real = 0.0;
    std::string text;
    std::vector<double> array;
    A(double d) : kind(Real), real(d) {}
    A(int i) : kind(Real), real(i) {}
    A(const char* t) : kind(Text), text(t) {}
    A(std::vector<double> values) : kind(Array), array(std::move(values)) {}
    static A None() {
        A a(0.0);
        a.kind = Undefined;
        return a;
    }
};

// What a call left in its result.
struct Outcome {
    uint32_t kind = VALUE_UNDEFINED;
    double real = 0.0;
    std::vector<double> array;   // the first row of an array result
    bool fatal = false;          // the call ended in a fatal error
    bool leftAsGiven = false;    // no result was set: it is as the call started it
};

struct Reported {
    std::string message;
    bool fatal;
    bool operator==(const Reported&) const = default;
};

// Script colours.
constexpr double kRed = 255.0;
constexpr double kBlue = 16711680.0;
constexpr double kWhite = 16777215.0;
constexpr double kGrey = 8421504.0;

class D3DTest : public Graphics2DTest {
protected:
    void SetUp() override;
    void TearDown() override;

    Outcome Call(const char* name, const std::vector<A>& args = {});
    double CallReal(const char* name, const std::vector<A>& args = {}) { return Call(name, args).real; }
    // The errors reported since the last call to Errors().
    std::vector<Reported> Errors();

    // 3-D mode with an orthographic projection of the screen: x right, y down, in pixels.
    void Start3D();
    // A triangle list through d3d_vertex (the draw colour).
    void Triangle(double x1, double y1, double x2, double y2, double x3, double y3);

public:
    static std::vector<Reported> s_Errors;
};
