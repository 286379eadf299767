/*
 * Turns an X11 key press into UTF-8 text when the character lies beyond ASCII.
 * X11Text_FromSystemEvent filters the SDL event, has libX11 find the keysym, maps that to a code
 * point and encodes it. The libX11 routine is found at run time and shared by later calls.
 */
#include "platform/window/X11Text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <algorithm>
#include <iterator>

namespace {
namespace KW_LOCAL {

struct KeysymCharacter {
    uint16_t keysym;
    uint16_t character;
};

// Must stay sorted by ascending keysym, because the lookup is a binary search.
constexpr KeysymCharacter kKeysymCharacters[] = {
#include "platform/window/KeysymUnicode.inc"
};

using LookupStringFn = int (*)(XKeyEvent*, char*, int, KeySym*, XComposeStatus*);

// SDL loads libX11 itself; the same library is asked for its lookup routine.
LookupStringFn LookupString() {
    // Resolved on the first call only, and a failure is kept too. The library handle is never
    // closed, so the pointer stays usable.
    static LookupStringFn fn = [] {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return static_cast<LookupStringFn>(nullptr);
        return reinterpret_cast<LookupStringFn>(dlsym(library, "XLookupString"));
    }();
    return fn;
}

}  // namespace KW_LOCAL
}  // namespace

uint32_t X11Text_KeysymToUnicode(uint32_t keysym) {
    using namespace KW_LOCAL;
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return keysym;
    // Keysyms with top byte 0x01 carry the code point in their low 24 bits: 0x010020ac gives
    // 0x20ac.
    if ((keysym & 0xff000000u) == 0x01000000u) {
        uint32_t character = keysym & 0x00ffffffu;
        return character <= 0x10ffff ? character : 0;
    }
    // Table keys are 16 bits wide, so nothing larger can match.
    if (keysym > 0xffff) return 0;
    auto it = std::lower_bound(std::begin(kKeysymCharacters), std::end(kKeysymCharacters), keysym,
                               [](const KeysymCharacter& k, uint32_t key) { return k.keysym < key; });
    if (it != std::end(kKeysymCharacters) && it->keysym == keysym) return it->character;
    return 0;
}

int X11Text_EncodeUtf8(uint32_t c, char out[5]) {
    int n = 0;
    if (c < 0x80) {
        out[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
        out[n++] = static_cast<char>(0xc0 | (c >> 6));
        out[n++] = static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        // Surrogates get past the keysym mapping and are turned away here, with out left empty.
        if (c >= 0xd800 && c <= 0xdfff) return out[0] = '\0', 0;
        // For example, 0x20ac becomes the bytes e2 82 ac.
        out[n++] = static_cast<char>(0xe0 | (c >> 12));
        out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out[n++] = static_cast<char>(0x80 | (c & 0x3f));
    } else if (c <= 0x10ffff) {
        out[n++] = static_cast<char>(0xf0 | (c >> 18));
        out[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out[n++] = static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out[0] = '\0';
        return 0;
    }
    out[n] = '\0';
    return n;
}

bool X11Text_FromSystemEvent(const SDL_Event& event, char out[5]) {
    out[0] = '\0';
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return false;
    const SDL_SysWMmsg* msg = event.syswm.msg;
    if (msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != KeyPress) return false;
    // A copy, since the event is const and the lookup takes a non-const pointer.
    XKeyEvent key = msg->msg.x11.event.xkey;
    if (key.state & (ControlMask | Mod1Mask)) return false;
    KW_LOCAL::LookupStringFn lookup = KW_LOCAL::LookupString();
    if (lookup == nullptr) return false;
    char bytes[16];
    KeySym keysym = 0;
    // Only the keysym is used; the bytes written are ignored.
    lookup(&key, bytes, sizeof(bytes), &keysym, nullptr);
    uint32_t character = X11Text_KeysymToUnicode(static_cast<uint32_t>(keysym));
    // This also drops 0, the answer for a keysym without a character.
    if (character < 0xa0) return false;  // ASCII and control characters come from SDL
    return X11Text_EncodeUtf8(character, out) > 0;
}
