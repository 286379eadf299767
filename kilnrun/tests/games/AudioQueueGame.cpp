// A play queue on OpenAL's null output: three script buffers of 16-bit mono silence (0.05 s at
// 8000 Hz each) queued and played report themselves finished one by one, with the queue's id,
// each buffer's index and queue_shutdown 0. A second queue, freed with two buffers still
// queued, reports both with queue_shutdown 1, and the game ends.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame AudioQueueGame() {
    SampleGame g("audio queue");
    GameBuilder& b = g.game;
    b.Writer().Options().flags |= kwdata::kOptionNewAudio;
    const int32_t player = b.Object("obj_player");
    constexpr int kFixed = 0, kS16 = 4, kMono = 0, kBytes = 800;
    const std::string first = Get("first", -5), queue = Get("queue", -5), second = Get("second", -5);
    const auto buffer = [&](const std::string& name) {
        return Set(name, Call("buffer_create", {Num(kBytes), Num(kFixed), Num(1)}), -5);
    };
    const auto queueIt = [](const std::string& queueId, const std::string& bufferId) {
        return Do("audio_queue_sound", {queueId, bufferId, Num(0), Num(0)});
    };
    b.Event(player, 0, 0,
            Set("events", Num(0), -5) + buffer("first") + buffer("b2") + buffer("b3") +
                Set("queue", Call("audio_create_play_queue", {Num(kS16), Num(8000), Num(kMono)}), -5) +
                SayAs("queue ", queue) + queueIt(queue, first) + queueIt(queue, Get("b2", -5)) +
                queueIt(queue, Get("b3", -5)) + Do("audio_play_sound", {queue, Num(10), Num(0)}));
    const std::string secondQueue =
        buffer("b4") + buffer("b5") + Set("second", Call("audio_create_play_queue", {Num(kS16), Num(8000), Num(kMono)}), -5) +
        queueIt(second, Get("b4", -5)) + queueIt(second, Get("b5", -5)) +
        SayAs("freed ", Call("audio_free_play_queue", {second}));
    b.Event(player, 7, 74,
            Increment("events", -5) +
                Say(Text({Str("finished: queue "), Op(Loaded("queue_id"), "sub.v.v", queue), Str(" buffer "),
                          Op(Loaded("buffer_id"), "sub.v.v", first), Str(" shutdown "), Loaded("queue_shutdown")})) +
                IfEqual(Get("events", -5), Num(3), secondQueue) +
                IfEqual(Get("events", -5), Num(5), Do("game_end")));
    b.Room("rm_queue", {{0, 0, player}});
    g.expected = {"queue 200000",
                  "finished: queue 0 buffer 0 shutdown 0", "finished: queue 0 buffer 1 shutdown 0",
                  "finished: queue 0 buffer 2 shutdown 0", "freed 1",
                  // the second queue (200001), its buffers the fourth and fifth made
                  "finished: queue 1 buffer 3 shutdown 1", "finished: queue 1 buffer 4 shutdown 1"};
    return g;
}

}  // namespace games
