/*
 * Fills a data-file writer from the manifest and the files beside it, and turns finished bytes
 * into C++ source. Pack_Build loads the manifest and passes it with the writer through one helper
 * per kind of resource. The helpers that only copy tables cannot fail; those that render or read
 * files return false with a reason, and that ends the build. Records refer to each other by index,
 * so the order in which each list reaches the writer is part of the format.
 */
#include "tools/datafile/welkinor/WelkinorPack.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/datafile/PngEncode.h"
#include "tools/datafile/welkinor/WelkinorArt.h"
#include "tools/datafile/welkinor/WelkinorFont.h"

namespace kwpack {

namespace {
namespace KW_LOCAL {

// Binary mode keeps the bytes and line ends as they are on disk. An empty file is no error: it
// gives an empty text and true.
bool ReadText(const std::string& path, std::string* text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

void Header(const Manifest& m, kwdata::DataFileWriter* w) {
  kwdata::GameHeader& h = w->Header();
  h.gameName = m.gameName;
  h.projectName = m.gameName;
  h.displayName = m.gameName;
  h.windowWidth = m.windowWidth;
  h.windowHeight = m.windowHeight;
  // The editor shows the system pointer over its toolbar and lays the toolbar out again when
  // the window changes size.
  h.infoFlags = kwdata::kInfoShowCursor | kwdata::kInfoResizable;
  // The manifest holds a single room, so the order is just its index, 0.
  h.roomOrder = std::vector<int32_t>{0};
  w->Options().flags = kwdata::kOptionShowCursor;
}

// Code entries go in with the scripts first, so script i owns code entry i, and that is the index
// its Script record carries. With 3 scripts, the first object event has code index 3. This holds
// only while the writer has no code entries before the call.
void Code(const Manifest& m, kwdata::DataFileWriter* w) {
  for (const std::string& name : Manifest_CodeNames(m)) w->AddCode(name);
  for (size_t i = 0; i < m.scripts.size(); ++i) w->AddScript(kwdata::Script{m.scripts[i], static_cast<int32_t>(i)});
}

void Objects(const Manifest& m, kwdata::DataFileWriter* w) {
  for (size_t i = 0; i < m.objects.size(); ++i) {
    const ManifestObject& o = m.objects[i];
    kwdata::GameObject object;
    object.name = o.name;
    object.sprite = o.sprite;
    object.mask = o.mask;
    object.depth = o.depth;
    // The manifest marks a missing parent with -1, but the data file gets -100 for it. A missing
    // sprite or mask stays -1.
    object.parent = o.parent < 0 ? -100 : o.parent;
    for (size_t e = 0; e < o.events.size(); ++e)
      object.events.push_back(kwdata::ObjectEvent{o.events[e].type, o.events[e].number,
                                                  {Manifest_EventCode(m, static_cast<int32_t>(i), e)}});
    w->AddObject(object);
  }
}

// The manifest describes one view, while the room record gets kRoomViewCount of them. Each slot
// receives the same rectangles, borders and follow target, and only slot 0 is visible.
void Room(const Manifest& m, kwdata::DataFileWriter* w) {
  const ManifestRoom& r = m.room;
  kwdata::Room room;
  room.name = r.name;
  room.width = r.width;
  room.height = r.height;
  room.speed = r.speed;
  room.colour = r.colour;
  room.showColour = r.showColour;
  room.flags = r.flags;
  // The background slots are present in full number but keep their default values.
  room.backgrounds.resize(kwdata::kRoomBackgroundCount);
  for (size_t v = 0; v < kwdata::kRoomViewCount; ++v) {
    kwdata::RoomView view;
    view.visible = v == 0;
    view.viewX = r.view.viewX;
    view.viewY = r.view.viewY;
    view.viewWidth = r.view.viewWidth;
    view.viewHeight = r.view.viewHeight;
    view.portX = r.view.portX;
    view.portY = r.view.portY;
    view.portWidth = r.view.portWidth;
    view.portHeight = r.view.portHeight;
    view.borderX = r.view.borderX;
    view.borderY = r.view.borderY;
    view.speedX = r.view.speedX;
    view.speedY = r.view.speedY;
    view.followObject = r.view.follow;
    room.views.push_back(view);
  }
  for (const ManifestInstance& i : r.instances) {
    kwdata::RoomInstance instance;
    instance.id = i.id;
    instance.object = i.object;
    instance.x = i.x;
    instance.y = i.y;
    room.instances.push_back(instance);
  }
  w->AddRoom(room);
}

// Order matters here: the font is rendered first because the size of its sheet is needed to lay
// out the pages, and the sprites, backgrounds and font come last because they take their page
// entries from that layout.
bool Pictures(const Manifest& m, const PackInputs& in, kwdata::DataFileWriter* w, std::string* error) {
  FontSheet sheet;
  if (!Font_Render(m.font, in.fontFile, &sheet, error)) return false;
  ArtPages art;
  if (!Art_BuildPages(m, in.resources + "/art", sheet.area, &art, error)) return false;

  for (const Image& page : art.pages) {
    kwdata::TexturePage p;
    // A page that cannot be encoded stops the build, with the pages before it already in the
    // writer.
    if (!kwdata::EncodePngRGBA(page.width, page.height, page.rgba, p.png, error)) return false;
    w->AddTexturePage(p);
  }
  // The page entries used by the records below come from art, so art.entries goes over whole and
  // in its own order.
  for (const kwdata::TexturePageEntry& e : art.entries) w->AddPageEntry(e);

  for (size_t s = 0; s < m.sprites.size(); ++s) {
    const ManifestSprite& ms = m.sprites[s];
    kwdata::Sprite sprite;
    sprite.name = ms.name;
    sprite.width = ms.width;
    sprite.height = ms.height;
    sprite.bboxLeft = ms.boxLeft;
    sprite.bboxTop = ms.boxTop;
    sprite.bboxRight = ms.boxRight;
    sprite.bboxBottom = ms.boxBottom;
    sprite.bboxMode = ms.boxMode;
    sprite.precise = false;
    sprite.originX = ms.originX;
    sprite.originY = ms.originY;
    // The art lists run parallel to the manifest's: element s belongs to sprite s. The sprite gets
    // one mask however many frames it has.
    sprite.frames = art.spriteFrames[s];
    sprite.masks.push_back(art.spriteMasks[s]);
    w->AddSprite(sprite);
  }
  for (size_t b = 0; b < m.backgrounds.size(); ++b) {
    kwdata::Background background;
    background.name = m.backgrounds[b].name;
    background.transparent = true;
    background.pageEntry = art.backgroundEntries[b];
    w->AddBackground(background);
  }

  kwdata::Font font;
  font.name = m.font.name;
  font.faceName = m.font.face;
  font.size = m.font.size;
  font.first = static_cast<uint16_t>(m.font.first);
  font.last = static_cast<uint32_t>(m.font.last);
  font.charset = static_cast<uint8_t>(m.font.charset);
  font.antialias = m.font.antialias;
  font.pageEntry = art.fontEntry;
  font.glyphs = sheet.glyphs;
  w->AddFont(font);
  return true;
}

// Sources are read in pairs, one pair for each shading language. The shader is added only after
// each named file has been read, so a failure adds no shader.
bool Shader(const Manifest& m, const PackInputs& in, kwdata::DataFileWriter* w, std::string* error) {
  const ManifestShader& ms = m.shader;
  kwdata::Shader shader;
  shader.name = ms.name;
  shader.type = 1;
  shader.extension = true;
  shader.extensionVersion = 2;
  shader.attributes = ms.attributes;
  // Ties a two-element array of file names, vertex then fragment, to the two fields of the shader
  // that receive the texts.
  struct Pair {
    const std::string* files;
    kwdata::OptText* vertex;
    kwdata::OptText* fragment;
  };
  const Pair pairs[] = {{ms.glslEs, &shader.glslEsVertex, &shader.glslEsFragment},
                        {ms.glsl, &shader.glslVertex, &shader.glslFragment},
                        {ms.hlsl9, &shader.hlsl9Vertex, &shader.hlsl9Fragment}};
  for (const Pair& p : pairs) {
    // The vertex name alone decides whether a language is present; without it both fields stay
    // unset.
    if (p.files[0].empty()) continue;
    std::string vertex, fragment;
    if (!ReadText(in.resources + "/" + p.files[0], &vertex, error)) return false;
    if (!ReadText(in.resources + "/" + p.files[1], &fragment, error)) return false;
    *p.vertex = vertex;
    *p.fragment = fragment;
  }
  w->AddShader(shader);
  return true;
}

}  // namespace KW_LOCAL
}  // namespace

// Each helper adds to the writer at once, so after a false result the writer may hold part of the
// data and should not be written out. Start with an empty writer, since the indexes in the records
// count from 0.
bool Pack_Build(const PackInputs& inputs, kwdata::DataFileWriter* writer, std::string* error) {
  using namespace KW_LOCAL;
  Manifest m;
  if (!Manifest_Load(inputs.resources + "/manifest.txt", &m, error)) return false;
  Header(m, writer);
  Code(m, writer);
  Objects(m, writer);
  Room(m, writer);
  if (!Pictures(m, inputs, writer, error)) return false;
  return Shader(m, inputs, writer, error);
}

std::string Pack_CxxSource(const std::vector<uint8_t>& bytes, const std::string& symbol) {
  std::string out;
  // A byte takes at most 4 characters ("255,") plus a line end after every 24, so 5 per byte is
  // enough, and 512 allows for the fixed text.
  out.reserve(bytes.size() * 5 + 512);
  out += "// Made by welkinor_pack from welkinor/resources at build time.\n";
  out += "#include <cstdint>\n\n";
  // A const at namespace scope has internal linkage by default in C++; the extern gives the array,
  // and the size below, a name other source files can link to.
  out += "alignas(16) extern const uint8_t " + symbol + "[] = {\n";
  char number[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(number, sizeof(number), "%u,", static_cast<unsigned>(bytes[i]));
    out += number;
    // Breaks the line after bytes 23, 47, 71 and so on, giving 24 numbers to a line.
    if (i % 24 == 23) out += '\n';
  }
  out += "};\n";
  out += "extern const int32_t " + symbol + "Size = " + std::to_string(bytes.size()) + ";\n";
  return out;
}

}  // namespace kwpack
