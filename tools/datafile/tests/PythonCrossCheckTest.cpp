// A sample game checked by check_datafile.py, a reader that shares nothing
// with the writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/tests/support/TempFolder.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/tests/TestReader.h"

namespace {
namespace KW_LOCAL {

using namespace kwdata;

// The writer's own tests share assumptions with the writer, so this one lets a separate program
// judge the file. The sample mixes filled and empty slots for that reason.
TEST(PythonCrossCheck, SampleGameReadsBackWithStruct) {
  // This probe starts the interpreter once with its output discarded. A machine without a working
  // python3 skips the test and does not fail it.
  if (std::system("python3 -c 'import struct' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";

  DataFileWriter w;
  w.Header().gameName = "Sample";
  w.Header().windowWidth = 320;
  w.Header().windowHeight = 240;
  int32_t player = w.AddObject(GameObject{.name = "oPlayer"});
  w.AddEventWithCode(player, kEventStep, 0);
  w.AddEventWithCode(player, kEventAlarm, 4);
  Room room;
  room.name = "rmFirst";
  room.instances = {RoomInstance{.x = 16, .y = 32, .object = player},
                    RoomInstance{.x = 48, .y = 64, .object = player, .creationCode = 7, .rotation = 45}};
  w.AddRoom(room);
  // The empty package comes before the real one, and the file's second function is left out with
  // nullopt, so the script meets absent entries at two levels.
  w.AddEmptyExtensionPackage();
  ExtensionFile file{.fileName = "libsample.so", .initFunction = "sample_init", .kind = 1};
  file.functions = {ExtensionFunction{.name = "sample_add", .id = 3, .kind = 11, .resultType = 1,
                                      .externalName = "ext_add", .argumentTypes = {1, 2}},
                    std::nullopt};
  w.AddExtensionPackage(ExtensionPackage{.name = "pkSample", .thirdText = "third", .files = {file}});

  const kwtest::TempFolder folder("kw_datafile_cross_");
  const std::string path = folder.Path("sample.win");
  std::string error;
  // The script needs the file on disk, so a failed write ends the test here with the writer's
  // message.
  ASSERT_TRUE(w.WriteFile(path, &error)) << error;
  const std::string command = std::string("python3 ") + KW_DATAFILE_CHECK_SCRIPT + " " + path;
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << "check_datafile.py found differences (printed above)";
}

}  // namespace KW_LOCAL
}  // namespace
