#include "welkinor/files/SkyProjectFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/DynValue.h"
#include "storage/FileFunctions.h"

namespace {
namespace KW_LOCAL {

// The rows a two-dimensional array can have: element [row, column] is kept at the packed index
// row × 32000 + column, which must fit in 32 bits.
constexpr size_t kMaxRows = static_cast<size_t>(INT32_MAX / ARRAY_ROW_STRIDE) + 1;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsWhole(double x) { return std::isfinite(x) && std::trunc(x) == x; }

// A number as the messages show it: whole numbers in full, others with up to 15 digits.
std::string Shown(double x) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.15g", x);
    return text;
}

// The file's values in order, up to its end or up to the first text that is not a number.
struct Values {
    std::vector<double> list;
    bool stoppedAtText = false;  // a text that is not a number follows the last value
    bool stoppedAtHuge = false;  // a number too large for a real follows the last value
};

Values Tokenise(const uint8_t* data, size_t size) {
    static const uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
    const size_t start = size >= 3 && std::memcmp(data, kByteOrderMark, 3) == 0 ? 3 : 0;
    // The number reader wants a terminated text; a zero byte inside the file stays a non-number.
    const std::string text = size > start ? std::string(reinterpret_cast<const char*>(data) + start, size - start) : "";
    const char* p = text.c_str();
    const char* end = p + text.size();
    Values values;
    values.list.reserve(text.size() / 8);
    for (;;) {
        while (p < end && IsSpace(*p)) ++p;
        if (p == end) return values;
        const char* after = p;
        const double x = Text_ParseDecimal(p, &after);
        if (after == p) {
            values.stoppedAtText = true;
            return values;
        }
        if (!std::isfinite(x)) {
            values.stoppedAtHuge = true;
            return values;
        }
        values.list.push_back(x);
        p = after;
    }
}

// Takes the values in file order and words the first fault it meets. Value numbers in the
// messages count from 1.
class Reader {
public:
    explicit Reader(const Values& values) : m_Values(values) {}

    const std::string& Fault() const { return m_Fault; }

    // The next value; false (with the fault) when the file has none there.
    bool Take(double* x) {
        if (m_Next < m_Values.list.size()) {
            *x = m_Values.list[m_Next++];
            return true;
        }
        return Missing();
    }

    // A colour: blue, green and red.
    bool Colour(double* colour) {
        double b = 0, g = 0, r = 0;
        if (!Take(&b) || !Take(&g) || !Take(&r)) return false;
        *colour = SkyProjectFile_Colour(b, g, r);
        return true;
    }

    // A count of records of `size` values each: whole, not negative, within `maxRecords` and
    // within the values that follow it.
    bool Count(const char* what, size_t size, size_t maxRecords, size_t* count) {
        double n = 0;
        if (!Take(&n)) return false;
        const std::string head = std::string("the number of ") + what + " (value " + std::to_string(m_Next) +
                                 ") is " + Shown(n);
        if (n < 0) return Fail(head + ", which is negative");
        if (!IsWhole(n)) return Fail(head + ", which is not a whole number");
        if (n > static_cast<double>(maxRecords)) {
            return Fail(head + ", more than the " + std::to_string(maxRecords) + " an array can hold");
        }
        const size_t left = m_Values.list.size() - m_Next;
        if (n > static_cast<double>(left / size)) {
            // The records would run into the end of the file or into a text that is no value.
            if (m_Values.stoppedAtText || m_Values.stoppedAtHuge) {
                m_Next = m_Values.list.size();
                return Missing();
            }
            return Fail(head + ", but only " + std::to_string(left) + " values follow");
        }
        *count = static_cast<size_t>(n);
        return true;
    }

    // A vertex number: whole and one of the file's `vertices` vertices.
    bool Vertex(const std::string& what, size_t vertices, double* v) {
        if (!Take(v)) return false;
        if (IsWhole(*v) && *v >= 0 && *v < static_cast<double>(vertices)) return true;
        if (vertices == 0) return Fail(Head(what, *v) + ", but the file has no vertices");
        return Fail(Head(what, *v) + ", which is not a vertex number from 0 to " + std::to_string(vertices - 1));
    }

    // A neighbour link: whole and -1 (no neighbour) or above. Links at or past the triangle count
    // are kept; the editor's error solving repairs them.
    bool Link(const std::string& what, double* t) {
        if (!Take(t)) return false;
        if (IsWhole(*t) && *t >= -1) return true;
        return Fail(Head(what, *t) + (IsWhole(*t) ? ", which is below -1" : ", which is not a whole number"));
    }

    // A layer: a whole number from 0 to 5.
    bool Layer(const std::string& what, double* layer) {
        if (!Take(layer)) return false;
        if (IsWhole(*layer) && *layer >= SKY_MIN_LAYER && *layer <= SKY_MAX_LAYER) return true;
        return Fail(Head(what, *layer) + ", which is not a whole number from 0 to 5");
    }

private:
    std::string Head(const std::string& what, double x) const {
        return what + " (value " + std::to_string(m_Next) + ") is " + Shown(x);
    }
    bool Fail(std::string fault) {
        m_Fault = std::move(fault);
        return false;
    }
    bool Missing() {
        const std::string at = std::to_string(m_Values.list.size() + 1);
        if (m_Values.stoppedAtText) return Fail("value " + at + " is not a number");
        if (m_Values.stoppedAtHuge) return Fail("value " + at + " is too large");
        return Fail("the file ends before value " + at);
    }

    const Values& m_Values;
    size_t m_Next = 0;
    std::string m_Fault;
};

std::string Numbered(const char* what, size_t i) { return std::string(what) + " " + std::to_string(i); }

bool ReadVertices(Reader& in, SkyProjectContent* c) {
    size_t n = 0;
    if (!in.Count("vertices", 8, SIZE_MAX, &n)) return false;
    c->vertices.resize(n);
    for (size_t i = 0; i < n; ++i) {
        SkyProjectContent::Vertex& v = c->vertices[i];
        if (!in.Take(&v.x) || !in.Take(&v.y) || !in.Take(&v.z) || !in.Colour(&v.color) || !in.Take(&v.group) ||
            !in.Layer("the layer of " + Numbered("vertex", i), &v.layer)) {
            return false;
        }
    }
    return true;
}

bool ReadEdges(Reader& in, SkyProjectContent* c) {
    size_t n = 0;
    if (!in.Count("edges", 2, kMaxRows, &n)) return false;
    c->edges.resize(n);
    for (size_t e = 0; e < n; ++e) {
        for (size_t k = 0; k < 2; ++k) {
            const std::string what = "end " + std::to_string(k + 1) + " of " + Numbered("edge", e);
            if (!in.Vertex(what, c->vertices.size(), &c->edges[e][k])) return false;
        }
    }
    return true;
}

bool ReadTriangles(Reader& in, SkyProjectContent* c) {
    size_t n = 0;
    if (!in.Count("triangles", 6, kMaxRows, &n)) return false;
    c->triangles.resize(n);
    for (size_t t = 0; t < n; ++t) {
        for (size_t k = 0; k < 3; ++k) {
            const std::string what = "corner " + std::to_string(k + 1) + " of " + Numbered("triangle", t);
            if (!in.Vertex(what, c->vertices.size(), &c->triangles[t][k])) return false;
        }
        for (size_t k = 0; k < 3; ++k) {
            const std::string what = "neighbour " + std::to_string(k + 1) + " of " + Numbered("triangle", t);
            if (!in.Link(what, &c->triangles[t][3 + k])) return false;
        }
    }
    return true;
}

bool ReadSelection(Reader& in, SkyProjectContent* c) {
    size_t n = 0;
    if (!in.Count("selected vertices", 1, SIZE_MAX, &n)) return false;
    c->selected.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (!in.Vertex(Numbered("selected vertex", i), c->vertices.size(), &c->selected[i])) return false;
    }
    return true;
}

bool ReadPalette(Reader& in, SkyProjectContent* c) {
    for (double& colour : c->palette) {
        if (!in.Colour(&colour)) return false;
    }
    return true;
}

bool ReadSketch(Reader& in, SkyProjectContent* c) {
    size_t n = 0;
    if (!in.Count("sketch lines", 6, SIZE_MAX, &n)) return false;
    c->sketchLines.resize(n);
    for (std::array<double, 6>& line : c->sketchLines) {
        for (double& x : line) {
            if (!in.Take(&x)) return false;
        }
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

void SkyProjectFile_AppendValue(std::string* text, double value) {
    char formatted[64];
    File_FormatRealG(formatted, sizeof(formatted), value);
    text->append(formatted);
    text->push_back(' ');
}

double SkyProjectFile_Colour(double blue, double green, double red) {
    return std::trunc(red) + std::trunc(green) * 256 + std::trunc(blue) * 65536;
}

bool SkyProjectFile_Read(const uint8_t* data, size_t size, SkyProjectContent* content, std::string* fault) {
    using namespace KW_LOCAL;
    const Values values = Tokenise(data, size);
    Reader in(values);
    const bool ok = in.Colour(&content->background) && ReadVertices(in, content) && ReadEdges(in, content) &&
                    ReadTriangles(in, content) && ReadSelection(in, content) && ReadPalette(in, content) &&
                    ReadSketch(in, content);
    if (!ok && fault) *fault = in.Fault();
    return ok;
}
