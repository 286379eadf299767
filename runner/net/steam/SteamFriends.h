// The overlay, persona names, screenshots, and the plain queries of the user, the app and the
// game's language.
#pragma once
#include <cstdint>
#include <string>

void Steam_Screenshots_Init();
void Steam_Screenshots_Shutdown();
void Steam_Friends_Init();
void Steam_Friends_Shutdown();

// Opens the overlay on page 0 to 5 (Friends, Community, Players, Settings, OfficialGameGroup,
// Achievements); 0 for another index.
double Steam_ActivateOverlay(int32_t index);
double Steam_ActivateOverlayBrowser(const char* url);
double Steam_ActivateOverlayUser(const char* dialog, uint64_t steamId);
double Steam_ActivateOverlayStore(uint32_t appId);
double Steam_IsOverlayEnabled();
double Steam_IsOverlayActivated();
std::string Steam_GetPersonaName();
// A request id; the name follows as a "user_persona_name" event when Steam already knows it.
double Steam_GetUserPersonaName(uint64_t steamId);
// 1 once after each screenshot request of the user.
double Steam_IsScreenshotRequested();
// The screenshot handle, or -1 when the file is in neither area.
double Steam_SendScreenshot(const char* file, int32_t width, int32_t height);
double Steam_IsUserLoggedOn();
int64_t Steam_GetUserSteamId();
double Steam_GetUserAccountId();
double Steam_GetAppId();
std::string Steam_CurrentGameLanguage();
std::string Steam_AvailableLanguages();
