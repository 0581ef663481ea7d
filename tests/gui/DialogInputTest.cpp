// Dialogs under synthetic mouse and key messages: which events arrive, how many for a slider
// drag, radio groups, hot keys, no events for changes made from code, and which dialog reports
// a message as handled.
#include "GuiTestInput.h"

#include <gtest/gtest.h>

namespace {

using namespace guitest;

constexpr int kButton = 1;
constexpr int kMaxIP = 1350;
constexpr int kLabel = 1140;
constexpr int kFov = 1130;
constexpr int kIris = 1250;
constexpr int kLeaf = 1260;
constexpr int kOther = 1270;

// A dialog at (500, 100) with one control of each mouse-driven kind.
class DialogInput : public ::testing::Test {
protected:
    // Control positions are relative to the dialog, while the tests click at screen points, so
    // (540, 120) is (40, 20) inside the dialog, on the button. Leaf and Other both start checked,
    // which is possible because they belong to groups 2 and 3.
    DialogInput()
    {
        dialog.Init(&manager);
        dialog.SetLocation(500, 100);
        dialog.SetSize(300, 200);
        dialog.AddButton(kButton, L"Full screen", 0, 10, 80, 22, 'F');
        dialog.AddCheckBox(kMaxIP, L"MaxIP", 225, 10, 80, 24, false);
        dialog.AddStatic(kLabel, L"FOV: 25", 0, 50, 75, 24);
        dialog.AddSlider(kFov, 80, 50, 200, 24, 10, 100, 25);
        dialog.AddRadioButton(kIris, 2, L"Iris", 80, 100, 80, 24, false);
        dialog.AddRadioButton(kLeaf, 2, L"Leaf", 200, 100, 80, 24, true);
        dialog.AddRadioButton(kOther, 3, L"Other", 0, 150, 80, 24, true);
    }

    CDXUTSlider& fov() { return *dialog.GetSlider(kFov); }
    // Screen point of the slider's thumb.
    int thumbX() { return 500 + fov().ThumbCenterX(); }
    // The dialog's y of 100, the slider's 50, and half of its height of 24.
    static constexpr int kSliderY = 100 + 62;

    CDXUTDialogResourceManager manager;
    CDXUTDialog dialog;
    // Built from `dialog`, so it has to stay below it in the declaration order.
    EventLog log{dialog};
};

TEST_F(DialogInput, ButtonClickRaisesOneEventAndAPressReleasedElsewhereNone)
{
    EXPECT_TRUE(click(dialog, 540, 120));
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].event, EVENT_BUTTON_CLICKED);
    EXPECT_EQ(log.events[0].controlID, kButton);

    EXPECT_TRUE(down(dialog, 540, 120));
    // The point is inside the dialog but on no control. The release is still reported as handled
    // because the button held the press, yet no click follows.
    EXPECT_TRUE(up(dialog, 700, 280)) << "the release ends the button's press";
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(DialogInput, CheckBoxClickTogglesWithAnEvent)
{
    click(dialog, 750, 120);
    click(dialog, 750, 120);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].event, EVENT_CHECKBOX_CHANGED);
    EXPECT_EQ(log.events[0].value, 1);
    EXPECT_EQ(log.events[1].value, 0);
    EXPECT_FALSE(dialog.GetCheckBox(kMaxIP)->GetChecked());
}

TEST_F(DialogInput, SliderDragRaisesAnEventPerValueStepAndOneMoreOnRelease)
{
    const int start = fov().GetValue();
    // Taken from the slider instead of computed, so the press meets the thumb. A press elsewhere
    // on the track would jump and raise an event at once.
    const int x0 = thumbX();
    ASSERT_TRUE(down(dialog, x0, kSliderY));
    EXPECT_TRUE(log.events.empty()) << "grabbing the thumb changes nothing";
    // One pixel at a time, so that no value is skipped. The checks below need consecutive values:
    // 26 for the first event, 27 for the second, and so on from the start at 25.
    for (int dx = 1; dx <= 40; ++dx)
        EXPECT_TRUE(move(dialog, x0 + dx, kSliderY));
    const int end = fov().GetValue();
    // Has to stop the test on failure: a negative difference would turn into a huge size in the
    // cast below.
    ASSERT_GT(end, start);
    ASSERT_EQ(log.events.size(), static_cast<std::size_t>(end - start)) << "one event per new value, none for "
                                                                           "moves within a value";
    for (std::size_t i = 0; i < log.events.size(); ++i) {
        EXPECT_EQ(log.events[i].event, EVENT_SLIDER_VALUE_CHANGED);
        EXPECT_EQ(log.events[i].value, start + static_cast<int>(i) + 1);
    }
    // 30 pixels lower is outside the slider, which covers 12 pixels on either side of its middle.
    // The drag must end there all the same, or later moves would go on changing the value.
    EXPECT_TRUE(up(dialog, x0 + 40, kSliderY + 30));
    ASSERT_EQ(log.events.size(), static_cast<std::size_t>(end - start) + 1);
    EXPECT_EQ(log.events.back().value, end) << "the release repeats the value";
    EXPECT_FALSE(move(dialog, x0 + 80, kSliderY)) << "after the release moves no longer drag";
    EXPECT_EQ(fov().GetValue(), end);
}

TEST_F(DialogInput, SliderStopsAtItsEndsAndAPressOffTheThumbJumps)
{
    ASSERT_TRUE(down(dialog, thumbX(), kSliderY));
    move(dialog, 500 + 2000, kSliderY);
    EXPECT_EQ(fov().GetValue(), 100);
    // Further right than before, but the value is already at its maximum of 100, so this move must
    // add no event.
    move(dialog, 500 + 2500, kSliderY);
    up(dialog, 0, 0);
    EXPECT_EQ(log.events.size(), 2u) << "one change to the maximum, then the release";

    log.events.clear();
    // Two pixels inside the slider's left edge at 580. The thumb is at the far right after the
    // first drag, so this press falls on the bare track and sets the minimum of 10 directly.
    ASSERT_TRUE(down(dialog, 500 + 82, kSliderY)) << "the track's left end";
    EXPECT_EQ(fov().GetValue(), 10);
    up(dialog, 500 + 82, kSliderY);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].value, 10);
    EXPECT_EQ(log.events[1].value, 10);
}

TEST_F(DialogInput, RadioCheckUnchecksItsGroupOnlyAndRepeatsOnAnotherClick)
{
    click(dialog, 600, 210);  // Iris
    EXPECT_TRUE(dialog.GetRadioButton(kIris)->GetChecked());
    EXPECT_FALSE(dialog.GetRadioButton(kLeaf)->GetChecked());
    EXPECT_TRUE(dialog.GetRadioButton(kOther)->GetChecked()) << "another group is left alone";
    click(dialog, 600, 210);
    ASSERT_EQ(log.events.size(), 2u) << "checking the checked button raises its event again";
    EXPECT_EQ(log.events[0].event, EVENT_RADIOBUTTON_CHANGED);
    EXPECT_EQ(log.events[0].controlID, kIris);
    EXPECT_EQ(log.events[1].controlID, kIris);

    // Has the same control ID and group number as Iris in the fixture, so only the owning dialog
    // can tell the two apart.
    CDXUTDialog other;
    other.AddRadioButton(kIris, 2, L"Iris", 0, 0, 80, 24, true);
    // Set from code, unlike the clicks above: the rest of the group must be unchecked on this
    // route too.
    dialog.GetRadioButton(kLeaf)->SetChecked(true);
    EXPECT_TRUE(other.GetRadioButton(kIris)->GetChecked()) << "groups are per dialog";
    EXPECT_FALSE(dialog.GetRadioButton(kIris)->GetChecked());
}

TEST_F(DialogInput, ChangesFromCodeRaiseNoEvents)
{
    // Each setter below has a matching user action that does raise an event. Keeping them silent
    // lets a program update its controls from inside an event handler without setting off another
    // round of events.
    fov().SetValue(60);
    fov().SetValue(1000);
    EXPECT_EQ(fov().GetValue(), 100) << "clamped to the range";
    dialog.GetCheckBox(kMaxIP)->SetChecked(true);
    dialog.GetRadioButton(kIris)->SetChecked(true);
    dialog.GetStatic(kLabel)->SetText(L"FOV: 60");
    dialog.GetButton(kButton)->SetText(L"Other text");
    CDXUTComboBox* combo = nullptr;
    dialog.AddComboBox(1171, 80, 150, 200, 24, 'P', false, &combo);
    ASSERT_NE(combo, nullptr);
    combo->AddItem(L"Skull", nullptr);
    combo->AddItem(L"Knee", nullptr);
    combo->SetSelectedByIndex(1);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(DialogInput, ControlsAreAddedOnceFoundByIdAndKindAndCutTheirText)
{
    // The ID belongs to the slider already. The refusal must leave that slider in place, which the
    // next line checks by its type.
    EXPECT_EQ(dialog.AddStatic(kFov, L"duplicate", 0, 0, 10, 10), E_INVALIDARG);
    EXPECT_EQ(dialog.GetSlider(kFov)->GetType(), DXUT_CONTROL_SLIDER);
    // The control exists but is of another kind, so the typed getter answers null instead of
    // handing out a wrong cast.
    EXPECT_EQ(dialog.GetStatic(kFov), nullptr);
    EXPECT_EQ(dialog.GetControl(9999), nullptr);
    CDXUTSlider* clamped = nullptr;
    // The starting value of 500 lies above the range of 5 to 120, so the limits apply on creation
    // as well as in SetValue.
    dialog.AddSlider(2000, 0, 0, 100, 20, 5, 120, 500, false, &clamped);
    EXPECT_EQ(clamped->GetValue(), 120);

    const std::wstring longText(300, L'x');
    dialog.GetStatic(kLabel)->SetText(longText.c_str());
    EXPECT_EQ(std::wstring(dialog.GetStatic(kLabel)->GetText()).size(), CDXUTStatic::kMaxText);

    // The button now spans screen x 400 to 480, wholly outside the dialog that starts at 500. The
    // click at 460 has a negative position within the dialog, which must keep its sign.
    dialog.GetControl(kButton)->SetLocation(-100, 10);
    EXPECT_TRUE(click(dialog, 500 - 40, 120)) << "a control left of its dialog still takes clicks";
}

TEST_F(DialogInput, HotKeysWorkOnPlainKeyDownsOnly)
{
    EXPECT_TRUE(key(dialog, WM_KEYDOWN, 'F'));
    EXPECT_FALSE(key(dialog, WM_KEYUP, 'F'));
    // Windows sends this message for keys pressed together with Alt, which are left to the system.
    EXPECT_FALSE(key(dialog, WM_SYSKEYDOWN, 'F'));
    EXPECT_FALSE(key(dialog, WM_KEYDOWN, 'Q'));
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].event, EVENT_BUTTON_CLICKED);
    // A hidden dialog must let both keys and clicks pass, since another dialog may lie at the same
    // place.
    dialog.SetVisible(false);
    EXPECT_FALSE(key(dialog, WM_KEYDOWN, 'F'));
    EXPECT_FALSE(click(dialog, 540, 120));
}

// Two dialogs offered messages in turn, as the program routes them: the first that handles a
// message keeps it from the next.
class DialogRouting : public ::testing::Test {
protected:
    // The first dialog's button covers (0, 0) to (100, 30), the second one's slider (0, 100) to
    // (200, 124). They do not overlap, so for a plain click the position alone decides.
    DialogRouting()
    {
        first.SetLocation(0, 0);
        first.AddButton(10, L"First", 0, 0, 100, 30);
        second.SetLocation(0, 100);
        second.AddSlider(20, 0, 0, 200, 24, 0, 100, 0);
    }

    // Index of the dialog that handled the message, -1 for none.
    int route(UINT msg, int x, int y)
    {
        const LPARAM point = MAKELPARAM(x, y);
        // The order matters: the second dialog sees a message only if the first returns false. A
        // dialog that claimed too much would cut off the ones behind it.
        if (first.MsgProc(nullptr, msg, 0, point))
            return 0;
        if (second.MsgProc(nullptr, msg, 0, point))
            return 1;
        return -1;
    }

    CDXUTDialog first;
    CDXUTDialog second;
    EventLog firstLog{first};
    EventLog secondLog{second};
};

TEST_F(DialogRouting, ClicksGoToTheDialogUnderTheMouseAndEmptySpaceToNone)
{
    EXPECT_EQ(route(WM_LBUTTONDOWN, 50, 15), 0);
    EXPECT_EQ(route(WM_LBUTTONUP, 50, 15), 0);
    EXPECT_EQ(route(WM_LBUTTONDOWN, 150, 112), 1);
    EXPECT_EQ(route(WM_LBUTTONUP, 150, 112), 1);
    EXPECT_EQ(route(WM_LBUTTONDOWN, 400, 400), -1);
    EXPECT_EQ(route(WM_LBUTTONUP, 400, 400), -1);
    EXPECT_EQ(route(WM_MOUSEMOVE, 50, 15), -1) << "hovering over a button is not handling";
    EXPECT_EQ(firstLog.events.size(), 1u);
    // The press at x 150 is far from the thumb at value 0, so it jumps and raises one event; the
    // release raises the other.
    EXPECT_EQ(secondLog.events.size(), 2u);
}

TEST_F(DialogRouting, ADragKeepsItsSliderWhenTheMouseCrossesAnEarlierDialog)
{
    // Close to the left end, where the thumb sits at value 0. From here on the second dialog holds
    // the mouse.
    ASSERT_EQ(route(WM_LBUTTONDOWN, 4, 112), 1);
    // The first dialog is asked first and has a button at this very point. The drag survives only
    // because that dialog declines both the move and a release whose press it never saw.
    EXPECT_EQ(route(WM_MOUSEMOVE, 60, 15), 1) << "over the first dialog's button, still the drag";
    EXPECT_EQ(route(WM_LBUTTONUP, 60, 15), 1) << "the release reaches the slider, not the button";
    EXPECT_TRUE(firstLog.events.empty());
    // Stops the test if the log is empty, because back() on an empty vector is undefined.
    ASSERT_FALSE(secondLog.events.empty());
    EXPECT_EQ(secondLog.events.back().event, EVENT_SLIDER_VALUE_CHANGED);
    EXPECT_GT(second.GetSlider(20)->GetValue(), 0);
}

}  // namespace
