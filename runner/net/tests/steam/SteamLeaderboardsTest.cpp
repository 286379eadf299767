// Leaderboards through the test library: the logged-off answers, the queue of requests made
// before a leaderboard is found, the find's retry and failure, the upload and download events
// and the entries text, and score details taken from a buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SteamFixture.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

using namespace steam_test;

// Adds the steps most leaderboard tests share. Both helpers answer the fake's latest call, so
// nothing else may start a call between the request and its answer.
class SteamLeaderboardTest : public SteamTest {
protected:
    // A leaderboard Steam found under the handle.
    void KnownBoard(const char* name, SteamLeaderboard_t handle) {
        // The name is stored in the fake before the find is answered. The find uses up one call
        // handle, so in a test that starts with this helper the next call is 101. A failed ASSERT
        // leaves only the helper, and the test itself goes on.
        Fake().boardNames[handle] = name;
        ASSERT_EQ(Call("steam_create_leaderboard", {Value(name), Value(1), Value(0)}), "real 1");
        Fake().Answer(Fake().lastCall, LeaderboardFindResult_t{handle, 1});
        ASSERT_EQ(Step(), std::string("found leaderboard: ") + name + "\n");
        Calls();
    }
    // A download answered with the fake's entries: the event's text.
    std::string Downloaded(SteamLeaderboard_t handle, const char* name) {
        // The leaderboard must already be known. Otherwise the request would wait in the queue and
        // the latest call would be the find, not the download. The checks here are EXPECTs because
        // ASSERT cannot be used in a function that returns a value.
        const std::string id = Call("steam_download_scores", {Value(name), Value(1), Value(10)});
        Fake().Answer(Fake().lastCall,
                      LeaderboardScoresDownloaded_t{handle, 900, static_cast<int32_t>(Fake().entries.size())});
        Step();
        const std::vector<std::string> events = Events();
        EXPECT_EQ(events.size(), 1u);
        const std::string event = events.empty() ? "" : events[0];
        // The spaces around the id keep id 1 from matching an event with id 12.
        EXPECT_NE(event.find(" id=" + id.substr(5) + " "), std::string::npos) << event << " " << id;
        return event;
    }
    static FakeSteam::Entry Entry(uint64_t user, int32_t rank, int32_t score, std::vector<int32_t> details = {}) {
        // The detail count is taken from the vector before it is moved away. A test can change it
        // afterwards to make an entry claim more words than it holds.
        LeaderboardEntry_t entry{CSteamID{user}, rank, score, static_cast<int32_t>(details.size()), 0};
        return FakeSteam::Entry{entry, std::move(details)};
    }
};

TEST_F(SteamLeaderboardTest, LoggedOffNothingIsAskedAndThePostIdStays) {
    StartSteam();
    Fake().loggedOn = false;
    guard_.ClearText();
    // Built-ins that would hand out an id answer -1 when refused, while the create, which has
    // none, answers 0.
    EXPECT_EQ(Call("steam_upload_score", {Value("b"), Value(5)}), "real -1");
    EXPECT_EQ(Call("steam_create_leaderboard", {Value("b"), Value(1), Value(1)}), "real 0");
    EXPECT_EQ(Call("steam_download_scores", {Value("b"), Value(1), Value(10)}), "real -1");
    EXPECT_EQ(Call("steam_download_friends_scores", {Value("b")}), "real -1");
    EXPECT_EQ(guard_.MainText(),
              "Upload score failed: must be logged on\n"
              "Create leaderboard failed: must be logged on\n"
              "Download scores failed: must be logged on\n"
              "Download scores failed: must be logged on\n");
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    // A refused request leaves no record behind, so no event can follow for it.
    EXPECT_EQ(AsyncRequest_Head(), nullptr);
    Fake().loggedOn = true;
    // The first accepted upload gets post id 1, which shows that the refused one did not use up a
    // number.
    EXPECT_EQ(Call("steam_upload_score", {Value("b"), Value(5)}), "real 1");
}

// Two uploads before the leaderboard is known make one find and go newest first once it
// answers; later ones go at once.
TEST_F(SteamLeaderboardTest, UploadsWaitForTheFindAndReportThroughEvents) {
    StartSteam();
    Fake().boardNames[55] = "board";
    EXPECT_EQ(Call("steam_upload_score", {Value("board"), Value(10)}), "real 1");
    EXPECT_EQ(Call("steam_upload_score", {Value("board"), Value(20)}), "real 2");
    // The second upload joins the queue of the find already under way, so just one find is
    // recorded.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FindLeaderboard board", "RegisterCallResult 100"}));

    Fake().Answer(100, LeaderboardFindResult_t{55, 1});
    // The queue is sent from its newest end: 20 was posted last and goes first. Handle 101
    // therefore belongs to post 2 and handle 102 to post 1.
    EXPECT_EQ(Step(),
              "found leaderboard: board\n"
              "Sending queued LB post: board, 20 \n"
              "Sending queued LB post: board, 10 \n");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UploadLeaderboardScore 55 1 20 []", "RegisterCallResult 101",
                                                 "UploadLeaderboardScore 55 1 10 []", "RegisterCallResult 102"}));

    Fake().Answer(101, LeaderboardScoreUploaded_t{1, 55, 20, 1, 3, 9});
    // The answer itself claims success, but the I/O flag overrides it, so the event for post 1
    // says success=0 and updated=0.
    Fake().Answer(102, LeaderboardScoreUploaded_t{1, 55, 10, 0, 3, 3}, true);
    EXPECT_EQ(Step(),
              "uploaded score 20 to lb board - score was updated\n"
              "IO Error uploading score 10 to \"board\"\n");
    EXPECT_EQ(Events(),
              (std::vector<std::string>{
                  "69 event_type=\"leaderboard_upload\" lb_name=\"board\" post_id=2 score=20 success=1 updated=1",
                  "69 event_type=\"leaderboard_upload\" lb_name=\"board\" post_id=1 score=10 success=0 updated=0"}));

    // The leaderboard is known by now, so the upload is sent within the call, without a find or a
    // queue message.
    EXPECT_EQ(Call("steam_upload_score", {Value("board"), Value(30)}), "real 3");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UploadLeaderboardScore 55 1 30 []", "RegisterCallResult 103"}));
    // Handle 103 is answered twice before the step. Only the first answer, a failure, is logged,
    // and the upload ends up with a single event.
    Fake().Answer(103, LeaderboardScoreUploaded_t{0, 55, 30, 0, 0, 0});
    Fake().Answer(103, LeaderboardScoreUploaded_t{1, 55, 30, 0, 0, 0});
    EXPECT_EQ(Step(), "Failed to upload score 30 to \"board\"\n");
    Step();
    Fake().Answer(Fake().lastCall, LeaderboardScoreUploaded_t{1, 55, 30, 0, 0, 0});
    EXPECT_EQ(Events().size(), 1u);
}

// A download made before its leaderboard is known waits in the queue with the uploads.
TEST_F(SteamLeaderboardTest, AQueuedDownloadIsSentWhenItsLeaderboardIsFound) {
    StartSteam();
    Fake().boardNames[56] = "late";
    // The id is cut out of "real n" once, as the log line and the event below both contain it.
    const std::string id = Call("steam_download_scores_around_user", {Value("late"), Value(-3), Value(3)}).substr(5);
    EXPECT_EQ(Call("steam_upload_score", {Value("late"), Value(4)}), "real 1");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FindLeaderboard late", "RegisterCallResult 100"}));
    Fake().Answer(100, LeaderboardFindResult_t{56, 1});
    // The upload was made after the download and so goes first, as uploads and downloads share one
    // newest-first queue. The get line shows the request type 1, around the user, and the range -3
    // to 3, and the same numbers reach Steam.
    EXPECT_EQ(Step(), "found leaderboard: late\n"
                      "Sending queued LB post: late, 4 \n"
                      "Sending queued LB get: late, " + id + ", 1, -3, 3 \n");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UploadLeaderboardScore 56 1 4 []", "RegisterCallResult 101",
                                                 "DownloadLeaderboardEntries 56 1 -3 3", "RegisterCallResult 102"}));
    // The entries can be set after the download was sent because they are read when its answer is
    // delivered.
    Fake().entries = {Entry(1, 1, 9)};
    Fake().friendNames[1] = "Al";
    Fake().Answer(102, LeaderboardScoresDownloaded_t{56, 900, 1});
    EXPECT_EQ(Step(), "got scores for lb:late 1 entries\n");
    // MapText sorts the keys, so entries comes first. It puts quotes around the text without
    // escaping it, so the quotes inside appear bare.
    EXPECT_EQ(Events(), std::vector<std::string>{"69 entries=\"{\n\"entries\": [\n{ \"name\":\"Al\" , \"score\":9 , "
                                                 "\"rank\":1 }\n]}\" event_type=\"leaderboard_download\" id=" +
                                                 id + " lb_name=\"late\" num_entries=1 status=0"});
}

// A find that fails with an I/O error is asked again; a leaderboard that does not exist answers
// its waiting downloads with a failure and drops its uploads.
TEST_F(SteamLeaderboardTest, AFindIsRetriedAndAMissingLeaderboardFailsItsRequests) {
    StartSteam();
    EXPECT_EQ(Call("steam_upload_score", {Value("gone"), Value(1)}), "real 1");
    const std::string id = Call("steam_download_scores_around_user", {Value("gone"), Value(-2), Value(2)});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FindLeaderboard gone", "RegisterCallResult 100"}));

    // After an I/O failure the same find goes out again under a new handle. The upload and the
    // download stay queued, so there is no event yet.
    Fake().Answer(100, LeaderboardFindResult_t{0, 0}, true);
    EXPECT_EQ(Step(), "IO Error finding leaderboard \"gone\" - retrying\n");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FindLeaderboard gone", "RegisterCallResult 101"}));
    EXPECT_EQ(Events(), std::vector<std::string>{});

    // This answer arrives intact but says that nothing was found, which is final and not retried.
    Fake().Answer(101, LeaderboardFindResult_t{0, 0});
    EXPECT_EQ(Step(), "Failed to find leaderboard \"gone\"\n");
    // The failed download reports status -1, with the number 0 in place of both the entries text
    // and the name. The dropped upload gets no event at all.
    EXPECT_EQ(Events(), std::vector<std::string>{"69 entries=0 event_type=\"leaderboard_download\" id=" + id.substr(5) +
                                                 " lb_name=0 num_entries=0 status=-1"});
    EXPECT_EQ(Calls(), std::vector<std::string>{});

    // The entry went: the name is looked for again.
    EXPECT_EQ(Call("steam_upload_score", {Value("gone"), Value(1)}), "real 2");
    // The old find is not reused, while the post ids carry on from the earlier upload.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FindLeaderboard gone", "RegisterCallResult 102"}));
}

// A create asks once, with its sort method and display type, also on a retry; a long name is
// cut to 127 bytes.
TEST_F(SteamLeaderboardTest, CreatingAsksOnceAndLongNamesAreCut) {
    StartSteam();
    // The repeated create answers 1 but sends nothing while the first is still waiting. The retry
    // must repeat 2 and 1, or the leaderboard could be made with other settings.
    EXPECT_EQ(Call("steam_create_leaderboard", {Value("made"), Value(2), Value(1)}), "real 1");
    EXPECT_EQ(Call("steam_create_leaderboard", {Value("made"), Value(2), Value(1)}), "real 1");
    Fake().Answer(100, LeaderboardFindResult_t{0, 0}, true);
    Step();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FindOrCreateLeaderboard made 2 1", "RegisterCallResult 100",
                                                 "FindOrCreateLeaderboard made 2 1", "RegisterCallResult 101"}));

    const std::string longName(200, 'n');
    EXPECT_EQ(Call("steam_upload_score", {Value(longName.c_str()), Value(1)}), "real 1");
    // The same first 127 bytes name the same leaderboard.
    EXPECT_EQ(Call("steam_upload_score", {Value((longName + "x").c_str()), Value(1)}), "real 2");
    // The names have 200 and 201 bytes and differ only after byte 127, so both uploads wait for
    // one find.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FindLeaderboard " + longName.substr(0, 127), "RegisterCallResult 102"}));
}

TEST_F(SteamLeaderboardTest, DownloadsGiveAtMostAHundredEntriesAsEscapedJson) {
    StartSteam();
    KnownBoard("top", 8);
    Fake().friendNames[1] = "Al \"the\" \\ pal\x01";
    Fake().friendNames[2] = "Bo";
    // Bo's details 1 and 2 become the bytes 01 00 00 00 02 00 00 00, which are AQAAAAIAAAA= in
    // base64. The first entry has no details, so its object has no data field.
    Fake().entries = {Entry(1, 1, 500), Entry(2, 2, 400, {1, 2})};
    EXPECT_EQ(Downloaded(8, "top").find("69 entries=\""
                                        "{\n\"entries\": [\n"
                                        "{ \"name\":\"Al \\\"the\\\" \\\\ pal\\u0001\" , \"score\":500 , \"rank\":1 },\n"
                                        "{ \"name\":\"Bo\" , \"score\":400 , \"rank\":2, \"data\":\"AQAAAAIAAAA=\" }\n"
                                        "]}\" event_type=\"leaderboard_download\" id="),
              0u);
    // The 0 asks for the global ranking, and 1 and 10 are the range given to Downloaded.
    EXPECT_EQ(Calls().front(), "DownloadLeaderboardEntries 8 0 1 10");

    Fake().entries.clear();
    // No entries is still a success: the list is an empty text and the status is 0, unlike the -1
    // of a failed download.
    const std::string empty = Downloaded(8, "top");
    EXPECT_NE(empty.find("entries=\"{\n\"entries\": [\n]}\""), std::string::npos) << empty;
    EXPECT_NE(empty.find("lb_name=\"top\" num_entries=0 status=0"), std::string::npos) << empty;

    // 150 entries with 64 detail words each (and one claiming more): 100 of them.
    std::vector<int32_t> details(64, -1);
    for (int i = 0; i < 150; ++i) Fake().entries.push_back(Entry(static_cast<uint64_t>(i), i + 1, i, details));
    Fake().entries[0].entry.details = 90;
    // Steam's answer announces 150 entries, but both the reported count and the list itself have
    // to stop at 100.
    const std::string many = Downloaded(8, "top");
    EXPECT_NE(many.find("num_entries=100 "), std::string::npos);
    size_t objects = 0;
    // The objects are counted apart from num_entries, so a wrong count and a list of the wrong
    // length would each be noticed.
    for (size_t at = many.find("{ \"name\""); at != std::string::npos; at = many.find("{ \"name\"", at + 1)) ++objects;
    EXPECT_EQ(objects, 100u);
    // Sixty-four words of -1 are 256 bytes of 0xFF. The first 255 make 85 groups of three, or 340
    // slashes, and the one byte left over gives "/w==".
    EXPECT_NE(many.find("\"data\":\"" + std::string(340, '/') + "/w==\""), std::string::npos);

    // A download whose answer failed.
    Calls();
    // A friends download takes no range from the script and is sent as request type 2 with 0 and
    // 0.
    const std::string id = Call("steam_download_friends_scores", {Value("top")});
    EXPECT_EQ(Calls().front(), "DownloadLeaderboardEntries 8 2 0 0");
    // The leaderboard handle in the answer is valid, yet the I/O flag alone makes the download
    // fail.
    Fake().Answer(Fake().lastCall, LeaderboardScoresDownloaded_t{8, 0, 0}, true);
    EXPECT_EQ(Step(), "Download leaderboard scores: IO Failure\n");
    EXPECT_EQ(Events(), std::vector<std::string>{"69 entries=0 event_type=\"leaderboard_download\" id=" + id.substr(5) +
                                                 " lb_name=0 num_entries=0 status=-1"});
}

TEST_F(SteamLeaderboardTest, ScoreDetailsAreTheBufferBytesWrittenSoFar) {
    StartSteam();
    KnownBoard("b", 4);
    const int32_t big = Buffer_CreateByType(400, 1, 1);
    // 300 bytes exceed the 256 a score can carry, so 64 words of abababab are sent and the cut is
    // logged.
    std::vector<uint8_t> bytes(300, 0xAB);
    Buffer_Get(big)->WriteBlock(bytes.data(), 1, 300);
    const int32_t small = Buffer_CreateByType(16, 0, 1);
    // Bytes are packed into words lowest first, and the last word is filled up with zeros: 1 2 3 4
    // becomes 04030201 and the lone 5 becomes 00000005.
    const uint8_t five[] = {1, 2, 3, 4, 5};
    Buffer_Get(small)->WriteBlock(five, 1, 5);
    // Nothing is written to this buffer. Its 16 bytes of room do not count, so its score goes
    // without details and without a message.
    const int32_t unused = Buffer_CreateByType(16, 0, 1);

    guard_.ClearText();
    EXPECT_EQ(Call("steam_upload_score_buffer", {Value("b"), Value(7), Value(big)}), "real 1");
    EXPECT_EQ(Call("steam_upload_score_buffer", {Value("b"), Value(8), Value(small)}), "real 2");
    // An unknown buffer does not stop the upload: the score is still posted and takes a post id,
    // only without details.
    EXPECT_EQ(Call("steam_upload_score_buffer", {Value("b"), Value(9), Value(99)}), "real 3");
    EXPECT_EQ(Call("steam_upload_score_buffer", {Value("b"), Value(10), Value(unused)}), "real 4");
    EXPECT_EQ(guard_.MainText(),
              "steam_upload_score_buffer: requested upload of 300 bytes was truncated to max of 256 bytes\n"
              "buffer index 99 does not exist - no data will be uploaded\n");
    std::string words;
    for (int i = 0; i < 64; ++i) words += i > 0 ? " abababab" : "abababab";
    // KnownBoard used handle 100 for its find, so the four uploads are 101 to 104, each sent at
    // once.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UploadLeaderboardScore 4 1 7 [" + words + "]", "RegisterCallResult 101",
                                                 "UploadLeaderboardScore 4 1 8 [04030201 00000005]",
                                                 "RegisterCallResult 102", "UploadLeaderboardScore 4 1 9 []",
                                                 "RegisterCallResult 103", "UploadLeaderboardScore 4 1 10 []",
                                                 "RegisterCallResult 104"}));
    // The buffers outlive the objects of this test, so it frees them itself.
    Buffer_DeleteAll();
}

// Requests still waiting for Steam when it shuts down go with it, forgetting their calls.
TEST_F(SteamLeaderboardTest, RequestsStillWaitingAtShutdownGoWithSteam) {
    StartSteam();
    // The upload starts a find under handle 100 and the item request follows under 101. Neither is
    // answered, so both are still waiting at shutdown.
    Call("steam_upload_score", {Value("b"), Value(1)});
    Call("steam_ugc_create_item", {Value(7), Value(0)});
    // Dropping the calls so far leaves only what the shutdown does in the next record.
    Calls();
    Steam_Shutdown();
    const std::vector<std::string> calls = Calls();
    // The two handles are searched for instead of comparing the whole list, so neither their order
    // nor other shutdown calls matter here.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "UnregisterCallResult 100"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "UnregisterCallResult 101"), calls.end());
    // No registration may stay behind, as a later answer would then reach a request that has gone.
    EXPECT_TRUE(Fake().callResults.empty());
}

}  // namespace KW_LOCAL
}  // namespace
