// The ds built-ins called as handlers, the registration and the typed grid entries.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/CRC32.h"
#include "storage/DSContainers.h"
#include "storage/DSFunctions.h"
#include "storage/DSGrid.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/DSValue.h"
#include "core/tests/support/BuiltinCall.h"
#include "storage/tests/ds/DSTestSupport.h"

namespace {
namespace KW_LOCAL {

// Drives the ds built-ins through the same handler signature the runner registers, passing
// argument values to Call and checking the kind and number that come back. The tests share global
// state: the function table, the structure tables, the recorded errors, the captured output and
// the grid checking mode. Handles are plain numbers, and many tests count on the first structure
// of a kind having handle 0, so the order of create calls matters. Typed entries such as DSMap_Get
// or DSGrid_SetCell are used to look at, or build, what the handlers work on. Failures show up in
// two places: reported errors, counted by message, and logged text, compared whole.
class DSBuiltins : public DSTest {
protected:
    // The checking mode is global and some tests switch it off, so it is turned back on here,
    // before the base class cleans up, or later grid tests would run with unchecked accessors.
    void TearDown() override {
        InitDSGridAccessors(true);
        DSTest::TearDown();
    }
};

// Compared as exact text by ErrorCount. Some live structures give this same message when a call
// brings no values, so a count of it does not always mean a bad handle.
const std::string kNoStructure = "Data structure with index does not exist.";

TEST_F(DSBuiltins, RegistersTheFamilyInOrder) {
    // The position in this list is the function id the table must give, so a new built-in has to
    // be inserted at the place where it is registered, not simply appended.
    const char* expected[] = {
        "ds_set_precision", "ds_exists", "ds_stack_create", "ds_stack_destroy", "ds_stack_clear", "ds_stack_copy",
        "ds_stack_size", "ds_stack_empty", "ds_stack_push", "ds_stack_pop", "ds_stack_top", "ds_stack_write",
        "ds_stack_read", "ds_queue_create", "ds_queue_destroy", "ds_queue_clear", "ds_queue_copy", "ds_queue_size",
        "ds_queue_empty", "ds_queue_enqueue", "ds_queue_dequeue", "ds_queue_head", "ds_queue_tail", "ds_queue_write",
        "ds_queue_read", "ds_list_create", "ds_list_destroy", "ds_list_clear", "ds_list_copy", "ds_list_size",
        "ds_list_empty", "ds_list_add", "ds_list_insert", "ds_list_replace", "ds_list_delete", "ds_list_find_index",
        "ds_list_find_value", "ds_list_mark_as_list", "ds_list_mark_as_map", "ds_list_sort", "ds_list_shuffle",
        "ds_list_write", "ds_list_read", "ds_list_set", "ds_list_set_post", "ds_list_set_pre", "ds_map_create",
        "ds_map_destroy", "ds_map_clear", "ds_map_copy", "ds_map_size", "ds_map_empty", "ds_map_add", "ds_map_set",
        "ds_map_set_pre", "ds_map_set_post", "ds_map_add_list", "ds_map_add_map", "ds_map_replace",
        "ds_map_replace_list", "ds_map_replace_map", "ds_map_delete", "ds_map_exists", "ds_map_find_value",
        "ds_map_find_previous", "ds_map_find_next", "ds_map_find_first", "ds_map_find_last", "ds_map_write",
        "ds_map_read", "ds_map_secure_save", "ds_map_secure_load", "ds_priority_create", "ds_priority_destroy",
        "ds_priority_clear", "ds_priority_copy", "ds_priority_size", "ds_priority_empty", "ds_priority_add",
        "ds_priority_change_priority", "ds_priority_find_priority", "ds_priority_delete_value",
        "ds_priority_delete_min", "ds_priority_find_min", "ds_priority_delete_max", "ds_priority_find_max",
        "ds_priority_write", "ds_priority_read", "ds_grid_create", "ds_grid_destroy", "ds_grid_copy",
        "ds_grid_resize", "ds_grid_width", "ds_grid_height", "ds_grid_clear", "ds_grid_set", "ds_grid_set_pre",
        "ds_grid_set_post", "ds_grid_add", "ds_grid_multiply", "ds_grid_set_region", "ds_grid_add_region",
        "ds_grid_multiply_region", "ds_grid_set_disk", "ds_grid_add_disk", "ds_grid_multiply_disk",
        "ds_grid_set_grid_region", "ds_grid_add_grid_region", "ds_grid_multiply_grid_region", "ds_grid_get",
        "ds_grid_get_sum", "ds_grid_get_max", "ds_grid_get_min", "ds_grid_get_mean", "ds_grid_get_disk_sum",
        "ds_grid_get_disk_max", "ds_grid_get_disk_min", "ds_grid_get_disk_mean", "ds_grid_value_exists",
        "ds_grid_value_x", "ds_grid_value_y", "ds_grid_value_disk_exists", "ds_grid_value_disk_x",
        "ds_grid_value_disk_y", "ds_grid_shuffle", "ds_grid_write", "ds_grid_read", "ds_grid_sort"};
    // Runs parallel to the names above. -1 marks the three built-ins that take a variable number
    // of values: ds_stack_push, ds_queue_enqueue and ds_list_add. The count is not an upper limit
    // for the handler: ds_map_create is listed with 0, yet other tests pass it a size.
    const int expectedArgc[] = {1, 2, 0, 1, 1, 2, 1, 1, -1, 1, 1, 1, 2, 0, 1, 1, 2, 1, 1, -1, 1, 1, 1, 1, 2, 0, 1, 1, 2, 1,
                                1, -1, 3, 3, 2, 2, 2, 2, 2, 2, 1, 1, 2, 3, 3, 3, 0, 1, 1, 2, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3,
                                3, 2, 2, 2, 2, 2, 1, 1, 1, 2, 2, 1, 0, 1, 1, 2, 1, 1, 3, 3, 2, 2, 1, 1, 1, 1, 1, 2, 2, 1,
                                2, 3, 1, 1, 2, 4, 4, 4, 4, 4, 6, 6, 6, 5, 5, 5, 8, 8, 8, 3, 5, 5, 5, 5, 4, 4, 4, 4, 6, 6,
                                6, 5, 5, 5, 1, 1, 2, 3};
    // Also catches a forgotten comma between two names, which would join the literals and leave
    // 127 entries.
    static_assert(sizeof(expected) / sizeof(expected[0]) == 128);
    static_assert(sizeof(expectedArgc) / sizeof(expectedArgc[0]) == 128);
    // Empties the table first, so that ids start at 0 and match the positions in the two arrays.
    Function_FreeAll();
    InitDSFunctions();
    // Fatal on purpose: with fewer entries the loop would ask for ids that do not exist.
    ASSERT_EQ(Function_Count(), 128);
    for (int i = 0; i < 128; ++i) {
        const char* name = nullptr;
        int argc = 0;
        BuiltinHandler handler = nullptr;
        Function_GetInfo(i, &name, &handler, &argc, nullptr);
        EXPECT_STREQ(name, expected[i]) << i;
        EXPECT_EQ(argc, expectedArgc[i]) << expected[i];
        EXPECT_NE(handler, nullptr) << expected[i];
    }
    // Leaves no registrations behind for tests that expect to start from an empty table.
    Function_FreeAll();
}

TEST_F(DSBuiltins, ReleaseModeRebindsTheGridAccessors) {
    Function_FreeAll();
    InitDSFunctions();
    // Returns the id together with the handler, so that the comparisons below can tell an entry
    // changed in place from a second entry added under the same name.
    auto handlerOf = [](const char* name) {
        int id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id));
        BuiltinHandler h = nullptr;
        Function_GetInfo(id, nullptr, &h, nullptr, nullptr);
        return std::make_pair(id, h);
    };
    auto [setId, setChecked] = handlerOf("ds_grid_set");
    auto [getId, getChecked] = handlerOf("ds_grid_get");
    EXPECT_EQ(setChecked, &F_DsGridSet);
    EXPECT_EQ(getChecked, &F_DsGridGet);
    InitDSGridAccessors(false);
    EXPECT_FALSE(DS_GridChecksOn());
    // The pair must keep the old id and carry the new handler: ids already handed out for
    // ds_grid_set stay usable after the switch. The cast gives both pairs the same type.
    EXPECT_EQ(handlerOf("ds_grid_set"), std::make_pair(setId, static_cast<BuiltinHandler>(&F_DsGridSetUnchecked)));
    EXPECT_EQ(handlerOf("ds_grid_get"), std::make_pair(getId, static_cast<BuiltinHandler>(&F_DsGridGetUnchecked)));
    InitDSGridAccessors(true);
    EXPECT_EQ(handlerOf("ds_grid_get").second, &F_DsGridGet);
    Function_FreeAll();
}

TEST_F(DSBuiltins, BadHandlesReportAndDoNothingElse) {
    // Three stacks take handles 0 to 2, so 5 lies beyond the table even though the table is not
    // empty.
    Call(F_DsStackCreate, {});
    Call(F_DsStackCreate, {});
    Call(F_DsStackCreate, {});
    DynValue r = Call(F_DsStackSize, {R(5)});
    EXPECT_EQ(r.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    // Stops the test here if nothing was recorded, since the next lines index the first error.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].message, kNoStructure);
    EXPECT_FALSE(Errors()[0].fatal);
    // Handle 0 is live as a stack but no grid was made: each kind has its own handles.
    r = Call(F_DsGridWidth, {R(0)});
    EXPECT_EQ(r.real, 0.0);  // set before the check
    EXPECT_EQ(ErrorCount(kNoStructure), 2);
}

// A handle that names no structure answers undefined, whatever the call started the result at,
// except where a built-in stores 0 before the check; a built-in that answers nothing leaves the
// result as the call started it, and every _read answers undefined.
TEST_F(DSBuiltins, EveryFamilyAnswersABadHandleWithUndefined) {
    // The list covers built-ins that normally answer a value and ones that answer nothing, because
    // a bad handle has to give undefined for both.
    const struct {
        const char* name;
        BuiltinHandler handler;
    } kBadHandle[] = {
        {"ds_stack_size", F_DsStackSize},       {"ds_stack_pop", F_DsStackPop},
        {"ds_stack_clear", F_DsStackClear},     {"ds_stack_destroy", F_DsStackDestroy},
        {"ds_stack_push", F_DsStackPush},       {"ds_stack_read", F_DsStackRead},
        {"ds_queue_head", F_DsQueueHead},       {"ds_queue_enqueue", F_DsQueueEnqueue},
        {"ds_queue_copy", F_DsQueueCopy},       {"ds_list_find_value", F_DsListFindValue},
        {"ds_list_insert", F_DsListInsert},     {"ds_list_mark_as_list", F_DsListMarkAsList},
        {"ds_list_destroy", F_DsListDestroy},   {"ds_map_find_value", F_DsMapFindValue},
        {"ds_map_find_first", F_DsMapFindFirst}, {"ds_map_set", F_DsMapSet},
        {"ds_map_destroy", F_DsMapDestroy},     {"ds_map_read", F_DsMapRead},
        {"ds_priority_find_min", F_DsPriorityFindMin}, {"ds_priority_destroy", F_DsPriorityDestroy},
        {"ds_priority_write", F_DsPriorityWrite}, {"ds_grid_get", F_DsGridGet},
        {"ds_grid_set", F_DsGridSet},           {"ds_grid_get_sum", F_DsGridGetSum},
        {"ds_grid_add_region", F_DsGridAddRegion}, {"ds_grid_destroy", F_DsGridDestroy},
    };
    // One argument set serves all handlers: 99 is the handle, and the zeros fill up to the six
    // arguments the longest call in the table needs.
    const DynValue args[] = {R(99), R(0), R(0), R(0), R(0), R(0)};
    for (const auto& c : kBadHandle) {
        const DynValue r = Call(c.handler, {args[0], args[1], args[2], args[3], args[4], args[5]});
        EXPECT_EQ(r.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << c.name;
    }
    // One report per call in total: the count must equal the number of table rows, so a handler
    // that reports twice or stays silent shifts it.
    EXPECT_EQ(ErrorCount(kNoStructure), static_cast<int>(std::size(kBadHandle)));
    // 0 stored before the check.
    for (BuiltinHandler zeroFirst : {F_DsMapAdd, F_DsMapReplace, F_DsMapAddList, F_DsGridWidth, F_DsGridHeight}) {
        // The kind is checked as well as the number, because undefined must not pass for a stored
        // 0. Three arguments are enough for the longest of these calls.
        const DynValue r = Call(zeroFirst, {R(99), R(0), R(0)});
        EXPECT_EQ(r.kind, static_cast<uint32_t>(VALUE_REAL));
        EXPECT_EQ(r.real, 0.0);
    }
    // Live structures: built-ins that answer nothing leave the starting value; _read answers
    // undefined.
    const DynValue l = Call(F_DsListCreate, {}), m = Call(F_DsMapCreate, {}), q = Call(F_DsQueueCreate, {});
    // The calls on the list run in this order because the last of them destroys it.
    EXPECT_TRUE(kwtest::IsStartingResult(Call(F_DsListAdd, {l, R(1)})));
    EXPECT_TRUE(kwtest::IsStartingResult(Call(F_DsListClear, {l})));
    EXPECT_TRUE(kwtest::IsStartingResult(Call(F_DsMapSet, {m, S("k"), R(1)})));
    EXPECT_TRUE(kwtest::IsStartingResult(Call(F_DsQueueEnqueue, {q, R(1)})));
    EXPECT_TRUE(kwtest::IsStartingResult(Call(F_DsListDestroy, {l})));
    // Text that cannot be parsed gives the same answer as a good one, so a script cannot tell from
    // the result whether the read worked.
    EXPECT_EQ(Call(F_DsMapRead, {m, S("nonsense")}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    // The inner call writes the queue's own text first, so this read gets well-formed input and
    // still answers undefined.
    EXPECT_EQ(Call(F_DsQueueRead, {q, Call(F_DsQueueWrite, {q})}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
}

TEST_F(DSBuiltins, ExistsChecksKindAndHandleQuietly) {
    Call(F_DsListCreate, {});
    Call(F_DsListCreate, {});
    Call(F_DsListCreate, {});
    // Frees the middle of handles 0, 1 and 2, which leaves an empty slot inside the table.
    Call(F_DsListDestroy, {R(1)});
    // The first argument is the handle, the second the kind; 2 selects lists here.
    EXPECT_EQ(Call(F_DsExists, {R(1), R(2)}).real, 0.0);
    // A new list takes the freed slot 1 rather than handle 3, so a stale handle can come to name a
    // different structure.
    EXPECT_EQ(Call(F_DsListCreate, {}).real, 1.0);
    EXPECT_EQ(Call(F_DsExists, {R(1), R(2)}).real, 1.0);
    // An unknown kind, a kind with no structure at that handle and a negative handle all answer 0,
    // and the final check shows that none of them reports an error.
    EXPECT_EQ(Call(F_DsExists, {R(1), R(7)}).real, 0.0);
    EXPECT_EQ(Call(F_DsExists, {R(1), R(0)}).real, 0.0);
    EXPECT_EQ(Call(F_DsExists, {R(-1), R(2)}).real, 0.0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DSBuiltins, StackPushAndPop) {
    DynValue s = Call(F_DsStackCreate, {});
    Call(F_DsStackPush, {s, R(1), R(2), R(3)});
    EXPECT_EQ(Call(F_DsStackPop, {s}).real, 3.0);
    EXPECT_EQ(Call(F_DsStackPop, {s}).real, 2.0);
    EXPECT_EQ(Call(F_DsStackPop, {s}).real, 1.0);
    // Popping an empty stack answers undefined and reports nothing; the single error counted below
    // comes from the push that follows.
    EXPECT_EQ(Call(F_DsStackPop, {s}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    // A push with only the handle gives the no-structure message although the stack is live, and
    // adds nothing to it.
    Call(F_DsStackPush, {s});
    EXPECT_EQ(ErrorCount(kNoStructure), 1);
    EXPECT_EQ(Call(F_DsStackEmpty, {s}).real, 1.0);
}

TEST_F(DSBuiltins, QueueOrderAndItsSilentEmptyEnqueue) {
    DynValue q = Call(F_DsQueueCreate, {});
    Call(F_DsQueueEnqueue, {q, S("a"), S("b")});
    EXPECT_EQ(TextOf(Call(F_DsQueueHead, {q})), "a");
    EXPECT_EQ(TextOf(Call(F_DsQueueTail, {q})), "b");
    EXPECT_EQ(TextOf(Call(F_DsQueueDequeue, {q})), "a");
    // Unlike ds_stack_push, an enqueue without values reports nothing and leaves the queue as it
    // was.
    Call(F_DsQueueEnqueue, {q});
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(DSQueue_Size(0), 1);
    // The typed size entry answers 0 for a bad handle without a report, which the final count of 1
    // confirms.
    EXPECT_EQ(DSQueue_Size(-1), 0);
    DynValue out = Undef();
    DSQueue_Dequeue(0, &out);
    EXPECT_EQ(TextOf(out), "b");
    // The dequeued text now belongs to the caller, so it is released before out is used again.
    DS_Release(&out);
    // Only queue 0 exists, so handle 3 is beyond the table and is reported.
    DSQueue_Dequeue(3, &out);
    EXPECT_EQ(ErrorCount(kNoStructure), 1);
}

TEST_F(DSBuiltins, DestroyingTwice) {
    DynValue l = Call(F_DsListCreate, {});
    Call(F_DsListDestroy, {l});
    Call(F_DsListDestroy, {l});  // an empty slot inside the table: silent
    EXPECT_TRUE(Errors().empty());
    // Beyond the table, unlike the emptied slot above, so this one is reported.
    Call(F_DsListDestroy, {R(9)});
    EXPECT_EQ(ErrorCount(kNoStructure), 1);
    DynValue s = Call(F_DsStackCreate, {});
    Call(F_DsStackDestroy, {s});
    // Stacks differ from lists: destroying an emptied stack slot is reported, which raises the
    // count from 1 to 2.
    Call(F_DsStackDestroy, {s});
    EXPECT_EQ(ErrorCount(kNoStructure), 2);
}

TEST_F(DSBuiltins, ListBuiltins) {
    DynValue l = Call(F_DsListCreate, {});
    // An add without values reports the no-structure message for a live list, just as a stack push
    // does; the list stays empty.
    Call(F_DsListAdd, {l});
    EXPECT_EQ(ErrorCount(kNoStructure), 1);
    EXPECT_EQ(Call(F_DsListSize, {l}).real, 0.0);
    // Setting position 5 of an empty list grows it to 6 entries, positions 0 to 5.
    Call(F_DsListSet, {l, R(5), R(1)});
    EXPECT_EQ(Call(F_DsListSize, {l}).real, 6.0);
    // Positions just outside either end, -1 and 6, answer undefined without an error.
    EXPECT_EQ(Call(F_DsListFindValue, {l, R(-1)}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(Call(F_DsListFindValue, {l, R(6)}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    // The post form answers the value that was there before, 1, and stores 2.
    EXPECT_EQ(Call(F_DsListSetPost, {l, R(5), R(2)}).real, 1.0);
    // The pre form answers the new value, 3. The handle 0.4 resolves to list 0, so this is the
    // same list, as the search on the next line shows.
    EXPECT_EQ(Call(F_DsListSetPre, {R(0.4), R(5), R(3)}).real, 3.0);
    EXPECT_EQ(Call(F_DsListFindIndex, {l, R(3)}).real, 5.0);
    // A negative position is ignored: the size stays 6 and no error is added.
    Call(F_DsListSet, {l, R(-1), R(3)});
    Call(F_DsListSet, {l, R(2e9), R(3)});  // refused: no such list can be made
    EXPECT_EQ(Call(F_DsListSize, {l}).real, 6.0);
    // Not a text: the argument getter reports it (fatal in a plain run) and nothing is read.
    EXPECT_EQ(CatchExit([&] { Call(F_DsListRead, {l, R(5)}); }), 1);
    EXPECT_EQ(Call(F_DsListSize, {l}).real, 6.0);
    EXPECT_EQ(ErrorCount(kNoStructure), 1);
}

TEST_F(DSBuiltins, ListMarksClearedOnReadAndHonouredOnClear) {
    // Maps 0 to 2 are made first so that the marked map has handle 3, which cannot be mistaken for
    // the list's own handle 0.
    Call(F_DsMapCreate, {});
    Call(F_DsMapCreate, {});
    Call(F_DsMapCreate, {});
    DynValue m3 = Call(F_DsMapCreate, {});
    ASSERT_EQ(m3.real, 3.0);
    DynValue l = Call(F_DsListCreate, {});
    Call(F_DsListAdd, {l, R(3)});
    // Marking changes how the stored entry is treated, but the answer is the plain real 3, without
    // the mark. Reading the entry back below strips it in the same way.
    DynValue marked = Call(F_DsListMarkAsMap, {l, R(0)});
    EXPECT_EQ(marked.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(marked.real, 3.0);
    DynValue found = Call(F_DsListFindValue, {l, R(0)});
    EXPECT_EQ(found.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(found.real, 3.0);
    // Position 4 is past the single entry, so nothing is marked and the answer is undefined, again
    // without an error.
    EXPECT_EQ(Call(F_DsListMarkAsList, {l, R(4)}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    // A second list holding the same marked handle finds the slot empty later.
    DynValue l2 = Call(F_DsListCreate, {});
    // The copy takes over the mark but not the map: both lists now refer to the one map 3.
    Call(F_DsListCopy, {l2, l});
    // Clearing a list destroys the structures its marked entries name, so map 3 goes with it.
    Call(F_DsListClear, {l});
    EXPECT_FALSE(DS_Exists(DS_KIND_MAP, 3));
    // The map is already gone by now; its slot lies inside the map table, so the second destroy is
    // silent.
    Call(F_DsListClear, {l2});
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DSBuiltins, PrecisionIsAbsolute) {
    // The sign is dropped: -0.5 is kept as 0.5. 1.4 and 1 differ by 0.4, which is within that, so
    // the search below finds 1.4 at position 0.
    Call(F_DsSetPrecision, {R(-0.5)});
    EXPECT_EQ(DS_GetPrecision(), 0.5);
    DynValue l = Call(F_DsListCreate, {});
    Call(F_DsListAdd, {l, R(1.4)});
    EXPECT_EQ(Call(F_DsListFindIndex, {l, R(1)}).real, 0.0);
}

TEST_F(DSBuiltins, MapAddReplaceAndSetForms) {
    DynValue m = Call(F_DsMapCreate, {});
    EXPECT_EQ(Call(F_DsMapAdd, {m, S("a"), R(1)}).real, 1.0);
    // Add does not overwrite: it answers 0 and the first value, 1, stays.
    EXPECT_EQ(Call(F_DsMapAdd, {m, S("a"), R(2)}).real, 0.0);
    EXPECT_EQ(Call(F_DsMapFindValue, {m, S("a")}).real, 1.0);
    // Replace on a new key answers 0 but still stores the pair, which is why the same call answers
    // 1 the second time.
    EXPECT_EQ(Call(F_DsMapReplace, {m, S("b"), R(1)}).real, 0.0);
    EXPECT_EQ(Call(F_DsMapReplace, {m, S("b"), R(2)}).real, 1.0);
    EXPECT_EQ(Call(F_DsMapSetPost, {m, S("b"), R(3)}).real, 2.0);
    // With no earlier value to answer, the post form gives the new one, 4, instead of undefined.
    EXPECT_EQ(Call(F_DsMapSetPost, {m, S("c"), R(4)}).real, 4.0);
    EXPECT_EQ(Call(F_DsMapFindValue, {m, S("zz")}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    Call(F_DsMapDestroy, {m});
    // On a destroyed map the pre form still answers the value it was given, 9, so only the report
    // shows that nothing was stored.
    DynValue pre = Call(F_DsMapSetPre, {m, S("a"), R(9)});
    EXPECT_EQ(pre.real, 9.0);
    EXPECT_EQ(ErrorCount(kNoStructure), 1);
    Call(F_DsMapDestroy, {m});  // empty slot inside the table: silent
    EXPECT_EQ(ErrorCount(kNoStructure), 1);
}

TEST_F(DSBuiltins, MapFindValueRoundsItsHandle) {
    // Map 0 exists and stays empty, so a handle cut down to 0 finds a live map without the key
    // instead of raising an error.
    Call(F_DsMapCreate, {});
    DynValue m1 = Call(F_DsMapCreate, {});
    Call(F_DsMapAdd, {m1, S("k"), S("in map 1")});
    // 0.6 rounds to 1 here, while ds_map_exists cuts the same number to 0 and looks in the empty
    // map.
    EXPECT_EQ(TextOf(Call(F_DsMapFindValue, {R(0.6), S("k")})), "in map 1");
    EXPECT_EQ(Call(F_DsMapExists, {R(0.6), S("k")}).real, 0.0);  // the usual reading truncates
}

TEST_F(DSBuiltins, NestedValuesMustNameLiveStructures) {
    DynValue m = Call(F_DsMapCreate, {});
    DynValue inner = Call(F_DsMapCreate, {});
    DynValue list = Call(F_DsListCreate, {});
    // Map 1 is live, but the text "1" is not accepted as its handle; the value has to be a number.
    EXPECT_EQ(Call(F_DsMapAddMap, {m, S("x"), S("1")}).real, 0.0);
    EXPECT_EQ(ErrorCount("Invalid map index for value"), 1);
    EXPECT_EQ(Call(F_DsMapAddList, {m, S("x"), R(7)}).real, 0.0);
    EXPECT_EQ(ErrorCount("Invalid list index for value"), 1);
    EXPECT_EQ(Call(F_DsMapAddMap, {m, S("inner"), inner}).real, 1.0);
    // The key is new, so the answer is 0, yet the list is stored: the size below is 2.
    EXPECT_EQ(Call(F_DsMapReplaceList, {m, S("list"), list}).real, 0.0);
    EXPECT_EQ(DSMap_Get(0)->Size(), 2);
    DynValue key = S("list");
    // The stored entry carries a tag that marks it as a nested list or map. It is visible only
    // through the typed access; ds_map_find_value answers a plain real.
    EXPECT_EQ(DSMap_Get(0)->Find(&key)->value.kind, KIND_TAG_LIST);
    DynValue innerKey = S("inner");
    EXPECT_EQ(DSMap_Get(0)->Find(&innerKey)->value.kind, KIND_TAG_MAP);
    EXPECT_EQ(Call(F_DsMapFindValue, {m, S("inner")}).kind, static_cast<uint32_t>(VALUE_REAL));
    // A nested map can still be destroyed by its own handle; the outer map keeps the entry, but
    // the dead handle is refused as a new value.
    Call(F_DsMapDestroy, {inner});
    EXPECT_EQ(Call(F_DsMapReplaceMap, {m, S("inner"), inner}).real, 0.0);
    EXPECT_EQ(ErrorCount("Invalid map index for value"), 2);
    // Clearing the outer map also destroys the list stored in it as nested.
    Call(F_DsMapClear, {m});
    EXPECT_FALSE(DS_Exists(DS_KIND_LIST, 0));
}

TEST_F(DSBuiltins, MapIterationWithFindFirstAndNext) {
    DynValue m = Call(F_DsMapCreate, {R(16)});
    EXPECT_EQ(DSMap_Get(0)->BucketCount(), 16);
    // 40 keys in 16 buckets force several keys to share one, so the walk has to move along inside
    // buckets as well as between them.
    for (int i = 0; i < 40; ++i) Call(F_DsMapAdd, {m, R(i), R(i * 2)});
    int visited = 0;
    double sum = 0;
    // Each step passes the last key back in, so the walk needs no iterator; asking for the key
    // after the last one answers undefined and ends the loop.
    for (DynValue k = Call(F_DsMapFindFirst, {m}); k.kind != VALUE_UNDEFINED; k = Call(F_DsMapFindNext, {m, k})) {
        ++visited;
        sum += k.real;
    }
    EXPECT_EQ(visited, 40);
    // The keys 0 to 39 add up to 39 * 40 / 2 = 780, so together with the count this catches a key
    // visited twice in place of another.
    EXPECT_EQ(sum, 780.0);
    EXPECT_EQ(Call(F_DsMapFindPrevious, {m, Call(F_DsMapFindFirst, {m})}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
}

// A map walks its buckets from 0 up and each bucket in insertion order: the bucket of a key is
// its hash AND (bucket count - 1), the hash the CRC32 of a string key's text or of another
// key's 8 payload bytes; ds_map_create without a size makes 4096 buckets, with n makes n.
// Checked forward and backward, after deletions, and after a clear, for few and many keys.
TEST_F(DSBuiltins, MapIterationFollowsBucketsThenInsertionAtEverySize) {
    struct Case {
        int32_t size;  // 0: ds_map_create without a size
        int32_t keys;
    };
    // Size 1 gives mask 0, so one bucket holds all keys in pure insertion order. Size 10 is no
    // power of two: its mask 9 reaches only buckets 0, 1, 8 and 9. Size 65536 has more buckets
    // than keys, so the walk must skip many empty ones.
    const Case cases[] = {{0, 40}, {0, 3000}, {1, 40}, {10, 40}, {1000, 2000}, {65536, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", " + std::to_string(c.keys) + " keys");
        // 4095 is the default 4096 buckets less one.
        const uint32_t mask = c.size == 0 ? 4095u : static_cast<uint32_t>(c.size - 1);
        const DynValue m = c.size == 0 ? Call(F_DsMapCreate, {}) : Call(F_DsMapCreate, {R(c.size)});
        // Strings "k<i>" and reals i + 0.25 by turns, with their buckets.
        struct Key {
            DynValue value;
            uint32_t bucket;
            std::string name;
        };
        std::vector<Key> keys;
        for (int32_t i = 0; i < c.keys; ++i) {
            const std::string text = "k" + std::to_string(i);
            Key key;
            key.value = i % 2 == 0 ? S(text.c_str()) : R(i + 0.25);
            // Reads the payload of key.value, so the value has to be set first.
            key.bucket = (i % 2 == 0 ? CRC32_String(text.c_str()) : CRC32_Buffer(&key.value.bits, 8)) & mask;
            // Uses the same to_string form that the walk produces for real keys, for example
            // 1.250000 for i = 1, so names compare as equal text.
            key.name = i % 2 == 0 ? text : std::to_string(i + 0.25);
            keys.push_back(key);
            Call(F_DsMapAdd, {m, key.value, R(i)});
        }
        auto expected = [](std::vector<Key> live) {
            // The sort has to be stable: keys with the same bucket must stay in insertion order,
            // which is half of the rule being tested.
            std::stable_sort(live.begin(), live.end(), [](const Key& a, const Key& b) { return a.bucket < b.bucket; });
            std::vector<std::string> names;
            for (const Key& k : live) names.push_back(k.name);
            return names;
        };
        auto name = [](const DynValue& k) { return k.kind == VALUE_STRING ? TextOf(k) : std::to_string(k.real); };
        auto walk = [&](BuiltinHandler first, BuiltinHandler next) {
            std::vector<std::string> names;
            // The size limit ends a walk that runs in a circle: it stops with one name more than
            // there are keys, and the comparison then fails instead of hanging.
            for (DynValue k = Call(first, {m}); k.kind != VALUE_UNDEFINED && names.size() <= keys.size();
                 k = Call(next, {m, k}))
                names.push_back(name(k));
            return names;
        };
        std::vector<std::string> order = expected(keys);
        EXPECT_EQ(walk(F_DsMapFindFirst, F_DsMapFindNext), order);
        // The backward walk must be the exact reverse, including the order inside each bucket.
        std::reverse(order.begin(), order.end());
        EXPECT_EQ(walk(F_DsMapFindLast, F_DsMapFindPrevious), order);

        std::vector<Key> kept;
        for (size_t i = 0; i < keys.size(); ++i) {
            // Drops indexes 0, 3, 6 and so on, which takes out both text and real keys; of 40
            // keys, 14 go and 26 stay.
            if (i % 3 == 0) {
                Call(F_DsMapDelete, {m, keys[i].value});
            } else {
                kept.push_back(keys[i]);
            }
        }
        EXPECT_EQ(Call(F_DsMapSize, {m}).real, static_cast<double>(kept.size()));
        EXPECT_EQ(walk(F_DsMapFindFirst, F_DsMapFindNext), expected(kept));

        Call(F_DsMapClear, {m});
        // walk captures keys by reference, so shortening it also lowers the limit of the walk to
        // match the five keys added again.
        keys.resize(5);
        for (size_t i = 0; i < keys.size(); ++i) Call(F_DsMapAdd, {m, keys[i].value, R(0)});
        EXPECT_EQ(walk(F_DsMapFindFirst, F_DsMapFindNext), expected(keys));
        Call(F_DsMapDestroy, {m});
    }
}

TEST_F(DSBuiltins, MapTextThroughTheBuiltins) {
    DynValue m = Call(F_DsMapCreate, {});
    Call(F_DsMapAdd, {m, S("a"), R(1)});
    EXPECT_EQ(TextOf(Call(F_DsMapWrite, {m})), "1:61:3FF0");
    DynValue other = Call(F_DsMapCreate, {});
    // Reads a hand-written text, not one made by ds_map_write, and checks that the real key 2 then
    // finds the text xy.
    Call(F_DsMapRead, {other, S("2:40:7879")});
    EXPECT_EQ(TextOf(Call(F_DsMapFindValue, {other, R(2)})), "xy");
}

TEST_F(DSBuiltins, ReadLegacyFlags) {
    // The same 0.75 is passed with both texts but selects a different layout in each read, so each
    // text has to match what its own built-in makes of the flag. Despite its name, this one goes
    // through the current layout.
    std::string legacyList = "2D010000" "01000000" "00000000" "000000000000F83F" "00000000";
    std::string legacyPriority = "F5010000" "01000000" "00000000" "0000000000000040" "00000000" "00000000"
                                 "000000000000F83F" "00000000";
    DynValue l = Call(F_DsListCreate, {});
    Call(F_DsListRead, {l, S(legacyList.c_str()), R(0.75)});  // 0.75 as an integer is 0: current layout
    EXPECT_EQ(Call(F_DsListFindValue, {l, R(0)}).real, 1.5);
    EXPECT_EQ(Call(F_DsListSize, {l}).real, 1.0);
    DynValue p = Call(F_DsPriorityCreate, {});
    Call(F_DsPriorityRead, {p, S(legacyPriority.c_str()), R(0.75)});  // a boolean: legacy
    EXPECT_EQ(Call(F_DsPriorityFindMax, {p}).real, 1.5);
    EXPECT_EQ(Call(F_DsPriorityFindPriority, {p, R(1.5)}).real, 2.0);
}

TEST_F(DSBuiltins, PriorityBuiltinsOnAnEmptyQueue) {
    DynValue p = Call(F_DsPriorityCreate, {});
    // Deleting from an empty queue answers 0, whereas looking for the minimum answers undefined.
    EXPECT_EQ(Call(F_DsPriorityDeleteMin, {p}).real, 0.0);
    EXPECT_EQ(Call(F_DsPriorityFindMin, {p}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    Call(F_DsPriorityAdd, {p, S("low"), R(1)});
    Call(F_DsPriorityAdd, {p, S("high"), R(9)});
    EXPECT_EQ(TextOf(Call(F_DsPriorityDeleteMax, {p})), "high");
    // The handle 0.4 resolves to queue 0. Only the opening eight characters are compared, the same
    // ones that open the priority text in ReadLegacyFlags.
    EXPECT_EQ(TextOf(Call(F_DsPriorityWrite, {R(0.4)})).substr(0, 8), "F5010000");
}

TEST_F(DSBuiltins, GridReadsAndWritesOutOfBounds) {
    DynValue g = Call(F_DsGridCreate, {R(5), R(3)});
    // Valid cells are x 0 to 4 and y 0 to 2, so x = 5 is the first one outside. The answer is
    // undefined, and the message goes to the output, not to the recorded errors.
    EXPECT_EQ(Call(F_DsGridGet, {g, R(5), R(0)}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(Output(), "Grid 0, index out of bounds reading [5,0] - size is [5,3]\n");
    // Output is compared whole, so the read message has to be cleared before the write message is
    // checked.
    m_Guard->ClearText();
    Call(F_DsGridSet, {g, R(-1), R(0), R(4)});
    EXPECT_EQ(Output(), "Grid 0, index out of bounds writing [-1,0] - size is [5,3]\n");
    Call(F_DsGridSet, {g, R(4), R(2), S("corner")});
    EXPECT_EQ(TextOf(Call(F_DsGridGet, {g, R(4), R(2)})), "corner");
    // The post form answers the old content, the text, and the pre form below answers the new
    // number.
    EXPECT_EQ(TextOf(Call(F_DsGridSetPost, {g, R(4), R(2), R(1)})), "corner");
    EXPECT_EQ(Call(F_DsGridSetPre, {g, R(4), R(2), R(2)}).real, 2.0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DSBuiltins, UncheckedAccessorsStayInsideTheGrid) {
    DynValue g = Call(F_DsGridCreate, {R(2), R(2)});
    Call(F_DsGridSetUnchecked, {g, R(1), R(1), R(5)});
    EXPECT_EQ(Call(F_DsGridGetUnchecked, {g, R(1), R(1)}).real, 5.0);
    // x = 2 is just outside a 2 by 2 grid. Without checks a bad cell or a bad handle is dropped on
    // writing and gives undefined on reading, with no log and no error.
    Call(F_DsGridSetUnchecked, {g, R(2), R(0), R(5)});
    Call(F_DsGridSetUnchecked, {R(9), R(0), R(0), R(5)});
    EXPECT_EQ(Call(F_DsGridGetUnchecked, {g, R(0), R(2)}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(Call(F_DsGridGetUnchecked, {R(9), R(0), R(0)}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Output(), "");
}

TEST_F(DSBuiltins, TypedGridEntries) {
    int32_t g = DSGrid_Create(3, 2);
    DynValue seven = R(7);
    DSGrid_SetCell(g, 0, 0, &seven);
    // This differs from ds_grid_get, which answers undefined for the same mistake: with checks on,
    // the typed read falls back to cell (0, 0), where the 7 was stored.
    EXPECT_EQ(DSGrid_CellForRead(g, -1, 0)->real, 7.0);  // logged, then cell (0, 0)
    EXPECT_EQ(Output(), "Grid 0, index out of bounds reading [-1,0] - size is [3,2]\n");
    m_Guard->ClearText();
    DSGrid_SetCell(g, 0, 2, &seven);
    EXPECT_EQ(Output(), "Grid 0, index out of bounds writing [0,2] - size is [3,2]\n");
    // The result is dereferenced directly, so the entry must return a usable pointer even when the
    // handle names no grid.
    EXPECT_EQ(DSGrid_CellForRead(5, 0, 0)->kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(ErrorCount(kNoStructure), 1);
    // From here the same typed calls run without checks: a cell outside the grid reads as
    // undefined instead of falling back to (0, 0), and nothing is logged.
    InitDSGridAccessors(false);
    m_Guard->ClearText();
    EXPECT_EQ(DSGrid_CellForRead(g, 7, 7)->kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    DSGrid_SetCell(g, 7, 7, &seven);
    EXPECT_EQ(Output(), "");
    // A grid without cells has no (0, 0) to fall back to, so even with checks on the read must
    // give undefined.
    int32_t empty = DSGrid_Create(0, 0);
    InitDSGridAccessors(true);
    EXPECT_EQ(DSGrid_CellForRead(empty, 0, 0)->kind, static_cast<uint32_t>(VALUE_UNDEFINED));
}

TEST_F(DSBuiltins, GridSizesFromScriptsAreChecked) {
    // A negative width is reported, but a handle to a live grid still comes back: reading its
    // width gives 0 and adds no error.
    DynValue g = Call(F_DsGridCreate, {R(-3), R(5)});
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Call(F_DsGridWidth, {g}).real, 0.0);
    // 10,000,000,000 cells do not fit a 32-bit count, so the size has to be refused before
    // anything is allocated.
    Call(F_DsGridCreate, {R(100000), R(100000)});
    EXPECT_EQ(Errors().size(), 2u);
    DynValue ok = Call(F_DsGridCreate, {R(2), R(2)});
    // The report is fatal, but in this fixture it is only recorded, so the test can go on to see
    // that the grid kept its old width of 2.
    Call(F_DsGridResize, {ok, R(0), R(3)});
    ASSERT_EQ(Errors().size(), 3u);
    EXPECT_EQ(Errors()[2].message, "Error: Can not resize a grid with a dimension of <=0\n");
    EXPECT_TRUE(Errors()[2].fatal);
    EXPECT_EQ(Call(F_DsGridWidth, {ok}).real, 2.0);
    // Both the handle and the width are bad; the non-fatal no-structure message shows that the
    // handle is checked first.
    Call(F_DsGridResize, {R(77), R(0), R(3)});
    EXPECT_EQ(Errors().back().message, kNoStructure);
    EXPECT_FALSE(Errors().back().fatal);
}

TEST_F(DSBuiltins, ResizingBelowOneEndsTheGameThroughTheDefaultReport) {
    // Switches from the recording reporter to the default one, which really ends the run on a
    // fatal error; CatchExit then hands back the exit code.
    DS_SetErrorReporter(nullptr);
    DynValue g = Call(F_DsGridCreate, {R(2), R(2)});
    int code = CatchExit([&] { Call(F_DsGridResize, {g, R(0), R(1)}); });
    EXPECT_EQ(code, 1);
}

TEST_F(DSBuiltins, GridRegionsAndQueries) {
    DynValue g = Call(F_DsGridCreate, {R(4), R(4)});
    // The corners are given in reverse, from (3,3) to (0,0), and all 16 cells are still set to 1.
    Call(F_DsGridSetRegion, {g, R(3), R(3), R(0), R(0), R(1)});
    Call(F_DsGridAddDisk, {g, R(1), R(1), R(1), R(2)});
    // The disk of radius 1 around (1,1) covers the centre and its four direct neighbours, so 5
    // cells gain 2 each: 16 + 10 = 26.
    EXPECT_EQ(Call(F_DsGridGetSum, {g, R(0), R(0), R(3), R(3)}).real, 16.0 + 10.0);
    EXPECT_EQ(Call(F_DsGridGetDiskMax, {g, R(1), R(1), R(0)}).real, 3.0);
    // Both (0,1) and (1,0) hold 3. The answer x = 0, y = 1 shows that the search finishes column 0
    // before it moves on to column 1.
    EXPECT_EQ(Call(F_DsGridValueX, {g, R(0), R(0), R(3), R(3), R(3)}).real, 0.0);
    EXPECT_EQ(Call(F_DsGridValueY, {g, R(0), R(0), R(3), R(3), R(3)}).real, 1.0);
    Call(F_DsGridMultiply, {g, R(0), R(0), R(10)});
    EXPECT_EQ(Call(F_DsGridGet, {g, R(0), R(0)}).real, 10.0);
    DynValue h = Call(F_DsGridCreate, {R(2), R(2)});
    // The first handle is the destination, the second the source: cells (0,0) to (1,1) of g go to
    // h from (0,0) on, so h gets the disk's centre value 3 at (1,1).
    Call(F_DsGridSetGridRegion, {h, g, R(0), R(0), R(1), R(1), R(0), R(0)});
    EXPECT_EQ(Call(F_DsGridGet, {h, R(1), R(1)}).real, 3.0);
    // Column 0 holds 10, 3, 1, 1 at this point. With 0 as the last argument the largest stays in
    // row 0; an ascending sort would put 1 there.
    Call(F_DsGridSort, {g, R(0), R(0)});
    EXPECT_EQ(Call(F_DsGridGet, {g, R(0), R(0)}).real, 10.0);
    EXPECT_EQ(TextOf(Call(F_DsGridWrite, {h})).substr(0, 8), "59020000");
}

TEST_F(DSBuiltins, CopyingAStructureOntoItselfKeepsIt) {
    DynValue m = Call(F_DsMapCreate, {});
    Call(F_DsMapAdd, {m, S("a"), R(1)});
    // A copy that emptied its target before reading the source would lose everything here, since
    // both are the same map.
    Call(F_DsMapCopy, {m, m});
    EXPECT_EQ(Call(F_DsMapSize, {m}).real, 1.0);
    DynValue g = Call(F_DsGridCreate, {R(2), R(2)});
    Call(F_DsGridSet, {g, R(1), R(1), S("x")});
    Call(F_DsGridCopy, {g, g});
    EXPECT_EQ(TextOf(Call(F_DsGridGet, {g, R(1), R(1)})), "x");
}

TEST_F(DSBuiltins, MapServices) {
    int32_t m = DSMap_Create();
    DSMap_AddInt(m, "int", 3);
    DSMap_AddDouble(m, "double", 2.5);
    DSMap_AddInt64(m, "int64", 1LL << 40);
    DSMap_AddString(m, "text", "hello");
    int32_t l = DSList_Create();
    DSList_AddInt64(l, 7);
    // m has handle 0, so the map made here gets handle 1, which is the one checked after the
    // destroy below.
    DSList_AddMap(l, DSMap_Create());
    // This completes a chain: map m holds the list, and the list holds map 1.
    DSMap_AddList(m, "list", l);
    EXPECT_TRUE(DSMap_AddRealDirect(m, "direct", 1));
    // Like ds_map_add, the direct form refuses a key that is already there.
    EXPECT_FALSE(DSMap_AddRealDirect(m, "direct", 2));
    EXPECT_TRUE(DSMap_AddStringDirect(m, "s", "t"));
    // A bad handle only gives false here; the count of 2 further down comes from the two calls
    // with handle 42.
    EXPECT_FALSE(DSMap_AddStringDirect(99, "s", "t"));
    // Five entries from the plain adds, the list included, and two from the direct ones; the
    // refused calls add none.
    EXPECT_EQ(DSMap_Get(m)->Size(), 7);
    DynValue k = S("int64");
    // The 64-bit value keeps its own kind instead of being turned into a real.
    EXPECT_EQ(DSMap_Get(m)->Find(&k)->value.kind, static_cast<uint32_t>(VALUE_INT64));
    EXPECT_EQ(DSList_Get(l)->GetItem(1)->kind, KIND_TAG_MAP);
    DSMap_AddInt(42, "x", 1);
    DSList_AddMap(42, 0);
    EXPECT_EQ(ErrorCount(kNoStructure), 2);
    // Destroying the outer map takes the list with it, and the list in turn takes map 1; the last
    // check shows that this chain reports no error.
    DSMap_Destroy(m);
    EXPECT_FALSE(DS_Exists(DS_KIND_LIST, l));
    EXPECT_FALSE(DS_Exists(DS_KIND_MAP, 1));
    EXPECT_TRUE(Errors().size() == 2u);
}

}  // namespace KW_LOCAL
}  // namespace
