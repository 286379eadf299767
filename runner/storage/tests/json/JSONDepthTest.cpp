// Deep nesting: decoding refuses texts nested beyond the limit without touching the stack or
// the tables, and encoding converts chains of any depth on a small stack without losing
// anything.
#include <pthread.h>

#include <string>
#include <type_traits>
#include <vector>

#include "storage/DSContainers.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/DSValue.h"
#include "storage/JSON.h"
#include "storage/tests/json/JSONTestSupport.h"

namespace {
namespace KW_LOCAL {

using JSONDepth = JSONTest;

// Arrays nested depth deep around the number 1.
std::string NestedArrays(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

// Runs the work on a thread whose stack is only the given size, so that a walk whose stack
// use grows with the depth would overflow.
template <typename Work>
void OnSmallStack(size_t stackBytes, Work&& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    auto run = [](void* w) -> void* {
        (*static_cast<std::remove_reference_t<Work>*>(w))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST_F(JSONDepth, DecodingAcceptsTheNestingLimitAndRefusesDeeperTextsWithoutMakingAnything) {
    struct Case {
        int depth;
        bool accepted;
    };
    for (Case c : {Case{JSON_NESTING_LIMIT, true}, Case{JSON_NESTING_LIMIT + 1, false}, Case{100000, false}}) {
        DS_FreeAllTables();
        int32_t map = Decode(NestedArrays(c.depth).c_str());
        if (!c.accepted) {
            EXPECT_EQ(map, -1) << c.depth;
            EXPECT_EQ(DS_TableCount(DS_KIND_MAP), 0) << c.depth;
            EXPECT_EQ(DS_TableCount(DS_KIND_LIST), 0) << c.depth;
            continue;
        }
        ASSERT_EQ(map, 0) << c.depth;
        // Walk down to the innermost list, which holds the number.
        const DynValue* value = Member(map, "default");
        for (int level = 0; level < c.depth; ++level) {
            ASSERT_EQ(NestedHandle(value, KIND_TAG_LIST), level);
            value = Item(level, 0);
        }
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->kind, VALUE_REAL);
        EXPECT_EQ(value->real, 1);
    }
}

TEST_F(JSONDepth, AChainOfNestedMapsAndListsOfAnyDepthEncodesOnASmallStack) {
    // Level i is a map {"k": ...} for even i and a list [ ..., i ] for odd i; the innermost
    // holds "bottom". Maps get one bucket each to keep thirty thousand of them small.
    const int depth = 30000;
    std::vector<int32_t> handles(depth);
    for (int i = 0; i < depth; ++i) handles[i] = i % 2 == 0 ? DSMap_CreateWithBuckets(1) : DSList_CreateEmpty();
    std::string expected;
    std::vector<std::string> closings(depth);
    for (int i = 0; i < depth; ++i) {
        bool map = i % 2 == 0;
        DynValue inner = i + 1 < depth ? R(handles[i + 1]) : S("bottom");
        uint32_t mark = i + 1 < depth ? (map ? KIND_TAG_LIST : KIND_TAG_MAP) : 0;
        if (map) {
            Put(handles[i], S("k"), inner, mark);
            expected += "{ \"k\": ";
            closings[i] = " }";
        } else {
            Append(handles[i], inner, mark);
            Append(handles[i], R(i));
            expected += "[ ";
            closings[i] = ", " + std::to_string(i) + ".0 ]";
        }
    }
    expected += "\"bottom\"";
    for (int i = depth - 1; i >= 0; --i) expected += closings[i];
    std::string text;
    OnSmallStack(512 * 1024, [&] { text = Encode(handles[0]); });
    EXPECT_TRUE(text == expected) << "the chain's text differs; its length " << text.size();
}

}  // namespace KW_LOCAL
}  // namespace
