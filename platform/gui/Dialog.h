// A dialog: a rectangle on the back buffer holding controls by ID. It takes window messages
// (mouse and hot keys) and answers whether it handled them, so the program can offer a
// message to its dialogs in turn and stop at the first that took it; it raises the controls'
// events to its callback for the user's input only; and it draws its controls.
//
// Defaults, as the program relies on them: visible, no caption, transparent background, mouse
// input on, keyboard focus cycling off (hot keys still work), no default control.
#pragma once

#include "gui/Controls.h"

#include <memory>
#include <vector>

class CDXUTDialogResourceManager;

class CDXUTDialog {
public:
    CDXUTDialog();
    ~CDXUTDialog();
    CDXUTDialog(const CDXUTDialog&) = delete;
    CDXUTDialog& operator=(const CDXUTDialog&) = delete;

    // Registers the dialog with the manager, whose device resources it draws with.
    void Init(CDXUTDialogResourceManager* manager, bool registerDialog = true);
    void SetCallback(PCALLBACKDXUTGUIEVENT callback, void* userContext = nullptr);

    // ---- Controls: each Add... fails with E_INVALIDARG for an ID already used here ----------
    HRESULT AddStatic(int ID, LPCWSTR text, int x, int y, int width, int height, bool isDefault = false,
                      CDXUTStatic** created = nullptr);
    HRESULT AddButton(int ID, LPCWSTR text, int x, int y, int width, int height, UINT hotkey = 0,
                      bool isDefault = false, CDXUTButton** created = nullptr);
    HRESULT AddCheckBox(int ID, LPCWSTR text, int x, int y, int width, int height, bool checked = false,
                        UINT hotkey = 0, bool isDefault = false, CDXUTCheckBox** created = nullptr);
    HRESULT AddRadioButton(int ID, UINT buttonGroup, LPCWSTR text, int x, int y, int width, int height,
                           bool checked = false, UINT hotkey = 0, bool isDefault = false,
                           CDXUTRadioButton** created = nullptr);
    HRESULT AddComboBox(int ID, int x, int y, int width, int height, UINT hotkey = 0, bool isDefault = false,
                        CDXUTComboBox** created = nullptr);
    // The value is clamped to the range.
    HRESULT AddSlider(int ID, int x, int y, int width, int height, int minimum = 0, int maximum = 100,
                      int value = 50, bool isDefault = false, CDXUTSlider** created = nullptr);

    // By ID; the typed forms give nullptr for a control of another kind.
    CDXUTControl* GetControl(int ID) const;
    CDXUTStatic* GetStatic(int ID) const;
    CDXUTButton* GetButton(int ID) const;
    CDXUTCheckBox* GetCheckBox(int ID) const;
    CDXUTRadioButton* GetRadioButton(int ID) const;
    CDXUTComboBox* GetComboBox(int ID) const;
    CDXUTSlider* GetSlider(int ID) const;

    // ---- Placement --------------------------------------------------------------------------
    void SetLocation(int x, int y);
    void SetSize(int width, int height);
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool GetVisible() const { return m_bVisible; }

    // ---- Messages, events, drawing ----------------------------------------------------------
    // Mouse messages (points in client pixels) and hot keys; true when the dialog handled it.
    bool MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Delivers an event to the callback when the user caused it; from code, nothing.
    void SendEvent(UINT event, bool triggeredByUser, CDXUTControl* control);
    // Draws every visible control with the manager's shared resources.
    HRESULT OnRender(float elapsedTime);

    void ClearRadioButtonGroup(UINT buttonGroup);
    void RequestFocus(CDXUTControl* control);
    // The focused control, shared by all dialogs (only one control has the focus).
    static void ClearFocus();
    static CDXUTControl* GetFocus();

    // For the resource manager: it is going away.
    void DetachManager() { m_pManager = nullptr; }

private:
    template <class Control, class Configure>
    HRESULT addControl(int ID, int x, int y, int width, int height, Control** created, const Configure& configure);
    bool handleMouse(UINT msg, WPARAM wParam, LPARAM lParam);
    bool handleHotkey(UINT virtualKey);
    CDXUTControl* controlAtPoint(POINT pt) const;
    void updateMouseOver(CDXUTControl* control);
    void drawControls();

    CDXUTDialogResourceManager* m_pManager = nullptr;
    PCALLBACKDXUTGUIEVENT m_pCallbackEvent = nullptr;
    void* m_pCallbackEventUserContext = nullptr;
    std::vector<std::unique_ptr<CDXUTControl>> m_Controls;
    CDXUTControl* m_pControlMouseOver = nullptr;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_bVisible = true;
};
