/*
 * Checks the pages in which the debugger is sent lists, stacks, queues, maps, priority queues and
 * grids, and the edits it makes to them by index. The tests fill containers with values that tell
 * their own position, write a page into a growing buffer and read it back field by field with
 * ReplyReader, up to its exact end. A page starts with the container's full size, then says how
 * much of it follows, then gives the values. Edits use the same indexes as the pages, so several
 * tests write first and then edit the same container. The containers live in shared tables, which
 * the fixture empties after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/IBuffer.h"
#include "net/debugger/DebugDataStructures.h"
#include "net/debugger/DebugReferences.h"
#include "net/tests/debugger/ReplyReader.h"
#include "storage/DSContainers.h"
#include "storage/DSFunctions.h"
#include "storage/DSGrid.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

using debugger_test::ReplyReader;

class DebugPages : public ::testing::Test {
protected:
    // The debugger's references are dropped first, while the containers they may point into still
    // exist.
    void TearDown() override {
        DebugRef_Clear();
        DS_FreeAllTables();
    }
    // Item i holds the real i, so the first value of a page is also its start index.
    static int32_t ListOf(int32_t n) {
        const int32_t h = DSList_Create();
        for (int32_t i = 0; i < n; ++i) {
            const DynValue v = DynValue_Real(i);
            DSList_Get(h)->Add(&v);
        }
        return h;
    }
    // The reals of a page: count, page length, then the values.
    static std::vector<double> Reals(ReplyReader& r, int32_t n) {
        std::vector<double> values;
        for (int32_t i = 0; i < n; ++i) {
            // Each value travels as its kind followed by its 8 bytes; checking the kind at every
            // value catches a reader that has slipped out of step.
            EXPECT_EQ(r.U32(), VALUE_REAL);
            values.push_back(r.F64());
        }
        return values;
    }
    Buffer_Standard buffer_{64, BUFFER_GROW, 1};
};

TEST_F(DebugPages, ListPagesFollowTheStart) {
    const int32_t big = ListOf(120);
    const int32_t small = ListOf(30);
    // From a start of 0 or more the length is count - start, at most 50: 120 - 100 gives 20, 120 -
    // 70 gives 50, and 30 - 40 gives -10, sent as it is. A start of -1 sends the short list whole,
    // but only the count of the long one.
    struct Case {
        int32_t handle;
        int32_t start;
        uint32_t count;
        int32_t length;
        double first;
    } cases[] = {
        {big, -1, 120, 0, 0}, {big, 100, 120, 20, 100}, {big, 0, 120, 50, 0}, {big, 70, 120, 50, 70},
        {small, -1, 30, 30, 0}, {small, 40, 30, -10, 0},  // past the end: no values
    };
    for (const auto& c : cases) {
        Buffer_Standard buffer(64, BUFFER_GROW, 1);
        Debug_WriteDsList(&buffer, c.handle, c.start);
        ReplyReader r(buffer);
        EXPECT_EQ(r.U32(), c.count);
        // Read as signed, because a start past the end gives a negative length.
        EXPECT_EQ(r.S32(), c.length);
        const std::vector<double> values = Reals(r, c.length > 0 ? c.length : 0);
        if (!values.empty()) {
            EXPECT_EQ(values.front(), c.first);
            EXPECT_EQ(values.back(), c.first + c.length - 1);
        }
        EXPECT_TRUE(r.AtEnd()) << c.start;
    }
}

TEST_F(DebugPages, StacksFromTheTopQueuesFromTheHead) {
    const int32_t stack = DSStack_Create();
    const int32_t queue = DSQueue_Create();
    for (double v : {1.0, 2.0, 3.0}) {
        const DynValue value = DynValue_Real(v);
        DSStack_Get(stack)->Push(&value);
    }
    for (double v : {10.0, 11.0, 12.0, 13.0, 14.0}) {
        const DynValue value = DynValue_Real(v);
        DSQueue_Get(queue)->Enqueue(&value);
    }
    // Two values leave the queue, so its head no longer sits where the first value was stored. The
    // page and the edits must count from 12, the first still waiting.
    DSQueue_Get(queue)->Dequeue();
    DSQueue_Get(queue)->Dequeue();

    Debug_WriteDsStack(&buffer_, stack, 0);
    // A start of 1 skips the top: the count stays 3 while two values follow, 2 and 1.
    Debug_WriteDsStack(&buffer_, stack, 1);
    Debug_WriteDsQueue(&buffer_, queue, -1);
    ReplyReader r(buffer_);
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(Reals(r, 3), (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(Reals(r, 2), (std::vector<double>{2, 1}));
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(Reals(r, 3), (std::vector<double>{12, 13, 14}));
    EXPECT_TRUE(r.AtEnd());

    // Edits count the same way; the index of the waiting count is out of range.
    const DynValue seven = DynValue_Real(7);
    EXPECT_TRUE(Debug_SetDsStackValue(stack, 0, &seven));
    EXPECT_EQ(DSStack_Get(stack)->Top()->real, 7.0);
    EXPECT_TRUE(Debug_SetDsQueueValue(queue, 2, &seven));
    EXPECT_EQ(DSQueue_Get(queue)->Tail()->real, 7.0);
    EXPECT_FALSE(Debug_SetDsQueueValue(queue, 3, &seven));
    EXPECT_FALSE(Debug_SetDsStackValue(stack, -1, &seven));
}

TEST_F(DebugPages, MapsAndPriorityQueuesSendTheirPairs) {
    const int32_t map = DSMap_Create();
    const int32_t priority = DSPriority_Create();
    for (double k : {1.0, 2.0}) {
        const DynValue key = DynValue_Real(k);
        const DynValue value = DynValue_Real(k * 10);
        DSMap_Get(map)->Add(&key, &value);
        // The key serves as priority here, so value 10 has priority 1 and value 20 has priority 2.
        // The check below uses only this ratio and holds in whichever order the pairs are sent.
        DSPriority_Get(priority)->Add(&value, &key);
    }
    Debug_WriteDsMap(&buffer_, map, 1);
    Debug_WriteDsPriority(&buffer_, priority, -1);
    ReplyReader r(buffer_);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 1u);
    // The second entry of the map's own order.
    MapEntry* second = nullptr;
    // A hash map need not keep the order of insertion, so the expected pair comes from the map's
    // own iteration. Begin yields the first entry and Next replaces it with the second, the one at
    // index 1.
    DsMapIterator it = DsMapIterator_Begin(DSMap_Get(map)->Hash(), &second);
    second = DsMapIterator_Next(&it);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Reals(r, 2), (std::vector<double>{second->key.real, second->value.real}));
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.U32(), VALUE_REAL);
        const double value = r.F64();
        EXPECT_EQ(r.F64(), value / 10);  // its priority
    }
    EXPECT_TRUE(r.AtEnd());

    // A map edit by index changes the value and keeps the key.
    const DynValue edited = DynValue_Real(-5);
    // Copied before the edit, since second points into the live map and would show a changed key
    // on both sides of the comparison.
    const double key = second->key.real;
    EXPECT_TRUE(Debug_SetDsMapValue(map, 1, &edited));
    EXPECT_EQ(second->key.real, key);
    EXPECT_EQ(second->value.real, -5.0);
    EXPECT_FALSE(Debug_SetDsMapValue(map, 2, &edited));
    EXPECT_TRUE(Debug_SetDsPriorityValue(priority, 0, &edited));
    EXPECT_FALSE(Debug_SetDsPriorityValue(priority, 2, &edited));
}

TEST_F(DebugPages, GridsArePagedByColumns) {
    // The two widths lie on either side of a limit: with a start of -1 the grid of 20 columns is
    // sent whole, and the one of 21 sends its size and no columns.
    const int32_t small = DSGrid_Create(20, 20);
    const int32_t wide = DSGrid_Create(21, 20);
    for (int32_t handle : {small, wide})
        for (int32_t x = 0; x < DSGrid_Get(handle)->Width(); ++x)
            for (int32_t y = 0; y < 20; ++y) {
                // The value tells the cell: column 5 starts at 500 and goes on with 501 down the
                // column, where a page sent by rows would give 600.
                const DynValue v = DynValue_Real(x * 100 + y);
                DSGrid_Get(handle)->SetCell(x, y, &v);
            }
    struct Case {
        int32_t handle;
        int32_t start;
        uint32_t width;
        uint32_t columns;
        double first;  // the first cell sent
    } cases[] = {
        {small, -1, 20, 20, 0}, {wide, -1, 21, 0, 0}, {small, 5, 20, 1, 500}, {wide, 5, 21, 1, 500},
        {small, 20, 20, 0, 0},  // at the width: no column, nothing read
        {small, 1000, 20, 0, 0},
    };
    for (const auto& c : cases) {
        Buffer_Standard buffer(64, BUFFER_GROW, 1);
        Debug_WriteDsGrid(&buffer, c.handle, c.start);
        ReplyReader r(buffer);
        EXPECT_EQ(r.U32(), c.width);
        EXPECT_EQ(r.U32(), 20u);
        EXPECT_EQ(r.U32(), c.columns);
        const std::vector<double> cells = Reals(r, static_cast<int32_t>(c.columns) * 20);
        if (!cells.empty()) {
            EXPECT_EQ(cells[0], c.first);
            EXPECT_EQ(cells[1], c.first + 1);  // down the column first
        }
        EXPECT_TRUE(r.AtEnd()) << c.start;
    }
    const DynValue v = DynValue_Real(1);
    EXPECT_TRUE(Debug_SetDsGridValue(small, 19, 0, &v));
    // Both axes run from 0 to 19, so 20 is the first index refused on either.
    EXPECT_FALSE(Debug_SetDsGridValue(small, 20, 0, &v));
    EXPECT_FALSE(Debug_SetDsGridValue(small, 0, 20, &v));
}

TEST_F(DebugPages, BadHandlesAnswerAbsent) {
    const int32_t list = ListOf(3);
    DS_DestroyHandle(DS_KIND_LIST, list);
    for (int32_t kind = DEBUG_DS_LIST; kind <= DEBUG_DS_GRID; ++kind) {
        // A handle whose list was destroyed, a negative one and one that was not given out. No
        // container of the other kinds exists in this test, so all three are bad for them too.
        for (int32_t handle : {list, -1, 99}) {
            Buffer_Standard buffer(64, BUFFER_GROW, 1);
            // A bad handle is still answered: the call succeeds and 0xFFFFFFFF stands where the
            // size would be. Only an unknown kind, as in the last check, makes it return false.
            EXPECT_TRUE(Debug_WriteDsPage(&buffer, kind, handle, 0));
            ReplyReader r(buffer);
            EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
            EXPECT_TRUE(r.AtEnd()) << kind << " " << handle;
            const DynValue v = DynValue_Real(1);
            EXPECT_FALSE(Debug_SetDsValue(kind, handle, 0, 0, &v));
        }
    }
    EXPECT_FALSE(Debug_WriteDsPage(&buffer_, 6, 0, 0));
}

TEST_F(DebugPages, ATextStoredByAnEditSharesItsRecord) {
    const int32_t list = ListOf(2);
    DynValue text = DynValue_Undefined();
    DynValue_SetString(&text, "new");
    EXPECT_TRUE(Debug_SetDsListValue(list, 1, &text));
    // One reference is held by text and one by the list's item, so the edit shares the string and
    // does not copy it.
    EXPECT_EQ(text.str->refCount, 2);
    EXPECT_STREQ(DynValue_GetText(DSList_Get(list)->GetItem(1)), "new");
    EXPECT_FALSE(Debug_SetDsListValue(list, 2, &text));
    // Gives up only this test's reference; the list's own goes when the tables are freed in
    // TearDown.
    DynValue_Free(&text);
}

}  // namespace KW_LOCAL
}  // namespace
