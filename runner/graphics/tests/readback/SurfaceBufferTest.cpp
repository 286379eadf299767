// Surface pixels moved to and from byte buffers (buffer_get_surface, buffer_set_surface).
#include <gtest/gtest.h>

#include <cstring>

#include "SurfaceFixture.h"
#include "core/DynValue.h"
#include "core/tests/support/BuiltinCall.h"
#include "storage/Buffer.h"
#include "storage/BufferFunctions.h"

namespace {
namespace KW_LOCAL {

// Each test runs with the surface hooks installed, which connect the buffer's surface calls to the
// real surfaces. They go in after the base setup and are put back to empty ones before the base
// teardown, so they do not outlast the surfaces.
class SurfaceBufferTest : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        Surface_InstallBufferHooks();
    }
    void TearDown() override {
        Buffer_SurfaceHooks() = BufferSurfaceHooks{};
        SurfaceTest::TearDown();
    }
    // A 3 x 2 surface of distinct pixels.
    int32_t MakeSurface() {
        const int32_t id = Surface_Create(3, 2, -1);
        FillSurface(id, kPixels);
        return id;
    }
    // This value occurs in no byte of kPixels, so a byte that still holds it was not written.
    static constexpr uint8_t kUntouched = 0xAB;
    const std::vector<uint32_t> kPixels = {0xFF102030u, 0x80405060u, 0x00708090u,
                                           0xFFA0B0C0u, 0x01D0E0F0u, 0xFE010203u};
};

TEST_F(SurfaceBufferTest, RowsGoToTheOffsetWithTheGapBetweenThem) {
    const int32_t id = MakeSurface();
    // A row is 3 pixels of 4 bytes. With offset 2 and gap 4 the first row fills bytes 2 to 13 and
    // the second starts at 2 + 12 + 4 = 18, leaving 14 to 17 as the gap and 30 to 32 as spare
    // bytes at the end.
    Buffer_Standard buffer(2 + 12 + 4 + 12 + 3, BUFFER_FIXED, 1);
    std::memset(buffer.GetData(), kUntouched, static_cast<size_t>(buffer.m_Size));
    ASSERT_TRUE(buffer.GetSurface(id, 0, 2, 4));
    const uint8_t* data = buffer.GetData();
    for (int32_t i : {0, 1, 14, 15, 16, 17, 30, 31, 32}) EXPECT_EQ(data[i], kUntouched) << i;
    EXPECT_EQ(std::memcmp(data + 2, &kPixels[0], 12), 0);
    EXPECT_EQ(std::memcmp(data + 18, &kPixels[3], 12), 0);
}

TEST_F(SurfaceBufferTest, ABufferTooSmallOrAnAbsentSurfaceIsLeftUnchanged) {
    const int32_t id = MakeSurface();
    struct Case {
        int32_t size, surface, offset, gap;
    };
    // Two rows need 24 bytes, so 23 is one short and offset 1 needs 25. A gap of 5 needs 12 + 5 +
    // 12 = 29 of 28. With offset 30 and gap -30 the second row would fit at 12, but the first
    // would end at 42, past 40.
    const Case cases[] = {{23, id, 0, 0}, {24, id, 1, 0}, {28, id, 0, 5}, {40, id, -1, 0},
                          {40, id, 30, -30}, {40, 9, 0, 0}};
    for (const Case& c : cases) {
        Buffer_Standard buffer(c.size, BUFFER_FIXED, 1);
        std::memset(buffer.GetData(), kUntouched, static_cast<size_t>(c.size));
        EXPECT_FALSE(buffer.GetSurface(c.surface, 0, c.offset, c.gap)) << c.size << " " << c.offset << " " << c.gap;
        // Every byte is checked because a failure must not leave a first row behind.
        for (int32_t i = 0; i < c.size; ++i) ASSERT_EQ(buffer.GetData()[i], kUntouched) << i;
    }
}

TEST_F(SurfaceBufferTest, BytesFromTheOffsetCoverTheWholeSurface) {
    const int32_t id = Surface_Create(3, 2, -1);
    Buffer_Standard buffer(5 + 24, BUFFER_FIXED, 1);
    std::memcpy(buffer.GetData() + 5, kPixels.data(), 24);
    ASSERT_TRUE(buffer.SetSurface(id, 0, 5, 0));
    EXPECT_EQ(SurfacePixels(id), kPixels);

    const std::vector<uint32_t> before = SurfacePixels(id);
    // Byte 5 plus 24 fills the 29 bytes exactly, so offset 6 is one byte short and is refused as a
    // whole rather than writing part of the surface.
    EXPECT_FALSE(buffer.SetSurface(id, 0, 6, 0));
    EXPECT_FALSE(buffer.SetSurface(id, 0, -1, 0));
    EXPECT_FALSE(buffer.SetSurface(42, 0, 0, 0));
    EXPECT_EQ(SurfacePixels(id), before);
}

TEST_F(SurfaceBufferTest, TheBuiltInsReportAnAbsentSurface) {
    const int32_t handle = Buffer_CreateByType(64, BUFFER_FIXED, 1);
    ASSERT_GE(handle, 0);
    // The buffer handle is valid and the surface number 7 was not created here, so the surface is
    // what makes the call fail.
    DynValue args[5] = {DynValue_Real(handle), DynValue_Real(7), DynValue_Real(0), DynValue_Real(0), DynValue_Real(0)};
    for (BuiltinHandler handler : {F_BufferGetSurface, F_BufferSetSurface}) {
        // The result starts as undefined, so a real -1 can only have been set by the handler.
        DynValue result = DynValue_Undefined();
        kwtest::CallHandler(handler, &result, nullptr, nullptr, 5, args);
        EXPECT_EQ(result.Kind(), static_cast<uint32_t>(VALUE_REAL));
        EXPECT_EQ(result.real, -1.0);
    }
    EXPECT_EQ(SurfaceErrors(), (std::vector<std::string>{"Error in buffer_get_surface(): surface does not exist",
                                                         "Error in buffer_set_surface(): surface does not exist"}));
    Buffer_Delete(handle);
}

}  // namespace KW_LOCAL
}  // namespace
