// The workshop through the test library: installed items opened to the save-area mapping, the
// item callbacks, the asynchronous operations and their events, item updates and queries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "SteamFixture.h"
#include "storage/DSFunctions.h"
#include "core/tests/support/BuiltinCall.h"

namespace {
namespace KW_LOCAL {

using namespace steam_test;
namespace fs = std::filesystem;

// Adds real files on disk and ready-made item records to the Steam fixture. Items live under
// ws/<item id> in the test's directory, outside the save area, so whether a file there can be read
// depends on the mapping having been opened.
class SteamWorkshopTest : public SteamTest {
protected:
    // A file inside an installed item's folder.
    std::string ItemFile(const char* item, const char* name) {
        fs::create_directories(dir_ + "/ws/" + item);
        const std::string file = dir_ + "/ws/" + item + "/" + name;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk before its path is returned.
        std::ofstream(file) << "content";
        return file;
    }
    static SteamUGCDetails_t Details(PublishedFileId_t id, const char* title) {
        // The braces set every field to zero. The query test compares long stretches of event
        // text, such as time_created=0 and url="", and depends on the fields not named here being
        // empty.
        SteamUGCDetails_t d{};
        d.publishedFileId = id;
        d.result = k_EResultOK;
        std::snprintf(d.title, sizeof d.title, "%s", title);
        // The low 32 bits are 0x42, so an event built from this record shows account_id_owner=66
        // beside the full 64-bit owner id.
        d.steamIdOwner = 0x0110000100000042ull;
        d.score = 0.5f;
        return d;
    }
};

// Subscribed items found at start-up and items installed later become readable through the
// save-area mapping, before the script hears of the installation.
TEST_F(SteamWorkshopTest, InstalledItemsAreOpenedToTheSaveAreaMapping) {
    const std::string plain = ItemFile("11", "a.txt");
    const std::string legacy = ItemFile("12", "item.bin");
    const std::string later = ItemFile("13", "c.txt");
    // Item 14 is subscribed but gets no install folder. It is counted in "Found 3 subscribed
    // items" but adds no line, so only two folders are opened. The lists are filled before Start
    // because the start-up is what reads them.
    Fake().subscribed = {11, 12, 14};
    Fake().installFolders[11] = dir_ + "/ws/11";
    // A legacy item is a single file, so its install path names the file itself. The folder opened
    // is the one that holds it: the log is expected to show ws/12 and not ws/12/item.bin.
    Fake().installFolders[12] = legacy;
    Fake().itemStates[12] = k_EItemStateLegacyItem;
    Library();
    const std::string log = Start();
    EXPECT_NE(log.find("Found 3 subscribed items\n"
                       "Adding Workshop Item to whitelist: " + dir_ + "/ws/11\n"
                       "Adding Workshop Item to whitelist: " + dir_ + "/ws/12\n"
                       "g_bSteamInitialised"),
              std::string::npos)
        << log;
    EXPECT_TRUE(LoadSave_SaveFileExists(plain.c_str()));
    EXPECT_TRUE(LoadSave_SaveFileExists(legacy.c_str()));
    // The file for item 13 is already on disk, so the refusal comes from the mapping. The same
    // path is accepted later, once the installation has been reported.
    EXPECT_FALSE(LoadSave_SaveFileExists(later.c_str()));

    Fake().installFolders[13] = dir_ + "/ws/13";
    // App 8 is not this game, so neither a log line nor an event follows. In this structure the
    // app id comes first and the item second.
    Fake().Fire(ItemInstalled_t{8, 13});
    EXPECT_EQ(Step(), "");
    Fake().Fire(ItemInstalled_t{7, 13});
    EXPECT_EQ(Step(), "SteamUGC - an item was installed (d)\nAdding Workshop Item to whitelist: " + dir_ + "/ws/13\n");
    EXPECT_TRUE(LoadSave_SaveFileExists(later.c_str()));
    // Events empties its record like Calls, so the installation reported again below appears as a
    // new entry in the next comparison. The keys are in alphabetical order, and a # marks a 64-bit
    // value.
    EXPECT_EQ(Events(), std::vector<std::string>{"69 event_type=\"ugc_item_installed\" published_file_id=#13"});
    // Installed again: the folder is already open.
    Fake().Fire(ItemInstalled_t{7, 13});
    EXPECT_EQ(Step(), "SteamUGC - an item was installed (d)\n");

    // Here the item comes first and the app id second, the reverse of ItemInstalled_t. Item 23
    // belongs to app 9 and leaves no trace in the log or the events.
    Fake().Fire(RemoteStoragePublishedFileSubscribed_t{21, 7});
    Fake().Fire(RemoteStoragePublishedFileUnsubscribed_t{22, 7});
    Fake().Fire(RemoteStoragePublishedFileUnsubscribed_t{23, 9});
    EXPECT_EQ(Step(), "Steam UGC - an item was subscribed (21)\nSteam UGC - an item was unsubscribed (22)\n");
    EXPECT_EQ(Events(), (std::vector<std::string>{"69 event_type=\"ugc_item_installed\" published_file_id=#13",
                                                  "69 event_type=\"ugc_item_subscribed\" published_file_id=#21",
                                                  "69 event_type=\"ugc_item_unsubscribed\" published_file_id=#22"}));
}

// Each operation answers a request id that its event carries as "id"; "result" is 0 after an
// I/O failure.
TEST_F(SteamWorkshopTest, AsynchronousOperationsAnswerWithEventsCarryingTheirIds) {
    StartSteam();
    struct Case {
        const char* builtin;
        std::vector<Value> arguments;
        const char* call;
        // The answer is sent by a function and not stored as data, because each operation has its
        // own result structure and the call number is known only after the builtin has run.
        std::function<void(SteamAPICall_t)> answer;
        const char* event;  // after "id=<n> "
    };
    // The first two rows make the same call and differ in the I/O failure. In the second the
    // structure still says OK and carries item 77, yet the event gives result=0, so the failure
    // flag overrides the result but not the item id. The update handle 0x700000005 is printed in
    // decimal as 30064771077.
    const std::vector<Case> kCases = {
        {"steam_ugc_create_item", {Value(7), Value(0)}, "CreateItem 7 0",
         [](SteamAPICall_t c) { Fake().Answer(c, CreateItemResult_t{k_EResultOK, 77, true}); },
         "legal_agreement_required=1 published_file_id=#77 result=1"},
        {"steam_ugc_create_item", {Value(7), Value(0)}, "CreateItem 7 0",
         [](SteamAPICall_t c) { Fake().Answer(c, CreateItemResult_t{k_EResultOK, 77, false}, true); },
         "legal_agreement_required=0 published_file_id=#77 result=0"},
        {"steam_ugc_submit_item_update", {Int64Value(0x700000005), Value("note")}, "SubmitItemUpdate 30064771077 note",
         [](SteamAPICall_t c) { Fake().Answer(c, SubmitItemUpdateResult_t{k_EResultFail, false}); },
         "legal_agreement_required=0 result=2"},
        {"steam_ugc_subscribe_item", {Int64Value(31)}, "SubscribeItem 31",
         [](SteamAPICall_t c) { Fake().Answer(c, RemoteStorageSubscribePublishedFileResult_t{k_EResultOK, 31}); },
         "published_file_id=#31 result=1"},
        {"steam_ugc_unsubscribe_item", {Int64Value(32)}, "UnsubscribeItem 32",
         [](SteamAPICall_t c) { Fake().Answer(c, RemoteStorageUnsubscribePublishedFileResult_t{k_EResultOK, 32}); },
         "published_file_id=#32 result=1"},
    };
    for (const Case& c : kCases) {
        int id = -1;
        ASSERT_TRUE(Code_Function_Find(c.builtin, &id));
        std::vector<DynValue*> argv;
        for (const Value& a : c.arguments) argv.push_back(const_cast<Value*>(&a));
        Value result;
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int>(argv.size()), id, argv.data());
        // Dropping the first five characters removes "real " and leaves the bare number, which has
        // to come back as the event's id.
        const std::string requestId = Shown(result).substr(5);
        const std::vector<std::string> calls = Calls();
        // The next check reads the first entry, so an empty list must stop the test. Only that
        // entry is compared, because the registration of the call result is recorded after it.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0], c.call);
        c.answer(Fake().lastCall);
        Step();
        // The event type is the builtin's name without its first six characters, "steam_", so
        // steam_ugc_create_item reports ugc_create_item. Submitting an update is the exception and
        // reports ugc_update_item.
        const std::string type = std::string(c.builtin) == "steam_ugc_submit_item_update" ? "ugc_update_item"
                                                                                         : std::string(c.builtin).substr(6);
        EXPECT_EQ(Events(), std::vector<std::string>{"69 event_type=\"" + type + "\" id=" + requestId + " " + c.event})
            << c.builtin;
    }
}

// The destination goes through the save-area mapping; a name that would leave the area starts
// nothing.
TEST_F(SteamWorkshopTest, DownloadsGoIntoTheSaveArea) {
    StartSteam();
    const std::string id = Call("steam_ugc_download", {Int64Value(5), Value("dl/out.bin")});
    // Steam is given the full path in the save area, while the event further down repeats the name
    // as the script wrote it. The call number 100 recorded here is the one the test answers.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UGCDownloadToLocation 5 " + save_ + "dl/out.bin 0",
                                                 "RegisterCallResult 100"}));
    RemoteStorageDownloadUGCResult_t answer{};
    answer.result = k_EResultOK;
    answer.file = 5;
    std::strcpy(answer.fileName, "orig.bin");
    Fake().Answer(100, answer);
    Step();
    EXPECT_EQ(Events(), std::vector<std::string>{"69 dest_filename=\"dl/out.bin\" event_type=\"ugc_download\" id=" +
                                                 id.substr(5) + " original_filename=\"orig.bin\" result=1 ugc_handle=#5"});

    // One name climbs out with ".." and the other is absolute. Both get -1, and the empty call
    // list shows that the name is judged before Steam is asked.
    for (const char* refused : {"../escape.bin", "/etc/passwd"}) {
        EXPECT_EQ(Call("steam_ugc_download", {Int64Value(5), Value(refused)}), "real -1") << refused;
        EXPECT_EQ(Calls(), std::vector<std::string>{}) << refused;
    }
}

TEST_F(SteamWorkshopTest, QueriesListTheirResultsAndAreReleasedEitherWay) {
    StartSteam();
    // The handle is 0x600000000, used in hexadecimal below. The short forms fill in the app ids
    // themselves: 0, 2, 1 becomes "0 2 0 7 1", with 0 as the creating app, 7 as the consuming app
    // and the page last.
    EXPECT_EQ(Call("steam_ugc_create_query_all", {Value(0), Value(2), Value(1)}), "int64 25769803776");
    EXPECT_EQ(Call("steam_ugc_create_query_user", {Value(1), Value(2), Value(3), Value(4)}), "int64 21474836480");
    EXPECT_EQ(Call("steam_ugc_create_query_all_ex", {Value(0), Value(2), Value(1), Value(5), Value(6)}),
              "int64 25769803776");
    // The page is the script's fourth argument but Steam's last. The arguments 1, 2, 3, 4, 99, 5,
    // 6 arrive as "99 1 2 3 5 6 4", with account 99 first. The short form uses the signed-in
    // user's account, 66.
    EXPECT_EQ(Call("steam_ugc_create_query_user_ex",
                   {Value(1), Value(2), Value(3), Value(4), Value(99), Value(5), Value(6)}),
              "int64 21474836480");
    EXPECT_EQ(Call("steam_ugc_query_set_search_text", {Int64Value(0x600000000), Value("cats")}), "real 1");
    EXPECT_EQ(Call("steam_ugc_query_set_match_any_tag", {Int64Value(0x600000000), Value(2)}), "real 1");
    EXPECT_EQ(Call("steam_ugc_query_set_allow_cached_response", {Int64Value(0x600000000), Value(60)}), "real 1");
    // From here on the library refuses query settings. The tag call below is still recorded, but
    // its answer turns from 1 to 0.
    Fake().ugcSetAnswer = false;
    EXPECT_EQ(Call("steam_ugc_query_add_required_tag", {Int64Value(0x600000000), Value("t")}), "real 0");
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "CreateQueryAllUGCRequest 0 2 0 7 1", "CreateQueryUserUGCRequest 66 1 2 3 0 7 4",
                           "CreateQueryAllUGCRequest 0 2 5 6 1", "CreateQueryUserUGCRequest 99 1 2 3 5 6 4",
                           "SetSearchText 25769803776 cats", "SetMatchAnyTag 25769803776 true",
                           "SetAllowCachedResponse 25769803776 60", "AddRequiredTag 25769803776 t"}));

    // A failed query has no list.
    const std::string failed = Call("steam_ugc_send_query", {Int64Value(0x600000000)});
    // The completion claims two results although it failed. The event repeats that count but has
    // no results_list key, so a script should go by the result before it looks for the list.
    Fake().Answer(Fake().lastCall, SteamUGCQueryCompleted_t{0x600000000, k_EResultFail, 2, 2, false});
    Step();
    EXPECT_EQ(Events(), std::vector<std::string>{"69 cached_data=0 event_type=\"ugc_query\" id=" + failed.substr(5) +
                                                 " num_results=2 result=2 total_matching=2 ugc_query_handle=#25769803776"});
    // The release has to be the last call, since the query handle is needed for as long as results
    // are being read from it.
    EXPECT_EQ(Calls().back(), "ReleaseQueryUGCRequest 25769803776");

    Fake().queryResults = {Details(41, "One"), Details(42, "Two")};
    const std::string found = Call("steam_ugc_send_query", {Int64Value(0x600000000)});
    Fake().Answer(Fake().lastCall, SteamUGCQueryCompleted_t{0x600000000, k_EResultOK, 2, 9, true});
    Step();
    const std::vector<std::string> events = Events();
    ASSERT_EQ(events.size(), 1u);
    // A position of 0 makes this a prefix check that stops where the list opens. The entries are
    // long, so the checks below pick out only the parts that matter.
    EXPECT_EQ(events[0].find("69 cached_data=1 event_type=\"ugc_query\" id=" + found.substr(5) +
                             " num_results=2 result=1 results_list=[{"),
              0u)
        << events[0];
    EXPECT_NE(events[0].find("published_file_id=#41 result=1 score=0.5 steam_id_owner=#76561197960265794 tags=\"\" "
                             "tags_truncated=0 time_added_to_user_list=0 time_created=0 time_updated=0 title=\"One\""),
              std::string::npos)
        << events[0];
    EXPECT_NE(events[0].find("account_id_owner=66"), std::string::npos);
    EXPECT_NE(events[0].find("title=\"Two\" url=\"\" visibility=0 votes_down=0 votes_up=0}]"), std::string::npos)
        << events[0];
    EXPECT_EQ(Calls().back(), "ReleaseQueryUGCRequest 25769803776");

    // Item details join the answer's own keys when they were found.
    const std::string details = Call("steam_ugc_request_item_details", {Int64Value(41), Value(60)});
    SteamUGCRequestUGCDetailsResult_t answer{};
    answer.details = Details(41, "One");
    Fake().Answer(Fake().lastCall, answer);
    Step();
    const std::vector<std::string> detailEvents = Events();
    ASSERT_EQ(detailEvents.size(), 1u);
    // The space in front keeps the search from matching keys that end in "id", such as
    // published_file_id, and the one behind keeps an id of 1 from matching 10.
    EXPECT_NE(detailEvents[0].find(" id=" + details.substr(5) + " "), std::string::npos);
    EXPECT_NE(detailEvents[0].find("title=\"One\""), std::string::npos);
    // Only the item's own result is changed; the title is still in the structure. The exact
    // comparison below then proves that none of the item's fields are copied after a failure.
    answer.details.result = k_EResultFail;
    const std::string missing = Call("steam_ugc_request_item_details", {Int64Value(41), Value(60)});
    Fake().Answer(Fake().lastCall, answer);
    Step();
    EXPECT_EQ(Events(), std::vector<std::string>{"69 cached_data=0 event_type=\"ugc_item_details\" id=" +
                                                 missing.substr(5) + " result=2"});
}

TEST_F(SteamWorkshopTest, ItemUpdatesSetTheirPartsAndReportProgress) {
    StartSteam();
    // The library builds the handle from its two arguments, 7 in the upper 32 bits and 5 in the
    // lower, which gives 30064771077.
    EXPECT_EQ(Call("steam_ugc_start_item_update", {Value(7), Int64Value(5)}), "int64 30064771077");
    const Value update = Int64Value(0x700000005);
    EXPECT_EQ(Call("steam_ugc_set_item_title", {update, Value("Title")}), "real 1");
    EXPECT_EQ(Call("steam_ugc_set_item_visibility", {update, Value(2)}), "real 1");

    // Tags are the texts of the array's first row; numbers alone give 0 without a call.
    Value tags;
    const double numbers[] = {1, 2, 3};
    DynValue_NewRealArray(&tags, 3, numbers);
    EXPECT_EQ(Call("steam_ugc_set_item_tags", {update, tags}), "real 0");
    // Entries 0 and 2 become texts while entry 1 stays the number 2. It is skipped without leaving
    // a gap, so Steam receives "a,b".
    DynValue_SetString(&tags.arr->rows[0].items[0], "a");
    DynValue_SetString(&tags.arr->rows[0].items[2], "b");
    EXPECT_EQ(Call("steam_ugc_set_item_tags", {update, tags}), "real 1");
    EXPECT_EQ(Call("steam_ugc_set_item_tags", {update, Value("not an array")}), "real 0");
    // Three attempts were made to set tags but only one SetItemTags is recorded. The row of
    // numbers and the plain text were both turned down before reaching Steam.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"StartItemUpdate 7 5", "SetItemTitle 30064771077 Title",
                                                 "SetItemVisibility 30064771077 2", "SetItemTags 30064771077 a,b"}));

    // Content folders and previews come from the save area, else the bundle.
    fs::create_directories(save_ + "content");
    std::ofstream(dir_ + "/preview.png") << "png";
    guard_.ClearText();
    EXPECT_EQ(Call("steam_ugc_set_item_content", {update, Value("nodir")}), "real 0");
    EXPECT_EQ(Call("steam_ugc_set_item_content", {update, Value("content")}), "real 1");
    EXPECT_EQ(Call("steam_ugc_set_item_preview", {update, Value("none.png")}), "real 0");
    EXPECT_EQ(Call("steam_ugc_set_item_preview", {update, Value("preview.png")}), "real 1");
    EXPECT_EQ(guard_.MainText(), "ERROR:failed to find content directory nodir\n"
                                 "Found content directory: " + save_ + "content\n"
                                 "SetItemContent result=1\n"
                                 "ERROR:failed to find preview file none.png\n"
                                 "found preview file: " + dir_ + "/preview.png\n"
                                 "SetItemPreview result=1\n");

    // The same map is used for all four rounds. The whole text is compared each time, so a new
    // report has to replace the values of the last one. Status 9 has no name of its own and reads
    // "unknown".
    const int32_t map = DSMap_Create();
    const struct {
        int status;
        const char* text;
    } kStatus[] = {{0, "Invalid"}, {3, "UploadingContent"}, {5, "CommittingChanges"}, {9, "unknown"}};
    for (const auto& s : kStatus) {
        Fake().updateStatus = s.status;
        EXPECT_EQ(Call("steam_ugc_get_item_update_progress", {update, Value(map)}), "real 1");
        EXPECT_EQ(MapText(map), "bytes_processed=30 bytes_total=120 status_code=" + std::to_string(s.status) +
                                    " status_string=\"" + s.text + "\"");
    }
    // An index that names no map does not turn the answer into a failure; the report simply has
    // nowhere to go.
    EXPECT_EQ(Call("steam_ugc_get_item_update_progress", {update, Value(-1)}), "real 1");
}

TEST_F(SteamWorkshopTest, SubscribedItemsAndTheirStateFillTheScriptsStructures) {
    const std::string plain = ItemFile("11", "a.txt");
    // The items are subscribed but have no install folder yet, so the start-up opens nothing for
    // them. That is what makes the later refusal and then acceptance of the file meaningful.
    Fake().subscribed = {11, 12};
    StartSteam();
    EXPECT_EQ(Call("steam_ugc_num_subscribed_items"), "real 2");
    const int32_t list = DSList_Create();
    // The 99 is there to be removed: a size of 2 after the call shows that the list is emptied
    // before it is filled, and its second entry is item 12.
    DSList_AddInt64(list, 99);
    EXPECT_EQ(Call("steam_ugc_get_subscribed_items", {Value(list)}), "real 2");
    EXPECT_EQ(DSList_Get(list)->Size(), 2);
    EXPECT_EQ(DSList_Get(list)->GetItem(1)->i64, 12);
    EXPECT_EQ(Call("steam_ugc_get_subscribed_items", {Value(-1)}), "real 0");

    // Install information opens the folder as the start-up does.
    const int32_t map = DSMap_Create();
    // The key is planted to show that the map is emptied even when the call answers 0, so a script
    // never reads old install data after a failure.
    DSMap_AddInt(map, "stale", 1);
    EXPECT_EQ(Call("steam_ugc_get_item_install_info", {Int64Value(11), Value(map)}), "real 0");
    EXPECT_EQ(MapText(map), "");
    EXPECT_FALSE(LoadSave_SaveFileExists(plain.c_str()));
    Fake().installFolders[11] = dir_ + "/ws/11";
    EXPECT_EQ(Call("steam_ugc_get_item_install_info", {Int64Value(11), Value(map)}), "real 1");
    EXPECT_EQ(MapText(map), "folder=\"" + dir_ + "/ws/11\" legacy_item=0 size_on_disk=4096");
    EXPECT_TRUE(LoadSave_SaveFileExists(plain.c_str()));

    // Both states are set, yet the first call answers 0 because no download figures exist for the
    // item. The state bits alone are not enough.
    Fake().itemStates[11] = k_EItemStateNeedsUpdate | k_EItemStateDownloading;
    EXPECT_EQ(Call("steam_ugc_get_item_update_info", {Int64Value(11), Value(map)}), "real 0");
    Fake().downloadInfo[11] = {10, 50};
    EXPECT_EQ(Call("steam_ugc_get_item_update_info", {Int64Value(11), Value(map)}), "real 1");
    // The folder and size keys from the install call are gone, so this builtin empties the map as
    // well before it writes its own four keys.
    EXPECT_EQ(MapText(map), "bytes_downloaded=10 bytes_total=50 is_downloading=1 needs_update=1");
}

}  // namespace KW_LOCAL
}  // namespace
