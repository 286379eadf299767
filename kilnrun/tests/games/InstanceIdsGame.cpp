// Instance ids stay between 0 and 2,147,483,647: a data file or a saved game that would bring in
// a negative id is refused, and making an instance when the last id has been given is a fatal
// error rather than a wrapped id.
#include <cstdint>
#include <string>

#include "kilnrun/tests/games/SampleGame.h"

namespace games {

// The header's last instance id is `lastId`; the maker (id 100001) makes two instances in its
// create event with `making`, a KSC expression that answers the new id. Headless: the run ends
// after the room's creation code unless an error ends it first.
SampleGame InstanceIdCeilingGame(const std::string& making, int32_t lastId) {
    SampleGame g("instance id ceiling");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Writer().Header().lastInstanceId = lastId;
    const int32_t maker = b.Object("obj_maker");
    b.Object("obj_made");
    b.Event(maker, 0, 0, Ksc("if id == 100001 {\n"
                             "    show_debug_message(\"@ first \" + string(" + making + "))\n"
                             "    show_debug_message(\"@ second \" + string(" + making + "))\n"
                             "}\n"));
    b.Room("rm_ids", {{0, 0, maker, 100001}}, Ksc(R"(show_debug_message("@ room code"))"));
    return g;
}

// A data file holding a negative instance id: the header's last id is -100, or the room's one
// instance record has the id -5. The file is refused at load and the game never starts.
SampleGame NegativeIdDataFileGame(NegativeIdPlace place) {
    SampleGame g("negative instance id");
    g.headless = true;
    g.exitCode = 1;
    GameBuilder& b = g.game;
    const int32_t maker = b.Object("obj_maker");
    b.Object("obj_made");
    b.Event(maker, 0, 0, Ksc(R"(show_debug_message("@ made " + string(instance_create(0, 0, obj_made))))"));
    if (place == NegativeIdPlace::HeaderLastId) {
        b.Writer().Header().lastInstanceId = -100;
        b.Room("rm_ids", {{0, 0, maker, 100001}}, Ksc(R"(show_debug_message("@ room code"))"));
        g.logged = {"The game file is damaged: the header's last instance id is -100; instance ids are never negative"};
    } else {
        b.Room("rm_ids", {{0, 0, maker, -5}}, Ksc(R"(show_debug_message("@ room code"))"));
        g.logged = {"The game file is damaged: instance 0 of room rm_ids has the id -5; instance ids are never negative"};
    }
    return g;
}

// The keeper (id 123456) deactivates the sleeper (id 123457), saves the game into a buffer,
// changes the first s32 of the save that holds `from` into `to` and loads the buffer; the
// header's last instance id, and so the save's next instance id, is 200000. A load that is taken
// makes an instance and ends the game; a refused one leaves the game as it was, and the same
// buffer is loaded again before the game ends.
SampleGame PatchedSaveGame(int32_t from, int32_t to) {
    SampleGame g("patched save");
    GameBuilder& b = g.game;
    b.Writer().Header().lastInstanceId = 200000;
    const int32_t keeper = b.Object("obj_keeper");
    const int32_t sleeper = b.Object("obj_sleeper");
    b.Object("obj_made");
    b.Event(keeper, 0, 0, Ksc("phase = 0"));
    b.Event(sleeper, 0, 0, Ksc(R"(tag = "zz")"));
    b.Event(keeper, 3, 0, Ksc(R"(
        if phase == 0 {
            instance_deactivate_object(obj_sleeper)
            phase = 4
        } else if phase == 4 {
            // The save holds phase 1: a load that is taken goes on from there.
            phase = 1
            // A grow buffer (type 1) of alignment 1; its values are read and written as s32
            // (type 6), and it is loaded from its start (seek base 0).
            global.save = buffer_create(1024, 1, 1)
            game_save_buffer(global.save)
            var size = buffer_tell(global.save)
            var at = 0
            while at <= size - 4 && buffer_peek(global.save, at, 6) != )" + std::to_string(from) + R"( {
                at += 1
            }
            buffer_poke(global.save, at, 6, )" + std::to_string(to) + R"()
            buffer_seek(global.save, 0, 0)
            game_load_buffer(global.save)
            phase = 2
        } else if phase == 1 {
            show_debug_message("@ loaded, made " + string(instance_create(0, 0, obj_made)))
            game_end()
        } else if phase == 2 {
            show_debug_message("@ refused, keeper " + string(instance_exists(123456)) + ", phase " + string(phase))
            buffer_seek(global.save, 0, 0)
            game_load_buffer(global.save)
            phase = 3
        } else if phase == 3 {
            show_debug_message("@ refused again, keeper " + string(instance_exists(123456)) + ", sleeper tag " + (123457).tag)
            game_end()
        }
    )"));
    b.Room("rm_saved", {{0, 0, keeper, 123456}, {0, 0, sleeper, 123457}});
    return g;
}

// A data file whose room gives two instances the same id (100001), at x 0 and at x 10. On the
// first step the keeper destroys the one at x 10 through its object, so it is deleted at the end
// of that step while the other stays; on the second step the keeper destroys the one left
// through the id, and on the third it looks the id up again and ends the game. Each deletion must
// take out the map entry of the instance deleted, whichever of the two entries it is.
SampleGame SharedIdDataFileGame() {
    SampleGame g("shared instance id");
    GameBuilder& b = g.game;
    const int32_t keeper = b.Object("obj_keeper");
    const int32_t twin = b.Object("obj_twin");
    b.Event(keeper, 0, 0, Ksc("phase = 0"));
    b.Event(keeper, 3, 0, Ksc(R"(
        phase += 1
        if phase == 1 {
            show_debug_message("@ first step, twins " + string(instance_number(obj_twin)))
            with (obj_twin) {
                if x == 10 {
                    instance_destroy()
                }
            }
        } else if phase == 2 {
            show_debug_message("@ second step, twins " + string(instance_number(obj_twin)) + ", id at " + string((100001).x))
            with (100001) {
                instance_destroy()
            }
        } else {
            show_debug_message("@ third step, twins " + string(instance_number(obj_twin)) + ", id exists " + string(instance_exists(100001)))
            game_end()
        }
    )"));
    b.Room("rm_twins", {{0, 0, twin, 100001}, {10, 0, twin, 100001}, {0, 0, keeper, 100002}});
    g.expected = {"first step, twins 2", "second step, twins 1, id at 0", "third step, twins 0, id exists 0"};
    return g;
}

}  // namespace games
