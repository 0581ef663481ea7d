// The dialog controls: static text, button, check box, radio button, combo box and slider.
// Each is a retained object - ID, kind, rectangle relative to its dialog, value, text - that
// works the mouse and hot-key messages its dialog hands it, raises events for the user's input
// only, and draws itself as a Dear ImGui widget at exactly its rectangle.
//
// Mouse tracking follows the original framework: pressing a control gives it the focus, and
// the dialog offers the focused control every mouse message first, so a slider keeps its drag
// and an open combo list takes its clicks wherever the mouse goes.
#pragma once

#include "framework/WinMessages.h"
#include "gpu/Result.h"
#include "gui/GuiEvents.h"

#include <string>
#include <vector>

class CDXUTDialog;
struct ImVec2;

enum DXUT_CONTROL_TYPE {
    DXUT_CONTROL_BUTTON,
    DXUT_CONTROL_STATIC,
    DXUT_CONTROL_CHECKBOX,
    DXUT_CONTROL_RADIOBUTTON,
    DXUT_CONTROL_COMBOBOX,
    DXUT_CONTROL_SLIDER,
};

class CDXUTControl {
public:
    virtual ~CDXUTControl() = default;
    CDXUTControl(const CDXUTControl&) = delete;
    CDXUTControl& operator=(const CDXUTControl&) = delete;

    int GetID() const { return m_ID; }
    void SetID(int id) { m_ID = id; }
    DXUT_CONTROL_TYPE GetType() const { return m_Type; }
    CDXUTDialog* GetDialog() const { return m_pDialog; }

    // Top-left corner relative to the dialog, and size, in pixels.
    void SetLocation(int x, int y);
    void SetSize(int width, int height);
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    void SetHotkey(UINT virtualKey) { m_nHotkey = virtualKey; }
    UINT GetHotkey() const { return m_nHotkey; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool GetEnabled() const { return m_bEnabled; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool GetVisible() const { return m_bVisible; }

    // pt is relative to the dialog. True when the control took the message.
    virtual bool HandleMouse(UINT msg, POINT pt, WPARAM wParam, LPARAM lParam);
    virtual void OnHotkey() {}
    virtual bool ContainsPoint(POINT pt) const;
    virtual bool CanHaveFocus() const { return false; }
    virtual void OnFocusIn() { m_bHasFocus = true; }
    virtual void OnFocusOut() { m_bHasFocus = false; }
    void SetMouseOver(bool over) { m_bMouseOver = over; }

    // Draws at origin (the dialog's top left on screen) plus the control's location. Called
    // inside the dialog's ImGui window.
    virtual void Render(const ImVec2& origin) = 0;
    // Drawn after every control of the dialog, so it lies on top (an open list).
    virtual void RenderOverlay(const ImVec2&) {}

protected:
    CDXUTControl(CDXUTDialog* dialog, DXUT_CONTROL_TYPE type);
    bool inRect(POINT pt) const;
    // Ends a press of this control: false when there was none. The dialogs have keyboard focus
    // off, so the focus lasts only as long as the press.
    bool endPress();

    DXUT_CONTROL_TYPE m_Type;
    CDXUTDialog* m_pDialog;
    int m_ID = 0;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    UINT m_nHotkey = 0;
    bool m_bEnabled = true;
    bool m_bVisible = true;
    bool m_bMouseOver = false;
    bool m_bHasFocus = false;
    bool m_bPressed = false;
};

// Text only; never takes the mouse.
class CDXUTStatic : public CDXUTControl {
public:
    explicit CDXUTStatic(CDXUTDialog* dialog);
    // Keeps at most kMaxText characters (a longer text is cut).
    HRESULT SetText(LPCWSTR text);
    LPCWSTR GetText() const { return m_strText.c_str(); }
    bool ContainsPoint(POINT) const override { return false; }
    void Render(const ImVec2& origin) override;

    static constexpr std::size_t kMaxText = 259;

protected:
    CDXUTStatic(CDXUTDialog* dialog, DXUT_CONTROL_TYPE type);
    std::string textUtf8() const;
    std::wstring m_strText;
};

// Clicked when the mouse is pressed and released over it, or by its hot key.
class CDXUTButton : public CDXUTStatic {
public:
    explicit CDXUTButton(CDXUTDialog* dialog);
    bool HandleMouse(UINT msg, POINT pt, WPARAM wParam, LPARAM lParam) override;
    void OnHotkey() override;
    bool ContainsPoint(POINT pt) const override { return inRect(pt); }
    bool CanHaveFocus() const override { return m_bVisible && m_bEnabled; }
    void Render(const ImVec2& origin) override;

protected:
    CDXUTButton(CDXUTDialog* dialog, DXUT_CONTROL_TYPE type);
    // A press released over the control; what a click means is the kind's.
    virtual void onClick();
};

class CDXUTCheckBox : public CDXUTButton {
public:
    explicit CDXUTCheckBox(CDXUTDialog* dialog);
    bool GetChecked() const { return m_bChecked; }
    // From code: no event.
    void SetChecked(bool checked) { m_bChecked = checked; }
    void Render(const ImVec2& origin) override;

protected:
    CDXUTCheckBox(CDXUTDialog* dialog, DXUT_CONTROL_TYPE type);
    void onClick() override;
    bool m_bChecked = false;
};

// Checking one unchecks the others of its button group in the same dialog.
class CDXUTRadioButton : public CDXUTCheckBox {
public:
    explicit CDXUTRadioButton(CDXUTDialog* dialog);
    UINT GetButtonGroup() const { return m_nButtonGroup; }
    void SetButtonGroup(UINT group) { m_nButtonGroup = group; }
    // From code: no event. Checking clears the group first unless clearGroup is false.
    void SetChecked(bool checked, bool clearGroup = true);
    void Render(const ImVec2& origin) override;

protected:
    void onClick() override;
    UINT m_nButtonGroup = 0;
};

struct DXUTComboBoxItem {
    std::wstring strText;
    void* pData;
};

// A closed box showing the selection; pressed, it opens a list of drop-height pixels below it,
// scrolled by its bar or the wheel when the items do not fit.
class CDXUTComboBox : public CDXUTButton {
public:
    explicit CDXUTComboBox(CDXUTDialog* dialog);

    // The first item added becomes the selection. No event.
    HRESULT AddItem(LPCWSTR text, void* data);
    void RemoveAllItems();
    UINT GetNumItems() const { return static_cast<UINT>(m_Items.size()); }
    DXUTComboBoxItem* GetItem(UINT index);
    // nullptr / -1 when nothing is selected.
    DXUTComboBoxItem* GetSelectedItem();
    void* GetSelectedData();
    int GetSelectedIndex() const { return m_iSelected; }
    // From code: no event.
    HRESULT SetSelectedByIndex(UINT index);
    HRESULT SetSelectedByData(void* data);
    void SetDropHeight(UINT height) { m_nDropHeight = height; }
    bool IsOpened() const { return m_bOpened; }

    bool HandleMouse(UINT msg, POINT pt, WPARAM wParam, LPARAM lParam) override;
    // Selects the next item (after the last, the first) while the list is closed.
    void OnHotkey() override;
    void OnFocusOut() override;
    void Render(const ImVec2& origin) override;
    void RenderOverlay(const ImVec2& origin) override;

    static constexpr int kRowHeight = 18;
    static constexpr int kScrollBarWidth = 14;

private:
    int visibleRows() const;
    bool needsScrollBar() const;
    bool inList(POINT pt) const;
    bool inScrollBar(POINT pt) const;
    int rowAt(POINT pt) const;
    void scrollBy(int rows);
    void open();
    void close();
    void selectFromUser(int index);
    bool handlePress(POINT pt);

    std::vector<DXUTComboBoxItem> m_Items;
    int m_iSelected = -1;
    int m_iFocused = -1;
    int m_iScroll = 0;
    UINT m_nDropHeight = 100;
    bool m_bOpened = false;
};

// An integer on a track. A drag raises an event at every change of value and one more when the
// button is released; a press off the thumb jumps the value there first.
class CDXUTSlider : public CDXUTControl {
public:
    explicit CDXUTSlider(CDXUTDialog* dialog);

    // From code: clamped to the range, no event.
    void SetValue(int value);
    int GetValue() const { return m_nValue; }
    void SetRange(int minimum, int maximum);
    void GetRange(int& minimum, int& maximum) const;

    // Horizontal centre of the thumb for the current value, relative to the dialog.
    int ThumbCenterX() const;

    bool HandleMouse(UINT msg, POINT pt, WPARAM wParam, LPARAM lParam) override;
    bool ContainsPoint(POINT pt) const override { return inRect(pt); }
    bool CanHaveFocus() const override { return m_bVisible && m_bEnabled; }
    void Render(const ImVec2& origin) override;

private:
    // The track's geometry matches the ImGui slider it is drawn as, so the thumb is where it
    // shows.
    float grabSize() const;
    float usableStart() const;
    float usableLength() const;
    float thumbCenter() const;
    int valueAt(float x) const;
    void setValueFromUser(int value);

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 50;
    float m_dragOffset = 0.0f;
};
