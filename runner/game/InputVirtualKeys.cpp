// On-screen virtual keys: reading them from options.ini, hitting them with the pointer slots,
// drawing them, and their block in saved games.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "core/IBuffer.h"
#include "game/Input.h"
#include "storage/IniFile.h"

namespace {
namespace KW_LOCAL {
// On-screen keys live in the table g_pVirtualKeys, where a slot with flags 0 is free. Slots are
// filled from the ini or a saved game, and once a step the first 32 are tested against the copied
// pointer slots. Hits are written straight into the frame tables, so they add to what the real
// keyboard and mouse gave. g_VirtualKeyPreviousMask carries the hits over to the next step, which
// tells a new press from a hold. Drawing goes through a hook and does not affect the hits.
std::string g_VirtualKeyTexture;  // kept from the ini, not used for drawing
// Leads the saved block; IO_LoadVirtualKeys refuses a block that starts with another value.
constexpr int32_t VIRTUAL_KEY_BLOCK_FORMAT = 851;
// The hits are kept as one bit per slot in a 32-bit mask. Slots from 32 on can be drawn and saved
// but are not hit, and raising this number needs a wider mask.
constexpr int VIRTUAL_KEY_HIT_SLOTS = 32;

int32_t ConstantValue(const char* name) {
    DynValue* value = Code_Constant_Find(name);
    // An unknown name gives 0, which the hit code takes as no key or no button.
    if (value == nullptr) return 0;
    return static_cast<int32_t>(DynValue_ToInt64(value));
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A name starting with VK_ is looked up as a constant. Other text gives the code of its first
// character, with no change of case: "A" is 65 and "a" is 97.
int32_t KeyCodeOf(const char* text) {
    if (StartsWith(text, "VK_")) return ConstantValue(text);
    if (StartsWith(text, "MB_") || std::isspace(static_cast<unsigned char>(text[0]))) return 0;
    return static_cast<unsigned char>(text[0]);
}

void WriteS32(IBuffer* buffer, int32_t v) {
    DynValue value = DynValue_Real(v);
    buffer->Write(BUFFER_S32, &value);
}
void WriteS16(IBuffer* buffer, int32_t v) {
    DynValue value = DynValue_Real(v);
    buffer->Write(BUFFER_S16, &value);
}
bool ReadInt(IBuffer* buffer, int32_t type, int32_t* out) {
    DynValue value = DynValue_Real(0);
    int status = buffer->Read(type, &value);
    // A value of another kind counts as 0 and does not make the read fail.
    double d = value.Kind() == VALUE_REAL ? value.real : 0.0;
    // Freed before the status is looked at, so that a failed read releases the value too. On
    // failure `out` is not written.
    DynValue_Free(&value);
    if (status != 0) return false;
    *out = static_cast<int32_t>(d);
    return true;
}
}  // namespace KW_LOCAL
}  // namespace

// Returns the lowest free slot, or -1 when the table is full or not allocated.
int32_t IO_FindFreeVirtualKey() {
    if (g_pVirtualKeys == nullptr) return -1;
    for (int i = 0; i < IO_VIRTUAL_KEYS; ++i) {
        if (g_pVirtualKeys[i].flags == 0) return i;
    }
    return -1;
}

void IO_DeleteVirtualKey(int32_t slot) {
    if (g_pVirtualKeys == nullptr || slot < 0 || slot >= IO_VIRTUAL_KEYS) return;
    // Clearing the flags is the whole deletion; the other fields keep their old values until the
    // slot is filled again.
    g_pVirtualKeys[slot].flags = 0;
}

void IO_DeleteAllVirtualKeys() {
    if (g_pVirtualKeys == nullptr) return;
    for (int i = 0; i < IO_VIRTUAL_KEYS; ++i) g_pVirtualKeys[i].flags = 0;
}

// Adds to the keys already there instead of replacing them. A button goes into the first free
// slot, so its number in the ini need not match its slot.
void IO_ReadVirtualButtons(IniFile* ini) {
    using namespace KW_LOCAL;
    if (ini == nullptr || g_pVirtualKeys == nullptr) return;
    int count = ini->ReadInt("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
    const char* texture = ini->ReadString("IO_VIRTUAL_BUTTONS", "TEXTURE", "");
    g_VirtualKeyTexture = texture != nullptr ? texture : "";
    char section[32];
    for (int i = 0; i < count; ++i) {
        int32_t slot = IO_FindFreeVirtualKey();
        // With every slot taken, the remaining buttons have no place either.
        if (slot < 0) break;
        std::snprintf(section, sizeof(section), "IO_BUTTON_%d", i);
        VirtualKey& key = g_pVirtualKeys[slot];
        int32_t x = ini->ReadInt(section, "X", 0);
        int32_t y = ini->ReadInt(section, "Y", 0);
        key.width = ini->ReadInt(section, "W", 0);
        key.height = ini->ReadInt(section, "H", 0);
        key.u = ini->ReadInt(section, "U", 0);
        key.v = ini->ReadInt(section, "V", 0);
        key.left = x;
        key.top = y;
        // The sum is made in 64 bits because X plus W may not fit in 32, and signed overflow is
        // undefined. The right and bottom edges lie outside the key: X 10 and W 50 cover 10 to 59.
        key.right = static_cast<int32_t>(static_cast<int64_t>(x) + key.width);
        key.bottom = static_cast<int32_t>(static_cast<int64_t>(y) + key.height);
        const char* keyText = ini->ReadString(section, "KEY", "");
        const char* buttonText = ini->ReadString(section, "BUTTON", "");
        key.key = KeyCodeOf(keyText != nullptr ? keyText : "") & 0xFF;
        // Text that does not start with MB_ means no button.
        key.button = (buttonText != nullptr && StartsWith(buttonText, "MB_") ? ConstantValue(buttonText) : 0) & 0xFF;
        // Non-zero flags claim the slot, so the next search moves on to another one.
        key.flags = VIRTUAL_KEY_IN_USE;
    }
}

// Has to run after IO_CaptureFrameInput, which overwrites the down tables and would wipe the hits.
void IO_UpdateVirtualKeys() {
    if (g_pVirtualKeys == nullptr) return;
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A hook that reports failure may have written part of the matrix, so the identity is put
    // back.
    if (g_InputHooks.getGuiInverse != nullptr && !g_InputHooks.getGuiInverse(m)) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(m, identity, sizeof(m));
    }
    uint32_t mask = 0;
    for (int p = 0; p < IO_POINTER_SLOTS; ++p) {
        PointerSlot& slot = g_PreviousPointerSlots[p];
        // The top bit of the state marks a pointer that is down; other slots are skipped.
        if ((slot.state & 0x80000000u) == 0) continue;
        float x = static_cast<float>(slot.x);
        float y = static_cast<float>(slot.y);
        // The matrix is stored by columns, with the offset in 12 and 13. A scale of 0.5 and an
        // offset of 10 take x 200 to 110.
        float fx = m[0] * x + m[4] * y + m[12];
        float fy = m[1] * x + m[5] * y + m[13];
        // Casting NaN or a value too large for 32 bits is undefined, so such a position becomes
        // INT32_MIN, far from any ordinary key.
        int32_t gx = std::isfinite(fx) && std::fabs(fx) < 2.0e9f ? static_cast<int32_t>(fx) : INT32_MIN;
        int32_t gy = std::isfinite(fy) && std::fabs(fy) < 2.0e9f ? static_cast<int32_t>(fy) : INT32_MIN;
        for (int i = 0; i < KW_LOCAL::VIRTUAL_KEY_HIT_SLOTS; ++i) {
            const VirtualKey& key = g_pVirtualKeys[i];
            if ((key.flags & VIRTUAL_KEY_IN_USE) == 0) continue;
            // The half-open test keeps a point on a shared edge from hitting both neighbours. Keys
            // that overlap are both hit.
            if (key.left <= gx && gx < key.right && key.top <= gy && gy < key.bottom) mask |= 1u << i;
        }
        // Uses up this pointer; without a new IO_CopyPointerSlots it does not count in the next
        // step.
        slot.state = 0;
    }
    // Previous hits 01 and present hits 11 give 10: slot 0 is held and slot 1 is newly pressed.
    uint32_t changed = g_VirtualKeyPreviousMask ^ mask;
    for (int i = 0; i < KW_LOCAL::VIRTUAL_KEY_HIT_SLOTS; ++i) {
        const VirtualKey& key = g_pVirtualKeys[i];
        if ((key.flags & VIRTUAL_KEY_IN_USE) == 0) continue;
        uint32_t bit = 1u << i;
        bool down = (mask & bit) != 0;
        bool edge = (changed & bit) != 0;
        uint8_t* target = nullptr;
        int index = -1;
        // A key code takes precedence; the button is looked at only when there is none.
        if (key.key != 0) {
            if (key.key < 0 || key.key >= IO_KEY_COUNT) continue;
            index = key.key;
            // The step of the hit sets only the pressed table, later steps of the hold set the
            // down table, and the step after the hold sets the released table. A key that stays up
            // writes nothing.
            target = down ? (edge ? g_InputFrame.keyPressed : g_InputFrame.keyDown) : (edge ? g_InputFrame.keyReleased : nullptr);
        } else {
            if (key.button < 1 || key.button > IO_MOUSE_BUTTONS) continue;
            index = key.button - 1;  // device 0
            target = down ? (edge ? g_InputFrame.mousePressed : g_InputFrame.mouseDown)
                          : (edge ? g_InputFrame.mouseReleased : nullptr);
        }
        if (target != nullptr) target[index] = 1;
    }
    g_VirtualKeyPreviousMask = mask;
}

void IO_DrawVirtualKeys() {
    if (g_pVirtualKeys == nullptr || g_InputHooks.drawTriangles == nullptr) return;
    std::vector<VirtualKeyVertex> vertices;
    int32_t guiWidth = -1, guiHeight = -1, backWidth = 0, backHeight = 0, left = 0, top = 0;
    if (g_InputHooks.getGuiSize != nullptr) g_InputHooks.getGuiSize(&guiWidth, &guiHeight);
    if (g_InputHooks.getBackBufferSize != nullptr) g_InputHooks.getBackBufferSize(&backWidth, &backHeight);
    if (g_InputHooks.getSurfaceOrigin != nullptr) g_InputHooks.getSurfaceOrigin(&left, &top);
    // -1 means that no GUI size was given, and the back buffer's size takes its place.
    if (guiWidth == -1) guiWidth = backWidth;
    if (guiHeight == -1) guiHeight = backHeight;
    // The mappings below divide by these sizes.
    if (guiWidth == 0 || guiHeight == 0) return;
    // Maps GUI units into the back buffer with an equal margin on both sides. For a GUI width of
    // 640, a back buffer of 1280 and a left of 40, x 320 gives 0.5 * 1200 + 40 = 640.
    auto mapX = [&](int32_t x) {
        return static_cast<float>(x) / static_cast<float>(guiWidth) * static_cast<float>(backWidth - 2 * left) +
               static_cast<float>(left);
    };
    auto mapY = [&](int32_t y) {
        return static_cast<float>(y) / static_cast<float>(guiHeight) * static_cast<float>(backHeight - 2 * top) +
               static_cast<float>(top);
    };
    for (int i = 0; i < IO_VIRTUAL_KEYS; ++i) {
        const VirtualKey& key = g_pVirtualKeys[i];
        if ((key.flags & VIRTUAL_KEY_VISIBLE) == 0) continue;
        float l = mapX(key.left), r = mapX(key.right), t = mapY(key.top), b = mapY(key.bottom);
        // Two triangles that share the diagonal from top left to bottom right.
        const float corners[6][2] = {{l, t}, {r, t}, {r, b}, {r, b}, {l, b}, {l, t}};
        for (const auto& c : corners) vertices.push_back({c[0], c[1], 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f});
    }
    if (vertices.empty()) return;
    g_InputHooks.drawTriangles(vertices.data(), static_cast<int>(vertices.size()));
}

void IO_SaveVirtualKeys(IBuffer* buffer) {
    using namespace KW_LOCAL;
    if (buffer == nullptr) return;
    WriteS32(buffer, VIRTUAL_KEY_BLOCK_FORMAT);
    WriteS32(buffer, IO_VIRTUAL_KEYS);
    for (int i = 0; i < IO_VIRTUAL_KEYS; ++i) {
        // Without a table, empty entries with their slot numbers are written, so the block has the
        // same shape either way.
        VirtualKey key{};
        if (g_pVirtualKeys != nullptr) key = g_pVirtualKeys[i];
        else key.slot = static_cast<uint16_t>(i);
        WriteS16(buffer, key.flags);
        WriteS16(buffer, key.slot);
        // IO_LoadVirtualKeys takes these ten values back by position, so the order must stay the
        // same in both.
        const int32_t fields[10] = {key.left, key.top, key.right, key.bottom, key.width,
                                    key.height, key.u, key.v, key.key, key.button};
        for (int32_t f : fields) WriteS32(buffer, f);
    }
}

bool IO_LoadVirtualKeys(IBuffer* buffer) {
    using namespace KW_LOCAL;
    if (buffer == nullptr) return false;
    int32_t format = 0, count = 0;
    if (!ReadInt(buffer, BUFFER_S32, &format) || format != VIRTUAL_KEY_BLOCK_FORMAT) return false;
    if (!ReadInt(buffer, BUFFER_S32, &count) || count < 0) return false;
    // Read whole before anything changes: a block cut short leaves the keys as they were.
    std::vector<VirtualKey> loaded;
    for (int32_t i = 0; i < count; ++i) {
        int32_t flags = 0, slot = 0, fields[10];
        if (!ReadInt(buffer, BUFFER_S16, &flags) || !ReadInt(buffer, BUFFER_S16, &slot)) return false;
        for (int32_t& f : fields) {
            if (!ReadInt(buffer, BUFFER_S32, &f)) return false;
        }
        // Surplus entries are still read, which leaves the buffer positioned after the block for
        // whatever is read next.
        if (i >= IO_VIRTUAL_KEYS) continue;  // the table has 128 slots; further ones have no place
        VirtualKey key;
        key.flags = static_cast<uint16_t>(flags);
        key.slot = static_cast<uint16_t>(slot);
        key.left = fields[0];
        key.top = fields[1];
        key.right = fields[2];
        key.bottom = fields[3];
        key.width = fields[4];
        key.height = fields[5];
        key.u = fields[6];
        key.v = fields[7];
        key.key = fields[8];
        key.button = fields[9];
        loaded.push_back(key);
    }
    // The block has been read in full, so this counts as success even though there is no table to
    // fill.
    if (g_pVirtualKeys == nullptr) return true;
    // Slots beyond the number of saved entries keep their present keys.
    for (size_t i = 0; i < loaded.size(); ++i) g_pVirtualKeys[i] = loaded[i];
    return true;
}
