// The resources that the data-file writer collects, one plain record per kind.
// Field order and meaning follow the chunk layouts the runner's loaders read;
// the writer turns texts into string-table references and page-entry indexes
// into offsets of the TPAG records.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kwdata {

// A text reference that may be absent (written as offset 0).
using OptText = std::optional<std::string>;

// Format version of the current data files; several layouts depend on it.
constexpr uint8_t kCurrentFormatVersion = 15;

// GEN8: the game header.
struct GameHeader {
  uint8_t flags = 1;                    // bit 0 clear means debug mode
  uint8_t formatVersion = kCurrentFormatVersion;
  std::string gameName = "game";
  std::string configName = "Default";
  // Counters the run starts from; unset means "highest id used in the rooms"
  // (at least 100000 for instances and 10000000 for tiles).
  std::optional<int32_t> lastInstanceId{};
  std::optional<int32_t> lastTileId{};
  int32_t gameId = 0;
  std::string projectName = "game";
  uint32_t versionMajor = 1, versionMinor = 0, versionRelease = 0, versionBuild = 0;
  int32_t windowWidth = 640;
  int32_t windowHeight = 480;
  uint32_t infoFlags = 0;
  std::string displayName = "game";
  uint64_t optionBits = 0;
  uint32_t steamAppId = 0;              // formats 13 and up
  // Room indexes in play order; unset means every room in index order.
  std::optional<std::vector<int32_t>> roomOrder{};
};

// Info-flag bits of the header.
enum HeaderInfoFlag : uint32_t {
  kInfoFullScreen = 0x1,
  kInfoVSync = 0x2,
  kInfoSoftwareVertexProcessing = 0x4,
  kInfoInterpolate = 0x8,
  kInfoKeepAspect = 0x10,
  kInfoShowCursor = 0x20,
  kInfoResizable = 0x40,
  kInfoSteam = 0x1000,
  kInfoRoamingSaveArea = 0x2000,
  kInfoBorderless = 0x4000,
  kInfoObjectModel = 0x8000,
};

// OPTN: the options chunk in its current layout (negative marker, version 2).
struct OptionConstant {
  std::string name{};
  std::string value{};
};

struct GameOptions {
  uint32_t flags = 0;          // option bits, see OptionFlag
  uint32_t unused12 = 0;
  int32_t scale = 100;
  uint32_t windowColour = 0xFFFFFF;
  int32_t colourDepthCode = 0;
  int32_t resolutionCode = 0;
  int32_t frequencyCode = 0;
  int32_t value36 = 0;
  int32_t value40 = 0;
  OptText text52{};
  uint32_t value56 = 0;
  std::vector<OptionConstant> constants{};
  uint32_t layoutVersion = 2;  // anything else makes the loader ignore the chunk
};

enum OptionFlag : uint32_t {
  kOptionFullScreen = 0x1,
  kOptionNewAudio = 0x4,
  kOptionShowCursor = 0x10,
  kOptionSwitchDisplayMode = 0x80,
  kOptionAltEnter = 0x200,
  kOptionFreezeWhenInactive = 0x8000,
  kOptionErrorsAbort = 0x200000,
  kOptionUnsetVariableFails = 0x400000,
};

// One code entry of the CODE chunk, addressed by its position (the code index).
struct CodeEntry {
  std::string name{};
  std::vector<uint8_t> bytecode{};  // may be empty for compiled applications
  // Formats above 14 only: the record's two header numbers and its header value.
  uint16_t localCount = 0;     // local slots the code's runs make
  uint16_t argumentCount = 0;  // parameters (the "length" of its function objects)
  int32_t entryOffset = 0;     // byte offset in the bytecode where runs start
  std::vector<std::string> locals{};  // local-variable names, by local index
};

// An instruction of a code entry that refers to a variable or function: the
// word at `offset` in the entry's bytecode is the instruction, the word after
// it links to the next occurrence.
struct Occurrence {
  uint32_t codeIndex = 0;
  uint32_t offset = 0;
};

constexpr int32_t kScopeGlobal = -5;
constexpr int32_t kScopeInstance = -1;
constexpr int32_t kScopeLocal = -7;
constexpr int32_t kVariableIdBuiltin = -6;

struct VariableRef {
  std::string name{};
  int32_t scope = kScopeInstance;  // formats above 14
  int32_t id = 0;                  // formats above 14; -6 for a built-in variable
  std::vector<Occurrence> occurrences{};
};

struct FunctionRef {
  std::string name{};
  std::vector<Occurrence> occurrences{};
};

// Head of the VARI chunk (formats above 14); unset values are worked out from
// the variables (largest id + 1 per scope) and the code entries' local lists.
struct VariableCounts {
  std::optional<uint32_t> globals{};
  std::optional<uint32_t> instances{};
  std::optional<uint32_t> locals{};
};

// SCPT
struct Script {
  std::string name{};
  int32_t codeIndex = -1;
};

// OBJT: an event and the code entries of its actions (the runner binds the
// first action's code entry).
struct ObjectEvent {
  uint32_t type = 0;
  uint32_t subtype = 0;
  std::vector<int32_t> actions{};
};

enum EventType : uint32_t {
  kEventCreate = 0,
  kEventDestroy = 1,
  kEventAlarm = 2,
  kEventStep = 3,
  kEventCollision = 4,
  kEventKeyboard = 5,
  kEventMouse = 6,
  kEventOther = 7,
  kEventDraw = 8,
  kEventKeyPress = 9,
  kEventKeyRelease = 10,
  kEventTrigger = 11,
};
constexpr uint32_t kEventTypeCount = 12;

struct PhysicsPoint {
  float x = 0;
  float y = 0;
};

struct GameObject {
  std::string name{};
  int32_t sprite = -1;
  bool visible = true;
  bool solid = false;
  int32_t depth = 0;
  bool persistent = false;
  int32_t parent = -100;  // below 0: none
  int32_t mask = -1;
  // Physics (formats above 5; friction, awake and kinematic formats 9 and above).
  bool usesPhysics = false;
  bool sensor = false;
  int32_t shapeKind = 0;
  float density = 0;
  float restitution = 0;
  int32_t collisionGroup = 0;
  float linearDamping = 0;
  float angularDamping = 0;
  float friction = 0.2f;
  bool awake = true;
  bool kinematic = false;
  std::vector<PhysicsPoint> points{};
  std::vector<ObjectEvent> events{};
};

// ROOM
struct RoomBackground {
  bool visible = false;
  bool foreground = false;
  int32_t background = -1;
  int32_t x = 0, y = 0;
  bool tileX = true, tileY = true;
  int32_t speedX = 0, speedY = 0;
  bool stretch = false;
};

struct RoomView {
  bool visible = false;
  int32_t viewX = 0, viewY = 0, viewWidth = 640, viewHeight = 480;
  int32_t portX = 0, portY = 0, portWidth = 640, portHeight = 480;
  int32_t borderX = 32, borderY = 32;
  int32_t speedX = -1, speedY = -1;
  int32_t followObject = -1;
};

struct RoomInstance {
  int32_t x = 0, y = 0;
  int32_t object = 0;
  int32_t id = 0;  // 0: the writer numbers the instance (100001 upwards)
  int32_t creationCode = -1;
  float scaleX = 1, scaleY = 1;
  uint32_t colour = 0xFFFFFFFF;  // blend in the low 24 bits, alpha on top
  float rotation = 0;
};

struct RoomTile {
  int32_t x = 0, y = 0;
  int32_t background = 0;
  int32_t sourceX = 0, sourceY = 0, width = 16, height = 16;
  int32_t depth = 1000000;
  int32_t id = 0;  // 0: the writer numbers the tile (10000001 upwards)
  float scaleX = 1, scaleY = 1;
  uint32_t colour = 0xFFFFFFFF;
};

// A stored layer (room record version 2 or more).
enum LayerType : int32_t {
  kLayerBackground = 1,
  kLayerInstances = 2,
  kLayerTiles = 3,
};

struct RoomLayer {
  int32_t id = 0;
  int32_t type = kLayerInstances;
  int32_t depth = 0;
  // Type 1.
  RoomBackground background{};
  uint32_t colour = 0xFFFFFFFF;  // blend in the low 24 bits, alpha on top
  // Type 2: ids of the room's instances on this layer.
  std::vector<int32_t> instanceIds{};
  // Type 3: tile records of the layer (ids left at 0 are numbered like the room's).
  std::vector<RoomTile> tiles{};
};

constexpr size_t kRoomBackgroundCount = 8;
constexpr size_t kRoomViewCount = 8;

struct Room {
  std::string name{};
  std::string caption{};
  int32_t width = 640, height = 480;
  int32_t speed = 30;
  bool persistent = false;
  uint32_t colour = 0xC0C0C0;
  bool showColour = true;
  int32_t creationCode = -1;
  uint16_t flags = 0;  // bit 0 views enabled, bit 1 clear with window colour, bit 2 no buffer clear
  int16_t recordVersion = 0;  // 2 or more adds the layer list
  std::vector<RoomLayer> layers{};  // written with record version 2 or more
  // Up to eight of each; the rest are written with their defaults.
  std::vector<RoomBackground> backgrounds{};
  std::vector<RoomView> views{};
  std::vector<RoomInstance> instances{};
  std::vector<RoomTile> tiles{};
  bool physics = false;
  float gravityX = 0, gravityY = 10;
  float pixelsToMetres = 0.1f;
};

enum RoomFlag : uint16_t {
  kRoomViewsEnabled = 0x1,
  kRoomClearWithWindowColour = 0x2,
  kRoomNoBufferClear = 0x4,
};

// TPAG: a texture-page entry; `page` is the page's number in the TXTR chunk.
struct TexturePageEntry {
  int16_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  int16_t offsetX = 0, offsetY = 0, cropWidth = 0, cropHeight = 0;
  int16_t fullWidth = 0, fullHeight = 0;
  int16_t page = 0;
};

// TXTR: one texture page, a PNG file.
struct TexturePage {
  uint32_t flags = 0;
  std::vector<uint8_t> png{};
};

// SPRT
struct Sprite {
  std::string name{};
  int32_t width = 1, height = 1;
  int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0;
  bool transparent = true;
  bool smooth = false;
  bool preload = true;
  int32_t bboxMode = 0;
  bool precise = true;
  int32_t originX = 0, originY = 0;
  std::vector<int32_t> frames{};  // texture-page entry index per frame; -1 none
  // Collision masks, each width × height bytes (non-zero = solid); packed by the writer.
  std::vector<std::vector<uint8_t>> masks{};
  // A special sprite (frame count -1): its kind word and the data from +72.
  std::optional<uint32_t> specialKind{};
  std::vector<uint8_t> specialData{};
};

// BGND
struct Background {
  std::string name{};
  bool transparent = false;
  bool smooth = false;
  bool preload = true;
  int32_t pageEntry = -1;  // texture-page entry index; -1 none
};

// PATH
struct PathPoint {
  float x = 0, y = 0, speed = 100;
};

struct Path {
  std::string name{};
  int32_t kind = 0;  // 1 smooth
  bool closed = false;
  int32_t precision = 4;
  std::vector<PathPoint> points{};
};

// FONT
struct FontGlyph {
  uint16_t character = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;
  int16_t shift = 0, offset = 0;
  uint16_t kerningCount = 0;
};

struct Font {
  std::string name{};      // resource name
  std::string faceName{};
  int32_t size = 12;
  bool bold = false, italic = false;
  uint16_t first = 32;
  uint8_t charset = 0;      // 0 keeps the runner's value
  int32_t antialias = -1;   // -1 keeps the runner's value
  uint32_t last = 127;
  int32_t pageEntry = -1;
  float scaleX = 1, scaleY = 1;
  std::vector<FontGlyph> glyphs{};  // written in ascending character order
};

// SHDR
struct ShaderBlob {
  std::vector<uint8_t> data{};  // empty: offset 0 and the size given
  uint32_t size = 0;          // used only when data is empty
};

// SOND: a sound of the legacy sound system (the audio engine reads word 4 as
// flags and word 28 as its audio group).
struct Sound {
  std::string name{};
  int32_t kind = 0;  // 0 normal, 1 background music, 2 3-D, 3 multimedia
  OptText extension = std::string(".wav");
  OptText fileName{};
  int32_t effects = 0;
  float volume = 1.0f;
  float pan = 0.0f;
  uint32_t preload = 1;
  int32_t audioIndex = -1;  // entry of the AUDO list
};

struct Shader {
  std::string name{};
  uint32_t type = 1;
  OptText glslEsVertex{}, glslEsFragment{};
  OptText glslVertex{}, glslFragment{};
  OptText hlsl9Vertex{}, hlsl9Fragment{};
  OptText hlsl11Vertex{}, hlsl11Fragment{};
  std::vector<std::string> attributes{};
  bool extension = true;        // sets bit 31 of the type word
  uint32_t extensionVersion = 2;
  ShaderBlob blobs[4]{};
  std::vector<uint8_t> extraData[2]{};  // empty: offset 0
};

// TMLN
struct TimeLineMoment {
  int32_t time = 0;
  std::vector<int32_t> actions{};  // code entry index per action
};

struct TimeLine {
  std::string name{};
  std::vector<TimeLineMoment> moments{};
};

// EXTN: packages of files of functions. Texts may be absent (offset 0).
struct ExtensionFunction {
  OptText name{};
  int32_t id = 0;
  int32_t kind = 0;
  int32_t resultType = 2;  // 1 text, anything else real
  OptText externalName{};
  std::vector<int32_t> argumentTypes{};  // written as the argument count and the types
};

struct ExtensionFile {
  OptText fileName{};
  OptText finalFunction{};
  OptText initFunction{};
  int32_t kind = 1;  // 1 a shared library, 4 a file of script functions
  std::vector<std::optional<ExtensionFunction>> functions{};  // empty: a record offset of 0
};

struct ExtensionPackage {
  OptText name{};
  OptText secondText{};
  OptText thirdText{};
  std::vector<std::optional<ExtensionFile>> files{};  // empty: a record offset of 0
};

}  // namespace kwdata
