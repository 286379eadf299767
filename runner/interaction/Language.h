// The user's language and region as os_get_language and os_get_region give them, from the
// POSIX locale (LC_ALL, then LC_MESSAGES, then LANG; the process's own locale is not touched).
#pragma once
#include <cstdint>
#include <string>

// The locale name the user's environment sets ("da_DK.UTF-8"), empty when none.
std::string Locale_UserName();
// The code of a primary language id (the low 10 bits of a Windows locale id) from the fixed
// table, first match; "--" for a language the table does not hold.
const char* Language_CodeOfPrimary(int32_t primary);
// The primary language id of an ISO 639 code ("da" 6, "km" 83, "hsb" 46); 0 when unknown.
int32_t Language_PrimaryOfCode(const std::string& code);
// os_get_language of a locale name: its language through its primary id and the table.
std::string Language_OfLocale(const std::string& locale);
// os_get_region of a locale name: its territory ("DK"), at most 9 characters; empty when none.
std::string Region_OfLocale(const std::string& locale);
