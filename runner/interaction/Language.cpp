#include "interaction/Language.h"

#include <cstdlib>
#include <cstring>

namespace {
namespace KW_LOCAL {

struct LanguageEntry {
    int32_t primary;
    const char* code;
};

// Primary language id = code, in the order the lookup walks them (first match wins, so the
// second entries of 46 and 3 are never answered).
constexpr LanguageEntry kLanguages[] = {
    {54, "af"},   {28, "sq"},   {132, "gsw"}, {94, "am"},   {1, "ar"},    {43, "hy"},   {77, "as"},   {44, "az"},
    {109, "ba"},  {45, "eu"},   {35, "be"},   {69, "bn"},   {126, "br"},  {2, "bg"},    {146, "ku"},  {92, "chr"},
    {3, "ca"},    {4, "zh"},    {131, "co"},  {26, "hr"},   {5, "cs"},    {6, "da"},    {140, "prs"}, {101, "dv"},
    {19, "nl"},   {9, "en"},    {37, "et"},   {56, "fo"},   {100, "fil"}, {11, "fi"},   {12, "fr"},   {98, "fy"},
    {86, "gl"},   {55, "ka"},   {7, "de"},    {8, "el"},    {111, "kl"},  {71, "gu"},   {104, "ha"},  {117, "haw"},
    {13, "he"},   {57, "hi"},   {14, "hu"},   {15, "is"},   {112, "ig"},  {33, "id"},   {93, "iu"},   {60, "ga"},
    {52, "xh"},   {53, "zu"},   {16, "it"},   {17, "ja"},   {75, "kn"},   {63, "kk"},   {83, "kh"},   {134, "qut"},
    {135, "rw"},  {87, "kok"},  {18, "ko"},   {64, "ky"},   {84, "lo"},   {38, "lv"},   {39, "lt"},   {46, "dsb"},
    {110, "lb"},  {47, "mk"},   {62, "ms"},   {76, "ml"},   {58, "mt"},   {129, "mi"},  {122, "arn"}, {78, "mr"},
    {124, "moh"}, {80, "mn"},   {97, "ne"},   {20, "no"},   {130, "oc"},  {72, "or"},   {99, "ps"},   {21, "pl"},
    {22, "pt"},   {103, "ff"},  {70, "pa"},   {107, "quz"}, {24, "ro"},   {23, "rm"},   {25, "ru"},   {133, "sah"},
    {59, "smn"},  {79, "sa"},   {108, "nso"}, {50, "tn"},   {91, "si"},   {27, "sk"},   {36, "sl"},   {10, "es"},
    {65, "sw"},   {29, "sv"},   {90, "syr"},  {40, "tg"},   {95, "tzm"},  {73, "ta"},   {68, "tt"},   {74, "te"},
    {30, "th"},   {81, "bo"},   {115, "ti"},  {31, "tr"},   {66, "tk"},   {34, "uk"},   {46, "hsb"},  {32, "ur"},
    {128, "ug"},  {67, "uz"},   {3, "ca"},    {42, "vi"},   {82, "cy"},   {136, "wo"},  {120, "ii"},  {106, "yo"},
};
static_assert(sizeof(kLanguages) / sizeof(kLanguages[0]) == 120);

// ISO 639 codes whose primary language the table lists under another code (or that share a
// primary language with another code).
constexpr LanguageEntry kCodeAliases[] = {
    {83, "km"},   // Khmer
    {46, "hsb"},  // Upper and Lower Sorbian share one primary language
    {20, "nb"},   {20, "nn"},  // Norwegian Bokmål and Nynorsk
    {26, "sr"},   {26, "bs"},  // Serbian and Bosnian share Croatian's
    {59, "se"},   {59, "sma"}, {59, "smj"}, {59, "sms"},  // the Sami languages
    {146, "ckb"},  // Central Kurdish
    {134, "quc"},  // K'iche'
    {100, "tl"},   // Tagalog
    {13, "iw"},    // the former code of Hebrew
    {33, "in"},    // the former code of Indonesian
    {41, "fa"},    // Persian (not in the table)
    {145, "gd"},   // Scottish Gaelic (not in the table)
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The locale name without its codeset and modifier: "da_DK.UTF-8@euro" → "da_DK".
std::string Base(const std::string& locale) { return locale.substr(0, locale.find_first_of(".@")); }

}  // namespace KW_LOCAL
}  // namespace

std::string Locale_UserName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != 0) return value;
    }
    return std::string();
}

const char* Language_CodeOfPrimary(int32_t primary) {
    for (const KW_LOCAL::LanguageEntry& e : KW_LOCAL::kLanguages)
        if (e.primary == primary) return e.code;
    return "--";
}

int32_t Language_PrimaryOfCode(const std::string& code) {
    using namespace KW_LOCAL;
    for (const LanguageEntry& e : kCodeAliases)
        if (code == e.code) return e.primary;
    for (const LanguageEntry& e : kLanguages)
        if (code == e.code) return e.primary;
    return 0;
}

std::string Language_OfLocale(const std::string& locale) {
    using namespace KW_LOCAL;
    const std::string base = Base(locale);
    std::string code;
    for (char c : base.substr(0, base.find('_'))) {
        if (!IsLetter(c)) return "--";
        code += Lower(c);
    }
    return Language_CodeOfPrimary(Language_PrimaryOfCode(code));
}

std::string Region_OfLocale(const std::string& locale) {
    const std::string base = KW_LOCAL::Base(locale);
    const size_t underscore = base.find('_');
    if (underscore == std::string::npos) return std::string();
    std::string region = base.substr(underscore + 1, 9);
    for (char c : region)
        if (!KW_LOCAL::IsLetter(c) && !(c >= '0' && c <= '9')) return std::string();
    return region;
}
