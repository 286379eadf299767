// How many variable slots the walk gives every instance made afterwards: the count of the
// variable chunk, or the compiled link's when that is above 0; and the global object's slots,
// which start unset as an instance's do.
#include <gtest/gtest.h>

#include "core/CompiledCode.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "game/tests/LoaderFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using loader_test::LoaderTest;

int32_t g_LinkInstanceCount = 0;

CompiledLinkInfo* Link(CompiledLinkInfo* info) {
    *info = CompiledLinkInfo{};
    info->instanceVariableCount = g_LinkInstanceCount;
    return info;
}

class VariableSlots : public LoaderTest {
protected:
    void TearDown() override {
        LoaderTest::TearDown();
        g_InstanceVariableCount = saved_;
    }
    // A format-15 file whose variable chunk names instance variables up to index 12 and one
    // global.
    static std::vector<uint8_t> Game() {
        DataFileWriter w;
        w.Header().formatVersion = 15;
        w.AddVariable(VariableRef{"hp", kScopeInstance, 12, {}});
        w.AddVariable(VariableRef{"score", kScopeGlobal, 0, {}});
        return Build(w);
    }
    const int32_t saved_ = g_InstanceVariableCount;
};

TEST_F(VariableSlots, ABytecodeGameGivesInstancesTheVariableChunksCount) {
    g_InstanceVariableCount = 0;
    ASSERT_TRUE(Load(Game()));
    EXPECT_NE(Log().find("got 13 instance variables\n"), std::string::npos) << Log();
    EXPECT_EQ(g_InstanceVariableCount, 13);
    ASSERT_NE(g_pGlobalObject, nullptr);
    ASSERT_GT(g_pGlobalObject->m_SlotCount, 0);
    for (int32_t i = 0; i < g_pGlobalObject->m_SlotCount; ++i)
        EXPECT_EQ(g_pGlobalObject->m_pSlots[i].Kind(), static_cast<uint32_t>(VALUE_UNSET)) << i;
}

TEST_F(VariableSlots, TheCompiledLinksCountReplacesItWhenAboveZero) {
    for (const auto& [link, slots] : {std::pair{204, 204}, std::pair{0, 13}}) {
        SCOPED_TRACE(link);
        g_LinkInstanceCount = link;
        Compiled_SetLinkProvider(Link);
        Compiled_TakeLink();
        ASSERT_TRUE(Load(Game()));
        EXPECT_EQ(g_InstanceVariableCount, slots);
        ResetRunTime();
    }
}

}  // namespace KW_LOCAL
}  // namespace
