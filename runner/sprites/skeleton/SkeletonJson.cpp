// Skeleton JSON: "bones" (name, parent, length, x, y, rotation, scaleX, scaleY), "ik" (name,
// bones, target, bendPositive, mix, order), "slots" (name, bone, color, attachment), "skins"
// (skin → slot → attachment name → attachment), "events" (name → int, float, string) and
// "animations" (name → "bones", "slots" and "ik" timelines, "ffd" (skin → slot → mesh → keys of
// "offset" and "vertices"), "drawOrder" keys and "events" keys; a key's "curve" is "stepped" or
// the four numbers of a bezier). Objects keep the order of the text.
#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sprites/skeleton/SkeletonRuntime.h"

namespace skel {

namespace {
namespace KW_LOCAL {

// Thrown by the readers below at the first value they cannot accept. SkeletonData_Read catches it
// and hands `why` to its caller, so the readers need no error returns of their own.
struct Failure {
    // Becomes the caller's error text as it stands, so it should name the bone, slot, mesh or
    // animation concerned.
    std::string why;
};

// Accepts whole and fractional JSON numbers. A missing key, a null or a numeric string such as "5"
// gives the fallback, so callers cannot tell a wrong type from an absent value.
float Number(json_object* o, const char* key, float fallback) {
    json_object* v = nullptr;
    if (!json_object_object_get_ex(o, key, &v)) return fallback;
    if (!json_object_is_type(v, json_type_double) && !json_object_is_type(v, json_type_int)) return fallback;
    return static_cast<float>(json_object_get_double(v));
}

// Returns a copy, because the characters json-c hands out belong to the JSON tree, which is
// released at the end of the read. A value that is not a string counts as missing.
std::string Text(json_object* o, const char* key, const std::string& fallback = "") {
    json_object* v = nullptr;
    if (!json_object_object_get_ex(o, key, &v) || !json_object_is_type(v, json_type_string)) return fallback;
    return json_object_get_string(v);
}

// The returned object is borrowed from `o` and must not be released by the caller. A missing key
// and a value of another type both give null, which the readers take as "nothing listed here".
json_object* Member(json_object* o, const char* key, json_type type) {
    json_object* v = nullptr;
    if (o == nullptr || !json_object_object_get_ex(o, key, &v) || !json_object_is_type(v, type)) return nullptr;
    return v;
}

// The fallback covers a missing key only. A value that is present goes through json-c's own
// conversion, so 0 and null both read as false even where the fallback is true.
bool Flag(json_object* o, const char* key, bool fallback) {
    json_object* v = nullptr;
    if (!json_object_object_get_ex(o, key, &v)) return fallback;
    return json_object_get_boolean(v);
}

// An entry that is not a number is converted by json-c rather than dropped, so the result has one
// float per entry and later positions do not shift. A missing array gives an empty list.
std::vector<float> Floats(json_object* o, const char* key) {
    std::vector<float> out;
    json_object* a = Member(o, key, json_type_array);
    if (a == nullptr) return out;
    const size_t n = json_object_array_length(a);
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<float>(json_object_get_double(json_object_array_get_idx(a, i))));
    return out;
}

// "rrggbbaa" as four values 0..1 (white for anything else).
void Colour(const std::string& hex, float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = 1.0f;
    // The digits are checked up front because strtol would otherwise accept a sign or leading
    // spaces and stop quietly at the first bad character.
    if (hex.size() != 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return;
    // Takes two digits per channel: "ff800040" gives 1, 128/255 = 0.502, 0 and 64/255 = 0.251.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>(std::strtol(hex.substr(size_t(i) * 2, 2).c_str(), nullptr, 16)) / 255.0f;
}

// Needs the final vertex count, so it runs after the vertices are known. Its callers cap that
// count at 65536, which keeps the largest index at 65535, the most a uint16_t holds.
void ReadTriangles(json_object* o, int32_t vertexCount, Attachment* a) {
    for (float f : Floats(o, "triangles")) {
        // Written as !(f >= 0) so that NaN is refused too; the cast below would be undefined for
        // it.
        if (!(f >= 0.0f) || f >= static_cast<float>(vertexCount)) throw Failure{"triangle index outside mesh " + a->name};
        a->triangles.push_back(static_cast<uint16_t>(f));
    }
    // Three indices make one triangle, so drawing code can step through the list by threes without
    // a remainder.
    if (a->triangles.size() % 3 != 0) throw Failure{"mesh " + a->name + " has an incomplete triangle"};
}

// Turns a position within the image into a position on the atlas page. The type must be set before
// the call, since it picks the branch, and for meshes regionUVs must be filled as well.
void PlaceInRegion(const Atlas& atlas, const std::string& path, Attachment* a) {
    const AtlasRegion* region = atlas.FindRegion(path);
    if (region == nullptr) throw Failure{"Region not found: " + path};
    // Only the address is kept, so the atlas must outlive every attachment read with it.
    a->atlas = &atlas;
    a->page = region->page;
    // A turned region lies in the page a quarter counter-clockwise: the image's top edge runs up
    // the left side of the page rectangle, its left edge along the bottom. The coordinates go
    // round with it so that the image shows upright.
    const float width = region->u2 - region->u, height = region->v2 - region->v;
    // A region attachment has four fixed corners, so its coordinates are picked from the
    // rectangle's edges instead of being interpolated.
    if (a->type == AttachmentType::Region) {
        // Corners bottom left, top left, top right, bottom right.
        const float plainU[4] = {region->u, region->u, region->u2, region->u2};
        const float plainV[4] = {region->v2, region->v, region->v, region->v2};
        // Follows the corner order above: the image's top left lands at (u, v2), the page
        // rectangle's bottom left, and its top right at (u, v), the rectangle's top left.
        const float turnedU[4] = {region->u2, region->u, region->u, region->u2};
        const float turnedV[4] = {region->v2, region->v2, region->v, region->v};
        const float* u = region->rotate ? turnedU : plainU;
        const float* v = region->rotate ? turnedV : plainV;
        for (int i = 0; i < 4; ++i) a->uvs[i * 2] = u[i], a->uvs[i * 2 + 1] = v[i];
        return;
    }
    a->meshUVs.resize(a->regionUVs.size());
    // regionUVs holds pairs from 0 to 1 across and down the image. On a turned region "down" moves
    // along the page's u and "across" moves back from v2: (0, 0) gives (u, v2), (1, 0) gives (u,
    // v) and (0, 1) gives (u2, v2), the same corners as in the region branch.
    for (size_t i = 0; i + 1 < a->regionUVs.size(); i += 2) {
        const float across = a->regionUVs[i], down = a->regionUVs[i + 1];
        a->meshUVs[i] = region->rotate ? region->u + down * width : region->u + across * width;
        a->meshUVs[i + 1] = region->rotate ? region->v2 - across * height : region->v + down * height;
    }
}

// Builds one attachment from its JSON object. `key` is the name it has inside its slot; it stands
// in for a missing "name", and the name in turn stands in for a missing "path". The bones must
// already be in `data`, because skinned vertices are checked against them.
std::shared_ptr<Attachment> ReadAttachment(json_object* o, const std::string& key, const Atlas& atlas,
                                           const SkeletonData& data) {
    auto a = std::make_shared<Attachment>();
    a->name = Text(o, "name", key);
    const std::string type = Text(o, "type", "region");
    const std::string path = Text(o, "path", a->name);
    if (type == "region") {
        a->type = AttachmentType::Region;
        a->x = Number(o, "x", 0), a->y = Number(o, "y", 0), a->rotation = Number(o, "rotation", 0);
        a->scaleX = Number(o, "scaleX", 1), a->scaleY = Number(o, "scaleY", 1);
        a->width = Number(o, "width", 32), a->height = Number(o, "height", 32);
        // Comes after position, rotation, scale and size have been read, as these are what the
        // offsets can be worked out from.
        a->UpdateOffset();
        PlaceInRegion(atlas, path, a.get());
    } else if (type == "boundingbox") {
        a->type = AttachmentType::BoundingBox;
        a->vertices = Floats(o, "vertices");
        // Two values make one vertex. A bounding box has no picture, so it is not placed in the
        // atlas.
        a->vertexCount = static_cast<int32_t>(a->vertices.size() / 2);
    } else if (type == "mesh") {
        a->type = AttachmentType::Mesh;
        a->vertices = Floats(o, "vertices");
        a->regionUVs = Floats(o, "uvs");
        // Positions and uvs are both pairs, so equal lengths mean one uv pair per vertex. Later
        // code can then use one index for both.
        if (a->vertices.size() % 2 != 0 || a->regionUVs.size() != a->vertices.size())
            throw Failure{"mesh " + a->name + " has uvs unlike its vertices"};
        a->vertexCount = static_cast<int32_t>(a->vertices.size() / 2);
        // Triangle indices are stored in 16 bits, so a mesh can address no more than 65536
        // vertices.
        if (size_t(a->vertexCount) > 65536) throw Failure{"mesh " + a->name + " has too many vertices"};
        ReadTriangles(o, a->vertexCount, a.get());
        PlaceInRegion(atlas, path, a.get());
    } else if (type == "skinnedmesh" || type == "weightedmesh") {
        a->type = AttachmentType::SkinnedMesh;
        a->regionUVs = Floats(o, "uvs");
        // The vertex count comes from the uvs here, because the "vertices" list has a varying
        // number of values per vertex.
        a->vertexCount = static_cast<int32_t>(a->regionUVs.size() / 2);
        if (size_t(a->vertexCount) > 65536) throw Failure{"mesh " + a->name + " has too many vertices"};
        const std::vector<float> v = Floats(o, "vertices");
        // The list is a run of records, each a bone count followed by four values per bone: the
        // bone's index and three numbers. For example 2, 0, 5, 1, 0.5, 3, 4, 2, 0.5 appends 2, 0,
        // 3 to `bones` and 5, 1, 0.5, 4, 2, 0.5 to `weights`.
        size_t i = 0;
        for (int32_t vertex = 0; vertex < a->vertexCount; ++vertex) {
            if (i >= v.size()) throw Failure{"skinned mesh " + a->name + " is missing vertices"};
            const float count = v[i++];
            // Checks the whole record at once, so the reads of v[i++] below need no bounds test.
            // The test for NaN and the cap of 1000 come first, which keeps the cast to size_t
            // defined.
            if (!(count >= 0.0f) || count > 1000.0f || i + size_t(count) * 4 > v.size())
                throw Failure{"skinned mesh " + a->name + " is missing vertices"};
            // The count is stored in front of its bone indices, so whoever walks `bones` must read
            // it to know where the next vertex begins.
            a->bones.push_back(static_cast<int32_t>(count));
            for (int32_t k = 0; k < static_cast<int32_t>(count); ++k) {
                const float bone = v[i++];
                // These are indices into the bones in listed order, not in boneOrder.
                if (!(bone >= 0.0f) || bone >= static_cast<float>(data.bones.size()))
                    throw Failure{"skinned mesh " + a->name + " names a missing bone"};
                a->bones.push_back(static_cast<int32_t>(bone));
                // The comma operator runs the three pushes from left to right, so the values keep
                // the order of the text.
                a->weights.push_back(v[i++]), a->weights.push_back(v[i++]), a->weights.push_back(v[i++]);
            }
        }
        ReadTriangles(o, a->vertexCount, a.get());
        PlaceInRegion(atlas, path, a.get());
    } else {
        throw Failure{"Unknown attachment type: " + type};
    }
    return a;
}

// Fails when the array holds more than `limit` entries.
void Limit(json_object* array, size_t limit, const char* what) {
    if (array != nullptr && json_object_array_length(array) > limit)
        throw Failure{"The skeleton has more than " + std::to_string(limit) + " " + what};
}

// The bone order in which the bones below each bone follow it: every bone is placed after its
// parent and the bones below its elder siblings (the data lists parents before children).
void OrderBones(SkeletonData* data) {
    const size_t n = data->bones.size();
    // Each bone counts itself, so a bone without children has a subtree of 1.
    data->subtreeSize.assign(n, 1);
    // Runs backwards so that a bone's own total is complete before it is added to its parent's.
    // This relies on parents having lower indices than their children, which ReadBones enforces.
    for (size_t i = n; i-- > 0;)
        if (const int32_t parent = data->bones[i].parent; parent >= 0)
            data->subtreeSize[static_cast<size_t>(parent)] += data->subtreeSize[i];
    // orderPlace maps a bone to its place and boneOrder maps a place back to its bone; the two are
    // inverses of each other.
    data->orderPlace.assign(n, 0);
    data->boneOrder.assign(n, 0);
    std::vector<int32_t> next(n, 0);  // the next free place below each bone
    int32_t free = 0;
    // Each bone reserves as many places as its subtree holds. With bones 0, 1 (parent 0), 2
    // (parent 0) and 3 (parent 1) the sizes are 4, 2, 1, 1; bone 1 takes places 1 and 2, bone 2
    // gets place 3, bone 3 gets place 2, and boneOrder becomes 0, 1, 3, 2.
    for (size_t i = 0; i < n; ++i) {
        const int32_t parent = data->bones[i].parent;
        int32_t& place = data->orderPlace[i];
        // Several root bones are allowed; each subtree starts where the one before it ended.
        if (parent < 0) {
            place = free;
            free += data->subtreeSize[i];
        } else {
            place = next[static_cast<size_t>(parent)];
            next[static_cast<size_t>(parent)] += data->subtreeSize[i];
        }
        // The first child goes directly behind its parent, so a bone and all bones below it fill
        // the places from orderPlace to orderPlace + subtreeSize - 1.
        next[i] = place + 1;
        data->boneOrder[static_cast<size_t>(place)] = static_cast<int32_t>(i);
    }
}

// Appends the bones in listed order; their positions in `data->bones` are the indices used by
// slots, constraints, skinned vertices and timelines.
void ReadBones(json_object* root, SkeletonData* data) {
    json_object* bones = Member(root, "bones", json_type_array);
    if (bones == nullptr) return;
    Limit(bones, kMaxBones, "bones");
    for (size_t i = 0; i < json_object_array_length(bones); ++i) {
        json_object* b = json_object_array_get_idx(bones, i);
        BoneData bone;
        bone.name = Text(b, "name");
        const std::string parent = Text(b, "parent");
        if (!parent.empty()) {
            // Searches only the bones appended so far, so a parent listed later, or a bone naming
            // itself, fails here. That rules out cycles and gives every parent a lower index than
            // its child.
            bone.parent = data->FindBone(parent);
            if (bone.parent < 0) throw Failure{"Parent bone not found: " + parent};
        }
        bone.length = Number(b, "length", 0), bone.x = Number(b, "x", 0), bone.y = Number(b, "y", 0);
        bone.rotation = Number(b, "rotation", 0);
        bone.scaleX = Number(b, "scaleX", 1), bone.scaleY = Number(b, "scaleY", 1);
        bone.inheritScale = Flag(b, "inheritScale", true);
        bone.inheritRotation = Flag(b, "inheritRotation", true);
        data->bones.push_back(bone);
    }
    // Must run before ReadIkConstraints, which uses subtreeSize.
    OrderBones(data);
}

// Resolves a bone named by a constraint; `constraint` serves only the error text.
int32_t NamedBone(const SkeletonData& data, const std::string& name, const std::string& constraint) {
    const int32_t bone = data.FindBone(name);
    if (bone < 0) throw Failure{"IK bone not found: " + name + " in " + constraint};
    return bone;
}

// The constraints in the order they apply: by their "order", those of one order as listed.
void ReadIkConstraints(json_object* root, SkeletonData* data) {
    json_object* list = Member(root, "ik", json_type_array);
    if (list == nullptr) return;
    Limit(list, kMaxIkConstraints, "IK constraints");
    // Running total of the bones below and including each constraint's first bone.
    size_t placements = 0;
    for (size_t i = 0; i < json_object_array_length(list); ++i) {
        json_object* o = json_object_array_get_idx(list, i);
        IkConstraintData c;
        c.name = Text(o, "name");
        json_object* names = Member(o, "bones", json_type_array);
        const size_t count = names != nullptr ? json_object_array_length(names) : 0;
        if (count < 1 || count > 2) throw Failure{"IK constraint " + c.name + " needs one or two bones"};
        for (size_t k = 0; k < count; ++k) {
            json_object* name = json_object_array_get_idx(names, k);
            const char* text = json_object_is_type(name, json_type_string) ? json_object_get_string(name) : "";
            c.bones.push_back(NamedBone(*data, text, c.name));
        }
        // Climbs from the second bone's parent until it meets the first bone. The second need not
        // be a direct child, but naming one bone twice fails, because the climb starts above it.
        if (count == 2) {
            int32_t up = data->bones[static_cast<size_t>(c.bones[1])].parent;
            while (up >= 0 && up != c.bones[0]) up = data->bones[static_cast<size_t>(up)].parent;
            if (up < 0) throw Failure{"IK constraint " + c.name + ": the second bone is not below the first"};
        }
        c.target = NamedBone(*data, Text(o, "target"), c.name);
        c.bendDirection = Flag(o, "bendPositive", true) ? 1 : -1;
        c.mix = Number(o, "mix", 1);
        // A constraint without an "order" uses its place in the list.
        const float order = Number(o, "order", static_cast<float>(i));
        // clamp lets NaN through, and casting NaN or a value beyond int32_t is undefined, hence
        // the separate test and the bound of 1e9. A fraction is cut off, so 1.5 sorts together
        // with 1.
        c.order = std::isnan(order) ? static_cast<int32_t>(i) : static_cast<int32_t>(std::clamp(order, -1e9f, 1e9f));
        // Counts the first bone's subtree, which already holds the second bone. Two constraints on
        // a root with 100 bones below it add 101 each, 202 together, so overlapping constraints
        // are counted in full.
        placements += static_cast<size_t>(data->subtreeSize[static_cast<size_t>(c.bones.front())]);
        if (placements > kMaxIkPlacements)
            throw Failure{"The skeleton's IK constraints move more than " + std::to_string(kMaxIkPlacements) +
                          " bones in a pose"};
        data->ikConstraints.push_back(std::move(c));
    }
    // Sorting changes the indices, so it must finish before any animation looks up a constraint by
    // name. The stable sort keeps the listed order among equal values.
    std::stable_sort(data->ikConstraints.begin(), data->ikConstraints.end(),
                     [](const IkConstraintData& a, const IkConstraintData& b) { return a.order < b.order; });
}

// The listed order is the setup draw order, and a slot's position is the index that skins and
// timelines refer to. Bones must have been read first.
void ReadSlots(json_object* root, SkeletonData* data) {
    json_object* slots = Member(root, "slots", json_type_array);
    if (slots == nullptr) return;
    Limit(slots, kMaxSlots, "slots");
    for (size_t i = 0; i < json_object_array_length(slots); ++i) {
        json_object* s = json_object_array_get_idx(slots, i);
        SlotData slot;
        slot.name = Text(s, "name");
        const std::string bone = Text(s, "bone");
        slot.bone = data->FindBone(bone);
        if (slot.bone < 0) throw Failure{"Slot bone not found: " + bone};
        float c[4];
        // A slot without a colour is opaque white.
        Colour(Text(s, "color", "ffffffff"), c);
        slot.r = c[0], slot.g = c[1], slot.b = c[2], slot.a = c[3];
        // Kept as a name and not looked up, since the skins are read after the slots.
        slot.attachment = Text(s, "attachment");
        data->slots.push_back(slot);
    }
}

// Runs after the bones and slots, as it resolves slot names to indices and ReadAttachment checks
// bone indices.
void ReadSkins(json_object* root, const Atlas& atlas, SkeletonData* data) {
    json_object* skins = Member(root, "skins", json_type_object);
    if (skins == nullptr) return;
    json_object_object_foreach(skins, skinName, skinObject) {
        Skin skin;
        skin.name = skinName;
        if (json_object_is_type(skinObject, json_type_object)) {
            json_object_object_foreach(skinObject, slotName, slotObject) {
                const int32_t slot = data->FindSlot(slotName);
                if (slot < 0) throw Failure{std::string("Slot not found: ") + slotName};
                if (!json_object_is_type(slotObject, json_type_object)) continue;
                json_object_object_foreach(slotObject, attachmentName, attachmentObject) {
                    if (!json_object_is_type(attachmentObject, json_type_object)) continue;
                    // Stored under the slot index and the key from the text, not under the
                    // attachment's own "name", which may differ. Skin::Find and the "ffd" lookup
                    // go by this key.
                    skin.attachments[{slot, attachmentName}] = ReadAttachment(attachmentObject, attachmentName, atlas, *data);
                }
            }
        }
        // Taken before the push, so the size is the index this skin is about to get.
        if (skin.name == "default") data->defaultSkin = static_cast<int32_t>(data->skins.size());
        data->skins.push_back(std::move(skin));
    }
}

// A key's "curve": none (linear), "stepped" or [cx1, cy1, cx2, cy2]. The x control values are
// kept within 0..1 so that the curve moves forward in time.
void ReadCurve(json_object* key, Timeline* t, const std::string& animation) {
    CurveType type = CurveType::Linear;
    // Linear and stepped keys store these values too, so `bezier` has four floats for every key
    // and key i starts at 4 * i.
    float c[4] = {0, 0, 1, 1};
    json_object* curve = nullptr;
    // json-c represents a JSON null as a null pointer, so "curve": null reads as linear.
    if (json_object_object_get_ex(key, "curve", &curve) && curve != nullptr) {
        if (json_object_is_type(curve, json_type_string) && std::string(json_object_get_string(curve)) == "stepped") {
            type = CurveType::Stepped;
        } else if (json_object_is_type(curve, json_type_array) && json_object_array_length(curve) == 4) {
            type = CurveType::Bezier;
            for (size_t i = 0; i < 4; ++i) {
                json_object* n = json_object_array_get_idx(curve, i);
                const bool number = json_object_is_type(n, json_type_double) || json_object_is_type(n, json_type_int);
                // A value that is not a number becomes NaN so that the single test below refuses
                // it along with infinities and huge values.
                const double v = number ? json_object_get_double(n) : NAN;
                if (!std::isfinite(v) || std::fabs(v) > 1e6) throw Failure{"bad curve in " + animation};
                c[i] = static_cast<float>(v);
            }
            // Only x is limited: [1.4, 1.4, 0.5, 1] becomes [1, 1.4, 0.5, 1], so the value may
            // still overshoot between keys.
            c[0] = std::clamp(c[0], 0.0f, 1.0f), c[2] = std::clamp(c[2], 0.0f, 1.0f);
        } else if (!json_object_is_type(curve, json_type_string) || std::string(json_object_get_string(curve)) != "linear") {
            throw Failure{"bad curve in " + animation};
        }
    }
    t->curves.push_back(type);
    t->bezier.insert(t->bezier.end(), c, c + 4);
}

template <typename ReadValue>
void ReadKeys(json_object* keys, Timeline* t, Animation* a, ReadValue value) {
    if (!json_object_is_type(keys, json_type_array)) return;
    for (size_t i = 0; i < json_object_array_length(keys); ++i) {
        json_object* k = json_object_array_get_idx(keys, i);
        const float time = Number(k, "time", 0);
        // The comparison is phrased so that NaN fails as well.
        if (!(time >= 0.0f && time <= kMaxKeyTime)) throw Failure{"key time out of range in " + a->name};
        // Times may repeat but not go back, so `times` is sorted and can be searched.
        if (!t->times.empty() && time < t->times.back()) throw Failure{"keys out of order in " + a->name};
        t->times.push_back(time);
        value(k, t);
        ReadCurve(k, t, a->name);
        // The animation lasts until the latest key of all its timelines.
        a->duration = std::max(a->duration, time);
    }
}

// A draw-order key: its "offsets" move the named slots by their offsets from their setup places;
// the other slots fill the places left, in setup order. No offsets: the setup order.
std::vector<int32_t> ReadDrawOrder(json_object* key, const SkeletonData& data, const std::string& animation) {
    const size_t count = data.slots.size();
    // Indexed by draw place and holding the slot drawn there; -1 marks a place still free.
    std::vector<int32_t> order(count, -1);
    std::vector<bool> moved(count, false);
    if (json_object* offsets = Member(key, "offsets", json_type_array)) {
        for (size_t i = 0; i < json_object_array_length(offsets); ++i) {
            json_object* entry = json_object_array_get_idx(offsets, i);
            const std::string name = Text(entry, "slot");
            const int32_t slot = data.FindSlot(name);
            if (slot < 0) throw Failure{"Slot not found: " + name};
            const float offset = Number(entry, "offset", 0);
            // Offsets count from the setup place. With four slots and slot 0 moved by 2, slot 0
            // goes to place 2, slots 1 and 2 fill places 0 and 1, slot 3 stays at 3, and the
            // result is 1, 2, 0, 3.
            const float place = static_cast<float>(slot) + offset;
            // Refuses a slot listed twice, a fractional or NaN offset, a place outside the list
            // and a place already taken. The range tests must stay ahead of order[size_t(place)],
            // which would otherwise read outside the vector.
            if (moved[size_t(slot)] || offset != std::floor(offset) || !(place >= 0.0f) ||
                place >= static_cast<float>(count) || order[size_t(place)] != -1)
                throw Failure{"bad draw order in " + animation};
            order[size_t(place)] = slot;
            moved[size_t(slot)] = true;
        }
    }
    // Each moved slot took exactly one place, so there are as many free places as slots left and
    // the search below cannot run off the end.
    size_t free = 0;
    for (size_t slot = 0; slot < count; ++slot) {
        if (moved[slot]) continue;
        while (order[free] != -1) ++free;
        order[free] = static_cast<int32_t>(slot);
    }
    return order;
}

// A deform key: no "vertices" (no offsets), or the offsets from value "offset" (a whole number,
// 0 when missing) on, all within the mesh's values.
void ReadDeformKey(json_object* key, const Attachment& mesh, const std::string& animation, Timeline* t) {
    std::vector<float> offsets;
    size_t start = 0;
    if (json_object* values = Member(key, "vertices", json_type_array)) {
        const std::string outside = "deform keys outside mesh " + mesh.name + " in " + animation;
        const float offset = Number(key, "offset", 0);
        const size_t count = json_object_array_length(values), length = mesh.DeformLength();
        if (!(offset >= 0.0f) || offset != std::floor(offset) || offset > static_cast<float>(length))
            throw Failure{outside};
        start = static_cast<size_t>(offset);
        // Compares with the room left after the start: for a mesh of 8 values and an offset of 6,
        // at most 2 values fit.
        if (count > length - start) throw Failure{outside};
        for (size_t i = 0; i < count; ++i) {
            json_object* v = json_object_array_get_idx(values, i);
            if (!json_object_is_type(v, json_type_double) && !json_object_is_type(v, json_type_int)) throw Failure{outside};
            offsets.push_back(static_cast<float>(json_object_get_double(v)));
        }
    }
    // Both lists grow by one for every key, even one without vertices, so they stay in step with
    // `times`.
    t->deformStarts.push_back(static_cast<int32_t>(start));
    t->deforms.push_back(std::move(offsets));
}

// "ffd": skin → slot → mesh → keys.
void ReadDeforms(json_object* skins, const SkeletonData& data, Animation* a) {
    json_object_object_foreach(skins, skinName, slots) {
        const int32_t skin = data.FindSkin(skinName);
        if (skin < 0) throw Failure{std::string("Skin not found: ") + skinName};
        if (!json_object_is_type(slots, json_type_object)) continue;
        json_object_object_foreach(slots, slotName, meshes) {
            const int32_t slot = data.FindSlot(slotName);
            if (slot < 0) throw Failure{std::string("Slot not found: ") + slotName};
            if (!json_object_is_type(meshes, json_type_object)) continue;
            json_object_object_foreach(meshes, meshName, keys) {
                const Attachment* mesh = data.skins[static_cast<size_t>(skin)].Find(slot, meshName);
                if (mesh == nullptr) throw Failure{std::string("FFD attachment not found: ") + meshName};
                if (mesh->type != AttachmentType::Mesh && mesh->type != AttachmentType::SkinnedMesh)
                    throw Failure{"deform keys on " + mesh->name + ", which is not a mesh, in " + a->name};
                Timeline t;
                // A borrowed pointer: the skin's attachment map owns the mesh, so the timeline is
                // valid only while that attachment lives.
                t.type = TimelineType::Deform, t.index = slot, t.attachment = mesh;
                ReadKeys(keys, &t, a, [&](json_object* key, Timeline* tl) { ReadDeformKey(key, *mesh, a->name, tl); });
                if (!t.times.empty()) a->timelines.push_back(std::move(t));
            }
        }
    }
}

// Collects the events with their default values; ReadAnimation falls back on these for keys that
// leave a value out.
void ReadEvents(json_object* root, SkeletonData* data) {
    json_object* events = Member(root, "events", json_type_object);
    if (events == nullptr) return;
    json_object_object_foreach(events, name, values) {
        EventData e;
        e.name = name;
        if (json_object_is_type(values, json_type_object)) {
            e.intValue = WholeNumber(Number(values, "int", 0));
            e.floatValue = Number(values, "float", 0);
            e.stringValue = Text(values, "string");
        }
        data->events.push_back(std::move(e));
    }
}

// Resolves names to indices, so bones, constraints, slots, skins and events must all be complete.
// An unknown name fails the read, while an unknown timeline kind is skipped. Timelines are
// appended in the order bones, slots, constraints, deforms, draw order, events.
void ReadAnimation(const char* name, json_object* o, const SkeletonData& data, Animation* a) {
    a->name = name;
    if (json_object* bones = Member(o, "bones", json_type_object)) {
        json_object_object_foreach(bones, boneName, timelines) {
            const int32_t bone = data.FindBone(boneName);
            if (bone < 0) throw Failure{std::string("Bone not found: ") + boneName};
            if (!json_object_is_type(timelines, json_type_object)) continue;
            json_object_object_foreach(timelines, kind, keys) {
                Timeline t;
                t.index = bone;
                const std::string k = kind;
                if (k == "rotate") {
                    // One value per key, the angle; the timeline keeps the type it was created
                    // with.
                    ReadKeys(keys, &t, a, [](json_object* key, Timeline* tl) { tl->values.push_back(Number(key, "angle", 0)); });
                } else if (k == "translate" || k == "scale") {
                    t.type = k == "translate" ? TimelineType::Translate : TimelineType::Scale;
                    const bool scale = t.type == TimelineType::Scale;
                    if (scale)
                        ReadKeys(keys, &t, a, [](json_object* key, Timeline* tl) {
                            tl->values.push_back(Number(key, "x", 1)), tl->values.push_back(Number(key, "y", 1));
                        });
                    else
                        ReadKeys(keys, &t, a, [](json_object* key, Timeline* tl) {
                            tl->values.push_back(Number(key, "x", 0)), tl->values.push_back(Number(key, "y", 0));
                        });
                } else {
                    continue;
                }
                if (!t.times.empty()) a->timelines.push_back(std::move(t));
            }
        }
    }
    if (json_object* slots = Member(o, "slots", json_type_object)) {
        json_object_object_foreach(slots, slotName, timelines) {
            const int32_t slot = data.FindSlot(slotName);
            if (slot < 0) throw Failure{std::string("Slot not found: ") + slotName};
            if (!json_object_is_type(timelines, json_type_object)) continue;
            json_object_object_foreach(timelines, kind, keys) {
                Timeline t;
                t.type = TimelineType::Attachment, t.index = slot;
                const std::string k = kind;
                if (k == "attachment") {
                    ReadKeys(keys, &t, a, [](json_object* key, Timeline* tl) {
                        json_object* n = nullptr;
                        const bool named = json_object_object_get_ex(key, "name", &n) && json_object_is_type(n, json_type_string);
                        // A key whose name is missing or null still adds an empty entry, which
                        // keeps `names` level with `times`.
                        tl->names.push_back(named ? json_object_get_string(n) : "");
                    });
                } else if (k == "color") {
                    t.type = TimelineType::Colour;
                    ReadKeys(keys, &t, a, [](json_object* key, Timeline* tl) {
                        float c[4];
                        Colour(Text(key, "color", "ffffffff"), c);
                        // Four values per key, in the order red, green, blue, alpha.
                        tl->values.insert(tl->values.end(), c, c + 4);
                    });
                } else {
                    continue;
                }
                if (!t.times.empty()) a->timelines.push_back(std::move(t));
            }
        }
    }
    if (json_object* constraints = Member(o, "ik", json_type_object)) {
        json_object_object_foreach(constraints, constraintName, keys) {
            Timeline t;
            t.type = TimelineType::IkConstraint;
            t.index = data.FindIkConstraint(constraintName);
            if (t.index < 0) throw Failure{std::string("IK constraint not found: ") + constraintName};
            ReadKeys(keys, &t, a, [](json_object* key, Timeline* tl) {
                tl->values.push_back(Number(key, "mix", 1));
                // The bend direction is stored as 1 or -1 beside the mix, so each key has two
                // values.
                tl->values.push_back(Flag(key, "bendPositive", true) ? 1.0f : -1.0f);
            });
            if (!t.times.empty()) a->timelines.push_back(std::move(t));
        }
    }
    if (json_object* skins = Member(o, "ffd", json_type_object)) ReadDeforms(skins, data, a);
    if (json_object* keys = Member(o, "drawOrder", json_type_array)) {
        Timeline t;
        t.type = TimelineType::DrawOrder;
        // Every key expands to a full list of slots, however few offsets it names: 100 keys over
        // 50 slots store 5000 entries. The product is checked before any of them is built.
        if (json_object_array_length(keys) * data.slots.size() > kMaxDrawOrderSlots)
            throw Failure{"The draw-order keys of " + a->name + " hold more than " + std::to_string(kMaxDrawOrderSlots) +
                          " slots"};
        ReadKeys(keys, &t, a, [&](json_object* key, Timeline* tl) { tl->drawOrders.push_back(ReadDrawOrder(key, data, a->name)); });
        if (!t.times.empty()) a->timelines.push_back(std::move(t));
    }
    if (json_object* keys = Member(o, "events", json_type_array)) {
        Timeline t;
        t.type = TimelineType::Event;
        ReadKeys(keys, &t, a, [&](json_object* key, Timeline* tl) {
            const std::string event = Text(key, "name");
            const int32_t index = data.FindEvent(event);
            if (index < 0) throw Failure{"Event not found: " + event};
            const EventData& e = data.events[static_cast<size_t>(index)];
            // Each event key stores three values (event index, int, float) and one name, so key i
            // starts at values[3 * i] and its string is names[i].
            tl->values.push_back(static_cast<float>(index));
            // The event's own default passes through the same float conversion as a value given in
            // the key.
            tl->values.push_back(static_cast<float>(WholeNumber(Number(key, "int", static_cast<float>(e.intValue)))));
            tl->values.push_back(Number(key, "float", e.floatValue));
            tl->names.push_back(Text(key, "string", e.stringValue));
        });
        if (!t.times.empty()) a->timelines.push_back(std::move(t));
    }
}

}  // namespace KW_LOCAL
}  // namespace

// Linear search; the first bone wins if names repeat, and -1 means none. ReadBones also calls this
// while the list is still growing.
int32_t SkeletonData::FindBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int32_t>(i);
    return -1;
}
// The index is a place in the sorted order in which constraints apply, not in the order of the
// text.
int32_t SkeletonData::FindIkConstraint(const std::string& name) const {
    for (size_t i = 0; i < ikConstraints.size(); ++i)
        if (ikConstraints[i].name == name) return static_cast<int32_t>(i);
    return -1;
}
int32_t SkeletonData::FindSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return static_cast<int32_t>(i);
    return -1;
}
int32_t SkeletonData::FindEvent(const std::string& name) const {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].name == name) return static_cast<int32_t>(i);
    return -1;
}
int32_t SkeletonData::FindSkin(const std::string& name) const {
    for (size_t i = 0; i < skins.size(); ++i)
        if (skins[i].name == name) return static_cast<int32_t>(i);
    return -1;
}
// The pointer leads into the `animations` vector, so adding or removing animations invalidates it.
const Animation* SkeletonData::FindAnimation(const std::string& name) const {
    for (const Animation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// `name` is the key from the skin's JSON. The skin keeps ownership of the result, and null means
// it has nothing under that slot and name.
Attachment* Skin::Find(int32_t slot, const std::string& name) const {
    const auto it = attachments.find({slot, name});
    return it != attachments.end() ? it->second.get() : nullptr;
}

// Parses the text and runs the readers in the order of their dependencies. On false, `error` is
// set and `out` must not be used: it is untouched if the text did not parse, but partly filled if
// a reader failed.
bool SkeletonData_Read(const char* text, size_t length, const Atlas& atlas, SkeletonData* out, std::string* error) {
    using namespace KW_LOCAL;
    json_tokener* tokener = json_tokener_new();
    // json-c takes the length as an int, so a longer text is refused instead of being cut by the
    // cast.
    json_object* root = length <= INT32_MAX ? json_tokener_parse_ex(tokener, text, static_cast<int>(length)) : nullptr;
    const json_tokener_error status = json_tokener_get_error(tokener);
    // The parsed tree does not depend on the tokener, so it can go now. The root is held by this
    // function and must be released with json_object_put on each way out.
    json_tokener_free(tokener);
    if (root == nullptr || status != json_tokener_success || !json_object_is_type(root, json_type_object)) {
        if (root != nullptr) json_object_put(root);
        *error = "Invalid skeleton JSON";
        return false;
    }
    *out = SkeletonData{};
    try {
        // The order matters: bones come first as everything refers to them, slots come before
        // skins, and skins, events and constraints before the animations that name them.
        ReadBones(root, out);
        if (out->bones.empty()) throw Failure{"The skeleton has no bones"};
        ReadIkConstraints(root, out);
        ReadSlots(root, out);
        ReadSkins(root, atlas, out);
        ReadEvents(root, out);
        if (json_object* animations = Member(root, "animations", json_type_object)) {
            json_object_object_foreach(animations, name, animation) {
                Animation a;
                if (json_object_is_type(animation, json_type_object)) ReadAnimation(name, animation, *out, &a);
                out->animations.push_back(std::move(a));
            }
        }
    } catch (const Failure& f) {
        json_object_put(root);
        *error = f.why;
        return false;
    }
    // Strings were copied into `out` and no pointer into the JSON tree is kept, so the tree can be
    // released here.
    json_object_put(root);
    return true;
}

}  // namespace skel
