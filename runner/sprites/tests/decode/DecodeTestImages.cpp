/*
 * Finds the test images, reads them and compares decoded pixels with the expected ones. Each read
 * asks DecodeTestFolder for the path, so a missing image folder is recorded as a failure in the
 * test that needed it. A file that cannot be read comes back as empty data, which ReadExpected
 * turns into a width of -1 and PixelsMatch into a failure, so that missing files cannot pass as a
 * match.
 */
#include "DecodeTestImages.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

const std::string& DecodeTestFolder() {
    static const std::string folder = KW_DECODE_IMAGES_DIR;
    static const std::string none;
    // Tested on each call, not only the first. ADD_FAILURE lets the function go on, so it can
    // still return a string, and both strings are static so that the reference outlives the call.
    if (access((folder + "/made").c_str(), F_OK) != 0) {
        ADD_FAILURE() << "the test images are missing from " << folder
                      << " (the build makes them with make_images.py, which needs Python with Pillow and numpy)";
        return none;
    }
    return folder;
}

std::vector<uint8_t> ReadTestFile(const std::string& name) {
    std::ifstream in(DecodeTestFolder() + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ExpectedImage ReadExpected(const std::string& name) {
    ExpectedImage e;
    std::vector<uint8_t> data = ReadTestFile(name + ".expect");
    // The file starts with width and height, four bytes each in the machine's own byte order, and
    // the pixels follow. Anything shorter keeps the size of -1.
    if (data.size() < 8) return e;
    std::memcpy(&e.width, data.data(), 4);
    std::memcpy(&e.height, data.data() + 4, 4);
    e.bgra.assign(data.begin() + 8, data.end());
    return e;
}

::testing::AssertionResult PixelsMatch(const ExpectedImage& expected, const uint8_t* pixels, int32_t width,
                                       int32_t height, int tolerance) {
    if (expected.width < 1) return ::testing::AssertionFailure() << "no expected pixels";
    if (width != expected.width || height != expected.height)
        return ::testing::AssertionFailure() << "size " << width << " x " << height << ", expected "
                                             << expected.width << " x " << expected.height;
    if (!pixels) return ::testing::AssertionFailure() << "no pixels";
    // The cast comes first, so the whole product is worked out as size_t.
    const size_t count = static_cast<size_t>(width) * height * 4;
    if (expected.bgra.size() != count) return ::testing::AssertionFailure() << "expectation file has the wrong size";
    for (size_t i = 0; i < count; ++i) {
        if (std::abs(static_cast<int>(pixels[i]) - static_cast<int>(expected.bgra[i])) > tolerance) {
            // For an image 30 wide, byte 250 belongs to pixel 62, which is reported as (2, 2),
            // byte 2, the red one.
            size_t pixel = i / 4;
            return ::testing::AssertionFailure()
                   << "pixel (" << pixel % width << ", " << pixel / width << ") byte " << i % 4 << " is "
                   << static_cast<int>(pixels[i]) << ", expected " << static_cast<int>(expected.bgra[i]);
        }
    }
    return ::testing::AssertionSuccess();
}
