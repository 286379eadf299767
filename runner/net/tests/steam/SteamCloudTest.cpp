// Cloud files, file sharing and workshop publishing through the test library.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "SteamFixture.h"

namespace {
namespace KW_LOCAL {

using namespace steam_test;

// The size a script gives is cut to the text's length, and a negative one writes nothing.
TEST_F(SteamTest, CloudFilesAreWrittenFromTextsAndReadBackAsText) {
    // StartSteam also empties the library's call record, so the first Calls() below lists just
    // what the first write did.
    StartSteam();
    const struct {
        const char* name;
        const char* data;
        int size;
        const char* stored;
    } kWrites[] = {{"a.txt", "hello", 3, "hel"}, {"b.txt", "hi", 100, "hi"}, {"c.txt", "hi", -5, ""}};
    // The three rows trace the size rule: "hello" with 3 stores "hel", "hi" with 100 stores both
    // bytes and no more, and "hi" with -5 stores an empty text. The last still answers 1 and still
    // reaches Steam as a write of 0 bytes, so c.txt exists afterwards.
    for (const auto& w : kWrites) {
        EXPECT_EQ(Call("steam_file_write", {Value(w.name), Value(w.data), Value(w.size)}), "real 1") << w.name;
        EXPECT_EQ(Fake().cloud[w.name], w.stored) << w.name;
        // Calls() swaps the record out, so each round sees its own three calls. Their order is
        // part of the check: forget the file, write it, then set its sync platforms.
        EXPECT_EQ(Calls(), (std::vector<std::string>{std::string("FileForget ") + w.name,
                                                     std::string("FileWrite ") + w.name + " " +
                                                         std::to_string(std::string(w.stored).size()),
                                                     std::string("SetSyncPlatforms ") + w.name + " -1"}));
    }
    // The length 5 is given because a string built from the bare literal would stop at the zero
    // byte. Reading the file as text ends there too and gives "ab", while steam_file_size further
    // down still answers 5.
    Fake().cloud["z.bin"] = std::string("ab\0cd", 5);
    // An empty file and a missing one both read as an empty text. The log tells them apart, so it
    // is cleared here and must end up with the one line for "none".
    guard_.ClearText();
    EXPECT_EQ(Call("steam_file_read", {Value("a.txt")}), "text hel");
    EXPECT_EQ(Call("steam_file_read", {Value("c.txt")}), "text ");
    EXPECT_EQ(Call("steam_file_read", {Value("z.bin")}), "text ab");
    EXPECT_EQ(Call("steam_file_read", {Value("none")}), "text ");
    EXPECT_EQ(guard_.MainText(), "File read failed: file does not exist\n");

    EXPECT_EQ(Call("steam_file_exists", {Value("b.txt")}), "real 1");
    EXPECT_EQ(Call("steam_file_persisted", {Value("none")}), "real 0");
    EXPECT_EQ(Call("steam_file_size", {Value("z.bin")}), "real 5");
    EXPECT_EQ(Call("steam_file_delete", {Value("b.txt")}), "real 1");
    EXPECT_EQ(Call("steam_file_exists", {Value("b.txt")}), "real 0");
    EXPECT_EQ(Call("steam_get_quota_total"), "real 1000");
    EXPECT_EQ(Call("steam_get_quota_free"), "real 400");
    // The app and account answers differ, so a mix-up of the two queries would show.
    EXPECT_EQ(Call("steam_is_cloud_enabled_for_app"), "real 0");
    EXPECT_EQ(Call("steam_is_cloud_enabled_for_account"), "real 1");
}

// A local file goes whole, zero bytes included: the save area's copy first, else the bundle's.
TEST_F(SteamTest, LocalFilesAreWrittenToTheCloudWhole) {
    StartSteam();
    // Both folders get a local.bin with different contents, so the stored bytes tell which copy
    // was taken. Each stream is a temporary that closes at the end of its statement, which puts
    // the bytes on disk before the built-in looks. save_ ends in a slash and dir_ does not.
    std::ofstream(save_ + "local.bin", std::ios::binary) << std::string("x\0y", 3);
    std::ofstream(dir_ + "/local.bin", std::ios::binary) << "bundle";
    std::ofstream(dir_ + "/only.txt", std::ios::binary) << "bundled";
    guard_.ClearText();
    EXPECT_EQ(Call("steam_file_write_file", {Value("cloud.bin"), Value("local.bin")}), "real 1");
    EXPECT_EQ(Fake().cloud["cloud.bin"], std::string("x\0y", 3));
    // only.txt is missing from the save area, so this write has to fall back to the bundle.
    EXPECT_EQ(Call("steam_file_write_file", {Value("other"), Value("only.txt")}), "real 1");
    EXPECT_EQ(Fake().cloud["other"], "bundled");
    EXPECT_EQ(Call("steam_file_write_file", {Value("x"), Value("nofile")}), "real 0");
    EXPECT_EQ(guard_.MainText(), "Failed to find local file nofile\n");
}

TEST_F(SteamTest, SharingNeedsALoggedOnUserAndAWrittenFile) {
    StartSteam();
    Fake().cloud["a.txt"] = "a";
    guard_.ClearText();
    // Both refusals answer 0 at once. The log is compared after the second one, so it also fixes
    // which reason belongs to which call.
    EXPECT_EQ(Call("steam_file_share", {Value("nope")}), "real 0");
    Fake().loggedOn = false;
    EXPECT_EQ(Call("steam_file_share", {Value("a.txt")}), "real 0");
    Fake().loggedOn = true;
    EXPECT_EQ(guard_.MainText(),
              "File share failed: \"nope\" does not exist, must write first\n"
              "File share failed: must be logged on\n");
    // Neither refusal got as far as asking Steam.
    EXPECT_EQ(Calls(), std::vector<std::string>{});

    // The second row pairs an OK result with an I/O failure and expects the failure line, so the
    // I/O flag has to be looked at before the result.
    const struct {
        int32_t result;
        bool ioFailure;
        const char* line;
    } kAnswers[] = {{k_EResultOK, false, "File share success\n"},
                    {k_EResultOK, true, "File share failed : IO Failure\n"},
                    {k_EResultFail, false, "File share failed with error: 2\n"}};
    for (const auto& a : kAnswers) {
        guard_.ClearText();
        // The 1 means only that the upload was started. Its outcome arrives with the answer that
        // the next Step delivers.
        EXPECT_EQ(Call("steam_file_share", {Value("a.txt")}), "real 1");
        EXPECT_EQ(guard_.MainText(), "Uploading a.txt to cloud...\n");
        RemoteStorageFileShareResult_t answer{};
        answer.result = a.result;
        // Every share gets a call handle of its own, so the answer goes to the latest one instead
        // of a fixed number.
        Fake().Answer(Fake().lastCall, answer, a.ioFailure);
        EXPECT_EQ(Step(), a.line);
    }
}

TEST_F(SteamTest, APublishSharesItsFilesThenPublishesOneAtATime) {
    StartSteam();
    Fake().cloud["item.dat"] = "data";
    guard_.ClearText();
    // An empty preview name means a single file to share. The second request comes while the first
    // is still waiting for its share, so it is turned down with 0 and starts no calls.
    EXPECT_EQ(Call("steam_publish_workshop_file", {Value("item.dat"), Value(""), Value("T"), Value("D")}), "real 1");
    EXPECT_EQ(Call("steam_publish_workshop_file", {Value("item.dat"), Value(""), Value("T"), Value("D")}), "real 0");
    EXPECT_EQ(guard_.MainText(),
              "workshop publish - uploading to cloud...\n"
              "Workshop publish already in progress...\n");
    // Handles start at 100 in a fresh fake and go up by one for each asynchronous call, which is
    // why the answers below can use fixed numbers. Nothing is published yet.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FileShare item.dat", "RegisterCallResult 100"}));
    RemoteStorageFileShareResult_t shared{};
    shared.result = k_EResultOK;
    Fake().Answer(100, shared);
    EXPECT_EQ(Step(), "File share success\n");
    // The publish is sent from within the step that delivered the share's answer. The 7 is the app
    // id that SetUp puts in the game header.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PublishWorkshopFile item.dat [] 7 T D 0 no-tags 0",
                                                 "RegisterCallResult 101"}));
    // This answer ends the publish and frees the slot. The requests below are then judged on their
    // own arguments and not refused as already in progress.
    Fake().Answer(101, RemoteStoragePublishFileResult_t{k_EResultOK, 555, false});
    EXPECT_EQ(Step(), "workshop publish success\n");

    // With a preview both files are shared; a failed share ends the publish without publishing.
    guard_.ClearText();
    // p.png is not in the cloud yet, so the request fails on the file. The next one has the file
    // but no logged-on user. Calls() is next read after the accepted request, so its list also
    // shows that these two asked nothing.
    EXPECT_EQ(Call("steam_publish_workshop_file", {Value("item.dat"), Value("p.png"), Value("T"), Value("D")}),
              "real 0");
    Fake().loggedOn = false;
    Fake().cloud["p.png"] = "png";
    EXPECT_EQ(Call("steam_publish_workshop_file", {Value("item.dat"), Value("p.png"), Value("T"), Value("D")}),
              "real 0");
    Fake().loggedOn = true;
    EXPECT_EQ(guard_.MainText(),
              "Write file \"p.png\" to remote storage first\n"
              "Workshop publish error - user must be logged on\n");
    EXPECT_EQ(Call("steam_publish_workshop_file", {Value("item.dat"), Value("p.png"), Value("T"), Value("D")}),
              "real 1");
    // Both shares start together, each with its own handle: 102 for the item and 103 for the
    // preview.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FileShare item.dat", "RegisterCallResult 102", "FileShare p.png",
                                                 "RegisterCallResult 103"}));
    shared.result = k_EResultFail;
    Fake().Answer(102, shared);
    EXPECT_EQ(Step(), "File share failed with error: 2\n");
    // The second share is still heard after the first has failed. Its I/O failure decides the line
    // although the result also holds an error. This text has no space before the colon, unlike the
    // one steam_file_share logs.
    Fake().Answer(103, shared, true);
    EXPECT_EQ(Step(), "File share failed: IO Failure\n");
    EXPECT_EQ(Calls(), std::vector<std::string>{});

    // A publish Steam refuses is logged and ends too.
    EXPECT_EQ(Call("steam_publish_workshop_file", {Value("item.dat"), Value("p.png"), Value("T"), Value("D")}),
              "real 1");
    // Getting 1 just above shows that the failed publish gave up its slot. Here both shares are
    // answered before one step, and the publish must wait for both.
    shared.result = k_EResultOK;
    Fake().Answer(104, shared);
    Fake().Answer(105, shared);
    EXPECT_EQ(Step(), "File share success\nFile share success\n");
    // Entries 0 to 3 are the two shares with their registrations for 104 and 105, so the publish
    // is entry 4 and its own handle is 106.
    EXPECT_EQ(Calls().at(4), "PublishWorkshopFile item.dat [p.png] 7 T D 0 no-tags 0");
    Fake().Answer(106, RemoteStoragePublishFileResult_t{k_EResultFail, 0, false});
    EXPECT_EQ(Step(), "Error publishing to workshop - error code 2\n");
    // Being accepted again is the proof that the refused publish no longer counts as in progress.
    EXPECT_EQ(Call("steam_publish_workshop_file", {Value("item.dat"), Value(""), Value("T"), Value("D")}), "real 1");
}

}  // namespace KW_LOCAL
}  // namespace
