// Reading BMP files built byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sprites/Bitmap.h"
#include "sprites/BitmapBytes.h"

namespace {
namespace KW_LOCAL {

// Describes a BMP file that Bytes() turns into raw data: a 14-byte file header, a 40-byte info
// header, the colour table and the rows. Nothing is checked or padded, so a test must supply row
// padding itself and can also describe files whose fields contradict their contents.
struct BmpFile {
    int32_t width = 1;
    int32_t height = 1;  // negative: rows stored top to bottom
    uint16_t bits = 32;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    std::vector<uint8_t> table;  // colour table, 4 bytes an entry
    std::vector<uint8_t> rows;   // pixel rows as stored

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out(54, 0);
        out[0] = 'B';
        out[1] = 'M';
        // Pixels follow the table directly: offset 54 without a table, or 54 + 1024 = 1078 with
        // 256 entries.
        const uint32_t pixelOffset = static_cast<uint32_t>(54 + table.size());
        Bytes_PutLE32(&out[2], static_cast<uint32_t>(54 + table.size() + rows.size()));
        Bytes_PutLE32(&out[10], pixelOffset);
        Bytes_PutLE32(&out[14], 40);
        Bytes_PutLE32(&out[18], static_cast<uint32_t>(width));
        // The cast keeps the bit pattern, so a height of -2 is stored as 0xfffffffe and reads back
        // as negative.
        Bytes_PutLE32(&out[22], static_cast<uint32_t>(height));
        Bytes_PutLE16(&out[26], 1);
        Bytes_PutLE16(&out[28], bits);
        Bytes_PutLE32(&out[30], compression);
        Bytes_PutLE32(&out[46], coloursUsed);
        out.insert(out.end(), table.begin(), table.end());
        out.insert(out.end(), rows.begin(), rows.end());
        return out;
    }
};

// Copies one row out, or gives an empty list when the row has no address. The const_cast is needed
// because GetScanLine may create the block and so is not const.
std::vector<uint8_t> Row(const TBitmap& constBitmap, int32_t y) {
    auto& bitmap = const_cast<TBitmap&>(constBitmap);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    bitmap.GetScanLine(y, &row, &stride);
    if (!row) return {};
    return std::vector<uint8_t>(row, row + stride);
}

TEST(TBitmapBMP, BottomUpRowsAreReadTopRowFirst) {
    BmpFile file;
    file.width = 2;
    file.height = 2;
    // Stored bottom row first.
    file.rows = {1, 2, 3, 4, 5, 6, 7, 8, /* top row: */ 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<uint8_t> data = file.Bytes();
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(data.data(), data.size(), 0));
    EXPECT_EQ(bitmap.GetWidth(), 2);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    EXPECT_EQ(bitmap.GetFormat(), BITMAP_FORMAT_32BIT);
    EXPECT_EQ(Row(bitmap, 0), (std::vector<uint8_t>{9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(Row(bitmap, 1), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(TBitmapBMP, NegativeHeightMeansTopDownRows) {
    BmpFile file;
    file.width = 1;
    file.height = -2;
    file.rows = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> data = file.Bytes();
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(data.data(), data.size(), 0));
    // The sign only tells the row order; the bitmap reports the height as a positive number.
    EXPECT_EQ(bitmap.GetHeight(), 2);
    EXPECT_EQ(Row(bitmap, 0), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(TBitmapBMP, PaletteImageBecomes32BitThroughTheColourTable) {
    BmpFile file;
    file.width = 3;
    file.height = 1;
    file.bits = 8;
    // Entries are four bytes each, so index 200 starts at byte 800. Entries left at zero are
    // black.
    file.table.assign(256 * 4, 0);
    file.table[200 * 4 + 0] = 10;  // blue
    file.table[200 * 4 + 1] = 20;  // green
    file.table[200 * 4 + 2] = 30;  // red
    file.table[200 * 4 + 3] = 77;  // reserved, not alpha
    file.table[1 * 4 + 2] = 255;
    file.rows = {200, 1, 200, 0};  // one row padded to 4 bytes
    std::vector<uint8_t> data = file.Bytes();
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(data.data(), data.size(), 0));
    EXPECT_EQ(bitmap.GetFormat(), BITMAP_FORMAT_32BIT);
    EXPECT_EQ(bitmap.GetStride(), 12);
    // The loaded block has its own layout, with pixels straight after a 52-byte header and not at
    // the file's offset of 1078.
    EXPECT_EQ(bitmap.GetPixelAddress(), bitmap.GetBlock() + 52);
    // Each index grows to four bytes, which makes the stride 3 * 4 = 12. Alpha is 255 throughout
    // although the entry's fourth byte is 77, and the padding index at the end of the row is not
    // turned into a pixel.
    EXPECT_EQ(Row(bitmap, 0), (std::vector<uint8_t>{10, 20, 30, 255, 0, 0, 255, 255, 10, 20, 30, 255}));
}

TEST(TBitmapBMP, IndexesPastAShortColourTableAreBlack) {
    BmpFile file;
    file.width = 2;
    file.height = 1;
    file.bits = 8;
    // With two entries the pixel rows begin at offset 62, right after the table. Index 7 would
    // point beyond the data that belongs to the table, so it must give opaque black instead of
    // whatever bytes lie there.
    file.coloursUsed = 2;
    file.table = {1, 2, 3, 0, 4, 5, 6, 0};
    file.rows = {1, 7, 0, 0};
    std::vector<uint8_t> data = file.Bytes();
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(data.data(), data.size(), 0));
    EXPECT_EQ(Row(bitmap, 0), (std::vector<uint8_t>{4, 5, 6, 255, 0, 0, 0, 255}));
}

TEST(TBitmapBMP, PaddedRowsOf24BitFilesAreUnpacked) {
    BmpFile file;
    file.width = 1;
    file.height = 2;
    file.bits = 24;
    // A row of one pixel takes 3 bytes and is padded to 4 in the file. In memory the padding is
    // dropped, so the stride is 3, and the second stored row becomes row 0.
    file.rows = {1, 2, 3, 0, 4, 5, 6, 0};
    std::vector<uint8_t> data = file.Bytes();
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(data.data(), data.size(), 0));
    EXPECT_EQ(bitmap.GetFormat(), BITMAP_FORMAT_24BIT);
    EXPECT_EQ(bitmap.GetStride(), 3);
    EXPECT_EQ(Row(bitmap, 0), (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_EQ(Row(bitmap, 1), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(TBitmapBMP, FilesThatCannotBeReadLeaveTheBitmapEmpty) {
    BmpFile good;
    good.width = 2;
    good.height = 2;
    // 2 x 2 pixels at 4 bytes need exactly 16 bytes, so each case below fails because of its own
    // change and not because the base file is unreadable.
    good.rows.assign(16, 7);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        size_t position;
    };
    std::vector<Case> cases;
    cases.push_back({"position at the end", good.Bytes(), good.Bytes().size()});
    cases.push_back({"position past the end", good.Bytes(), good.Bytes().size() + 5});
    {
        auto data = good.Bytes();
        data[0] = 'P';
        cases.push_back({"other signature", data, 0});
    }
    {
        BmpFile f = good;
        f.compression = 1;  // run-length encoded
        cases.push_back({"compressed", f.Bytes(), 0});
    }
    {
        BmpFile f = good;
        // One byte less than the rows need is enough to refuse the whole file; no partial image is
        // kept.
        f.rows.resize(15);
        cases.push_back({"rows cut short", f.Bytes(), 0});
    }
    {
        BmpFile f = good;
        f.width = 0;
        cases.push_back({"no width", f.Bytes(), 0});
    }
    {
        BmpFile f = good;
        f.height = 0;
        cases.push_back({"no height", f.Bytes(), 0});
    }
    {
        BmpFile f = good;
        // 0x40000000 * 4 is exactly 2^32, which wraps to 0 in 32 bits, so a stride worked out that
        // way would seem to fit any file.
        f.width = 0x40000000;
        cases.push_back({"huge width", f.Bytes(), 0});
    }
    {
        auto data = good.Bytes();
        // Adding the 16 bytes of rows to this offset gives 2^32, which also wraps to 0 in 32 bits
        // and would pass a plain end-of-data check.
        Bytes_PutLE32(&data[10], 0xFFFFFFF0u);
        cases.push_back({"pixel offset past the end", data, 0});
    }
    {
        auto data = good.Bytes();
        // The info header states a length of 12 where a readable file has 40.
        Bytes_PutLE32(&data[14], 12);
        cases.push_back({"short info header", data, 0});
    }
    // The signature matches here, but the data ends before any header field, so the length must be
    // checked before the fields are read.
    cases.push_back({"signature only", {'B', 'M'}, 0});
    cases.push_back({"nothing", {}, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap bitmap;
        EXPECT_FALSE(bitmap.LoadFromBytes(c.data.data(), c.data.size(), c.position));
        EXPECT_EQ(bitmap.GetBlock(), nullptr);
    }
}

TEST(TBitmapBMP, SignatureIsLookedForAtThePositionAndTheWholeDataIsRead) {
    BmpFile file;
    // The default fields describe a 1 x 1 image at 32 bits, whose only row is these four bytes.
    file.rows = {1, 2, 3, 4};
    std::vector<uint8_t> data = file.Bytes();
    TBitmap bitmap;
    // At position 4 the bytes are not "BM".
    EXPECT_FALSE(bitmap.LoadFromBytes(data.data(), data.size(), 4));
    ASSERT_TRUE(bitmap.LoadFromBytes(data.data(), data.size(), 0));
    EXPECT_EQ(Row(bitmap, 0), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Loading again replaces the pixels; a failed load frees them.
    EXPECT_FALSE(bitmap.LoadFromBytes(data.data(), data.size(), data.size()));
    EXPECT_EQ(bitmap.GetBlock(), nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
