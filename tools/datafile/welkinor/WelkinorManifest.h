// The manifest of Welkinor's resources (welkinor/resources/manifest.txt): its tables read
// into plain records, checked for the mistakes a hand-kept table invites (an index out of
// order, a name used twice, a reference to a resource that is not there).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kwpack {

struct ManifestSprite {
  std::string name;
  int32_t width = 0, height = 0;
  int32_t originX = 0, originY = 0;
  int32_t frames = 0;
  int32_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
  int32_t boxMode = 0;  // 0 auto, 1 full, 2 manual
};

struct ManifestBackground {
  std::string name;
  int32_t width = 0, height = 0;
};

struct ManifestFont {
  std::string name;
  std::string face;
  int32_t size = 0;
  int32_t first = 0, last = 0;
  int32_t charset = 0;
  int32_t antialias = 0;
  std::vector<uint16_t> glyphs;  // ascending
  // How the glyphs are rendered: the face's size in pixels, the height of a glyph cell and
  // the row of the baseline in the cell.
  int32_t pixelSize = 0, cellHeight = 0, baseline = 0;
};

struct ManifestShader {
  std::string name;
  std::vector<std::string> attributes;
  // Source file names (vertex, fragment), relative to the manifest's folder; empty when absent.
  std::string glslEs[2], glsl[2], hlsl9[2];
};

struct ManifestEvent {
  uint32_t type = 0;
  uint32_t number = 0;
  std::string label;  // as written, e.g. "Draw_64"
};

struct ManifestObject {
  std::string name;
  int32_t parent = -1;  // object index, -1 none
  int32_t sprite = -1;  // sprite index, -1 none
  int32_t mask = -1;    // sprite index, -1 none
  int32_t depth = 0;
  std::vector<ManifestEvent> events;
};

struct ManifestView {
  int32_t viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
  int32_t portX = 0, portY = 0, portWidth = 0, portHeight = 0;
  int32_t borderX = 0, borderY = 0;
  int32_t speedX = 0, speedY = 0;
  int32_t follow = -1;
};

struct ManifestInstance {
  int32_t id = 0;
  int32_t object = 0;
  int32_t x = 0, y = 0;
};

struct ManifestRoom {
  std::string name;
  int32_t width = 0, height = 0;
  int32_t speed = 0;
  uint32_t colour = 0;
  bool showColour = false;
  uint16_t flags = 0;
  ManifestView view;
  std::vector<ManifestInstance> instances;
};

struct Manifest {
  std::string gameName;
  int32_t windowWidth = 0, windowHeight = 0;
  std::vector<ManifestSprite> sprites;
  std::vector<ManifestBackground> backgrounds;
  ManifestFont font;
  ManifestShader shader;
  std::vector<ManifestObject> objects;
  ManifestRoom room;
  std::vector<std::string> scripts;
};

// Reads the manifest text. False, with the line and the reason in *error, when a line cannot
// be read or the tables do not hold together.
bool Manifest_Parse(const std::string& text, Manifest* manifest, std::string* error);
bool Manifest_Load(const std::string& path, Manifest* manifest, std::string* error);

// The code entries in index order: "ksc_Script_<name>" for every script, then
// "ksc_Object_<object>_<event>_<number>" for the events of every object in object order and,
// within an object, in the order the manifest lists them.
std::vector<std::string> Manifest_CodeNames(const Manifest& manifest);
// The code index of an object's event (its position in Manifest_CodeNames).
int32_t Manifest_EventCode(const Manifest& manifest, int32_t object, size_t event);

// Index of a resource by name, -1 when there is none.
int32_t Manifest_FindSprite(const Manifest& manifest, const std::string& name);
int32_t Manifest_FindObject(const Manifest& manifest, const std::string& name);

// Total number of sprite frames.
int32_t Manifest_FrameCount(const Manifest& manifest);

}  // namespace kwpack
