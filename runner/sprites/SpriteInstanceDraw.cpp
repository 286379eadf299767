// The room drawing's default for an instance without a draw event: its sprite at its
// position, plain when nothing is transformed or tinted, else scaled, rotated and blended.
#include <cmath>

#include "core/Instance.h"
#include "graphics/RoomDraw.h"
#include "sprites/Sprite.h"

int32_t Sprite_FrameFromIndex(float index) {
    if (!(index > -2147483648.0f && index < 2147483648.0f)) return 0;
    return static_cast<int32_t>(index);
}

void Sprite_DrawInstance(CInstance* instance, bool floorFrame) {
    if (instance == nullptr) return;
    const CSprite* sprite = Sprite_Get(instance->m_SpriteIndex);
    if (sprite == nullptr) return;
    g_pRoomDrawInstance = instance;
    const bool plain = instance->m_ImageXScale == 1.0f && instance->m_ImageYScale == 1.0f &&
                       instance->m_ImageAngle == 0.0f && instance->m_ImageBlend == 0xFFFFFFu &&
                       instance->m_ImageAlpha == 1.0f;
    if (plain) {
        const float index = floorFrame ? Graphics_FloorF(instance->m_ImageIndex) : std::trunc(instance->m_ImageIndex);
        sprite->DrawSimple(Sprite_FrameFromIndex(index), instance->m_X, instance->m_Y);
    } else {
        sprite->Draw(Sprite_FrameFromIndex(std::trunc(instance->m_ImageIndex)), instance->m_X, instance->m_Y,
                     instance->m_ImageXScale, instance->m_ImageYScale, instance->m_ImageAngle, instance->m_ImageBlend,
                     instance->m_ImageAlpha);
    }
    g_pRoomDrawInstance = nullptr;
}

void Sprite_InstallRoomDrawing() { g_RoomDrawInstanceSprite = Sprite_DrawInstance; }
