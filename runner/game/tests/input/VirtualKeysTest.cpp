// On-screen virtual keys: read from options.ini, hit by the pointer, drawn, saved and loaded.
#include "InputSupport.h"

#include <vector>

#include "core/Constants.h"
#include "core/IBuffer.h"
#include "storage/IniFile.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

// Drives on-screen keys from their ini description to the key and button edges they cause, and on
// to drawing and saved games. ReadIni fills the global table g_pVirtualKeys, and Step sends one
// pointer position through the mouse handlers, the pointer slots and the capture, after which the
// ordinary IO accessors show the result. Hooks stand between the keys and the graphics side, so
// the tests supply the GUI transform and sizes and collect the vertices themselves. The table is
// shared state, so most tests begin by reading an ini.
class VirtualKeysTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The flag is static because a new fixture object is made for each test, while the
        // constants are to be added once per process. They have to exist before an ini that names
        // them is read.
        static bool constantsAdded = false;
        if (!constantsAdded) {
            Code_Constant_AddReal("vk_left", 37);
            Code_Constant_AddReal("mb_right", 2);
            Code_Constant_AddReal("mb_left", 1);
            constantsAdded = true;
        }
    }

    void ReadIni(const char* text) {
        IniFile* ini = IniFile::FromText(text);
        IO_ReadVirtualButtons(ini);
        delete ini;
    }

    // One step with the left button held at (x, y), or released when down is false.
    void Step(bool down, int32_t x, int32_t y) {
        IO_OnMouseMove(x, y);
        if (down) {
            IO_OnMouseDown(1, x, y);
        } else {
            IO_OnMouseUp(1, x, y);
        }
        // The order matters: the handlers above fill the pointer slots, this call passes them on,
        // and the capture then turns a hit into key edges for this step.
        IO_CopyPointerSlots();
        IO_StartFrame();
    }

    static constexpr const char* kIni =
        "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=3\nTEXTURE=pad.png\n"
        "[IO_BUTTON_0]\nX=10\nY=20\nW=30\nH=40\nU=5\nKEY=VK_LEFT\n"
        "[IO_BUTTON_1]\nX=100\nY=0\nW=50\nH=50\nKEY=MB_LEFT\nBUTTON=MB_RIGHT\n"
        "[IO_BUTTON_2]\nX=200\nY=0\nW=10\nH=10\nKEY=jump\n";
};

// Right and bottom are computed from the size: 10 + 30 = 40 and 20 + 40 = 60. Constant names match
// regardless of case. Button 1 ends with no key and mouse button 2, and jump, which is no known
// constant, gives its first letter. A free slot still carries its own index.
TEST_F(VirtualKeysTest, ButtonsAreReadFromTheIni) {
    ReadIni(kIni);
    const VirtualKey* k = g_pVirtualKeys;
    EXPECT_EQ(k[0].flags, VIRTUAL_KEY_IN_USE);
    EXPECT_EQ(k[0].left, 10);
    EXPECT_EQ(k[0].top, 20);
    EXPECT_EQ(k[0].right, 40);
    EXPECT_EQ(k[0].bottom, 60);
    EXPECT_EQ(k[0].u, 5);
    EXPECT_EQ(k[0].key, 37);
    EXPECT_EQ(k[0].button, 0);
    EXPECT_EQ(k[1].key, 0);
    EXPECT_EQ(k[1].button, 2);
    EXPECT_EQ(k[2].key, 'j');
    EXPECT_EQ(k[3].flags, 0);
    EXPECT_EQ(k[40].slot, 40);
    EXPECT_EQ(IO_FindFreeVirtualKey(), 3);
}

// Entries without a section of their own still take a slot, so the count fills the table and
// reading ends there. Deleting slot 500, which is out of range, does nothing, and the search then
// finds the one free slot, 77.
TEST_F(VirtualKeysTest, HugeButtonCountStopsWhenTheSlotsAreFull) {
    ReadIni("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=2000000000\n");
    EXPECT_EQ(IO_FindFreeVirtualKey(), -1);
    IO_DeleteVirtualKey(77);
    IO_DeleteVirtualKey(500);
    EXPECT_EQ(IO_FindFreeVirtualKey(), 77);
    IO_DeleteAllVirtualKeys();
    EXPECT_EQ(IO_FindFreeVirtualKey(), 0);
}

// The point (15, 25) lies inside key 0, which spans 10 to 40 by 20 to 60. Each edge lasts one
// step: holding gives no second press, and staying released gives no second release.
TEST_F(VirtualKeysTest, PointerOnAKeyPressesHoldsAndReleasesIt) {
    ReadIni(kIni);
    Step(true, 15, 25);
    EXPECT_EQ(IO_KeyPressed(37), 1);
    Step(true, 15, 25);
    EXPECT_EQ(IO_KeyPressed(37), 0);
    EXPECT_EQ(IO_KeyDown(37), 1);
    Step(false, 15, 25);
    EXPECT_EQ(IO_KeyReleased(37), 1);
    Step(false, 15, 25);
    EXPECT_EQ(IO_KeyReleased(37), 0);
}

TEST_F(VirtualKeysTest, MouseButtonKeyDrivesDeviceZero) {
    ReadIni(kIni);
    // The point is inside button 1 (100 to 150 by 0 to 50). The left button is what is held, yet
    // the right one is reported, as the ini entry asks.
    Step(true, 120, 10);
    EXPECT_EQ(IO_MouseButtonPressed(2, 0), 1);
    Step(false, 120, 10);
    EXPECT_EQ(IO_MouseButtonReleased(2, 0), 1);
}

TEST_F(VirtualKeysTest, GuiInverseMapsThePointer) {
    ReadIni(kIni);
    // Entries 0 and 5 scale x and y, 12 and 13 shift them. The raw point (8, 13) is left of and
    // above key 0, so the press can only come from the transformed one.
    g_InputHooks.getGuiInverse = [](float m[16]) {
        m[0] = 2;
        m[5] = 2;
        m[12] = 0;
        m[13] = 0;
        return true;
    };
    Step(true, 8, 13);  // (16, 26) in GUI coordinates
    EXPECT_EQ(IO_KeyPressed(37), 1);
}

// The key covers the whole area and is in use, so only its slot number keeps it from being hit.
// Two steps are taken so that both a new press and a hold would show.
TEST_F(VirtualKeysTest, KeyBeyondTheFirst32SlotsIsNeverHit) {
    VirtualKey& k = g_pVirtualKeys[40];
    k.flags = VIRTUAL_KEY_IN_USE;
    k.left = 0;
    k.top = 0;
    k.right = 1000;
    k.bottom = 1000;
    k.key = 'Z';
    Step(true, 5, 5);
    Step(true, 5, 5);
    EXPECT_EQ(IO_KeyPressed('Z'), 0);
    EXPECT_EQ(IO_KeyDown('Z'), 0);
}

TEST_F(VirtualKeysTest, VisibleKeysAreDrawnAsTwoTriangles) {
    // Static, because the hook lambda captures nothing and can reach only static storage; it is
    // emptied in case the test runs again in the same process.
    static std::vector<VirtualKeyVertex> s_Drawn;
    s_Drawn.clear();
    g_InputHooks.drawTriangles = [](const VirtualKeyVertex* v, int n) { s_Drawn.assign(v, v + n); };
    g_InputHooks.getGuiSize = [](int32_t* w, int32_t* h) {
        *w = 100;
        *h = -1;
    };
    g_InputHooks.getBackBufferSize = [](int32_t* w, int32_t* h) {
        *w = 240;
        *h = 100;
    };
    g_InputHooks.getSurfaceOrigin = [](int32_t* l, int32_t* t) {
        *l = 20;
        *t = 0;
    };
    ReadIni(kIni);
    IO_DrawVirtualKeys();
    EXPECT_TRUE(s_Drawn.empty());  // nothing visible yet
    g_pVirtualKeys[0].flags |= VIRTUAL_KEY_VISIBLE;
    IO_DrawVirtualKeys();
    ASSERT_EQ(s_Drawn.size(), 6u);
    // x: 10 / 100 * (240 - 40) + 20 = 40 and 40 / 100 * 200 + 20 = 100; y unscaled.
    const float expected[6][2] = {{40, 20}, {100, 20}, {100, 60}, {100, 60}, {40, 60}, {40, 20}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(s_Drawn[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(s_Drawn[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(s_Drawn[i].z, 0.5f);
        EXPECT_EQ(s_Drawn[i].colour, 0xFFFFFFFFu);
    }
}

// The block has a fixed size whatever is in use: 8 bytes, then 128 slots of 44 bytes, 5640 in all.
// The table is emptied and one field spoiled before loading, so the values checked must come from
// the buffer, which has to be rewound first.
TEST_F(VirtualKeysTest, SavedGameBlockRoundTrip) {
    ReadIni(kIni);
    g_pVirtualKeys[2].flags |= VIRTUAL_KEY_VISIBLE;
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    IO_SaveVirtualKeys(&buffer);
    EXPECT_EQ(buffer.m_Position, 8 + 128 * 44);

    IO_DeleteAllVirtualKeys();
    g_pVirtualKeys[0].left = 999;
    buffer.Seek(0, 0);
    ASSERT_TRUE(IO_LoadVirtualKeys(&buffer));
    EXPECT_EQ(g_pVirtualKeys[0].left, 10);
    EXPECT_EQ(g_pVirtualKeys[0].key, 37);
    EXPECT_EQ(g_pVirtualKeys[2].flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_VISIBLE);
    EXPECT_EQ(g_pVirtualKeys[1].button, 2);
}

TEST_F(VirtualKeysTest, BadBlocksAreRefusedAndChangeNothing) {
    ReadIni(kIni);
    Buffer_Standard saved(64, BUFFER_GROW, 1);
    IO_SaveVirtualKeys(&saved);

    Buffer_Standard wrong(64, BUFFER_GROW, 1);
    DynValue v = DynValue_Real(850);
    wrong.Write(BUFFER_S32, &v);
    wrong.Seek(0, 0);
    EXPECT_FALSE(IO_LoadVirtualKeys(&wrong));

    IO_DeleteAllVirtualKeys();
    Buffer_Standard cut(64, BUFFER_GROW, 1);
    // 451 bytes: the header, ten whole slots and 3 bytes of the eleventh. Slot 0 is complete in
    // this block and must still stay empty, so a load may not write slots to the table before it
    // knows the whole block is there.
    cut.WriteBlock(saved.GetData(), 1, 8 + 10 * 44 + 3);
    cut.Resize(8 + 10 * 44 + 3);
    cut.Seek(0, 0);
    EXPECT_FALSE(IO_LoadVirtualKeys(&cut));
    EXPECT_EQ(g_pVirtualKeys[0].flags, 0);  // unchanged
}

}  // namespace KW_LOCAL
}  // namespace
