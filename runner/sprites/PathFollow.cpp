// Instances following paths: starting one, and the per-step move along it with the path's
// speed factors, the instance's path scale and orientation, and the end actions. Arithmetic is
// in single precision.
#include <cmath>

#include "core/Instance.h"
#include "sprites/Path.h"

namespace {
namespace KW_LOCAL {

constexpr double PI_SINGLE = 3.1415927410125732;

constexpr int32_t PATH_END_STOP = 0;
constexpr int32_t PATH_END_RESTART = 1;
constexpr int32_t PATH_END_CONTINUE = 2;
constexpr int32_t PATH_END_REVERSE = 3;

// A path the instance can move along: it exists and has a length.
PathResource* Followable(int32_t index) {
    PathResource* path = index >= 0 ? Path_Get(index) : nullptr;
    return path != nullptr && path->GetLength() > 0.0f ? path : nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

void CInstance::StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction) {
    m_PathIndex = path;
    if (path < 0) return;
    PathResource* resource = KW_LOCAL::Followable(path);
    if (resource == nullptr) {
        m_PathIndex = -1;
        return;
    }
    m_PathSpeed = speed;
    m_PathPosition = m_PathPositionPrevious = speed >= 0.0f ? 0.0f : 1.0f;
    m_PathScale = scale;
    if (scale < 0.0f) {
        m_PathIndex = -1;
        return;
    }
    m_PathOrientation = orientation;
    m_PathEndAction = endAction;
    if (relative) {
        m_PathOriginX = m_X;
        m_PathOriginY = m_Y;
        return;
    }
    const float at = speed >= 0.0f ? 0.0f : 1.0f;
    SetPosition(resource->GetX(at), resource->GetY(at));
    m_PathOriginX = resource->GetX(0.0f);
    m_PathOriginY = resource->GetY(0.0f);
}

bool CInstance::AdvancePath() {
    using namespace KW_LOCAL;
    PathResource* path = Followable(m_PathIndex);
    if (path == nullptr) return false;
    const float length = path->GetLength();
    const float pointSpeed = path->GetSpeed(m_PathPosition);
    const float p = m_PathPosition + m_PathSpeed * (pointSpeed / (m_PathScale * 100.0f)) / length;
    m_PathPosition = p;

    const float a = static_cast<float>(static_cast<double>(m_PathOrientation) * PI_SINGLE / 180.0);
    const float cosA = std::cos(a), sinA = std::sin(a);
    const float x0 = path->GetX(0.0f), y0 = path->GetY(0.0f);

    bool ended = false;
    // A paused instance (path speed 0) standing at an end stays there whatever it is to do at
    // that end; only an end action that is none of them ends its path.
    const bool paused = m_PathSpeed == 0.0f;
    const bool knownEndAction = m_PathEndAction >= PATH_END_STOP && m_PathEndAction <= PATH_END_REVERSE;
    if ((p >= 1.0f || p <= 0.0f) && !(paused && knownEndAction)) {
        ended = !paused;
        // The start is reached also when a step lands on it exactly: a run backwards then goes
        // on from the start's side, not the end's.
        const bool atStart = p <= 0.0f;
        switch (m_PathEndAction) {
            case PATH_END_STOP:
                m_PathPosition = 1.0f;
                m_PathIndex = -1;
                break;
            case PATH_END_RESTART:
                m_PathPosition = atStart ? p + 1.0f : p - 1.0f;
                break;
            case PATH_END_CONTINUE: {
                // The origin moves by the path's end minus its start, turned and scaled.
                const float dx = path->GetX(1.0f) - x0, dy = path->GetY(1.0f) - y0;
                const float shiftX = m_PathScale * (dx * cosA + dy * sinA);
                const float shiftY = m_PathScale * (dy * cosA - dx * sinA);
                if (atStart) {
                    m_PathOriginX -= shiftX;
                    m_PathOriginY -= shiftY;
                    m_PathPosition = p + 1.0f;
                } else {
                    m_PathOriginX += shiftX;
                    m_PathOriginY += shiftY;
                    m_PathPosition = p - 1.0f;
                }
                break;
            }
            case PATH_END_REVERSE:
                if (atStart) {
                    m_PathPosition = -p;
                    m_PathSpeed = std::fabs(m_PathSpeed);
                } else {
                    m_PathPosition = 2.0f - p;
                    m_PathSpeed = -std::fabs(m_PathSpeed);
                }
                break;
            default:
                m_PathPosition = 1.0f;
                m_PathIndex = -1;
                break;
        }
    }

    float px, py, speed;
    path->GetPosition(m_PathPosition, &px, &py, &speed);
    const float rx = px - x0, ry = py - y0;
    const float nx = m_PathOriginX + m_PathScale * (rx * cosA + ry * sinA);
    const float ny = m_PathOriginY + m_PathScale * (ry * cosA - rx * sinA);

    // The move becomes the direction; speed, hspeed and vspeed end at 0 so that the step's
    // ordinary movement adds nothing. They are cleared outright: a move shorter than the
    // snapping distance leaves a speed already snapped to 0 beside an hspeed or vspeed that
    // is not, and that would carry the instance on after its path has ended.
    if (m_HSpeed != nx - m_X) {
        m_HSpeed = nx - m_X;
        UpdateDirectionFromSpeeds();
    }
    if (m_VSpeed != ny - m_Y) {
        m_VSpeed = ny - m_Y;
        UpdateDirectionFromSpeeds();
    }
    m_Speed = m_HSpeed = m_VSpeed = 0.0f;
    MarkBoundingBoxDirty();
    SetPosition(nx, ny);
    return ended;
}
