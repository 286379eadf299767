// Extension packages: the chunk the writer library makes, read back and checked; functions
// found by name and called by id through the test library; initialisation and finalisation
// functions run when the game starts and ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/CompiledCode.h"
#include "core/Instance.h"
#include "core/ProcessExit.h"
#include "game/DataFileChunks.h"
#include "game/ErrorReport.h"
#include "game/tests/loop/GameFixture.h"
#include "net/ExtensionPackage.h"
#include "net/Extensions.h"
#include "net/ExternalLibrary.h"
#include "net/NetworkHooks.h"
#include "net/tests/ExtensionChunkBytes.h"

namespace {
namespace KW_LOCAL {

using kwdata::ExtensionFile;
using kwdata::ExtensionFunction;
using kwdata::ExtensionPackage;

// `id` is counted from FUNCTION_ID_EXTENSION_BASE: a function given id 3 is found and called as
// 500003. `external` is the name looked up in the library, and an empty one falls back to `name`.
// So Function("plus", 3, {2, 2}, "add") is found as "plus" but runs the library's "add".
ExtensionFunction Function(const std::string& name, int32_t id, std::vector<int32_t> types = {},
                           const std::string& external = "") {
    return ExtensionFunction{.name = name, .id = id, .externalName = external.empty() ? name : external,
                             .argumentTypes = std::move(types)};
}

// An empty optional in `functions` stands for a function slot without a record. The slot still
// takes an index in the file, so the functions after it keep their positions.
ExtensionFile LibraryFile(std::vector<std::optional<ExtensionFunction>> functions, int32_t kind = 1,
                          const std::string& library = EXTERNAL_TEST_LIBRARY) {
    return ExtensionFile{.fileName = library, .kind = kind, .functions = std::move(functions)};
}

// `files` may hold empty optionals too. The two further texts stay at their defaults unless a test
// sets them afterwards.
ExtensionPackage Package(const std::string& name, std::vector<std::optional<ExtensionFile>> files) {
    return ExtensionPackage{.name = name, .files = std::move(files)};
}

// The real a function id gives, or "false" when no call was made; the result starts at -7.
std::string CallById(int32_t functionId, std::vector<double> arguments = {}) {
    std::vector<DynValue> args;
    for (double a : arguments) args.push_back(DynValue_Real(a));
    // The start value tells apart outcomes that would otherwise look alike: "-7" means the call
    // was accepted but nothing wrote a result, while "0" means a zero was written.
    DynValue result = DynValue_Real(-7);
    if (!Extension_CallById(functionId, static_cast<int32_t>(args.size()), args.data(), &result)) return "false";
    char text[64];
    // %g drops trailing zeros, so 5.0 becomes "5" and the tests can compare results and the
    // "false" outcome as plain strings.
    std::snprintf(text, sizeof text, "%g", DynValue_ToReal(&result));
    // The value is freed after it has been formatted; the text no longer depends on it.
    DynValue_Free(&result);
    return text;
}

// Needs CountsPackage among the loaded packages. Without it the call can give "false", which
// std::stod answers with an exception.
double InitCount() { return std::stod(CallById(FUNCTION_ID_EXTENSION_BASE + 90)); }
double FinalCount() { return std::stod(CallById(FUNCTION_ID_EXTENSION_BASE + 91)); }
// Functions that read the test library's counts (ids 90 and 91).
ExtensionPackage CountsPackage() {
    // These ids also raise the largest id of the game to 91, which the tests of ids out of range
    // rely on.
    return Package("counts", {LibraryFile({Function("init_count", 90), Function("final_count", 91)})});
}

// The game's one script, "boot": records the id of the instance it ran with.
int32_t g_BootSelf = -1;
// Registered in kCode as the code of the script "boot".
DynValue* Boot(CInstance* self, CInstance*, DynValue* result, int, DynValue**) {
    g_BootSelf = self != nullptr ? self->m_ID : -2;
    return result;
}
// Must stay in step with the codeEntryCount of 1 that Provider reports.
const CompiledCodeEntry kCode[] = {Compiled_Script("ksc_Script_boot", Boot)};
// Fills the caller's record and hands it back. The table it points at is static, so the pointer
// stays valid after the return.
CompiledLinkInfo* Provider(CompiledLinkInfo* info) {
    info->codeEntryCount = 1;
    info->codeTable = kCode;
    return info;
}

// Fixture that links the one-script code table, installs the extension hooks and clears the
// extension state again after each test. Tests load either packages made by the writer library
// (LoadWith) or a chunk laid out by hand (LoadExitWithChunk). The second only loads, so a test
// that goes on to call functions must run Chunk_PrepareExtensions itself.
class Extensions : public spine_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The provider has to be in place before Compiled_TakeLink, which takes the link
        // information from it.
        Compiled_SetLinkProvider(Provider);
        Compiled_TakeLink();
        g_BootSelf = -1;
        // Fatal errors are logged, never shown in a form that waits for an answer.
        savedHeadless_ = g_RunHeadless;
        g_RunHeadless = true;
        Network_InstallHooks();
        // Lets Code_Function_Find, and with it Find below, reach the names of extension functions.
        g_FunctionLookupHooks.findExtensionFunction = Extension_FindFunction;
    }
    // The extension state and the error flag are global to the process, so they are cleared here
    // to keep one test's packages or fatal error out of the next.
    void TearDown() override {
        GameTest::TearDown();
        Extension_Reset();
        Extension_ClearTable();
        g_ErrorAborted = false;
        g_RunHeadless = savedHeadless_;
    }
    // The game of one room and one object the tests load.
    static kwdata::DataFileWriter GameWriter() {
        kwdata::DataFileWriter w;
        w.AddObject(Object("o", {}));
        kwdata::Room r;
        r.instances = {Inst(0, 100001)};
        w.AddRoom(r);
        return w;
    }
    // The game with an extension chunk laid out by hand; the exit code of its load (-12345 when
    // it loads).
    int LoadExitWithChunk(const std::function<net_test::ExtensionChunkBytes(uint32_t)>& make) {
        kwdata::DataFileWriter w = GameWriter();
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns int. PlaceExtensionChunk calls `make` twice, first with offset 0
        // to learn the size and then with the real offset, so `make` must give a body of the same
        // size both times.
        EXPECT_TRUE(net_test::PlaceExtensionChunk(w, make));
        return LoadExit(Build(w));
    }
    // A game of one room and one object with the packages, loaded and prepared.
    bool LoadWith(const std::vector<std::optional<ExtensionPackage>>& packages,
                  const std::function<void(kwdata::DataFileWriter&)>& more = {}) {
        kwdata::DataFileWriter w = GameWriter();
        for (const auto& p : packages) {
            if (p) {
                w.AddExtensionPackage(*p);
            } else {
                // Keeps the slot: the package after an empty one still has index 1, not 0.
                w.AddEmptyExtensionPackage();
            }
        }
        // Runs after the packages are added and before the file is built, so it can add whatever
        // else the game needs. The test matters because calling an empty std::function throws.
        if (more) more(w);
        // The order counts: packages must be loaded before they can be prepared, and && stops at
        // the first step that fails.
        return LoadGame(w) && Chunk_PrepareExtensions() && Script_Prepare();
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        // The search goes on one character after each match, so overlapping matches count as well.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // Gives the full id, base included, or -1 when the name is unknown.
    static int32_t Find(const char* name) {
        int id = -1;
        return Code_Function_Find(name, &id) ? id : -1;
    }

    // The value g_RunHeadless had before SetUp, put back by TearDown.
    bool savedHeadless_ = false;
};

TEST_F(Extensions, PackagesAreReadAsWritten) {
    // One argument type more than the sixteen a function can keep, to show how the surplus is
    // read.
    ExtensionFunction wide = Function("wide", 4, std::vector<int32_t>(17, 1));
    wide.resultType = 1;
    wide.kind = 12;
    ExtensionFile file = LibraryFile({wide, std::nullopt});
    file.initFunction = "ext_init";
    file.finalFunction = "ext_final";
    ExtensionPackage package = Package("pk", {std::nullopt, file});
    package.secondText = "second";
    // The empty package comes first, so the checks below also show that it keeps index 0 and
    // leaves "pk" at index 1.
    ASSERT_TRUE(LoadWith({std::nullopt, package}));

    ASSERT_EQ(Extension_PackageCount(), 2);
    EXPECT_EQ(Extension_Package(0), nullptr);
    const CExtensionPackage* pk = Extension_Package(1);
    ASSERT_NE(pk, nullptr);
    EXPECT_EQ(pk->GetName(), "pk");
    EXPECT_EQ(pk->GetSecondText(), "second");
    EXPECT_EQ(pk->GetThirdText(), "");
    ASSERT_EQ(pk->GetFileCount(), 2);
    EXPECT_EQ(pk->GetFile(0)->GetFunctionCount(), 0);  // a file record of offset 0 stays empty
    // An index past the end gives null, unlike an empty slot inside the range, which gives an
    // object without content.
    EXPECT_EQ(pk->GetFile(2), nullptr);
    const CExtensionFile* f = pk->GetFile(1);
    EXPECT_EQ(f->GetFileName(), EXTERNAL_TEST_LIBRARY);
    EXPECT_EQ(f->GetInitFunction(), "ext_init");
    EXPECT_EQ(f->GetFinalFunction(), "ext_final");
    EXPECT_EQ(f->GetKind(), 1);
    ASSERT_EQ(f->GetFunctionCount(), 2);
    const CExtensionFunction* fn = f->GetFunction(0);
    EXPECT_EQ(fn->GetName(), "wide");
    EXPECT_EQ(fn->GetExternalName(), "wide");
    EXPECT_EQ(fn->GetId(), 4);
    EXPECT_EQ(fn->GetKind(), 12);
    EXPECT_EQ(fn->GetResultType(), 1);
    // Seventeen types: the count stays as read, the seventeenth is dropped.
    EXPECT_EQ(fn->GetArgumentCount(), 17);
    // Index 15 is the last type kept. Index 16 gives 2 although the record says 1, so the value
    // does not come from the chunk.
    EXPECT_EQ(fn->GetArgumentType(15), 1);
    EXPECT_EQ(fn->GetArgumentType(16), 2);
    // An empty function slot reads as id 0 with an argument count of -1, which sets it apart from
    // a function that takes no arguments.
    EXPECT_EQ(f->GetFunction(1)->GetId(), 0);
    EXPECT_EQ(f->GetFunction(1)->GetArgumentCount(), -1);
    // Its definition is refused (more than 16 arguments): calls give 0.
    EXPECT_EQ(CallById(FUNCTION_ID_EXTENSION_BASE + 4), "0");
}

TEST_F(Extensions, FunctionsAreFoundByExactNameAndCalledById) {
    const std::vector<std::optional<ExtensionPackage>> packages = {
        Package("first", {LibraryFile({Function("plus", 3, {2, 2}, "add"), Function("greet", 1, {1}, "echo")})}),
        Package("second", {LibraryFile({Function("plus", 5, {2, 2}, "add"), Function("only_second", 6, {2, 2}, "add")})}),
        Package(EXTENSION_SKIPPED_PACKAGE, {LibraryFile({Function("zuna", 7, {2, 2}, "add")})}),
        Package("odd", {LibraryFile({Function("kind2", 8, {2, 2}, "add")}, 2),
                        LibraryFile({Function("kind3", 9, {2, 2}, "add")}, 3),
                        LibraryFile({Function("scripted", 10, {2, 2}, "add")}, 4),
                        LibraryFile({Function("missing", 11, {2, 2}, "add")}, 1, "kw_no_such_library.dll"),
                        LibraryFile({Function("negative", -5, {2, 2}, "add")})}),
        CountsPackage(),
    };
    ASSERT_TRUE(LoadWith(packages));

    // A lookup goes by name alone, so "plus" leads to id 3 of the first package. The second
    // package's "plus" stays reachable by its own id, 500005, as the call table shows.
    struct Lookup {
        const char* name;
        int32_t id;
    } lookups[] = {
        {"plus", 500003},  // the first package wins
        {"only_second", 500006},
        {"PLUS", -1},      // names are case-sensitive
        {"zuna", -1},      // the skipped package adds nothing
        {"negative", -1},
        {"scripted", 500010},
    };
    for (const Lookup& l : lookups) EXPECT_EQ(Find(l.name), l.id) << l.name;

    // Three outcomes are told apart. "false" means the id lies outside the table's range, "0" that
    // it lies inside but no usable function answers, and "-7" that the call was accepted and left
    // the result untouched. The largest id here is 91, from the counts package, so 500092 is the
    // first past the end, while the skipped package's 500007 still lies inside and gives "0".
    struct CallCase {
        const char* what;
        int32_t id;
        std::vector<double> arguments;
        const char* result;
    } calls[] = {
        {"a library function", 500003, {2, 3}, "5"},
        {"the later package's function of the same name", 500005, {1, 1}, "2"},
        {"a wrong argument count", 500003, {2}, "0"},
        {"the skipped package's id", 500007, {2, 3}, "0"},
        {"a function of a kind-2 file", 500008, {2, 3}, "0"},
        {"a function of a kind-3 file", 500009, {2, 3}, "0"},
        {"a function of a script file runs nothing", 500010, {2, 3}, "-7"},
        {"a function whose library is missing", 500011, {2, 3}, "0"},
        {"an id no function has", 500002, {}, "0"},
        {"an id past the largest", 500092, {}, "false"},
        {"a negative index", 499999, {}, "false"},
    };
    for (const CallCase& c : calls) EXPECT_EQ(CallById(c.id, c.arguments), c.result) << c.what;

    EXPECT_NE(Log().find("Extension function negative has the negative id -5: skipped\n"), std::string::npos) << Log();
    EXPECT_NE(guard_.OutputText().find("LoadLibraryA failed"), std::string::npos);
}

TEST_F(Extensions, CompiledCodeCallsExtensionFunctionsThroughItsReferences) {
    // Compiled code reaches extension functions through this hook. The fixture does not touch it,
    // so the test sets it and clears it at its end.
    g_ExtensionCallHooks.callById = Extension_CallById;
    ASSERT_TRUE(LoadWith({Package("pk", {LibraryFile({Function("plus", 3, {2, 2}, "add")})})}));
    // The reference carries the id already resolved, here 500003; the call below then goes by that
    // id.
    const CompiledNameRef plus{"plus", Find("plus")};
    DynValue a = DynValue_Real(20), b = DynValue_Real(22);
    DynValue* args[] = {&a, &b};
    DynValue result = DynValue_Undefined();
    Compiled_CallArgs(nullptr, nullptr, &result, plus, 2, args);
    EXPECT_EQ(DynValue_ToReal(&result), 42);
    g_ExtensionCallHooks = ExtensionCallHooks{};
}

TEST_F(Extensions, IdTablesFollowTheFunctionsNotTheirIds) {
    // A huge id makes no table of its size; the ids up to it are valid and call nothing.
    ASSERT_TRUE(LoadWith({Package("far", {LibraryFile({Function("far", 2000000000, {2, 2}, "add")})})}));
    // The base is added to the id as written: 500000 + 2000000000, which still fits an int32_t.
    EXPECT_EQ(Find("far"), 2000500000);
    EXPECT_EQ(CallById(2000500000, {4, 5}), "9");
    // One below the largest id is in range but belongs to no function, so it gives 0; one above it
    // is out of range and no call is made.
    EXPECT_EQ(CallById(2000499999, {4, 5}), "0");
    EXPECT_EQ(CallById(2000500001, {4, 5}), "false");
}

TEST_F(Extensions, WithoutPackagesIndexZeroGivesZero) {
    ASSERT_TRUE(LoadWith({}));
    EXPECT_EQ(Extension_PackageCount(), 0);
    // Even an empty table accepts index 0; index 1 is the first one refused.
    EXPECT_EQ(CallById(FUNCTION_ID_EXTENSION_BASE), "0");
    EXPECT_EQ(CallById(FUNCTION_ID_EXTENSION_BASE + 1), "false");
}

TEST_F(Extensions, InitialisationAndFinalisationRunAtGameStartAndEnd) {
    ExtensionFile file = LibraryFile({Function("ext_init", 1), Function("ext_final", 2)});
    file.initFunction = "ext_init";
    file.finalFunction = "ext_final";
    // Kind 4 is a script file: its initialisation name is looked up among the game's scripts
    // rather than in a library, so it needs no functions of its own.
    ExtensionFile scripted = LibraryFile({}, 4);
    scripted.initFunction = "boot";  // a script of the game
    ExtensionFile skipped = LibraryFile({});
    // No function or script has this name. If the skipped package were processed at the start, the
    // output would contain "Could not locate", which the last check rules out.
    skipped.initFunction = "never_looked_up";
    ASSERT_TRUE(LoadWith({Package("pk", {file, scripted}), Package(EXTENSION_SKIPPED_PACKAGE, {skipped}),
                          CountsPackage()},
                         [](kwdata::DataFileWriter& w) { w.AddScriptWithCode("boot"); }));
    // Taken as a baseline, so the test compares differences and does not depend on the library's
    // counts starting at 0.
    const double inits = InitCount(), finals = FinalCount();

    ASSERT_TRUE(Start());
    EXPECT_EQ(InitCount(), inits + 1);
    // Starting must not run the finalisation function; its count rises only after Game_End below.
    EXPECT_EQ(FinalCount(), finals);
    EXPECT_NE(Run_CurrentRoom(), nullptr);
    // The script ran with a stand-in instance of id 0 as self.
    EXPECT_EQ(g_BootSelf, 0);

    Game_End();
    EXPECT_EQ(FinalCount(), finals + 1);
    EXPECT_EQ(guard_.OutputText().find("Could not locate"), std::string::npos) << guard_.OutputText();
}

TEST_F(Extensions, AMissingInitialisationFunctionStopsTheStart) {
    ExtensionFile file = LibraryFile({Function("ext_init", 1)});
    file.initFunction = "no_such_init";
    // Loading and preparing succeed, since the initialisation name is looked up only when the game
    // starts.
    ASSERT_TRUE(LoadWith({Package("pk", {file})}));
    ASSERT_TRUE(Start());
    // Start itself reports success; the stop shows in there being no current room.
    EXPECT_EQ(Run_CurrentRoom(), nullptr);
    EXPECT_NE(guard_.OutputText().find("ERROR!!! :: Could not locate initialization function no_such_init"),
              std::string::npos)
        << guard_.OutputText();
}

TEST_F(Extensions, RecordsNamedMoreThanOnceMakeObjectsOfTheirOwnThatShareTheirTexts) {
    // Two package offsets name one package record, whose two file offsets name one file record,
    // whose two function offsets name one function record.
    ASSERT_EQ(LoadExitWithChunk([](uint32_t at) {
                  net_test::ExtensionChunkBytes c(at, 2);
                  // The texts are arguments, so they are appended before the record that names
                  // them. Which of the two comes first is up to the compiler, but that does not
                  // matter, because each is named by the reference Text returned.
                  const uint32_t plus = c.Function(c.Text("plus"), 3, c.Text("add"), {2, 2});
                  const uint32_t file = c.File(c.Text(EXTERNAL_TEST_LIBRARY), 1, {plus, plus});
                  const uint32_t package = c.Package(c.Text("shared"), {file, file});
                  c.SetPackage(0, package);
                  c.SetPackage(1, package);
                  return c;
              }),
              -12345)
        << Log();
    // LoadExitWithChunk stops after the load, so the functions have to be prepared before any
    // lookup or call.
    ASSERT_TRUE(Chunk_PrepareExtensions());
    ASSERT_EQ(Extension_PackageCount(), 2);
    // Collects 2 packages x 2 files x 2 functions = 8 pointers for the checks on identity below.
    std::vector<const CExtensionFunction*> functions;
    for (int32_t i = 0; i < 2; ++i) {
        const CExtensionPackage* package = Extension_Package(i);
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(package->GetName(), "shared");
        ASSERT_EQ(package->GetFileCount(), 2);
        for (int32_t j = 0; j < 2; ++j) {
            const CExtensionFile* file = package->GetFile(j);
            EXPECT_EQ(file->GetFileName(), EXTERNAL_TEST_LIBRARY);
            ASSERT_EQ(file->GetFunctionCount(), 2);
            for (int32_t k = 0; k < 2; ++k) functions.push_back(file->GetFunction(k));
        }
    }
    // Eight functions of their own, each read as the one record says.
    ASSERT_EQ(functions.size(), 8u);
    for (const CExtensionFunction* f : functions) {
        EXPECT_EQ(f->GetName(), "plus");
        EXPECT_EQ(f->GetExternalName(), "add");
        EXPECT_EQ(f->GetId(), 3);
        EXPECT_EQ(f->GetArgumentCount(), 2);
        // One copy of each text of the file serves every object that names it.
        EXPECT_EQ(&f->GetName(), &functions[0]->GetName());
    }
    EXPECT_NE(functions[0], functions[7]);
    // Eight definitions with the same name and id still resolve to one callable function.
    EXPECT_EQ(Find("plus"), 500003);
    EXPECT_EQ(CallById(500003, {2, 3}), "5");
}

TEST_F(Extensions, AChunkThatWouldMakeMoreObjectsThanItHasWordsIsRefused) {
    // Ten package offsets name one package record of nine empty file slots: 10 packages and 90
    // files. A chunk of 100 words can hold as many; one of 99 words cannot.
    struct Case {
        // The unpadded chunk takes 24 words: a count and 10 package offsets make 11, and the
        // package record adds 4 + 9 = 13. That is the third case; the other two pad the same
        // records with zero words.
        uint32_t words;
        bool loads;
    } cases[] = {{100, true}, {99, false}, {24, false}};
    for (const Case& c : cases) {
        guard_.ClearText();
        const int exit = LoadExitWithChunk([&](uint32_t at) {
            net_test::ExtensionChunkBytes chunk(at, 10);
            // A name of 0 means no text, and a file offset of 0 an empty file, so the record needs
            // nothing else in the chunk.
            const uint32_t package = chunk.Package(0, std::vector<uint32_t>(9, 0));
            for (uint32_t i = 0; i < 10; ++i) chunk.SetPackage(i, package);
            chunk.PadToWords(c.words);
            return chunk;
        });
        if (c.loads) {
            EXPECT_EQ(exit, -12345) << c.words << ": " << Log();
            EXPECT_EQ(Extension_PackageCount(), 10);
            EXPECT_EQ(Extension_Package(9)->GetFileCount(), 9);
        } else {
            EXPECT_EQ(exit, 1) << c.words;
            const std::string message = "the extension chunk (EXTN) names its records so often that it would make more "
                                        "packages, files and functions than its " +
                                        std::to_string(c.words) + " words could hold";
            EXPECT_NE(Log().find(message), std::string::npos) << c.words << ": " << Log();
            // A refused chunk leaves no packages behind, not even the ones its list announced.
            EXPECT_EQ(Extension_PackageCount(), 0);
        }
        // Each round must start without the previous game and its packages, or the count of 0
        // expected after a refusal would prove nothing.
        ResetRunTime();
        Extension_Reset();
    }
}

TEST_F(Extensions, AMissingLibraryIsTriedAndLoggedOnceAndEachOfItsFunctionsGivesZero) {
    ASSERT_EQ(LoadExitWithChunk([](uint32_t at) {
                  net_test::ExtensionChunkBytes c(at, 1);
                  const uint32_t library = c.Text("kw_no_such_library.dll");
                  std::vector<uint32_t> functions;
                  for (int32_t id = 1; id <= 30; ++id)
                      functions.push_back(c.Function(c.Text("f" + std::to_string(id)), id, c.Text("add"), {2, 2}));
                  const uint32_t other = c.Function(c.Text("g"), 31, c.Text("add"), {2, 2});
                  // Two files name the same library and the same thirty functions, so sixty
                  // function objects lead to one library that cannot be loaded; the third file
                  // adds a different one.
                  c.SetPackage(0, c.Package(c.Text("pk"), {c.File(library, 1, functions), c.File(library, 1, functions),
                                                           c.File(c.Text("kw_no_other_library.dll"), 1, {other})}));
                  return c;
              }),
              -12345)
        << Log();
    ASSERT_TRUE(Chunk_PrepareExtensions());
    for (int32_t id = 1; id <= 31; ++id) EXPECT_EQ(CallById(FUNCTION_ID_EXTENSION_BASE + id, {2, 3}), "0") << id;
    // One failure for each distinct library, however many files and functions name it and however
    // often they are called.
    EXPECT_EQ(Count(guard_.OutputText(), "LoadLibraryA failed with error code "), 2u) << guard_.OutputText();
    // The chunk names the libraries with .dll, but the output shows them with .so, so the counts
    // look for that form.
    for (const char* library : {"kw_no_such_library.so", "kw_no_other_library.so"})
        EXPECT_EQ(Count(guard_.OutputText(), library), 1u) << library << "\n" << guard_.OutputText();
}

TEST_F(Extensions, DamagedChunksFailTheLoad) {
    kwdata::DataFileWriter w;
    ExtensionFile file = LibraryFile({Function("plus", 1, {2, 2}, "add")});
    w.AddExtensionPackage(Package("pk", {file}));
    std::vector<uint8_t> good;
    kwdata::DataFileLayout layout;
    ASSERT_TRUE(w.Build(good, nullptr, &layout));
    const kwdata::ChunkPlace* extn = layout.Chunk("EXTN");
    ASSERT_NE(extn, nullptr);
    // These offsets lead from the package record to its first file and on to that file's first
    // function. A package record has four words before its file list, hence + 16; a file record
    // has five before its functions, hence + 20.
    const uint32_t package = layout.Entry("EXTN", 0);
    const uint32_t fileRecord = Get32(good, package + 16);
    const uint32_t function = Get32(good, fileRecord + 20);
    const uint32_t size = static_cast<uint32_t>(good.size());

    // Each case overwrites one 32-bit word at `at` and expects a message naming the record at
    // fault. Several values are chosen to overflow 32-bit arithmetic: 0x40000000 entries of 4
    // bytes come to 0, and 0xFFFFFFF0 plus the 24 bytes of a function record comes to 8, so a
    // check done in 32 bits would let them pass. The name 3 cannot be a text, because a text's
    // length takes the 4 bytes before its first character.
    struct Damage {
        const char* what;
        size_t at;
        uint32_t value;
        const char* message;
    } damages[] = {
        {"a package count past the chunk", extn->bodyOffset, 1000, "extension package list of 1000 entries"},
        {"a package record outside the file", extn->bodyOffset + 4, size - 2, "extension package record runs past"},
        {"a package name that is no text", package, 3, "extension package record names a text"},
        {"a file count past the file", package + 12, 0x40000000, "extension package record announces a list"},
        {"a file record outside the file", package + 16, size + 64, "extension file record runs past"},
        {"an init name that is no text", fileRecord + 8, 0xFFFFFFFF, "extension file record names a text"},
        {"a function count past the file", fileRecord + 16, 0xFFFFFFFF, "extension file record announces a list"},
        {"a function record outside the file", fileRecord + 20, 0xFFFFFFF0, "extension function record runs past"},
        {"an external name that is no text", function + 16, 0xFFFFFFFF, "extension function record names a text"},
        {"an argument count past the file", function + 20, 0x3FFFFFFF, "extension function record announces a list"},
    };
    for (const Damage& d : damages) {
        // A fresh copy for each case, so that only one word is damaged at a time.
        std::vector<uint8_t> bad = good;
        Put32(bad, d.at, d.value);
        guard_.ClearText();
        EXPECT_EQ(LoadExit(bad), 1) << d.what;
        EXPECT_NE(Log().find(d.message), std::string::npos) << d.what << ": " << Log();
        ResetRunTime();
    }
    // The file as written loads.
    EXPECT_EQ(LoadExit(good), -12345) << Log();
}

}  // namespace KW_LOCAL
}  // namespace
