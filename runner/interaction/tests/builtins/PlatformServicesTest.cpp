// The platform services: their registration and constants, the fixed answers and argument
// checks, hashes and base64, virtual keys, URL opening and the achievement cache.
#include "BuiltinFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/Constants.h"
#include "core/tests/support/WaitFor.h"
#include "interaction/AchievementCache.h"
#include "interaction/ServiceCallbacks.h"
#include "net/AsyncRequest.h"
#include "storage/DSFunctions.h"
#include "storage/LoadSave.h"
#include "core/tests/support/BuiltinCall.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

// Checks the platform services by calling their built-ins by name and comparing the answer, the
// reported errors, the log and the files in a per-test save folder. The cache tests go below the
// built-ins and drive the AchievementCache functions directly: a file is written, loaded, stepped,
// and then read back. UrlOpening adds a fake launcher on PATH, and AchievementOffers adds a
// service that records posts. The achievement cache, the service pointer, the callback queue and
// PATH are shared by the whole process, so what a test sets there has to be undone.
class PlatformServices : public SaveAreaTest {
protected:
    PlatformServices() : SaveAreaTest("Svc") {}
    void SetUp() override {
        SaveAreaTest::SetUp();
        // The cache is global, so it is emptied before a test as well as after it; entries left by
        // another test would change the counts.
        AchievementCache_Clear();
    }
    void TearDown() override {
        AchievementCache_Clear();
        SaveAreaTest::TearDown();
    }
    std::string CacheFile() const { return SaveFolder() + "/" + kAchievementCacheFile; }
    // Call this before the code that reads the file. The folder is made first because the stream
    // does not create one, and the single quotes keep a path with spaces as one shell word. The
    // stream is a temporary, so the bytes are flushed and the file closed when the statement ends.
    // A failed mkdir ends this helper but not the test that called it.
    void WriteSaveFile(const std::string& name, const std::string& bytes) const {
        ASSERT_EQ(std::system(("mkdir -p '" + SaveFolder() + "'").c_str()), 0);
        std::ofstream(SaveFolder() + "/" + name, std::ios::binary) << bytes;
    }
    // Keeps the order of the reports, so a comparison checks their number and sequence along with
    // their text.
    static std::vector<std::string> Messages() {
        std::vector<std::string> messages;
        for (const auto& r : Reports()) messages.push_back(r.message);
        return messages;
    }

};

// Walks the registry by index, so the names come in registration order and a name registered twice
// appears twice.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < Function_Count(); ++i) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        int argc = 0, flag = 0;
        Function_GetInfo(i, &name, &handler, &argc, &flag);
        names.emplace_back(name);
    }
    return names;
}

TEST_F(PlatformServices, FamilyRegistersItsNamesAndConstants) {
    // The registry is emptied first so that the size, the first name and the last name belong to
    // the one family registered next.
    Function_FreeAll();
    InitZunaFunctions();
    const std::vector<std::string> zuna = Names();
    ASSERT_EQ(zuna.size(), 339u);
    EXPECT_EQ(zuna.front(), "Zuna_AddVirtualKey");
    EXPECT_EQ(zuna.back(), "psn_np_status");
    // The GUI conversions are registered twice (0 and 1 arguments); lookup finds the first.
    EXPECT_EQ(std::count(zuna.begin(), zuna.end(), "device_mouse_x_to_gui"), 2);
    InitWin8Functions();
    InitPushFunctions();
    // The total includes the 339 names from above, so the two families registered here add 37
    // between them.
    EXPECT_EQ(Function_Count(), 376);
    EXPECT_NE(MainLog().find("InitPushFunctions...\n"), std::string::npos);

    // Constants may already be registered, so the family is measured by the difference and not by
    // the total.
    const int before = Code_Constant_Count();
    InitZunaConstants();
    EXPECT_EQ(Code_Constant_Count() - before, 92);
    for (const auto& [name, value] : std::vector<std::pair<const char*, double>>{
             {"os_llvm_winphone", 65543}, {"device_emulator", 256}, {"fb_login_forcing_safari", 5}, {"os_unknown", -1}}) {
        // The pointer is checked before it is read, as a name that is not found would otherwise
        // end the run with a crash in place of a message.
        const DynValue* c = Code_Constant_Find(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->real, value) << name;
    }
}

TEST_F(PlatformServices, FixedAnswersAndArgumentChecks) {
    InitWin8Functions();
    InitPushFunctions();
    struct Case {
        const char* name;
        std::vector<Value> args;
        std::string result;  // TextForm of the result; "none" when none is set
        std::string error;   // the run-time error reported, if any
    };
    // Cases come in neighbouring pairs where a limit matters: advertising slots -1 and 5 are
    // refused and 4 is taken. A refusal can still set a result, as the achievement calls answer 0
    // along with their error. An empty result string is a real, empty answer, unlike "none".
    const std::vector<Case> cases = {
        {"achievement_available", {}, "0", ""},
        {"achievement_available", {Value(1.0)}, "0", "Illegal argument count"},
        {"achievement_login", {Value(1.0)}, "0", "Illegal argument count"},
        {"achievement_post", {Value(3.0), Value(1.0)}, "0", "Illegal argument type"},
        {"achievement_post", {Value("a"), Value(1.0), Value(2.0)}, "0", "Illegal argument count"},
        {"ads_disable", {Value(5.0)}, "none", "Illegal advertising slot number"},
        {"ads_disable", {Value(-1.0)}, "none", "Illegal advertising slot number"},
        {"ads_disable", {Value(4.0)}, "none", ""},
        {"ads_get_display_width", {Value(0.0)}, "0", ""},
        {"Zuna_EnableAds", {Value(1.0), Value(1.0), Value("x"), Value(1.0), Value(1.0)}, "0", "Illegal argument type"},
        {"facebook_status", {}, "IDLE", ""},
        {"xboxone_get_user_count", {}, "-1", ""},
        {"Zuna_GetDevice", {}, "-1", ""},
        {"facebook_user_id", {}, "", ""},
        {"url_get_domain", {Value(1.0)}, "localhost", ""},
        {"winphone_tile_cycle_images", {}, "0", "Illegal argument count"},
        {"push_get_first_local_notification", {Value(0.0)}, "-1", ""},
        {"win8_share_url", {Value("a"), Value("b"), Value("c")}, "0", ""},
    };
    for (const Case& c : cases) {
        // Reports pile up across calls, so they are cleared to let the check below see this case
        // alone.
        Reports().clear();
        int id = -1;
        ASSERT_TRUE(Code_Function_Find(c.name, &id)) << c.name;
        Value result;
        std::vector<DynValue*> argv;
        // The call takes pointers to values that are not const, hence the cast. The pointers lead
        // into the table of cases, which has to stay alive and unmoved until the call returns.
        for (const Value& a : c.args) argv.push_back(const_cast<Value*>(&a));
        // The handler is called by index with exactly the arguments listed, so the wrong counts in
        // the table reach it unchanged.
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int>(argv.size()), id, argv.data());
        if (c.result == "none") {
            EXPECT_TRUE(result.LeftAsGiven()) << c.name;
        } else {
            EXPECT_EQ(result.TextForm(), c.result) << c.name;
        }
        // The whole list is compared: a case with no error must report nothing, and one with an
        // error must report it once.
        EXPECT_EQ(Messages(), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error})
            << c.name;
    }
}

TEST_F(PlatformServices, LiveTilesAndPushLogWhatTheyLack) {
    InitWin8Functions();
    InitPushFunctions();
    // A text where a number belongs logs the argument complaint, while the same call with 3 gets
    // as far as the line about missing platform support.
    Call("winphone_tile_count", {"x"});
    Call("winphone_tile_count", {3.0});
    Call("winphone_tile_background_colour", {"x"});
    Call("winphone_tile_wide_content", {1.0, 2.0});
    Call("push_local_notification", {1.0, 2.0, "t", "m"});
    Call("win8_search_disable");
    // The six lines match the six calls above in order. They are searched for as one string, so a
    // line missing, added or moved between them fails the test.
    EXPECT_NE(MainLog().find("incorrect arguments to winphone_tile_count( count )\n"
                             "Windows Phone functionality not supported on this platform\n"
                             "incorrect arguments to winphone_tile_background_color( color )\n"
                             "Windows Phone functionality not supported on this platform\n"
                             "Push notification functionality not supported on this platform\n"
                             "Windows8 functionality not supported\n"),
              std::string::npos)
        << MainLog();
}

TEST_F(PlatformServices, CloudSavesAnswerTheNextRequestIdWithoutTakingIt) {
    // Peeking does not use up the id, so the expected answer stays the same for all the calls
    // below. If a save took an id, the next comparison would be off.
    const double next = AsyncRequest_PeekId();
    EXPECT_EQ(Call("cloud_string_save", {"data", 1.0}).Real(), next);
    EXPECT_EQ(Call("cloud_string_save", {"data", "d"}).Real(), next);
    EXPECT_EQ(Call("cloud_synchronise").Real(), next);
    // A file that cannot be opened answers 0 and logs its name; the same call answers the id once
    // the file exists.
    EXPECT_EQ(Call("cloud_file_save", {"missing.txt", "d"}).Real(), 0.0);
    EXPECT_NE(MainLog().find("ERROR!!! :: Failed to open file: missing.txt\n"), std::string::npos);
    WriteSaveFile("there.txt", "abc");
    EXPECT_EQ(Call("cloud_file_save", {"there.txt", "d"}).Real(), next);
    Call("cloud_string_save", {1.0, 2.0});
    // Exactly one report is expected, so this also shows that the earlier calls, the missing file
    // included, reported no run-time error.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Illegal argument type"});
}

TEST_F(PlatformServices, DigestsAndBase64) {
    // The file holds the same three bytes as the text cases, so the file digests must equal those
    // of "abc".
    WriteSaveFile("f.bin", "abc");
    // Each entry pairs a built-in and its one argument with the expected text. Text is encoded by
    // its UTF-8 bytes: 68 C3 A9 gives "aMOp". Decoding stops at a character outside the alphabet,
    // so "YWJj!ZGVm" yields "abc" and not "abcdef". A missing file gives an empty text.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"md5_string_utf8", ""}, "d41d8cd98f00b204e9800998ecf8427e"},
        {{"sha1_string_utf8", ""}, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {{"md5_string_utf8", "abc"}, "900150983cd24fb0d6963f7d28e17f72"},
        {{"sha1_string_utf8", "abc"}, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // The UTF-16 code units 61 00 62 00 63 00.
        {{"md5_string_unicode", "abc"}, "ce1473cf80c6b3fda8e3dfc006adc315"},
        {{"sha1_string_unicode", "abc"}, "9f04f41a848514162050e3d68c1a7abb441dc2b5"},
        // U+1F600 as the surrogate pair 3D D8 00 DE.
        {{"md5_string_unicode", "\xF0\x9F\x98\x80"}, "713b431f5caa0d142bea157989c96852"},
        {{"md5_file", "f.bin"}, "900150983cd24fb0d6963f7d28e17f72"},
        {{"sha1_file", "f.bin"}, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {{"md5_file", "nothing.bin"}, ""},
        {{"base64_encode", "ab"}, "YWI="},
        {{"base64_encode", ""}, ""},
        {{"base64_encode", "h\xC3\xA9llo"}, "aMOpbGxv"},
        {{"base64_decode", "YWI="}, "ab"},
        {{"base64_decode", "YWJj!ZGVm"}, "abc"},
        {{"base64_decode", "YQBi"}, "a"},  // a decoded zero byte ends the text
    };
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(Call(call[0].c_str(), {Value(call[1])}).Text(), expected) << call[0] << "(" << call[1] << ")";
}

TEST_F(PlatformServices, VirtualKeysFillSlotsAndCheckHandles) {
    // The arguments are left, top, width, height and key. The left edge drops its fraction, 10.9
    // to 10, and the far edges are sums: 10 + 30 is 40 and 20 + 40 is 60. The answer is a handle
    // counted from 1.
    EXPECT_EQ(Call("virtual_key_add", {10.9, 20.0, 30.0, 40.0, 65.0}).Real(), 1.0);
    // Handle 1 stands for slot 0. The reference stays on that slot, so the checks after show and
    // hide read the live flags.
    const VirtualKey& first = g_pVirtualKeys[0];
    EXPECT_EQ(first.flags, VIRTUAL_KEY_IN_USE);  // not drawn until shown
    EXPECT_EQ(first.left, 10);
    EXPECT_EQ(first.right, 40);
    EXPECT_EQ(first.bottom, 60);
    EXPECT_EQ(first.key, 65);
    Call("virtual_key_show", {1.0});
    EXPECT_EQ(first.flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_VISIBLE);
    Call("virtual_key_hide", {1.0});
    EXPECT_EQ(first.flags, VIRTUAL_KEY_IN_USE);
    // With handle 1 taken above, handles 2 to 128 fill the table.
    for (int i = 2; i <= 128; ++i) ASSERT_EQ(Call("virtual_key_add", {0.0, 0.0, 1.0, 1.0, 0.0}).Real(), i);
    // A full table answers 0, which is no valid handle, and this is not reported as an error.
    EXPECT_EQ(Call("virtual_key_add", {0.0, 0.0, 1.0, 1.0, 0.0}).Real(), 0.0);
    // Freeing a slot in the middle makes it the next one given out, so handles are reused and an
    // old handle may come to mean another key.
    Call("virtual_key_delete", {5.0});
    EXPECT_EQ(Call("virtual_key_add", {0.0, 0.0, 1.0, 1.0, 0.0}).Real(), 5.0);
    EXPECT_TRUE(Reports().empty());
    // Handles run from 1 to 128, so 129 and 0 lie just outside at either end. A text is refused
    // earlier with its own message, even though "1" reads as a valid number.
    Call("virtual_key_show", {129.0});
    Call("virtual_key_show", {0.0});
    Call("virtual_key_show", {"1"});
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Illegal virtual key handle", "Illegal virtual key handle",
                                                    "Illegal argument"}));
}

TEST_F(PlatformServices, DeviceMouseReadsTheDeviceTables) {
    g_InputFrame.deviceX[0] = 21;
    g_InputFrame.deviceY[0] = 7;
    EXPECT_EQ(Call("device_mouse_raw_x", {0.0}).Real(), 21.0);
    EXPECT_EQ(Call("device_mouse_raw_y", {0.0}).Real(), 7.0);
    // Device 10 is answered with 0 and not with an error.
    EXPECT_EQ(Call("device_mouse_raw_x", {10.0}).Real(), 0.0);
    // The first registration (no arguments) is the one found by name; call the handler of the
    // second through the shared handler with a device.
    int id = -1;
    ASSERT_TRUE(Code_Function_Find("device_mouse_x_to_gui", &id));
    Value result;
    Value device(10.0);
    DynValue* argv[] = {&device};
    kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, 1, id, argv);
    // For the same device number the GUI conversion sets no result at all, where the raw reading
    // answered 0.
    EXPECT_TRUE(result.LeftAsGiven());
}

// Queued items that cannot start a call are dropped; a group takes its count of values.
TEST_F(PlatformServices, CallbackQueueDrainsWholeGroups) {
    Zuna_DrainCallbackQueue();  // no queue: nothing to do
    // The ds_queue names used below come from this registration.
    InitDSFunctions();
    const double queue = static_cast<int32_t>(Call("ds_queue_create").Real());
    // Neither a text nor -2 can start a call. They sit ahead of the group, so draining has to get
    // past them to reach it.
    Call("ds_queue_enqueue", {queue, "not a call"});
    Call("ds_queue_enqueue", {queue, -2.0});
    for (double v : {3.0, 1.0, 42.0}) Call("ds_queue_enqueue", {queue, v});
    ServiceCallbacks_SetQueue(static_cast<int32_t>(queue));
    Zuna_DrainCallbackQueue();
    // The queue setting is global; it goes back to -1 so that later draining does not touch this
    // queue.
    ServiceCallbacks_SetQueue(-1);
    // An empty queue shows that the two bad items and all three values of the group were taken
    // off.
    EXPECT_EQ(Call("ds_queue_size", {queue}).Real(), 0.0);
    EXPECT_TRUE(Reports().empty());
}

// A fake xdg-open on PATH that writes its arguments, one a line, to a file.
class UrlOpening : public PlatformServices {
protected:
    void SetUp() override {
        PlatformServices::SetUp();
        const std::string bin = dir_ + "/bin";
        ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
        // The script writes to a temporary name and then renames it. A rename within one folder
        // happens in one step, so the waiting test cannot read half the lines.
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir_ +
                                                "/opened.tmp'\nmv '" + dir_ + "/opened.tmp' '" + dir_ + "/opened'\n";
        // Without the execute bit the search along PATH would pass over the script.
        ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
        oldPath_ = std::getenv("PATH");
        // The fake's folder goes first so that it is found before a real xdg-open. The old path
        // stays behind it because the script itself needs mv.
        setenv("PATH", (bin + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so later tests would go on finding the
        // fake without this.
        setenv("PATH", oldPath_.c_str(), 1);
        PlatformServices::TearDown();
    }
    // What the fake received, waiting for it to finish (it runs on its own).
    std::string Opened() const {
        std::string text;
        // An empty read counts as not ready yet. If the wait gives up, the text is still empty and
        // the caller's comparison fails.
        kwtest::WaitFor([&] {
            text = ReadFile(dir_ + "/opened");
            return !text.empty();
        });
        return text;
    }
    std::string oldPath_;
};

TEST_F(UrlOpening, AddressesReachXdgOpenAsOneTidiedArgument) {
    // Backslashes become slashes and repeated slashes after the scheme collapse, so "//a\b" ends
    // as "/a/b". The scheme keeps its capitals. The quotes, the semicolon and $(z) arrive as
    // written, which shows that no shell expands the address on its way.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://example.com//a\\b", "https://example.com/a/b\n"},
        {"HTTP:///x;y \"$(z)\"", "HTTP://x;y \"$(z)\"\n"},
        {"mailto:a@b.c", "mailto:a@b.c\n"},
    };
    for (const auto& [url, expected] : cases) {
        // The output of the case before must go first, or the wait would end at once with the old
        // address.
        std::remove((dir_ + "/opened").c_str());
        // The target "_blank" must not be passed on: the fake prints one line for an argument, and
        // one line is expected.
        EXPECT_EQ(Call("url_open_ext", {url, "_blank"}).Real(), 0.0) << url;
        EXPECT_EQ(Opened(), expected) << url;
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(UrlOpening, LocalFilesOpenAsFileAddressesAndOthersAreRefused) {
    WriteSaveFile("my page.html", "<p>");
    EXPECT_EQ(Call("url_open", {"my page.html"}).Real(), 0.0);
    // A name found in the save folder is opened by its full path, with the space written as %20.
    EXPECT_EQ(Opened(), "file:" + SaveFolder() + "/my%20page.html\n");
    // Each entry pairs the arguments with the answer and the one error expected. A scheme that is
    // not accepted answers 1, the other refusals 0. "FILE:" in capitals shows that the scheme is
    // recognised whatever its case.
    const std::vector<std::pair<std::vector<Value>, std::pair<double, std::string>>> refused = {
        {{Value("FILE:/x")}, {0.0, "file URI protocol not support."}},
        {{Value("nothing.html")},
         {0.0, "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included "
               "file."}},
        {{Value("javascript:alert(1)")}, {1.0, "Could not launch openUrl"}},
        {{Value(3.0)}, {0.0, "Illegal argument type"}},
        {{}, {0.0, "Illegal argument count"}},
    };
    for (const auto& [args, expected] : refused) {
        Reports().clear();
        int id = -1;
        ASSERT_TRUE(Code_Function_Find("url_open_full", &id));
        Value result;
        std::vector<DynValue*> argv;
        for (const Value& a : args) argv.push_back(const_cast<Value*>(&a));
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int>(argv.size()), id, argv.data());
        EXPECT_EQ(result.Real(), expected.first) << expected.second;
        EXPECT_EQ(Messages(), std::vector<std::string>{expected.second});
    }
}

// The cache file's records: kind, the name and its zero byte, the value, little-endian.
std::string Record(int32_t kind, const std::string& name, uint32_t value) {
    std::string bytes;
    // The low byte goes first and the shift is on an unsigned value: kind 1 becomes 01 00 00 00.
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(static_cast<uint32_t>(kind) >> (8 * i));
    bytes += name;
    bytes += '\0';
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
    return bytes;
}

TEST_F(PlatformServices, AchievementCacheKeepsItsFileAcrossTheRun) {
    // The length is given because the text holds zero bytes: 4 for the kind, 3 and 1 for the name
    // and its end, 4 for the value. The literal is split before "abc" because those letters would
    // be read as more hex digits.
    EXPECT_EQ(Record(1, "abc", 7), std::string("\x01\x00\x00\x00" "abc\x00" "\x07\x00\x00\x00", 12));
    // Two records (an integer and a float) come back byte for byte, and a truncated one is dropped.
    const std::string two = Record(1, "abc", 7) + Record(2, "board", 0x40490FDB);
    WriteSaveFile(kAchievementCacheFile, two + "\x03\x00\x00\x00" "cut");
    AchievementCache_Load();
    EXPECT_EQ(AchievementCache_Count(), 2);
    // Loading leaves the file holding just the records that were kept.
    EXPECT_EQ(ReadFile(CacheFile()), two);
    // With the file gone, what shutdown writes can have come from memory alone.
    std::remove(CacheFile().c_str());
    AchievementCache_Shutdown();
    EXPECT_EQ(ReadFile(CacheFile()), two);

    // 3000 records keep the first 2049.
    AchievementCache_Clear();
    std::string many, kept;
    for (int i = 0; i < 3000; ++i) {
        const std::string r = Record(1, "a" + std::to_string(i), static_cast<uint32_t>(i));
        many += r;
        // Entries 0 to 2048 are the first 2049; the later ones are expected to be dropped, not to
        // push out older ones.
        if (i < 2049) kept += r;
    }
    WriteSaveFile(kAchievementCacheFile, many);
    AchievementCache_Load();
    EXPECT_EQ(AchievementCache_Count(), 2049);
    EXPECT_EQ(ReadFile(CacheFile()), kept);

    // Nothing loaded leaves nothing to write: a missing file stays missing.
    AchievementCache_Clear();
    // The file of 2049 records still lies there and would be loaded again if it were not removed.
    std::remove(CacheFile().c_str());
    AchievementCache_Load();
    AchievementCache_Shutdown();
    struct stat st;
    // A stat that fails is the proof that shutdown created no file.
    EXPECT_NE(stat(CacheFile().c_str(), &st), 0);
}


// A service that records the posts offered to it and is available while the test says so.
struct RecordingService {
    // The callbacks below capture nothing, so the state they share with the tests has to be
    // static, and has to be reset for each test.
    static inline bool available = true;
    static inline std::vector<std::string> posts;
    // The service is a function-local static, so the pointer handed to the cache stays valid for
    // the rest of the run.
    static const AchievementService* Get() {
        static const AchievementService service{
            [] { return available; },
            [](int32_t kind, const char* name, int32_t value) {
                posts.push_back(std::to_string(kind) + " " + name + " " + std::to_string(value));
            },
            [](int32_t kind, const char* name, float value) {
                // std::to_string writes six decimals, so a float of 2.5 is recorded as "2.500000"
                // and can be told from an integer post.
                posts.push_back(std::to_string(kind) + " " + name + " " + std::to_string(value));
            }};
        return &service;
    }
};

class AchievementOffers : public PlatformServices {
protected:
    void SetUp() override {
        PlatformServices::SetUp();
        RecordingService::available = true;
        RecordingService::posts.clear();
        AchievementCache_SetService(RecordingService::Get());
    }
    void TearDown() override {
        // The service is taken away before the base class clears the cache, and later tests then
        // find none set.
        AchievementCache_SetService(nullptr);
        PlatformServices::TearDown();
    }
    static std::vector<std::string> Steps(int count) {
        // Posts are cleared before stepping, so the list returned holds the offers made during
        // these steps and no earlier ones.
        RecordingService::posts.clear();
        for (int i = 0; i < count; ++i) AchievementCache_Step();
        return RecordingService::posts;
    }
    using Posts = std::vector<std::string>;
};

TEST_F(AchievementOffers, TheOldestPostIsOfferedAndGoesWhenTaken) {
    const std::string a = Record(1, "a", 7), b = Record(2, "b", 0x40200000);  // 2.5f
    WriteSaveFile(kAchievementCacheFile, a + b);
    AchievementCache_Load();
    // No offer while the service is away.
    RecordingService::available = false;
    // Steps taken while the service is away use nothing up: the first record is still offered
    // afterwards.
    EXPECT_EQ(Steps(3), Posts{});
    RecordingService::available = true;
    // One offer, then waiting for the answer however many steps pass.
    EXPECT_EQ(Steps(5), Posts{"1 a 7"});
    AchievementCache_ServiceAnswered(true);
    // The step after an answer makes no offer; the next record goes out on the step after that.
    EXPECT_EQ(Steps(1), Posts{});
    EXPECT_EQ(AchievementCache_Count(), 1);
    // The file follows the queue, so a post already taken would not be offered again after a
    // restart.
    EXPECT_EQ(ReadFile(CacheFile()), b);
    EXPECT_EQ(Steps(1), Posts{"2 b 2.500000"});
}

TEST_F(AchievementOffers, AFailedPostWaitsBehindTheOthersAndOffersPauseFor600Steps) {
    const std::string a = Record(1, "a", 1), b = Record(3, "b", 0x3F800000);  // 1.0f
    WriteSaveFile(kAchievementCacheFile, a + b);
    AchievementCache_Load();
    EXPECT_EQ(Steps(1), Posts{"1 a 1"});
    AchievementCache_ServiceAnswered(false);
    EXPECT_EQ(Steps(1), Posts{});
    // The failed record moves to the end and the file is rewritten in the new order, with nothing
    // lost.
    EXPECT_EQ(ReadFile(CacheFile()), b + a);
    EXPECT_EQ(AchievementCache_Count(), 2);
    // 600 steps count the pause down, one more ends it, the next offers.
    EXPECT_EQ(Steps(601), Posts{});
    EXPECT_EQ(Steps(1), Posts{"3 b 1.000000"});
    // An answer while nothing waits changes nothing.
    AchievementCache_ServiceAnswered(true);
    AchievementCache_ServiceAnswered(false);
    EXPECT_EQ(Steps(1), Posts{});
}

TEST_F(AchievementOffers, AnEntryOfAnUnknownKindIsDroppedAndOffersPause) {
    // Kind 9 matches none of the kinds that can be posted. It stands first so that it is the one
    // the first step tries to offer.
    const std::string odd = Record(9, "odd", 1), a = Record(1, "a", 2);
    WriteSaveFile(kAchievementCacheFile, odd + a);
    AchievementCache_Load();
    EXPECT_EQ(Steps(1), Posts{});
    EXPECT_EQ(AchievementCache_Count(), 1);
    EXPECT_EQ(ReadFile(CacheFile()), a);
    // The pause is as long as after a failed post: 601 silent steps, then the offer.
    EXPECT_EQ(Steps(601), Posts{});
    EXPECT_EQ(Steps(1), Posts{"1 a 2"});
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
