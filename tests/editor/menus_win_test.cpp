/*
 * Loads the menu, accelerator and string resources straight from the program's module and checks
 * their contents without making a window. MenuHas searches a menu tree for a command id, while the
 * accelerator table is copied out and compared entry by entry in its stored order. The menus and
 * the table are destroyed by the tests that loaded them.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "resource.h"

namespace {

// Finds the item with the id anywhere in the menu and its submenus.
bool MenuHas(HMENU menu, UINT id) {
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        // An item with a submenu is searched and never compared itself, because it has no command
        // id. A null or bad handle gives a count of -1, so the loop is skipped and the answer is
        // false.
        if (sub ? MenuHas(sub, id) : GetMenuItemID(menu, i) == id) return true;
    }
    return false;
}

} // namespace

TEST(MainMenus, EveryCommandHasItsMenuItem) {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), "ORVSCAN");
    ASSERT_NE(menu, nullptr);
    static const UINT kIds[] = {
        50000, 50001, 50002, 50003, 50004, 50005, 50006, 50007, 50008, 50009, 50010, 50011, 50100,
        50101, 50102, 50103, 50104, 50105, 50106, 50200, 50201, 50202, 50203, 50204, 50205, 50206,
        50250, 50251, 50252, 50253, 50254, 50255, 50256, 50257, 50300, 50301, 50302, 50303, 50304,
        50465, 50480, 50500, 50501, 50502, 50503, 50600, 50603, 50604, 50700, 50702};
    for (size_t i = 0; i < sizeof kIds / sizeof kIds[0]; ++i)
        EXPECT_TRUE(MenuHas(menu, kIds[i])) << "row " << i << " id " << kIds[i];
    for (UINT id = 50430; id <= 50461; ++id)
        EXPECT_TRUE(MenuHas(menu, id)) << "filter " << id;
    char text[64] = {};
    GetMenuStringA(menu, 50443, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&SharpenStrogHard");
    // The text comes back as stored: a single ampersand marks the access key and a double one
    // shows as a real ampersand.
    GetMenuStringA(menu, 50480, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&User Custom && Defined Filters");
    DestroyMenu(menu);

    HMENU pop = LoadMenuA(GetModuleHandleA(nullptr), "BACKPOPMENU");
    ASSERT_NE(pop, nullptr);
    HMENU first = GetSubMenu(pop, 0);
    ASSERT_NE(first, nullptr);
    static const UINT kPopIds[] = {51000, 51001, 51002, 50004, 50600, 50603};
    for (size_t i = 0; i < sizeof kPopIds / sizeof kPopIds[0]; ++i)
        EXPECT_TRUE(MenuHas(first, kPopIds[i])) << "row " << i;
    DestroyMenu(pop);
}

TEST(MainMenus, AcceleratorsInTableOrder) {
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), "ORVSCAN");
    ASSERT_NE(table, nullptr);
    ACCEL got[16];
    // The buffer has room for 16 entries, so a table with more than the expected 8 shows up in the
    // count instead of being cut to fit.
    int n = CopyAcceleratorTableA(table, got, 16);
    struct Row {
        BYTE flags;
        WORD key;
        WORD cmd;
    };
    // Order matters in this comparison: Control+Z appears twice, with 50100 before 50101.
    static const Row kRows[] = {
        {FVIRTKEY | FCONTROL, 'O', 50304}, {FVIRTKEY | FCONTROL, 'I', 50303},
        {FVIRTKEY, VK_RETURN, 50399},      {FVIRTKEY | FCONTROL, 'C', 50103},
        {FVIRTKEY | FCONTROL, 'Z', 50100}, {FVIRTKEY | FCONTROL, 'P', 50104},
        {FVIRTKEY | FSHIFT, 'O', 50604},   {FVIRTKEY | FCONTROL, 'Z', 50101},
    };
    ASSERT_EQ(n, 8);
    for (int i = 0; i < n; ++i) {
        // Windows may set the 0x80 bit to mark the last entry of a table, so it is masked off
        // before comparing.
        EXPECT_EQ(got[i].fVirt & ~0x80, kRows[i].flags) << "row " << i;
        EXPECT_EQ(got[i].key, kRows[i].key) << "row " << i;
        EXPECT_EQ(got[i].cmd, kRows[i].cmd) << "row " << i;
    }
    DestroyAcceleratorTable(table);
}

TEST(MainMenus, StringTableEntries) {
    char text[300] = {};
    LoadStringA(GetModuleHandleA(nullptr), IDS_RESOURCE_NAME, text, sizeof text);
    EXPECT_STREQ(text, "ORVSCAN");
    LoadStringA(GetModuleHandleA(nullptr), IDM_NEW, text, sizeof text);
    EXPECT_STREQ(text, "New file; Creates a new graphics object");
}
