#include "interaction/Gamepads.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "core/Console.h"
#include "game/GameHeader.h"
#include "net/AsyncRequest.h"
#include "platform/window/OSGamepads.h"
#include "storage/DSFunctions.h"

namespace {
namespace KW_LOCAL {

constexpr size_t kDescriptionLimit = 512;

std::vector<std::unique_ptr<GamepadRecord>> g_Pads;
bool g_Supported = false;
bool g_WarningWritten = false;

bool Polling() { return g_Supported && (g_GameHeader.optionBits & GAMEPAD_OPTION_BIT) != 0; }

void QueueEvent(int32_t pad, bool discovered) {
    const DSMapPair pairs[] = {
        {"event_type", 0.0, discovered ? "gamepad discovered" : "gamepad lost"},
        {"pad_index", static_cast<double>(pad), nullptr},
    };
    AsyncEvent_Queue(DSMap_CreateFromPairs(2, pairs), ASYNC_EVENT_SYSTEM);
}

void Zero(std::vector<float>& values) { std::fill(values.begin(), values.end(), 0.0f); }

void SetConnected(int32_t pad, bool connected) {
    GamepadRecord& p = *g_Pads[static_cast<size_t>(pad)];
    if (p.connected == connected) return;
    p.connected = connected;
    QueueEvent(pad, connected);
    if (!connected) {
        Zero(p.previousButtons);
        Zero(p.currentButtons);
        Zero(p.currentAxes);
        Zero(p.previousAxes);
    }
}

void SetDescription(GamepadRecord& pad, const std::string& name) {
    const std::string cut = name.substr(0, kDescriptionLimit);
    if (pad.description != cut) pad.description = cut;
}

// An axis read as a button: its positive direction, or with bit 0x2000 its negative one.
float AxisAsButton(const GamepadRecord& pad, const std::vector<float>& axes, int32_t index) {
    index &= ~(0x1000 | 0x4000);
    const bool negative = (index & 0x2000) != 0;
    index &= ~0x2000;
    if (index < 0 || index >= pad.axisCount) return 0.0f;
    const float v = axes[static_cast<size_t>(index)];
    const float zone = pad.axisDeadZone;
    if (negative) return v < -zone ? std::fabs(v) : 0.0f;
    return v > -zone ? v : 0.0f;
}

bool IsAxisIndex(int32_t index) { return (index & 0x1000) != 0; }

bool InButtons(const GamepadRecord& pad, int32_t index) { return index >= 0 && index < pad.buttonCount; }

}  // namespace KW_LOCAL
}  // namespace

GamepadRecord::GamepadRecord(int32_t buttons, int32_t axes)
    : buttonCount(buttons),
      axisCount(axes),
      previousButtons(static_cast<size_t>(buttons)),
      currentButtons(static_cast<size_t>(buttons)),
      currentAxes(static_cast<size_t>(axes)),
      previousAxes(static_cast<size_t>(axes)) {
    g_pMainConsole->Output("GAMEPAD: %d axis values (last) at 0x%x\n", axes,
                           static_cast<unsigned>(reinterpret_cast<uintptr_t>(previousAxes.data())));
}

void Gamepad_Init(bool supported) {
    using namespace KW_LOCAL;
    g_Pads.clear();
    g_Supported = supported;
    g_WarningWritten = false;
    for (int32_t i = 0; i < OS_GAMEPAD_SLOTS; ++i)
        g_Pads.push_back(std::make_unique<GamepadRecord>(GAMEPAD_BUTTONS, GAMEPAD_AXES));
    Gamepad_PollConnections();
}

void Gamepad_Shutdown() {
    KW_LOCAL::g_Pads.clear();
    if (KW_LOCAL::g_Supported) OSGamepads_CloseAll();
}

bool Gamepad_Supported() { return KW_LOCAL::g_Supported; }

void Gamepad_WarnIfUnsupported() {
    using namespace KW_LOCAL;
    if (g_Supported || g_WarningWritten) return;
    g_WarningWritten = true;
    g_pMainConsole->Output("%s", GAMEPAD_UNSUPPORTED_WARNING);
}

int32_t Gamepad_Count() { return static_cast<int32_t>(KW_LOCAL::g_Pads.size()); }

GamepadRecord* Gamepad_Get(int32_t pad) {
    if (pad < 0 || pad >= Gamepad_Count()) return nullptr;
    return KW_LOCAL::g_Pads[static_cast<size_t>(pad)].get();
}

void Gamepad_PollConnections() {
    using namespace KW_LOCAL;
    if (!Polling()) return;
    OSGamepads_Refresh();
    for (int32_t i = 0; i < Gamepad_Count(); ++i) {
        GamepadRecord& pad = *g_Pads[static_cast<size_t>(i)];
        OSGamepadState state;
        if (!OSGamepads_Read(i, &state)) {
            if (pad.connected) pad.description.clear();
            SetConnected(i, false);
        } else if (!pad.connected) {
            SetConnected(i, true);
            SetDescription(pad, OSGamepads_Name(i));
        }
    }
}

void Gamepad_UpdateXInput() {
    using namespace KW_LOCAL;
    if (!Polling()) return;
    for (int32_t i = 0; i < Gamepad_Count(); ++i) {
        GamepadRecord& pad = *g_Pads[static_cast<size_t>(i)];
        if (!pad.connected) continue;
        OSGamepadState s;
        if (!OSGamepads_Read(i, &s)) {
            pad.description.clear();
            SetConnected(i, false);
            continue;
        }
        std::vector<float> buttons(static_cast<size_t>(pad.buttonCount), 0.0f);
        for (int32_t b = 0; b < pad.buttonCount && b < GAMEPAD_BUTTONS; ++b)
            buttons[static_cast<size_t>(b)] = (s.buttons >> b) & 1 ? 1.0f : 0.0f;
        buttons[10] = static_cast<float>(s.leftTrigger) / 256.0f;
        buttons[11] = static_cast<float>(s.rightTrigger) / 256.0f;
        const float axes[GAMEPAD_AXES] = {s.leftX / 32768.0f, s.leftY / 32768.0f, s.rightX / 32768.0f,
                                          s.rightY / 32768.0f};
        pad.previousButtons = pad.currentButtons;
        pad.previousAxes = pad.currentAxes;
        pad.currentButtons = buttons;
        for (int32_t a = 0; a < pad.axisCount && a < GAMEPAD_AXES; ++a) pad.currentAxes[static_cast<size_t>(a)] = axes[a];
        OSGamepads_Rumble(i, static_cast<uint16_t>(pad.leftVibration * 65535.0f),
                          static_cast<uint16_t>(pad.rightVibration * 65535.0f));
    }
}

void Gamepad_PostDiscoveredEvents() {
    for (int32_t i = 0; i < Gamepad_Count(); ++i)
        if (KW_LOCAL::g_Pads[static_cast<size_t>(i)]->connected) KW_LOCAL::QueueEvent(i, true);
}

int32_t Gamepad_MapButton(int32_t button) {
    // gp_face1 (0x8001) to gp_padr (0x8010), in order.
    static const int32_t kIndexes[] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
    if (button < 0x8000) return button;
    const int32_t k = button - 0x8001;
    return k >= 0 && k < 16 ? kIndexes[k] : 0;
}

int32_t Gamepad_MapAxis(int32_t axis) {
    // gp_axislh (0x8011) to gp_axisrv (0x8014): the vertical ones negated, up negative.
    static const int32_t kAxes[] = {0, 0x8001, 2, 0x8003};
    if (axis < 0x8000) return axis;
    const int32_t k = axis - 0x8011;
    return k >= 0 && k < 4 ? kAxes[k] : 0;
}

bool Gamepad_ButtonDown(const GamepadRecord& pad, int32_t index) {
    using namespace KW_LOCAL;
    if (index < 0) return false;
    const float t = pad.buttonThreshold;
    if (IsAxisIndex(index)) return AxisAsButton(pad, pad.currentAxes, index) >= t;
    return InButtons(pad, index) && pad.currentButtons[static_cast<size_t>(index)] >= t;
}

bool Gamepad_ButtonPressed(const GamepadRecord& pad, int32_t index) {
    using namespace KW_LOCAL;
    if (index < 0) return false;
    const float t = pad.buttonThreshold;
    if (IsAxisIndex(index))
        return AxisAsButton(pad, pad.currentAxes, index) >= t && t > AxisAsButton(pad, pad.previousAxes, index);
    const size_t i = static_cast<size_t>(index);
    return InButtons(pad, index) && pad.currentButtons[i] >= t && t > pad.previousButtons[i];
}

bool Gamepad_ButtonReleased(const GamepadRecord& pad, int32_t index) {
    using namespace KW_LOCAL;
    if (index < 0) return false;
    const float t = pad.buttonThreshold;
    if (IsAxisIndex(index))
        return AxisAsButton(pad, pad.currentAxes, index) < t && t <= AxisAsButton(pad, pad.previousAxes, index);
    const size_t i = static_cast<size_t>(index);
    return InButtons(pad, index) && pad.currentButtons[i] < t && t <= pad.previousButtons[i];
}

float Gamepad_ButtonValue(const GamepadRecord& pad, int32_t index) {
    using namespace KW_LOCAL;
    if (index < 0) return 0.0f;
    if (IsAxisIndex(index)) return AxisAsButton(pad, pad.currentAxes, index);
    return InButtons(pad, index) ? pad.currentButtons[static_cast<size_t>(index)] : 0.0f;
}

float Gamepad_AxisValue(const GamepadRecord& pad, int32_t axis) {
    if (axis < 0) return 0.0f;
    if (KW_LOCAL::IsAxisIndex(axis)) {
        const int32_t button = axis - 0x1000;
        return KW_LOCAL::InButtons(pad, button) ? pad.currentButtons[static_cast<size_t>(button)] : 0.0f;
    }
    float sign = 1.0f;
    if (axis & 0x8000) {
        sign = -1.0f;
        axis &= ~0x8000;
    }
    if (axis >= pad.axisCount) return 0.0f;
    const float v = pad.currentAxes[static_cast<size_t>(axis)];
    const float zone = pad.axisDeadZone;
    float value = v;
    if (zone > 0.0f) {
        const float magnitude = std::fabs(v);
        // A dead zone of 1 covers the whole range (no 0 / 0 at the ends).
        if (magnitude < zone || zone >= 1.0f)
            value = 0.0f;
        else
            value = std::copysign((magnitude - zone) / (1.0f - zone), v);
    }
    return value * sign;
}
