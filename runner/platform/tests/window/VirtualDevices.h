// Virtual SDL devices for tests: a game controller and a plain joystick whose axes, buttons and
// hat a test sets, and which it can pull out and plug in again. The values reach readers at
// SDL's next joystick update.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

#include "platform/window/OSControllers.h"

class VirtualDevice {
public:
    VirtualDevice(const VirtualDevice&) = delete;
    VirtualDevice& operator=(const VirtualDevice&) = delete;
    virtual ~VirtualDevice() { Unplug(); }
    bool Plugged() const { return m_Joystick != nullptr; }
    void Unplug() {
        if (m_Joystick == nullptr) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(m_Joystick);
        SDL_JoystickClose(m_Joystick);
        m_Joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    void Plug() {
        if (m_Joystick != nullptr || !OSControllers_Start()) return;
        const int index = SDL_JoystickAttachVirtualEx(&m_Desc);
        if (index >= 0) m_Joystick = SDL_JoystickOpen(index);
    }
    void Axis(int axis, int16_t value) { SDL_JoystickSetVirtualAxis(m_Joystick, axis, value); }
    void Button(int button, bool down) { SDL_JoystickSetVirtualButton(m_Joystick, button, down ? 1 : 0); }
    void Hat(uint8_t value) { SDL_JoystickSetVirtualHat(m_Joystick, 0, value); }
    // The last motor strengths the device was given.
    uint16_t lowRumble = 0;
    uint16_t highRumble = 0;
    int rumbles = 0;

protected:
    VirtualDevice(SDL_JoystickType type, int axes, int buttons, int hats, const char* name) : m_Name(name) {
        SDL_zero(m_Desc);
        m_Desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        m_Desc.type = static_cast<Uint16>(type);
        m_Desc.naxes = static_cast<Uint16>(axes);
        m_Desc.nbuttons = static_cast<Uint16>(buttons);
        m_Desc.nhats = static_cast<Uint16>(hats);
        m_Desc.name = m_Name.c_str();
        m_Desc.userdata = this;
        m_Desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            auto* device = static_cast<VirtualDevice*>(self);
            device->lowRumble = low;
            device->highRumble = high;
            ++device->rumbles;
            return 0;
        };
        Plug();
    }

private:
    std::string m_Name;
    SDL_VirtualJoystickDesc m_Desc;
    SDL_Joystick* m_Joystick = nullptr;
};

// A game controller: SDL's standard axes and buttons.
class VirtualPad final : public VirtualDevice {
public:
    explicit VirtualPad(const char* name = "Virtual Test Pad")
        : VirtualDevice(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0, name) {}
};

// A plain joystick (no controller mapping).
class VirtualStick final : public VirtualDevice {
public:
    VirtualStick(int axes, int buttons, int hats, const char* name = "Virtual Test Stick")
        : VirtualDevice(SDL_JOYSTICK_TYPE_FLIGHT_STICK, axes, buttons, hats, name) {}
};
