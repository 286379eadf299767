// Texture values handed to scripts: -1, texture indexes and entry handles, never addresses.
#include <gtest/gtest.h>

#include "Graphics2DFixture.h"
#include "graphics/Texture.h"

namespace {
namespace KW_LOCAL {

// Builds one page entry over a real 1x1 texture, then sends its index, its handle and a row of
// unusable numbers through the resolver and checks the kind and index that come back.
class TextureValueTest : public Graphics2DTest {};

TEST_F(TextureValueTest, ValuesResolveThroughTheTables) {
    const int32_t index = MakeTexture(1, 1, {0xFFFFFFFFu});
    TexturePageEntry entry{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, static_cast<int16_t>(index)};
    const int64_t handle = TPE_Handle(&entry);
    EXPECT_EQ(handle, kTextureEntryHandleBase);
    EXPECT_EQ(TPE_Handle(&entry), handle);  // one handle per entry
    EXPECT_EQ(TPE_Handle(nullptr), -1);
    struct Case {
        double value;
        TextureValueKind kind;
        int32_t index;
    };
    // Illegal and None both carry index -1, so only the kind tells them apart. NaN and 1.0e300 fit
    // no integer type, so they have to be refused rather than converted.
    const Case cases[] = {
        {-1.0, TextureValueKind::None, -1},
        {static_cast<double>(index), TextureValueKind::Index, index},
        {static_cast<double>(handle), TextureValueKind::Entry, index},
        {static_cast<double>(handle + 1), TextureValueKind::Illegal, -1},
        {5000.0, TextureValueKind::Illegal, -1},
        {-2.0, TextureValueKind::Illegal, -1},
        {1.0e300, TextureValueKind::Illegal, -1},
        {0.0 / 0.0, TextureValueKind::Illegal, -1},
        // An address-like number names nothing.
        {static_cast<double>(reinterpret_cast<uintptr_t>(&entry)), TextureValueKind::Illegal, -1},
    };
    for (const Case& c : cases) {
        const TextureValue v = Texture_ResolveValue(c.value);
        EXPECT_EQ(v.kind, c.kind) << c.value;
        EXPECT_EQ(v.index, c.index) << c.value;
    }
    EXPECT_EQ(Texture_ResolveValue(static_cast<double>(handle)).entry, &entry);
    EXPECT_EQ(TPE_GetOwnTexture(&entry, 7), handle);
    // Without an entry the second argument comes back unchanged.
    EXPECT_EQ(TPE_GetOwnTexture(nullptr, 7), 7);
    // The entry itself is still alive here, so the null below shows that clearing the table alone
    // ends the handle.
    TPE_ClearTable();
    EXPECT_EQ(TPE_FromHandle(handle), nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
