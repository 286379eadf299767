// A name looked up among the writer's resources as a game looks it up: the first kind in the
// order objects, sprites, sounds, backgrounds, paths, fonts, time lines, scripts, rooms, shaders
// that has it gives the index; a name no resource has gives -1.
#include <gtest/gtest.h>

#include "tools/datafile/DataFileWriter.h"

namespace {
namespace KW_LOCAL {

TEST(ResourceIndex, FindsTheFirstKindThatHasTheName) {
    kwdata::DataFileWriter writer;
    kwdata::GameObject object;
    object.name = "obj_a";
    writer.AddObject(object);
    object.name = "shared";
    writer.AddObject(object);
    writer.AddEmptyScript();
    writer.AddScript(kwdata::Script{"scr_b", 0});
    writer.AddScript(kwdata::Script{"shared", 0});
    kwdata::Room room;
    room.name = "rm_c";
    writer.AddRoom(room);
    kwdata::Path path;
    path.name = "pth_d";
    writer.AddPath(path);
    EXPECT_EQ(writer.ResourceIndex("obj_a"), 0);
    EXPECT_EQ(writer.ResourceIndex("scr_b"), 1);  // after the empty slot 0
    EXPECT_EQ(writer.ResourceIndex("rm_c"), 0);
    EXPECT_EQ(writer.ResourceIndex("pth_d"), 0);
    EXPECT_EQ(writer.ResourceIndex("shared"), 1);  // the object, not the script
    EXPECT_EQ(writer.ResourceIndex("nothing"), -1);
    EXPECT_EQ(writer.ResourceIndex(""), -1);
}

}  // namespace KW_LOCAL
}  // namespace
