#include "DecodeTestImages.h"

#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace {

std::string ScriptPath() {
    const char* source = std::getenv("KW_SOURCE_DIR");
    if (source && *source) return std::string(source) + "/runner/sprites/tests/decode/make_images.py";
    return std::string(KW_DECODE_TEST_DIR) + "/make_images.py";
}

// Runs the program with the arguments; `quiet` sends its output to /dev/null.
bool Run(const std::vector<std::string>& arguments, bool quiet) {
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes the images with a python3 that has Pillow and numpy.
bool MakeImages(const std::string& folder) {
    const std::string& python = TestSupport_Python("PIL, numpy");
    return !python.empty() && Run({python, ScriptPath(), folder}, false);
}

struct ImageFolder {
    kwtest::TempFolder folder{"kw-decode-"};
    bool made = MakeImages(folder.Path());
};

}  // namespace

const std::string& DecodeTestFolder() {
    static const ImageFolder images;
    static const std::string none;
    if (!images.made) {
        ADD_FAILURE() << "no python3 with Pillow and numpy could make the test images";
        return none;
    }
    return images.folder.Path();
}

std::vector<uint8_t> ReadTestFile(const std::string& name) {
    std::ifstream in(DecodeTestFolder() + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ExpectedImage ReadExpected(const std::string& name) {
    ExpectedImage e;
    std::vector<uint8_t> data = ReadTestFile(name + ".expect");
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
    const size_t count = static_cast<size_t>(width) * height * 4;
    if (expected.bgra.size() != count) return ::testing::AssertionFailure() << "expectation file has the wrong size";
    for (size_t i = 0; i < count; ++i) {
        if (std::abs(static_cast<int>(pixels[i]) - static_cast<int>(expected.bgra[i])) > tolerance) {
            size_t pixel = i / 4;
            return ::testing::AssertionFailure()
                   << "pixel (" << pixel % width << ", " << pixel / width << ") byte " << i % 4 << " is "
                   << static_cast<int>(pixels[i]) << ", expected " << static_cast<int>(expected.bgra[i]);
        }
    }
    return ::testing::AssertionSuccess();
}
