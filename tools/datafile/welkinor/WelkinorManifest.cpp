/*
 * Turns the manifest's text into a Manifest and answers lookups on the result. Parser strips
 * comments, follows the current section and hands each row to that section's method. Names of
 * parents, sprites and instance objects are set aside and become indexes in Resolve after the last
 * line, so a row may name something defined further down. The first problem ends the parse and
 * leaves the manifest partly filled. Manifest_CodeNames and Manifest_EventCode share one
 * numbering, scripts first and then events object by object, and must be changed together.
 */
#include "tools/datafile/welkinor/WelkinorManifest.h"

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/datafile/DataFileWriter.h"

namespace kwpack {

namespace {
namespace KW_LOCAL {

// A name's position is the type number stored in the event, so the order matters as much as the
// spelling.
const char* const kEventTypeNames[kwdata::kEventTypeCount] = {
    "Create", "Destroy", "Alarm", "Step", "Collision", "Keyboard",
    "Mouse", "Other", "Draw", "KeyPress", "KeyRelease", "Trigger"};

// Splits at white space; a run of blanks counts as one, so no field is empty.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (in >> field) fields.push_back(field);
  return fields;
}

// The whole text must be the number: for '12x' the conversion stops at the x and the result is
// false, although value is already 12. Empty text, a leading plus and numbers beyond 64 bits fail
// too.
bool ToInt(const std::string& text, int64_t* value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, *value);
  return ec == std::errc() && ptr == end;
}

// Holds the state of a single parse. The seen sections and the pending names are not cleared, so
// each text needs a parser of its own.
class Parser {
 public:
  explicit Parser(Manifest* m) : m_(m) {}

  bool Parse(const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
      ++lineNumber_;
      // A '#' starts a comment wherever it stands, so no name or value can contain one.
      const size_t hash = raw.find('#');
      std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
      size_t start = line.find_first_not_of(" \t");
      // Blank and comment lines are skipped after being counted, which keeps the line numbers in
      // messages true to the text.
      if (start == std::string::npos) continue;
      line = line.substr(start);
      if (line.front() == '[') {
        if (line.back() != ']') return Fail("a section name must end with ']'", error);
        section_ = line.substr(1, line.size() - 2);
        static const std::set<std::string> kSections = {"game",    "sprites", "backgrounds", "font",   "shader",
                                                        "objects", "room",    "instances",   "scripts"};
        if (!kSections.count(section_)) return Fail("unknown section [" + section_ + "]", error);
        // Sections may come in any order, but each only once.
        if (!seen_.insert(section_).second) return Fail("section [" + section_ + "] appears twice", error);
        continue;
      }
      if (!Line(line)) return Fail(problem_, error);
    }
    lineNumber_ = 0;
    if (!Resolve()) return Fail(problem_, error);
    return true;
  }

 private:
  bool Fail(const std::string& why, std::string* error) {
    if (error) *error = lineNumber_ > 0 ? "line " + std::to_string(lineNumber_) + ": " + why : why;
    return false;
  }
  // Stores the reason and returns false, so a caller can write 'return Problem(...)' or 'ok ||
  // Problem(...)'. Parse later passes the reason to Fail, which adds the line number.
  bool Problem(const std::string& why) {
    problem_ = why;
    return false;
  }

  // Read in 64 bits first, so that a number too large for 32 is refused instead of cut short.
  bool Int(const std::string& text, int32_t* value) {
    int64_t v = 0;
    if (!ToInt(text, &v) || v < INT32_MIN || v > INT32_MAX) return Problem("'" + text + "' is not a whole number");
    *value = static_cast<int32_t>(v);
    return true;
  }
  // Wants exactly the skipped fields plus one for each target: from 1 with two targets means 3
  // fields. Targets ahead of a bad field have already been written when it fails.
  bool Ints(const std::vector<std::string>& f, size_t from, std::initializer_list<int32_t*> out) {
    if (f.size() != from + out.size())
      return Problem("expected " + std::to_string(from + out.size()) + " fields, found " + std::to_string(f.size()));
    size_t i = from;
    for (int32_t* v : out)
      if (!Int(f[i++], v)) return false;
    return true;
  }
  // The leading index of a table row must be the row's position.
  bool Index(const std::string& text, size_t expected) {
    int32_t index = 0;
    if (!Int(text, &index)) return false;
    if (index != static_cast<int32_t>(expected))
      return Problem("index " + text + " where " + std::to_string(expected) + " comes next");
    return true;
  }

  bool Line(const std::string& line) {
    const std::vector<std::string> f = Fields(line);
    if (section_ == "game") return Game(line, f);
    if (section_ == "sprites") return Sprite(f);
    if (section_ == "backgrounds") return Background(f);
    if (section_ == "font") return Font(line, f);
    if (section_ == "shader") return Shader(f);
    if (section_ == "objects") return Object(f);
    if (section_ == "room") return Room(f);
    if (section_ == "instances") return Instance(f);
    if (section_ == "scripts") return Script(f);
    // Reached only while section_ is still empty, since Parse admits just the names tested above.
    // A section added there needs a branch here as well.
    return Problem("a line before the first section");
  }

  // Everything after the first word, with inner blanks kept, for values of several words: 'name
  // Two Words' gives 'Two Words'. The split fields would have lost the spacing.
  static std::string Rest(const std::string& line) {
    const size_t blank = line.find_first_of(" \t");
    if (blank == std::string::npos) return "";
    const size_t value = line.find_first_not_of(" \t", blank);
    return value == std::string::npos ? "" : line.substr(value);
  }

  bool Game(const std::string& line, const std::vector<std::string>& f) {
    if (f[0] == "name") {
      m_->gameName = Rest(line);
      return !m_->gameName.empty() || Problem("the game needs a name");
    }
    if (f[0] == "window") return Ints(f, 1, {&m_->windowWidth, &m_->windowHeight});
    return Problem("unknown game key '" + f[0] + "'");
  }

  // A row is index, name, nine numbers and the box mode. It joins the table only after every
  // check, so the table's size is always the index expected next.
  bool Sprite(const std::vector<std::string>& f) {
    if (f.size() != 12) return Problem("a sprite row has 12 fields");
    if (!Index(f[0], m_->sprites.size())) return false;
    ManifestSprite s;
    s.name = f[1];
    // The box mode is cut off because Ints insists on an exact count: 2 skipped fields and 9
    // numbers make the remaining 11.
    if (!Ints(std::vector<std::string>(f.begin(), f.end() - 1), 2,
              {&s.width, &s.height, &s.originX, &s.originY, &s.frames, &s.boxLeft, &s.boxTop, &s.boxRight,
               &s.boxBottom}))
      return false;
    const std::string& mode = f[11];
    s.boxMode = mode == "auto" ? 0 : mode == "full" ? 1 : mode == "manual" ? 2 : -1;
    if (s.boxMode < 0) return Problem("box mode '" + mode + "' is not auto, full or manual");
    if (s.width < 1 || s.height < 1 || s.frames < 1) return Problem("sprite " + s.name + " has no pixels");
    m_->sprites.push_back(s);
    return true;
  }

  bool Background(const std::vector<std::string>& f) {
    if (f.size() != 4) return Problem("a background row has 4 fields");
    if (!Index(f[0], m_->backgrounds.size())) return false;
    ManifestBackground b;
    b.name = f[1];
    if (!Ints(f, 2, {&b.width, &b.height})) return false;
    if (b.width < 1 || b.height < 1) return Problem("background " + b.name + " has no pixels");
    m_->backgrounds.push_back(b);
    return true;
  }

  bool Font(const std::string& line, const std::vector<std::string>& f) {
    ManifestFont& font = m_->font;
    // The comma expression stores the name and yields true as the result of the method.
    if (f[0] == "name") return f.size() == 2 ? (font.name = f[1], true) : Problem("a font name is one word");
    if (f[0] == "face") return !(font.face = Rest(line)).empty() || Problem("the face needs a name");
    if (f[0] == "size") return Ints(f, 1, {&font.size});
    if (f[0] == "characters") return Ints(f, 1, {&font.first, &font.last});
    if (f[0] == "charset") return Ints(f, 1, {&font.charset});
    if (f[0] == "antialias") return Ints(f, 1, {&font.antialias});
    if (f[0] == "render") return Ints(f, 1, {&font.pixelSize, &font.cellHeight, &font.baseline});
    if (f[0] == "glyphs") {
      // A second glyphs line replaces the first instead of adding to it.
      font.glyphs.clear();
      for (size_t i = 1; i < f.size(); ++i) {
        const size_t dash = f[i].find('-');
        int32_t from = 0, to = 0;
        // '32-126' splits into 32 and 126. Without a dash the substr takes the whole field, and
        // from and to are the same. A leading minus leaves an empty first part, which Int refuses.
        if (!Int(f[i].substr(0, dash), &from)) return false;
        to = from;
        if (dash != std::string::npos && !Int(f[i].substr(dash + 1), &to)) return false;
        if (from < 0 || to > 0xFFFF || to < from) return Problem("bad glyph range '" + f[i] + "'");
        // The counter is 32 bits wide, so a range ending at 65535 ends; a 16-bit counter would
        // wrap to 0 and go on.
        for (int32_t c = from; c <= to; ++c) {
          // Strictly ascending across all ranges of the line, which also rules out duplicates:
          // '32-126 100' fails at 100.
          if (!font.glyphs.empty() && c <= font.glyphs.back()) return Problem("glyphs must ascend");
          font.glyphs.push_back(static_cast<uint16_t>(c));
        }
      }
      return true;
    }
    return Problem("unknown font key '" + f[0] + "'");
  }

  bool Shader(const std::vector<std::string>& f) {
    ManifestShader& s = m_->shader;
    if (f[0] == "name") return f.size() == 2 ? (s.name = f[1], true) : Problem("a shader name is one word");
    if (f[0] == "attributes") {
      // A line without any attribute is accepted and gives an empty list.
      s.attributes.assign(f.begin() + 1, f.end());
      return true;
    }
    // Points at the chosen language's two file names, the vertex file first and the fragment file
    // second.
    std::string* pair = f[0] == "glsl_es" ? s.glslEs : f[0] == "glsl" ? s.glsl : f[0] == "hlsl9" ? s.hlsl9 : nullptr;
    if (!pair) return Problem("unknown shader key '" + f[0] + "'");
    if (f.size() != 3) return Problem("a shader source line names a vertex and a fragment file");
    pair[0] = f[1];
    pair[1] = f[2];
    return true;
  }

  // A row is index, name, parent, sprite, mask, depth and then the events, or a single '-' for
  // none. Parent, sprite and mask stay names until Resolve.
  bool Object(const std::vector<std::string>& f) {
    if (f.size() < 7) return Problem("an object row has at least 7 fields");
    if (!Index(f[0], m_->objects.size())) return false;
    ManifestObject o;
    o.name = f[1];
    // Each row adds one item to both pending lists and one to the objects, so position i means the
    // same object in all three. A row that fails in between ends the parse, so they cannot drift
    // apart.
    pendingParents_.push_back(f[2]);
    pendingSprites_.push_back({f[3], f[4]});
    if (!Int(f[5], &o.depth)) return false;
    for (size_t i = 6; i < f.size(); ++i) {
      if (f[i] == "-") {
        if (f.size() != 7) return Problem("'-' stands alone for an object without events");
        break;
      }
      ManifestEvent e;
      if (!Event(f[i], &e)) return false;
      o.events.push_back(e);
    }
    m_->objects.push_back(o);
    return true;
  }

  bool Event(const std::string& label, ManifestEvent* e) {
    // Splits at the last underscore: 'Alarm_3' becomes type 2, the position of Alarm in the table,
    // and number 3.
    const size_t underscore = label.rfind('_');
    if (underscore == std::string::npos) return Problem("event '" + label + "' is not <type>_<number>");
    const std::string type = label.substr(0, underscore);
    int32_t number = 0;
    if (!Int(label.substr(underscore + 1), &number) || number < 0) return Problem("bad event number in " + label);
    for (uint32_t t = 0; t < kwdata::kEventTypeCount; ++t) {
      if (type == kEventTypeNames[t]) {
        e->type = t;
        e->number = static_cast<uint32_t>(number);
        e->label = label;
        return true;
      }
    }
    return Problem("unknown event type '" + type + "'");
  }

  bool Room(const std::vector<std::string>& f) {
    ManifestRoom& r = m_->room;
    if (f[0] == "name") return f.size() == 2 ? (r.name = f[1], true) : Problem("a room name is one word");
    if (f[0] == "size") return Ints(f, 1, {&r.width, &r.height});
    if (f[0] == "speed") return Ints(f, 1, {&r.speed});
    if (f[0] == "colour") {
      int64_t v = 0;
      if (f.size() != 2 || !ToInt(f[1], &v) || v < 0 || v > 0xFFFFFF) return Problem("a colour is 0 to 16777215");
      r.colour = static_cast<uint32_t>(v);
      return true;
    }
    if (f[0] == "show_colour") {
      int32_t v = 0;
      if (!Ints(f, 1, {&v})) return false;
      // Any number other than 0 turns the colour on.
      r.showColour = v != 0;
      return true;
    }
    if (f[0] == "flags") {
      int32_t v = 0;
      if (!Ints(f, 1, {&v})) return false;
      if (v < 0 || v > 0xFFFF) return Problem("room flags are 16 bits");
      r.flags = static_cast<uint16_t>(v);
      return true;
    }
    if (f[0] == "view") {
      ManifestView& v = r.view;
      // All thirteen numbers must be on the one line, in this order.
      return Ints(f, 1, {&v.viewX, &v.viewY, &v.viewWidth, &v.viewHeight, &v.portX, &v.portY, &v.portWidth,
                         &v.portHeight, &v.borderX, &v.borderY, &v.speedX, &v.speedY, &v.follow});
    }
    return Problem("unknown room key '" + f[0] + "'");
  }

  // A row is id, object name, x and y. The name waits at the same position in pendingInstances_ as
  // the instance has in the room.
  bool Instance(const std::vector<std::string>& f) {
    if (f.size() != 4) return Problem("an instance row has 4 fields");
    ManifestInstance i;
    if (!Int(f[0], &i.id) || !Int(f[2], &i.x) || !Int(f[3], &i.y)) return false;
    if (i.id < 100000) return Problem("instance ids start at 100000");
    pendingInstances_.push_back(f[1]);
    m_->room.instances.push_back(i);
    return true;
  }

  bool Script(const std::vector<std::string>& f) {
    if (f.size() != 2) return Problem("a script row has 2 fields");
    if (!Index(f[0], m_->scripts.size())) return false;
    m_->scripts.push_back(f[1]);
    return true;
  }

  // Names in the tables become indexes once every table is read.
  bool Resolve() {
    // Uniqueness comes before the lookups, because these return the first match and a second item
    // of that name could never be reached.
    if (!Unique("sprite", m_->sprites, [](const ManifestSprite& s) { return s.name; })) return false;
    if (!Unique("background", m_->backgrounds, [](const ManifestBackground& b) { return b.name; })) return false;
    if (!Unique("object", m_->objects, [](const ManifestObject& o) { return o.name; })) return false;
    if (!Unique("script", m_->scripts, [](const std::string& s) { return s; })) return false;
    for (size_t i = 0; i < m_->objects.size(); ++i) {
      ManifestObject& o = m_->objects[i];
      // The search runs even for '-', but Lookup then ignores its result and stores -1.
      if (!Lookup("parent", pendingParents_[i], Manifest_FindObject(*m_, pendingParents_[i]), &o.parent)) return false;
      if (!Lookup("sprite", pendingSprites_[i].first, Manifest_FindSprite(*m_, pendingSprites_[i].first), &o.sprite))
        return false;
      if (!Lookup("mask", pendingSprites_[i].second, Manifest_FindSprite(*m_, pendingSprites_[i].second), &o.mask))
        return false;
      if (o.parent == static_cast<int32_t>(i)) return Problem("object " + o.name + " is its own parent");
    }
    std::set<int32_t> ids;
    for (size_t i = 0; i < m_->room.instances.size(); ++i) {
      ManifestInstance& inst = m_->room.instances[i];
      // Does not go through Lookup, which would accept '-': an instance cannot do without an
      // object.
      inst.object = Manifest_FindObject(*m_, pendingInstances_[i]);
      if (inst.object < 0) return Problem("instance " + std::to_string(inst.id) + ": no object " + pendingInstances_[i]);
      if (!ids.insert(inst.id).second) return Problem("instance id " + std::to_string(inst.id) + " is used twice");
    }
    // These checks also catch a section that is absent altogether, since no line would have filled
    // its fields.
    if (m_->gameName.empty()) return Problem("the [game] section has no name");
    if (m_->font.name.empty() || m_->font.glyphs.empty()) return Problem("the [font] section needs a name and glyphs");
    if (m_->font.cellHeight < 1 || m_->font.pixelSize < 1) return Problem("the font needs its render sizes");
    if (m_->shader.name.empty()) return Problem("the [shader] section has no name");
    if (m_->room.name.empty()) return Problem("the [room] section has no name");
    return true;
  }

  // Turns the result of a search into an index: '-' means none and gives -1, while any other name
  // that was not found is a problem. The word in what only serves the message.
  bool Lookup(const char* what, const std::string& name, int32_t found, int32_t* index) {
    if (name == "-") {
      *index = -1;
      return true;
    }
    if (found < 0) return Problem(std::string("no ") + what + " named " + name);
    *index = found;
    return true;
  }

  // The name function picks the text to compare, so the same check serves structs and the plain
  // strings of the scripts.
  template <typename T, typename F>
  bool Unique(const char* what, const std::vector<T>& list, F name) {
    std::set<std::string> names;
    for (const T& item : list)
      if (!names.insert(name(item)).second) return Problem(std::string(what) + " name " + name(item) + " is used twice");
    return true;
  }

  // Not owned; it must outlive the parser.
  Manifest* m_;
  std::string section_;
  std::set<std::string> seen_;
  // Counts from 1 while lines are read; 0 stands for no particular line.
  int lineNumber_ = 0;
  std::string problem_;
  // These three lists run parallel to the objects, again the objects, and the room's instances;
  // Resolve matches them by position.
  std::vector<std::string> pendingParents_;
  std::vector<std::pair<std::string, std::string>> pendingSprites_;
  std::vector<std::string> pendingInstances_;
};

}  // namespace KW_LOCAL
}  // namespace

// Starts from an empty manifest, so nothing of an earlier parse remains, even after a failure.
bool Manifest_Parse(const std::string& text, Manifest* manifest, std::string* error) {
  *manifest = Manifest{};
  KW_LOCAL::Parser parser(manifest);
  return parser.Parse(text, error);
}

// Reads the bytes unchanged; the carriage returns of Windows line ends are dropped by Parse.
bool Manifest_Load(const std::string& path, Manifest* manifest, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!Manifest_Parse(text.str(), manifest, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

// The position of a name in this list is its code number: scripts in table order, then each
// object's events in the order its row lists them.
std::vector<std::string> Manifest_CodeNames(const Manifest& manifest) {
  std::vector<std::string> names;
  for (const std::string& script : manifest.scripts) names.push_back(kwdata::ScriptCodeName(script));
  for (const ManifestObject& object : manifest.objects)
    for (const ManifestEvent& event : object.events)
      names.push_back(kwdata::EventCodeName(object.name, event.type, event.number));
  return names;
}

// Gives the position in Manifest_CodeNames without building the list. With 3 scripts and a first
// object of 2 events, event 1 of object 1 is 3 + 2 + 1 = 6. The event argument is the position in
// the object's list, not the number in its label, and neither index is checked.
int32_t Manifest_EventCode(const Manifest& manifest, int32_t object, size_t event) {
  size_t code = manifest.scripts.size();
  for (int32_t i = 0; i < object; ++i) code += manifest.objects[static_cast<size_t>(i)].events.size();
  return static_cast<int32_t>(code + event);
}

// The match is exact, including upper and lower case; -1 when there is none. Resolve depends on
// that value to report unknown names.
int32_t Manifest_FindSprite(const Manifest& manifest, const std::string& name) {
  for (size_t i = 0; i < manifest.sprites.size(); ++i)
    if (manifest.sprites[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

int32_t Manifest_FindObject(const Manifest& manifest, const std::string& name) {
  for (size_t i = 0; i < manifest.objects.size(); ++i)
    if (manifest.objects[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

// Counts the frames of all sprites, without backgrounds or the font.
int32_t Manifest_FrameCount(const Manifest& manifest) {
  int32_t frames = 0;
  for (const ManifestSprite& s : manifest.sprites) frames += s.frames;
  return frames;
}

}  // namespace kwpack
