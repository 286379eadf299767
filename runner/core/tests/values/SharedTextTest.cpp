// Text records as they are made and let go of: each new text starts afresh, its text block is
// counted while it lives, and texts cross between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "core/Thread.h"

namespace {
namespace KW_LOCAL {

// Makes texts and holds them while it lives: records kept from earlier tests are taken, so that
// the records a test lets go of next are the ones made again.
struct HeldTexts {
    std::vector<SharedText*> texts;
    explicit HeldTexts(int n) {
        for (int i = 0; i < n; ++i) texts.push_back(SharedText_New("held"));
    }
    ~HeldTexts() {
        for (SharedText* t : texts) SharedText_Release(t);
    }
};

// A text whose record has been used to the full: appended to (room to spare), its key hash set,
// and another reference taken and let go of.
SharedText* UsedText() {
    SharedText* t = SharedText_New("used");
    const std::string tail(100, 'u');
    EXPECT_TRUE(SharedText_Append(t, tail.c_str(), static_cast<int32_t>(tail.size())));
    EXPECT_GT(t->room, 0);
    t->keyHash = 0x1234;
    t->refCount++;
    t->Release();
    return t;
}

// Every way a text record is made gives one reference, its own copy of the text and its length,
// no room to spare and no key hash, even made from a record let go of just before.
TEST(SharedTexts, EveryMakerGivesAFreshRecordWhereverItComesFrom) {
    ASSERT_TRUE(g_OnGameThread);
    struct Maker {
        const char* name;
        std::function<SharedText*(DynValue*)> make;  // the value holds the record when it is given
        const char* text;
    };
    SharedText* left = SharedText_New("ab");
    SharedText* right = SharedText_New("cde");
    const Maker makers[] = {
        {"SharedText_New", [](DynValue* v) { return v->str = SharedText_New("fresh"); }, "fresh"},
        {"SharedText_Join", [&](DynValue* v) { return v->str = SharedText_Join(left, right); }, "abcde"},
        {"DynValue_SetString",
         [](DynValue* v) {
             DynValue_SetString(v, "set");
             return v->str;
         },
         "set"},
        {"DynValue_InitString",
         [](DynValue* v) {
             DynValue_InitString(v, "initial");
             return v->str;
         },
         "initial"},
        {"DynValue_SetStringTakeBuffer",
         [](DynValue* v) {
             DynValue_SetStringTakeBuffer(v, String_Duplicate("taken"), 1, 5);
             return v->str;
         },
         "taken"},
    };
    HeldTexts held(300);
    for (const Maker& m : makers) {
        SCOPED_TRACE(m.name);
        SharedText* used = UsedText();
        used->Release();
        DynValue v;
        DynValue_SetUndefinedRaw(&v);
        v.kind = VALUE_STRING;
        SharedText* made = m.make(&v);
        if (MEMORY_OWNERS_KEEP_RECORDS) {
            EXPECT_EQ(made, used) << "the record let go of last is made again";
        }
        EXPECT_EQ(v.Kind(), VALUE_STRING);
        EXPECT_STREQ(made->text, m.text);
        EXPECT_EQ(made->length, static_cast<int32_t>(std::strlen(m.text)));
        EXPECT_EQ(made->refCount, 1);
        EXPECT_EQ(made->room, 0);
        EXPECT_EQ(made->keyHash, 0u);
        DynValue_Free(&v);
    }
    SharedText_Release(left);
    SharedText_Release(right);
}

// A text's block is counted from its making to its last release, whatever becomes of its record.
TEST(SharedTexts, ATextsBlockIsCountedWhileTheTextLives) {
    for (size_t n : {size_t{0}, size_t{5}, size_t{100}, size_t{600}}) {
        SCOPED_TRACE(n);
        const std::string text(n, 't');
        const int64_t before = MemoryManager_Total();
        SharedText* t = SharedText_New(text.c_str());
        EXPECT_EQ(MemoryManager_Total() - before, static_cast<int64_t>(n + 1));
        EXPECT_TRUE(MemoryManager_IsAllocated(t->text));
        t->refCount++;
        t->Release();
        EXPECT_EQ(MemoryManager_Total() - before, static_cast<int64_t>(n + 1));
        t->Release();
        EXPECT_EQ(MemoryManager_Total(), before);
    }
    const int64_t before = MemoryManager_Total();
    SharedText* none = SharedText_New(nullptr);
    EXPECT_EQ(none->text, nullptr);
    EXPECT_EQ(MemoryManager_Total(), before);
    SharedText_Release(none);
}

std::string TextFor(int i) { return "text " + std::to_string(i) + std::string(static_cast<size_t>(i % 150), '.'); }

// Texts made on the game thread are let go of on a worker and the other way round, while both
// threads go on making, reading and letting go of their own: every text reads as it was made,
// and the total comes back.
TEST(SharedTexts, TextsMadeOnOneThreadAreLetGoOfOnAnother) {
    ASSERT_TRUE(g_OnGameThread);
    const int64_t before = MemoryManager_Total();
    constexpr int kTexts = 3000;
    std::vector<SharedText*> fromGame(kTexts), fromWorker(kTexts);
    for (int i = 0; i < kTexts; ++i) fromGame[i] = SharedText_New(TextFor(i).c_str());
    std::thread([&] {
        for (int i = 0; i < kTexts; ++i) fromWorker[i] = SharedText_New(TextFor(i + 1).c_str());
    }).join();
    std::atomic<int> workerWrong{0};
    std::thread worker([&] {
        for (int i = 0; i < kTexts; ++i) {
            if (fromGame[i]->text != TextFor(i)) ++workerWrong;
            fromGame[i]->Release();
            SharedText* own = SharedText_New(TextFor(i + 2).c_str());
            if (own->text != TextFor(i + 2)) ++workerWrong;
            own->Release();
        }
    });
    int wrong = 0;
    for (int i = 0; i < kTexts; ++i) {
        if (fromWorker[i]->text != TextFor(i + 1)) ++wrong;
        fromWorker[i]->Release();
        SharedText* own = SharedText_New(TextFor(i + 3).c_str());
        SharedText* joined = SharedText_Join(own, own);
        if (joined->text != TextFor(i + 3) + TextFor(i + 3)) ++wrong;
        own->Release();
        joined->Release();
    }
    worker.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(workerWrong.load(), 0);
    EXPECT_EQ(MemoryManager_Total(), before);
}

}  // namespace KW_LOCAL
}  // namespace
