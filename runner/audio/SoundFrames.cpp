/*
 * Converts milliseconds into whole frames at the current room's speed.
 */
#include "audio/SoundFrames.h"

#include <algorithm>

#include "game/GameStart.h"
#include "game/Room.h"

int32_t Sound_RoomSpeed() {
    const CGameRoom* room = Run_CurrentRoom();
    return room != nullptr && room->m_Speed > 0 ? room->m_Speed : 30;
}

int32_t Sound_FadeFrames(int32_t milliseconds) {
    // At speed 60 a frame is 16 ms, so 500 ms gives 31 frames; the minimum of 1 avoids dividing by
    // zero above speed 1000.
    const int32_t frameTime = std::max(1, 1000 / Sound_RoomSpeed());
    return std::max(1, milliseconds / frameTime);
}
