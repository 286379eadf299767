// The values the splash and show setters store. Nothing reads them; they keep the calls
// working and keep their last values.
#pragma once
#include <cstdint>
#include <string>

struct SplashSettings {
    bool hasCaption = false;
    std::string caption;
    bool fullscreen = false;
    bool main = true;
    bool border = true;
    bool top = true;
    bool adapt = true;
    bool cursor = true;
    bool interrupt = true;
    bool stopKey = true;
    bool stopMouse = true;
    int32_t width = 640;
    int32_t height = 480;
    int32_t colour = 0;
    double scale = -1.0;
};
extern SplashSettings g_SplashSettings;

// device_mouse_dbclick_enable's flag (on at start); nothing reads it.
extern bool g_DeviceDoubleClick;
