// Vector data written word by word for the tests: squares of solid colour placed by display
// objects in frames, with knobs to damage one field at a time.
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace vector_test {

struct Words {
    std::vector<uint32_t> w;
    void U(uint32_t v) { w.push_back(v); }
    void I(int32_t v) { w.push_back(static_cast<uint32_t>(v)); }
    void F(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        w.push_back(bits);
    }
    // Bytes red, green, blue, alpha.
    void Colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { U(r | (g << 8) | (b << 16) | (uint32_t(a) << 24)); }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out(w.size() * 4);
        std::memcpy(out.data(), w.data(), out.size());
        return out;
    }
};

// A square in pixels, solid or (with `gradient`) filled by a linear gradient running from its
// left edge to its right through the stops (ratio, colour word of bytes red, green, blue, alpha).
struct Square {
    float left, top, right, bottom;
    uint8_t r, g, b, a = 255;
    bool gradient = false;
    std::vector<std::pair<uint32_t, uint32_t>> stops{};
};

struct Object {
    int32_t item;
    int32_t depth;
    int32_t clipDepth = 0;
    // Colour transform: multipliers (256 = 1) and additions of red, green, blue, alpha.
    int32_t multiply[4] = {256, 256, 256, 256};
    int32_t add[4] = {0, 0, 0, 0};
};

struct VectorFile {
    int32_t version = 6;
    std::vector<Square> squares;             // one shape item each, ids 1, 2, ...
    std::vector<std::vector<Object>> frames;
    float right = 20, bottom = 20;           // timeline bounds in pixels
    // Collision masks as run-length bytes (bit 7 the value, the low 7 bits the length - 1), of
    // maskWidth × maskHeight; without masks the sprite's size is its right and bottom bounds.
    std::vector<std::vector<uint8_t>> masks;
    int32_t maskWidth = 0, maskHeight = 0;
    // Damage knobs.
    uint32_t triangleIndex = 2;              // the last index of each square's second triangle
    int32_t fillStyle = 0;
    uint32_t vertexCount = 4;

    std::vector<uint8_t> Bytes() const {
        Words o;
        if (version == 4) {
            o.U(0);
        } else {
            o.U(0x80000000u);
            o.I(version);
        }
        o.U(static_cast<uint32_t>(squares.size()));
        int32_t id = 1;
        for (const Square& s : squares) {
            o.I(1);
            o.I(id++);
            for (int i = 0; i < 4; ++i) o.F(0);
            o.U(1);           // one subshape
            o.U(1), o.U(0), o.U(1);
            if (s.gradient) {
                // Gradient space runs -16384..16384 across the square.
                const float a = 32768.0f / ((s.right - s.left) * 20);
                o.U(2), o.U(0);
                for (float f : {a, 0.0f, -16384.0f - a * s.left * 20, 0.0f, 0.0f, 0.0f}) o.F(f);
                o.U(0), o.U(0), o.U(0);
                o.U(static_cast<uint32_t>(s.stops.size()));
                for (const auto& [ratio, colour] : s.stops) o.U(ratio), o.U(colour);
            } else {
                o.U(1);
                o.Colour(s.r, s.g, s.b, s.a);
            }
            o.U(0), o.I(fillStyle), o.I(-1), o.U(vertexCount), o.U(0), o.U(2), o.U(0), o.U(0);
            if (version >= 5) o.U(0), o.U(0);
            if (version >= 6) o.U(0), o.U(0);
            const float l = s.left * 20, t = s.top * 20, r = s.right * 20, b = s.bottom * 20;
            for (float f : {l, t, r, t, r, b, l, b}) o.F(f);
            for (uint32_t i : {0u, 1u, 2u, 0u, 3u, triangleIndex}) o.U(i);
        }
        o.U(0);
        o.U(static_cast<uint32_t>(frames.size()));
        for (float f : {0.0f, right * 20, 0.0f, bottom * 20}) o.F(f);
        o.U(static_cast<uint32_t>(masks.size()));
        if (masks.empty())
            o.I(static_cast<int32_t>(right)), o.I(static_cast<int32_t>(bottom));
        else
            o.I(maskWidth), o.I(maskHeight);
        for (const std::vector<Object>& frame : frames) {
            o.U(static_cast<uint32_t>(frame.size()));
            for (int i = 0; i < 4; ++i) o.F(0);
            for (const Object& d : frame) {
                o.U(1), o.I(d.item), o.I(d.depth), o.I(d.clipDepth);
                for (int32_t m : d.multiply) o.I(m);
                for (int32_t a : d.add) o.I(a);
                for (int i = 0; i < 4; ++i) o.F(0);
                for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) o.F(f);
                o.U(0), o.U(0), o.U(0);
            }
        }
        for (const std::vector<uint8_t>& runs : masks) {
            o.U(static_cast<uint32_t>(runs.size()));
            for (size_t i = 0; i < runs.size(); i += 4) {
                uint32_t word = 0;
                for (size_t b = 0; b < 4 && i + b < runs.size(); ++b) word |= uint32_t{runs[i + b]} << (8 * b);
                o.U(word);
            }
        }
        return o.Bytes();
    }
};

}  // namespace vector_test
