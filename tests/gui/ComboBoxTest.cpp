// The combo box under synthetic input: opening, choosing (the same item again included),
// scrolling a list too short for its items, the hot key cycling, and what it reports handled.
#include "GuiTestInput.h"

#include <gtest/gtest.h>

namespace {

using namespace guitest;

constexpr int kPart = 1171;
// In the order of the display names in the fixture. The pointers are attached to the items as
// their data, so this array gives both the item order and the value the tests expect back.
const wchar_t* const kStems[] = {L"skull", L"cspine", L"shoulder", L"lspine", L"pelvis", L"knee", L"wrist"};

// The body-part combo box: at (80, 10) in a dialog at (500, 10), list 40 pixels high below it.
class ComboBox : public ::testing::Test {
protected:
    // The 40-pixel list has room for two rows, so five of the seven items need scrolling and the
    // furthest the list can go is item 5 in its top row.
    ComboBox()
    {
        dialog.SetLocation(500, 10);
        dialog.SetSize(300, 75);
        dialog.AddComboBox(kPart, 80, 10, 200, 24, 'P', false, &combo);
        combo->SetDropHeight(40);
        const wchar_t* names[] = {L"Skull", L"Cervical Spine", L"Shoulder", L"Lumbar Spine",
                                  L"Pelvis", L"Knee", L"Wrist"};
        for (int i = 0; i < 7; ++i)
            combo->AddItem(names[i], const_cast<wchar_t*>(kStems[i]));
    }

    // Screen points: the closed box, and row r of the open list (counted from its top).
    static constexpr int kBoxX = 500 + 100;
    static constexpr int kBoxY = 10 + 20;
    // The dialog's y of 10 plus the box's lower edge at 34 gives the top of the list; the final 5
    // moves the point inside the row, off its border.
    static int rowY(int row) { return 10 + 34 + row * CDXUTComboBox::kRowHeight + 5; }
    static constexpr int kScrollBarX = 500 + 80 + 200 - 4;

    const wchar_t* selectedStem() { return static_cast<const wchar_t*>(combo->GetSelectedData()); }

    CDXUTDialog dialog;
    CDXUTComboBox* combo = nullptr;
    // Must be declared after `dialog`, which it is built from. Members are built before the
    // constructor body runs, so the log is already attached while the items are added.
    EventLog log{dialog};
};

TEST_F(ComboBox, FirstItemAddedIsSelectedAndOpeningRaisesNothing)
{
    EXPECT_STREQ(selectedStem(), L"skull");
    EXPECT_TRUE(click(dialog, kBoxX, kBoxY));
    EXPECT_TRUE(combo->IsOpened());
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ComboBox, ChoosingAnItemSelectsItClosesTheListAndRaisesTheEventEvenForTheSameItem)
{
    click(dialog, kBoxX, kBoxY);
    EXPECT_TRUE(click(dialog, kBoxX, rowY(1)));
    EXPECT_FALSE(combo->IsOpened());
    EXPECT_STREQ(selectedStem(), L"cspine");
    click(dialog, kBoxX, kBoxY);
    EXPECT_TRUE(click(dialog, kBoxX, rowY(1)));
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].event, EVENT_COMBOBOX_SELECTION_CHANGED);
    EXPECT_EQ(log.events[0].controlID, kPart);
    EXPECT_EQ(log.events[1].value, log.events[0].value) << "the same item chosen again";
}

TEST_F(ComboBox, TheScrollBarAndTheWheelBringTheLaterItemsIntoReach)
{
    click(dialog, kBoxX, kBoxY);
    // Five steps down would reach the end if each moves one row. The surplus clicks check that a
    // bar at its end still takes the press.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(click(dialog, kScrollBarX, rowY(1))) << "the bar's lower half scrolls down";
    click(dialog, kBoxX, rowY(1));
    EXPECT_STREQ(selectedStem(), L"wrist") << "scrolled to the end, the last row is the last item";

    click(dialog, kBoxX, kBoxY);
    // The wheel distance travels in the high word: three notches are 360, or 0x0168, giving
    // 0x01680000. The 16-bit cast keeps the value within that word.
    const WPARAM wheelUp = static_cast<WPARAM>(static_cast<std::uint16_t>(3 * WHEEL_DELTA)) << 16;
    EXPECT_TRUE(dialog.MsgProc(nullptr, WM_MOUSEWHEEL, wheelUp, MAKELPARAM(kBoxX, rowY(0))));
    click(dialog, kBoxX, rowY(0));
    // The list ended with item 5 on top, and 5 - 3 = 2 is the shoulder.
    EXPECT_STREQ(selectedStem(), L"shoulder") << "three rows up from the list's end";
    EXPECT_EQ(log.events.size(), 2u) << "scrolling raises nothing";
}

TEST_F(ComboBox, HotKeyStepsToTheNextItemAndWrapsWhileTheListIsClosed)
{
    // The first item is already selected, so press i lands on item i, and press 7 wraps to 7 % 7 =
    // 0.
    for (int i = 1; i <= 7; ++i) {
        EXPECT_TRUE(key(dialog, WM_KEYDOWN, 'P'));
        EXPECT_STREQ(selectedStem(), kStems[i % 7]);
    }
    ASSERT_EQ(log.events.size(), 7u);
    EXPECT_EQ(log.events.back().value, 0);

    click(dialog, kBoxX, kBoxY);
    key(dialog, WM_KEYDOWN, 'P');
    EXPECT_STREQ(selectedStem(), L"skull") << "no step while the list is open";
    EXPECT_EQ(log.events.size(), 7u);
}

TEST_F(ComboBox, TheOpenListIsHandledWhereverItLiesAndAPressElsewhereClosesIt)
{
    // The dialog now ends at y 40 while the list starts at 44, so a check against the dialog's
    // rectangle alone would miss the list.
    dialog.SetSize(300, 30);  // the list hangs below the dialog's own rectangle
    click(dialog, kBoxX, kBoxY);
    EXPECT_TRUE(move(dialog, kBoxX, rowY(1)));
    EXPECT_FALSE(move(dialog, kBoxX, 300));
    EXPECT_FALSE(down(dialog, 100, 300)) << "the press goes on to whatever lies there";
    EXPECT_FALSE(combo->IsOpened());
    EXPECT_FALSE(move(dialog, kBoxX, rowY(1))) << "a closed list takes nothing";
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ComboBox, ItemsCanBeSelectedFromCodeByIndexOrData)
{
    EXPECT_EQ(combo->SetSelectedByData(const_cast<wchar_t*>(kStems[5])), S_OK);
    EXPECT_EQ(combo->GetSelectedIndex(), 5);
    // Seven items have indices 0 to 6. The refused call must keep the earlier selection instead of
    // clearing it.
    EXPECT_EQ(combo->SetSelectedByIndex(7), E_INVALIDARG);
    EXPECT_EQ(combo->GetSelectedIndex(), 5);
    // With no items there is no selection, and both getters return null. The hot key must then
    // cope with a list that has no next item, where wrapping by the item count would divide by
    // zero.
    combo->RemoveAllItems();
    EXPECT_EQ(combo->GetSelectedItem(), nullptr);
    EXPECT_EQ(combo->GetSelectedData(), nullptr);
    EXPECT_TRUE(key(dialog, WM_KEYDOWN, 'P')) << "the hot key is still the combo's";
    EXPECT_TRUE(log.events.empty());
}

}  // namespace
