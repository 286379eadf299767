// A sample game and how kilnrun plays it: the data file, what its "@ " lines must be, and the
// process that runs it.
#pragma once
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/tests/support/ChildProcess.h"
#include "core/tests/support/TempFolder.h"
#include "kilnrun/tests/games/GameBuilder.h"

namespace games {

struct SampleGame {
    explicit SampleGame(const std::string& name, bool objectModel = false) : game(name, objectModel) {}
    GameBuilder game;
    std::vector<std::string> expected;  // the game's "@ " lines, in order
    std::vector<std::string> logged;  // texts the log must hold besides them (warnings)
    std::vector<std::string> notLogged;  // texts that must not appear in the log
    // A headless run ends after the first room's creation code (its room must have one); any
    // other run opens a window (and needs a display) and plays until the game ends itself.
    bool headless = false;
    int exitCode = 0;  // what the run must end with
    std::vector<std::string> environment;  // added to the process's (in place of a default of the same name)
    std::vector<std::string> environmentRemoved;  // names of variables taken out of the process's
    std::vector<std::string> arguments;  // added to kilnrun's command line
    std::map<std::string, std::vector<uint8_t>> files;  // written beside the data file, by name
};

// The opening of the games that draw a red sprite of 4 x 4 ("spr_red"): the sprite, and the
// object (with no sprite of its own) whose events draw.
struct RedSpriteDrawer {
    int32_t sprite;
    int32_t object;
};
RedSpriteDrawer AddRedSpriteDrawer(GameBuilder& b, const std::string& object);

// A room instance of the object whose creation code sets its `label` to the text given.
kwdata::RoomInstance LabelledInstance(GameBuilder& b, int32_t object, const std::string& label);

// Makes the room a physics world of ten pixels a metre, with that downward gravity (m/s²).
void MakePhysicsRoom(GameBuilder& b, int32_t room, float gravityY);

// Step-event code that writes "ready.txt" in the instance's first step (the instance counts its
// steps: StartSteps in its create event, CountStep before this). A game takes what its window
// gets from its first step on and drops whatever came before, so a test playing by hand begins
// once the file is there.
std::string ReadyAtFirstStep();

// The whole file ("" when it cannot be read).
std::string ReadFile(const std::string& name);

// One kilnrun process in a folder of its own.
struct Played {
    int exitCode = -1;  // -1 when it did not exit by itself
    std::string log;
    std::string stdoutText;
    std::vector<std::string> temporaryLeft;  // what the run left in its temporary folder's place
};

class GameFolder {
public:
    const std::string& Path() const { return folder_.Path(); }
    // Plays the folder's games with that program in place of this build's kilnrun (a build of
    // another commit, to compare with).
    void UseProgram(const std::string& path) { program_ = path; }
    // Writes the game as <name> in the folder, and its files beside it; false with the reason.
    bool Write(SampleGame& game, const std::string& name, std::string* error);
    // Starts kilnrun on the data file <name> of the folder, logging to <name>.log. The game plays
    // its sounds into OpenAL Soft's null output unless `environment` names other drivers.
    pid_t Start(const std::string& name, bool headless, const std::vector<std::string>& environment = {},
                const std::vector<std::string>& arguments = {}, const std::vector<std::string>& removed = {});
    // Waits for the process to end (a hung one is killed after some minutes) and reads its log.
    Played Finish(pid_t pid, const std::string& name);
    // Waits until a file of that name appears anywhere in the folder (files are saved whole,
    // under a temporary name first) and answers its text; "" when the process ended first or
    // the hang deadline passed.
    std::string WaitForFile(const std::string& name, pid_t pid);

private:
    kwtest::TempFolder folder_{"kilnrun_game_", kwtest::TempFolder::Keep::WhenAsked};
    std::string program_;  // empty: this build's kilnrun
    // The games started and not yet finished, by pid; killed when the folder goes.
    std::map<pid_t, kwtest::ChildProcess> processes_;
};

// The games, one a subject.
SampleGame LifeEventsGame();
SampleGame ScriptCallsGame();
SampleGame WithBlocksGame();
SampleGame WithVisitsGame();
SampleGame UpheavalGame();
SampleGame DataStructuresGame();
SampleGame StringsGame();
SampleGame RoomsGame();
SampleGame DrawingGame();
SampleGame PixelPositionShaderGame();
SampleGame ParticlesGame();
SampleGame AudioGame();
SampleGame AudioQueueGame();
SampleGame MusicGame();
SampleGame VertexBufferGame();
// With a pre-draw event the room is drawn through the application surface.
SampleGame DepthGame(bool preDraw);
// The instance order under changing depths and new instances: see DepthOrderGame.cpp.
SampleGame DepthOrderGame();
// Its window doubled; with a pre-draw event drawn through the surface: see SampleGames.ResizedWindow.
SampleGame ResizedWindowGame(bool preDraw);
SampleGame PhysicsGame();
SampleGame PhysicsParticlesGame();
// The two ends of a connection: the server writes the port it listens on to "port.txt".
SampleGame NetServerGame();
SampleGame NetClientGame();
// Two UDP sockets of one game, one of them on the port in KW_GAME_PORT.
SampleGame UdpGame();
// A burst of reliable datagrams through the test's relay: see SampleGames.ReliableBurst.
SampleGame ReliableBurstGame();
SampleGame ScriptObjectsGame();
SampleGame TextGame();
SampleGame FilesGame();
SampleGame FileSystemGame();
// How a run can end: the game ends itself, a headless run ends right after its first room's
// creation code, or a run-time error ends the process.
enum class RunEnding { GameEnd, HeadlessAfterTheRoomCode, FatalError };
SampleGame LeftOpenGame(RunEnding ending);
SampleGame MotionGame();
SampleGame RestartGame();
SampleGame InstancesGame();
// Saves "shot.png": see SampleGames.Images.
SampleGame ImagesGame();
// Talks to the test's web server on the port in KW_GAME_PORT: see SampleGames.Http.
SampleGame HttpGame();
// Played with keys and the mouse: see SampleGames.Input.
SampleGame InputGame();
SampleGame SavedGameGame();
SampleGame SavedRoomGame();
SampleGame LoadedStoresGame();
SampleGame AsleepSaveGame();
// An instance deactivated in a persistent room that the game then leaves, reached by its id once
// the game is back there, with or without a save and load in the other room, woken by
// `activation` (KSC taking the instance's id as `s`): see AsleepElsewhereGame.
SampleGame AsleepElsewhereGame(bool saveAndLoad, const std::string& activation);
// Instance ids at their ends: see InstanceIdsGame.cpp.
SampleGame InstanceIdCeilingGame(const std::string& making, int32_t lastId);
enum class NegativeIdPlace { HeaderLastId, RoomRecord };
SampleGame NegativeIdDataFileGame(NegativeIdPlace place);
SampleGame PatchedSaveGame(int32_t from, int32_t to);
SampleGame SharedIdDataFileGame();
SampleGame PersistentTilesGame();
SampleGame JsonGame();
SampleGame CollisionsGame();
// Motion planning: see SampleGames.Planning.
SampleGame PlanningGame();
// Run 1 to 4 of the high-score game: see SampleGames.HighScores.
SampleGame HighScoresGame(int run);
// Run 1 or 2 of the secure map game: see SampleGames.SecureMaps.
SampleGame SecureMapGame(int run);
SampleGame BufferFilesGame();
SampleGame SurfacesGame();
SampleGame ViewsGame();
SampleGame PathShapesGame();
SampleGame TilesGame();
SampleGame BuiltRoomGame();
// Writes "strip saved.png": see SampleGames.SpriteStrips.
SampleGame SpriteStripsGame();
SampleGame PathsGame();
SampleGame StepGroupsGame();
SampleGame TimeLinesGame();
SampleGame ForcesGame();
SampleGame ParentsGame();
SampleGame InstanceCommandsGame();
SampleGame AnimationGame();
// A skeleton sprite's meshes bent by deform keys, read back from the frame.
SampleGame SkeletonMeshGame();
SampleGame DatesGame();
// Typed into: see SampleGames.Typing.
SampleGame TypingGame();
// Recorded and played back: see SampleGames.RecordedInputPlaysBack.
SampleGame RecordedGame();
// Tells the input of every step; when it acts it makes input of its own: see InputRecordFile.
SampleGame InputReportGame(bool acts);
// Moved over and wheeled: see SampleGames.Pointer.
SampleGame PointerGame();
// Pressed: see SampleGames.Keys.
SampleGame KeysGame();
// The clipboard between two games: see SampleGames.Clipboard.
SampleGame ClipboardOwnerGame();
SampleGame ClipboardReaderGame();
// Answered in the real dialog windows: see SampleGames.Dialogs.
SampleGame DialogsGame();
// Draws on a surface, through a shader too, and reads it back in a -headless run: see
// SampleGames.HeadlessRunDrawsWithoutADisplay.
SampleGame HeadlessDrawingGame();
// Saves "picture.png", a copy of a sprite read back from its texture page: see
// SampleGames.CompressedTexturesReadBackTheirImages. Its page's pixel (red, green, blue, alpha) at
// (x, y), and the page column where the sprite starts.
SampleGame CompressedTexturesGame();
std::array<uint8_t, 4> CompressedTexturesPagePixel(int x, int y);
int CompressedTexturesSpriteLeft();
SampleGame UndefinedAnswersGame();
// Reading a variable nothing has set ends the game with a run-time error.
enum class UnsetRead { InstanceVariable, GlobalVariable };
SampleGame UnsetVariableGame(UnsetRead read);
SampleGame ViewCurrentGame();
// Answered from "answers.txt" of its folder: see SampleGames.IntegerCancel.
SampleGame IntegerCancelGame();
SampleGame PathEndGame();
SampleGame ForgottenResetGame();
SampleGame NonFatalReportsGame();
// Downloads from the test's web server on the port in KW_GAME_PORT: see SampleGames.HttpFiles.
SampleGame HttpFilesGame();
SampleGame WrapCopiesGame();
SampleGame TextEdgesGame();
// A size a game gives font_add, as the script writes it and as the whole pixels it stands for.
struct FontFileSize {
    std::string script;
    int32_t pixels;
};
const std::vector<FontFileSize>& FontFileSizes();
// The line a font of that size logs when it is added ("" when it logs nothing).
std::string FontFileSizeLog(int32_t pixels);
// Adds a DejaVu Sans font at each of the sizes, then wraps a million-letter word: see
// SampleGames.FontFile.
SampleGame FontFileGame();
// Makes a date with the KSC expression given (one of a year before 1970), which ends the game.
SampleGame EarlyDateGame(const std::string& making);
// Makes a date with the KSC expression given (one after 3000-12-31 23:59:59), which ends the game.
SampleGame LateDateGame(const std::string& making);
// Unpacks the archives shipped beside it, "levels.zip" of that many entries and "patch.zip" of
// two, "a.txt" with a wrong CRC and "b.txt": see SampleGames.ShippedArchivesUnzip.
SampleGame ShippedArchivesGame(const std::vector<uint8_t>& levels, int levelEntries, const std::vector<uint8_t>& patch);
// Sets the comparison epsilon to numbers it takes and numbers it must ignore.
SampleGame EpsilonGame();
// A sprite and a background added from a GIF whose screen is far larger than its one image.
SampleGame GifScreenGame();
// Sprites added from the PNG files of colour_key_images.py in that folder, one a case; each is
// saved as "<case> saved.png": see SampleGames.ColourKeys.
SampleGame ColourKeyGame(const std::string& imagesFolder);
const std::vector<std::string>& ColourKeyCases();
// The pixels of a ".rgba" file of colour_key_images.py (red, green, blue, alpha), and its size.
std::vector<uint8_t> ReadRgbaFile(const std::string& path, int32_t* width, int32_t* height);
// Every end action of a path at every kind of speed: see PathEndActionsGame.cpp.
SampleGame PathEndActionsGame();
// Listened to by the captured-sound tests (CapturedSoundTest.cpp). A sync group of `members`
// members of the Ogg sound, looping or not, started in the create event; the game ends once it
// has run 270 steps (4.5 seconds at room speed 60) and the group reports 4 seconds played.
SampleGame SyncGroupGame(bool loop, int32_t members, const std::vector<uint8_t>& member);
// A looping sync group of the Ogg sound; once it reports 1.8 seconds played, the WAV marker
// starts in the same step, and the positions reported just before and just after that are logged
// in microseconds.
SampleGame SyncGroupPositionGame(const std::vector<uint8_t>& member, const std::vector<uint8_t>& marker);
// The looping WAV tone played at voice gain 0.5 (steps 0 to 29); that voice set to -1 (30 to
// 59); the sound set to -1 and a second voice played (60 to 89); the sound set to 1 (90 to 119).
SampleGame NegativeGainGame(const std::vector<uint8_t>& tone);
// The legacy sound system's looping WAV tone, faded to 0 over 1000 ms at step 30; the game ends
// at step 112.
SampleGame SoundFadeGame(const std::vector<uint8_t>& tone);
// The legacy sound system's master volume set to -1 and the first looping WAV sound played; at
// step 30 the master volume set to 1 and the second played; the game ends at step 60.
SampleGame MasterVolumeBelowZeroGame(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second);

}  // namespace games
