/*
 * Decodes the bytes of a sky file into a plain mesh that the import tests use as the expected
 * result. Header reads the background and the sector offsets; each sector then yields vertices,
 * colours and polygons in that order, because polygons refer to the other two by number. FindOrAdd
 * merges equal positions across all sectors, and a redirect table turns a sector's vertex numbers
 * into model numbers before Emit stores the triangle. Vertex and triangle order are part of the
 * result, since the tests compare by index.
 */
#include "welkinor/files/spyro/tests/SpyroReference.h"

#include <cmath>

namespace {
namespace KW_LOCAL {

// A buffer with a read position, as the scripts read the file.
struct Buffer {
    // Held by reference, so the file bytes must outlive the buffer.
    const SpyroFileBytes& bytes;
    size_t position = 0;
    void Seek(size_t p) { position = p; }
    int U8() { return bytes[position++]; }
    int U16() {
        // Read in its own statement because C++ does not fix which operand of | is evaluated
        // first.
        const int lo = U8();
        return lo | U8() << 8;
    }
    int I16() {
        const int v = U16();
        // Two's complement by hand: 65530 becomes -6.
        return v >= 32768 ? v - 65536 : v;
    }
    long long U32() {
        // Widened before the shift, so values above 2147483647 such as 4000000000 stay positive.
        const long long lo = U16();
        return lo | static_cast<long long>(U16()) << 16;
    }
};

// Taken as a little-endian word, Z is the low 10 bits, Y the next 11 and X the top 11. Bytes 0, 0,
// 0, 128 give X = 128 << 3 = 1024.
std::array<int, 3> Xyz(int b0, int b1, int b2, int b3) {
    return {(b2 >> 5) | (b3 << 3), (b1 >> 2) | ((b2 & 31) << 6), b0 | ((b1 & 3) << 8)};
}
// Three 10-bit numbers starting at bit 2; the lowest two bits are ignored. Bytes 0, 16, 128, 0
// give 0, 1, 2.
std::array<int, 3> Indices(int b0, int b1, int b2, int b3) {
    return {(b0 >> 2) | ((b1 & 15) << 6), (b1 >> 4) | ((b2 & 63) << 4), (b2 >> 6) | (b3 << 2)};
}

// The first model vertex at the position, in index order, or a new white one.
int FindOrAdd(SpyroReferenceMesh* mesh, double x, double y, double z) {
    for (size_t j = 0; j < mesh->positions.size(); ++j) {
        const std::array<double, 3>& p = mesh->positions[j];
        if (std::fabs(p[0] - x) < 1e-10 && std::fabs(p[1] - y) < 1e-10 && std::fabs(p[2] - z) < 1e-10) {
            return static_cast<int>(j);
        }
    }
    mesh->positions.push_back({x, y, z});
    mesh->colours.push_back(16777215);
    return static_cast<int>(mesh->positions.size()) - 1;
}

// triangle_normal(p0, p1, p2) · p0 below -1e-10 stores (g0, g2, g1); corners coloured in order.
void Emit(SpyroReferenceMesh* mesh, int g0, int g1, int g2, double c0, double c1, double c2) {
    const std::array<double, 3>& p0 = mesh->positions[g0];
    const std::array<double, 3>& p1 = mesh->positions[g1];
    const std::array<double, 3>& p2 = mesh->positions[g2];
    // The normal is (p2 - p0) x (p1 - p0). For (0, 0, h), (a, 0, h), (0, a, h) with a and h
    // positive it is (0, 0, -1), so d = -h and the last two corners are swapped.
    const double u[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const double v[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A triangle without area has no direction, so (1, 0, 0) is used and the sign of p0's x
    // decides the order.
    if (length <= 1e-10) {
        n[0] = 1;
        n[1] = n[2] = 0;
    } else {
        for (double& c : n) c /= length;
    }
    const double d = n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2];
    if (d < -1e-10) {
        mesh->triangles.push_back({g0, g2, g1});
    } else {
        mesh->triangles.push_back({g0, g1, g2});
    }
    // Colours follow the order read, not the order stored. A later triangle overwrites the colour
    // of a vertex it shares.
    mesh->colours[g0] = c0;
    mesh->colours[g1] = c1;
    mesh->colours[g2] = c2;
}

std::vector<long long> Header(Buffer* b, SpyroReferenceMesh* mesh) {
    b->U32();
    const int red = b->U8(), green = b->U8(), blue = b->U8();
    b->U8();
    // Red is the lowest byte: 10, 20, 30 give 10 + 5120 + 1966080 = 1971210.
    mesh->background = red + green * 256 + blue * 65536;
    const long long n = b->U32();
    std::vector<long long> offsets;
    for (long long s = 0; s < n; ++s) offsets.push_back(b->U32());
    return offsets;
}

}  // namespace KW_LOCAL
}  // namespace

SpyroReferenceMesh SpyroReference_Spyro1(const SpyroFileBytes& file) {
    using namespace KW_LOCAL;
    SpyroReferenceMesh mesh;
    Buffer b{file};
    // The vertex count is 16 bits wide, so 65536 entries hold any sector. The table is not reset
    // between sectors.
    std::vector<int> redirect(65536, -1);
    for (long long o : Header(&b, &mesh)) {
        b.Seek(o + 8);
        // The order of the names is the order in the file, as declarators are evaluated left to
        // right.
        const int a = b.I16(), bb = b.I16(), v = b.U16(), c = b.I16(), p = b.U16(), k = b.U16();
        b.Seek(o + 24);
        for (int i = 0; i < v; ++i) {
            const int b0 = b.U8(), b1 = b.U8(), b2 = b.U8(), b3 = b.U8();
            const std::array<int, 3> xyz = Xyz(b0, b1, b2, b3);
            redirect[i] = FindOrAdd(&mesh, (xyz[0] + c) / 10.24, (xyz[1] - a) / 10.24, (xyz[2] - bb) / 10.24);
        }
        b.Seek(o + 24 + 4 * v);
        std::vector<double> colours;
        for (int j = 0; j < k; ++j) {
            const int red = b.U8(), green = b.U8(), blue = b.U8();
            b.U8();
            colours.push_back(red + green * 256 + blue * 65536);
        }
        b.Seek(o + 24 + 4 * v + 4 * k);
        for (int n = 0; n < p; ++n) {
            int w[8];
            for (int& byte : w) byte = b.U8();
            const std::array<int, 3> corner = Indices(w[0], w[1], w[2], w[3]);
            const std::array<int, 3> colour = Indices(w[4], w[5], w[6], w[7]);
            Emit(&mesh, redirect[corner[0]], redirect[corner[1]], redirect[corner[2]], colours[colour[0]],
                 colours[colour[1]], colours[colour[2]]);
        }
    }
    return mesh;
}

SpyroReferenceMesh SpyroReference_Spyro2(const SpyroFileBytes& file) {
    using namespace KW_LOCAL;
    SpyroReferenceMesh mesh;
    Buffer b{file};
    std::vector<int> redirect(256, -1);
    for (long long o : Header(&b, &mesh)) {
        const long long h = o + 8;
        b.Seek(h);
        const int dy = b.I16(), dz = b.I16(), v = b.U8(), c = b.U8(), dx = b.I16();
        b.U16();
        const int p = b.U16();
        b.Seek(h + 12);
        for (int i = 0; i < v; ++i) {
            const int b0 = b.U8(), b1 = b.U8(), b2 = b.U8(), b3 = b.U8();
            const std::array<int, 3> xyz = Xyz(b0, b1, b2, b3);
            // Written as / 1024 * 100, not / 10.24 as for Spyro 1: the two can differ in the last
            // bit, and the tests compare exactly.
            redirect[i] = FindOrAdd(&mesh, ((xyz[0] + dx) / 1024.0) * 100, ((xyz[1] - dy) / 1024.0) * 100,
                                    ((xyz[2] - dz) / 1024.0) * 100);
        }
        b.Seek(h + 12 + 4 * v);
        std::vector<double> colours;
        for (int j = 0; j < c; ++j) {
            const int red = b.U8(), green = b.U8(), blue = b.U8();
            b.U8();
            colours.push_back(red + green * 256 + blue * 65536);
        }
        int r = p;
        size_t word = b.position;
        // The polygon words take p bytes and the stream starts right after them. With p = 11 the
        // loop reads two words and leaves three bytes unread.
        size_t stream = word + p;
        auto emit = [&](int x, int y, int z, int kx, int ky, int kz) {
            Emit(&mesh, redirect[x], redirect[y], redirect[z], colours[kx], colours[ky], colours[kz]);
        };
        while (r > 3) {
            r -= 4;
            b.Seek(word);
            const int b0 = b.U8(), b1 = b.U8(), b2 = b.U8(), b3 = b.U8();
            word += 4;
            // Three 7-bit colour numbers; the low three bits of b0 give the count e of further
            // strip vertices, 0 to 7.
            int ka = (b0 >> 3) | ((b1 << 5) & 96), kb = (b1 >> 2) | ((b2 << 6) & 64), kc = b2 >> 1;
            int va = b3;
            const int e = b0 & 7;
            // Words and stream advance separately, so the buffer jumps between the two saved
            // positions for each polygon.
            b.Seek(stream);
            int vb = b.U8(), vc = b.U8();
            stream += 2;
            emit(va, vb, vc, ka, kb, kc);
            for (int n = 0; n < e; ++n) {
                const int vd = b.U8(), colourByte = b.U8();
                stream += 2;
                vc = vd;
                kc = colourByte & 127;
                emit(va, vb, vc, ka, kb, kc);
                // After (0, 1, 2) and new vertex 3, the flag moves corner 0 into second place, so
                // vertex 4 makes (3, 0, 4); without it the result is (3, 1, 4). This must happen
                // before va takes the new vertex, or the old first corner would be lost.
                if (colourByte & 128) {
                    vb = va;
                    kb = ka;
                }
                va = vc;
                ka = kc;
            }
        }
    }
    return mesh;
}
