// Animations applied to a skeleton (keys go over to the next linearly, stepped or along a bezier
// curve; attachment and draw-order keys and the bend direction of IK keys step; event keys
// change nothing of the pose) and the animation state: tracks, looping and the mixing of one
// animation into the next.
#include <algorithm>
#include <cmath>

#include "sprites/skeleton/SkeletonRuntime.h"

namespace skel {

namespace {
namespace KW_LOCAL {

// The key at or before the time, and how far the time lies towards the next one.
bool KeyAt(const std::vector<float>& times, float time, size_t* key, float* toward) {
    if (times.empty() || time < times.front()) return false;
    size_t k = std::upper_bound(times.begin(), times.end(), time) - times.begin() - 1;
    *key = k;
    *toward = 0.0f;
    if (k + 1 < times.size()) {
        const float span = times[k + 1] - times[k];
        *toward = span > 0.0f ? (time - times[k]) / span : 0.0f;
    }
    return true;
}

// One coordinate of the bezier from 0 to 1 with the inner control values c1 and c2, at s.
float Bezier(float c1, float c2, float s) {
    const float r = 1.0f - s;
    return 3.0f * r * r * s * c1 + 3.0f * r * s * s * c2 + s * s * s;
}

// The curve's y where its x is `x`. The x control values lie in 0..1 (the reader clamps them),
// so x grows with the curve parameter and halving the parameter's interval finds it.
float BezierAt(const float* c, float x) {
    float low = 0.0f, high = 1.0f;
    for (int i = 0; i < 24; ++i) {
        const float mid = (low + high) * 0.5f;
        (Bezier(c[0], c[2], mid) < x ? low : high) = mid;
    }
    return Bezier(c[1], c[3], (low + high) * 0.5f);
}

// The fraction of the change reached `toward` (0..1) of the way from the key to the next one.
float Eased(const Timeline& t, size_t key, float toward) {
    if (key >= t.curves.size()) return toward;
    switch (t.curves[key]) {
        case CurveType::Stepped: return 0.0f;
        case CurveType::Bezier: return key * 4 + 3 < t.bezier.size() ? BezierAt(&t.bezier[key * 4], toward) : toward;
        default: return toward;
    }
}

// Value v (of `width` per key) at the time.
float Value(const Timeline& t, size_t key, float toward, size_t width, size_t v, bool angle) {
    const float a = t.values[key * width + v];
    if (key + 1 >= t.times.size()) return a;
    const float b = t.values[(key + 1) * width + v];
    return a + (angle ? Wrap180(b - a) : b - a) * Eased(t, key, toward);
}

// Value i of a deform key: its offset, none outside the values the key gives.
float DeformOffset(const Timeline& t, size_t key, size_t i) {
    const size_t start = static_cast<size_t>(t.deformStarts[key]);
    const std::vector<float>& offsets = t.deforms[key];
    return i >= start && i - start < offsets.size() ? offsets[i - start] : 0.0f;
}

// The mesh's values at the time into the slot's deform, mixed in by alpha from what the slot
// held (its setup values when it held none for this mesh).
void ApplyDeform(const Timeline& t, size_t key, float toward, float alpha, Slot* slot) {
    const Attachment& mesh = *t.attachment;
    const std::vector<float>* setup = mesh.type == AttachmentType::Mesh ? &mesh.vertices : nullptr;
    const size_t n = mesh.DeformLength();
    if (slot->deformed != &mesh || slot->deform.size() != n) {
        slot->deformed = &mesh;
        if (setup != nullptr)
            slot->deform = *setup;
        else
            slot->deform.assign(n, 0.0f);
    }
    const bool between = key + 1 < t.times.size();
    const float eased = between ? Eased(t, key, toward) : 0.0f;
    for (size_t i = 0; i < n; ++i) {
        float v = DeformOffset(t, key, i);
        if (between) v += (DeformOffset(t, key + 1, i) - v) * eased;
        if (setup != nullptr) v += (*setup)[i];
        float& held = slot->deform[i];
        held = alpha >= 1.0f ? v : held + (v - held) * alpha;
    }
}

}  // namespace KW_LOCAL
}  // namespace

int32_t Animation_FrameCount(float speed, float duration) { return WholeNumber(speed * duration + 0.5f); }

void Animation_Apply(const Animation& animation, Skeleton* skeleton, float time, bool loop, float alpha) {
    using namespace KW_LOCAL;
    if (loop && animation.duration > 0.0f) time = std::fmod(time, animation.duration);
    for (const Timeline& t : animation.timelines) {
        size_t key = 0;
        float toward = 0.0f;
        if (!KeyAt(t.times, time, &key, &toward)) continue;
        if (t.type == TimelineType::Attachment) {
            Slot& slot = skeleton->slots[static_cast<size_t>(t.index)];
            const std::string& name = t.names[key];
            slot.SetAttachment(name.empty() ? nullptr : skeleton->GetAttachment(t.index, name));
            continue;
        }
        if (t.type == TimelineType::Event) continue;
        if (t.type == TimelineType::Deform) {
            Slot& slot = skeleton->slots[static_cast<size_t>(t.index)];
            if (slot.attachment == t.attachment) ApplyDeform(t, key, toward, alpha, &slot);
            continue;
        }
        if (t.type == TimelineType::DrawOrder) {
            const std::vector<int32_t>& order = t.drawOrders[key];
            if (order.size() == skeleton->drawOrder.size()) skeleton->drawOrder = order;
            continue;
        }
        if (t.type == TimelineType::IkConstraint) {
            // The mix goes over to the next key's; the bend direction holds until the next key.
            IkConstraint& constraint = skeleton->ikConstraints[static_cast<size_t>(t.index)];
            constraint.mix += (Value(t, key, toward, 2, 0, false) - constraint.mix) * alpha;
            constraint.bendDirection = t.values[key * 2 + 1] < 0.0f ? -1 : 1;
            continue;
        }
        if (t.type == TimelineType::Colour) {
            Slot& slot = skeleton->slots[static_cast<size_t>(t.index)];
            float* channels[4] = {&slot.r, &slot.g, &slot.b, &slot.a};
            for (size_t c = 0; c < 4; ++c) *channels[c] += (Value(t, key, toward, 4, c, false) - *channels[c]) * alpha;
            continue;
        }
        Bone& bone = skeleton->bones[static_cast<size_t>(t.index)];
        switch (t.type) {
            case TimelineType::Rotate:
                bone.rotation += Wrap180(bone.data->rotation + Value(t, key, toward, 1, 0, true) - bone.rotation) * alpha;
                break;
            case TimelineType::Translate:
                bone.x += (bone.data->x + Value(t, key, toward, 2, 0, false) - bone.x) * alpha;
                bone.y += (bone.data->y + Value(t, key, toward, 2, 1, false) - bone.y) * alpha;
                break;
            case TimelineType::Scale:
                bone.scaleX += (bone.data->scaleX * Value(t, key, toward, 2, 0, false) - bone.scaleX) * alpha;
                bone.scaleY += (bone.data->scaleY * Value(t, key, toward, 2, 1, false) - bone.scaleY) * alpha;
                break;
            default: break;
        }
    }
}

void AnimationState::SetAnimation(int32_t track, const Animation* animation, bool loop) {
    if (track < 0) return;
    if (animation == nullptr) {
        tracks.erase(track);
        return;
    }
    TrackEntry& e = tracks[track];
    TrackEntry next;
    next.animation = animation;
    next.loop = loop;
    if (e.animation != nullptr) {
        const auto mix = mixes.find({e.animation->name, animation->name});
        next.mixDuration = mix != mixes.end() ? mix->second : defaultMix;
        if (next.mixDuration > 0.0f) {
            next.previous = e.animation;
            next.previousTime = e.time;
            next.previousLoop = e.loop;
        }
    }
    e = next;
}

void AnimationState::ClearTrack(int32_t track) { tracks.erase(track); }

const Animation* AnimationState::Current(int32_t track) const {
    const auto e = tracks.find(track);
    return e != tracks.end() ? e->second.animation : nullptr;
}

void AnimationState::Update(float delta) {
    for (auto& numbered : tracks) {
        TrackEntry& e = numbered.second;
        if (e.animation == nullptr) continue;
        e.time += delta;
        if (e.previous == nullptr) continue;
        e.previousTime += delta;
        e.mixTime += delta;
        if (e.mixTime >= e.mixDuration) e.previous = nullptr;
    }
}

void AnimationState::Apply(Skeleton* skeleton) const {
    for (const auto& numbered : tracks) {
        const TrackEntry& e = numbered.second;
        if (e.animation == nullptr) continue;
        if (e.previous != nullptr && e.mixDuration > 0.0f) {
            Animation_Apply(*e.previous, skeleton, e.previousTime, e.previousLoop, 1.0f);
            Animation_Apply(*e.animation, skeleton, e.time, e.loop, std::min(1.0f, e.mixTime / e.mixDuration));
        } else {
            Animation_Apply(*e.animation, skeleton, e.time, e.loop, 1.0f);
        }
    }
}

}  // namespace skel
