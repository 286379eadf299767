// A skeleton sprite of the data file with two meshes bent by its animation's deform keys, drawn
// by the room as the instance's sprite and read back from the frame. "stretch" (one second, 60
// frames in the room's speed) moves the right-hand vertices of both 8 x 8 quads 12 to the right
// over its second; the skinned quad hangs on "arm", 30 to the right of the root, which turns
// from 0 to 180 degrees meanwhile. Held at frame 30 (half a second): the plain quad reaches 6
// further right, to x 26 in the room, and the skinned one stands turned a quarter with its
// stretched side 10 above the arm (y pointing down), its columns 42 to 50 covering rows 6 to 20.
#include "kilnrun/tests/games/SampleGame.h"
#include "tools/datafile/PngEncode.h"
#include "tools/datafile/SkeletonSprite.h"

namespace games {

namespace {
namespace KW_LOCAL {

constexpr const char* kAtlas = "\nmesh.png\nsize: 8, 8\nred\n  xy: 0, 0\n  size: 8, 8\n";

constexpr const char* kJson = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 30}],
  "slots": [{"name": "flat", "bone": "root", "attachment": "quad"},
            {"name": "skinned", "bone": "root", "attachment": "quad"}],
  "skins": {"default": {
    "flat": {"quad": {"type": "mesh", "path": "red", "uvs": [0, 1, 1, 1, 1, 0, 0, 0],
                      "vertices": [-4, -4, 4, -4, 4, 4, -4, 4], "triangles": [0, 1, 2, 2, 3, 0]}},
    "skinned": {"quad": {"type": "skinnedmesh", "path": "red", "uvs": [0, 1, 1, 1, 1, 0, 0, 0],
                         "vertices": [1, 1, -4, -4, 1, 1, 1, 4, -4, 1, 1, 1, 4, 4, 1, 1, 1, -4, 4, 1],
                         "triangles": [0, 1, 2, 2, 3, 0]}}}},
  "animations": {"stretch": {
    "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 180}]}},
    "ffd": {"default": {
      "flat": {"quad": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [12, 0, 12, 0]}]},
      "skinned": {"quad": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [12, 0, 12, 0]}]}}}}}})";

}  // namespace KW_LOCAL
}  // namespace

SampleGame SkeletonMeshGame() {
    SampleGame g("skeleton meshes");
    GameBuilder& b = g.game;
    kwdata::Sprite sprite;
    sprite.name = "spr_meshes";
    sprite.specialKind = kwdata::kSpriteKindSkeleton;
    sprite.specialData = kwdata::SkeletonSpriteData(KW_LOCAL::kJson, KW_LOCAL::kAtlas, kwdata::SolidPng(8, 8, 255, 0, 0, 255), 8, 8);
    const int32_t meshes = b.Object("obj_meshes", b.Writer().AddSprite(sprite));
    b.Event(meshes, 0, 0, StartSteps() + Set("image_speed", Num(0)) + Set("image_index", Num(0)));
    // Each step reads the frame drawn after the step before.
    b.Event(meshes, 3, 0,
            CountStep() +
                AtStep(2, SayFramePixel(16, 16) + SayFramePixel(22, 16) + SayFramePixel(46, 16) +
                              SayFramePixel(46, 9) + Set("image_index", Num(30))) +
                AtStep(3, SayFramePixel(22, 16) + SayFramePixel(28, 16) + SayFramePixel(46, 9) +
                              SayFramePixel(53, 16) + Do("game_end")));
    b.Room("rm_meshes", {{16, 16, meshes}});
    // Red is 255 as scripts see it; the room is black. At frame 0 the quads stand as set up, the
    // plain one over (12..20, 12..20) and the skinned one over (42..50, 12..20).
    g.expected = {"255", "0", "255", "0",
                  // frame 30: both stretched, the skinned one turned up rather than along x
                  "255", "0", "255", "0"};
    return g;
}

}  // namespace games
