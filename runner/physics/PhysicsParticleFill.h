// Where a group's particles go: the points of a square grid that its shape holds. The grid's
// lines are summed in single precision from the line at or below the shape's box, a stride
// apart; each row is searched only across the part of it the shape can reach, so that a fill
// costs what its particles cost and not what its box holds.
#pragma once
#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class ParticleFill {
public:
    // The most rows or columns a shape may span, and the most grid points a fill may try: a
    // larger group would take minutes or more memory than a game has.
    static constexpr size_t kMaxLines = size_t{1} << 20;
    static constexpr uint64_t kMaxPoints = uint64_t{1} << 24;

    // Lays the grid over the shape; false when it spans more than kMaxLines rows or columns.
    bool Plan(const b2Shape& shape, float stride);
    // How many grid points the rows' spans hold (an upper bound on the particles).
    uint64_t Points() const { return m_Points; }
    // Calls place(point) for each grid point inside the shape, row by row from the lowest, left
    // to right; stops when place answers false.
    template <typename Place> void Fill(const b2Shape& shape, Place&& place) const {
        const b2Transform identity(b2Vec2(0.0f, 0.0f), b2Rot(0.0f));
        for (size_t row = 0; row < m_Rows.size(); ++row) {
            for (uint32_t column = m_Spans[row].first; column < m_Spans[row].second; ++column) {
                const b2Vec2 point(m_Columns[column], m_Rows[row]);
                if (shape.TestPoint(identity, point) && !place(point)) return;
            }
        }
    }

private:
    std::vector<float> m_Columns, m_Rows;
    std::vector<std::pair<uint32_t, uint32_t>> m_Spans;  // per row, the columns [first, end) to try
    uint64_t m_Points = 0;
};
