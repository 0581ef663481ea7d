// The combo box: a closed box showing the selected item, and below it, while open, a list of
// drop-height pixels with a scroll bar when the items do not fit. Choosing an item - even the
// one already selected - raises the selection event; so does the hot key, which steps to the
// next item while the list is closed.
#include "gui/Controls.h"

#include "gui/Dialog.h"
#include "gui/WidgetFrame.h"
#include "os/Os.h"

#include <imgui.h>

#include <algorithm>

namespace {

// The longest item text in wchar_t units; AddItem cuts longer texts to this length without
// reporting an error.
constexpr std::size_t kMaxItemText = 255;

}  // namespace

CDXUTComboBox::CDXUTComboBox(CDXUTDialog* dialog) : CDXUTButton(dialog, DXUT_CONTROL_COMBOBOX) {}

// ---- Items -----------------------------------------------------------------------------------

HRESULT CDXUTComboBox::AddItem(LPCWSTR text, void* data)
{
    if (!text)
        return E_INVALIDARG;
    std::wstring itemText(text);
    if (itemText.size() > kMaxItemText)
        itemText.resize(kMaxItemText);
    m_Items.push_back({std::move(itemText), data});
    // The first item becomes the selection at once, without an event, so a filled list has
    // something to show.
    if (m_Items.size() == 1)
        m_iSelected = m_iFocused = 0;
    return S_OK;
}

void CDXUTComboBox::RemoveAllItems()
{
    m_Items.clear();
    // The indices have to go with the items, because GetSelectedItem checks only for a negative
    // index and would otherwise reach into an empty list.
    m_iSelected = m_iFocused = -1;
    m_iScroll = 0;
}

DXUTComboBoxItem* CDXUTComboBox::GetItem(UINT index)
{
    // The pointer leads into m_Items, so it should not be kept across AddItem or RemoveAllItems.
    return index < m_Items.size() ? &m_Items[index] : nullptr;
}

DXUTComboBoxItem* CDXUTComboBox::GetSelectedItem()
{
    return m_iSelected < 0 ? nullptr : &m_Items[static_cast<std::size_t>(m_iSelected)];
}

void* CDXUTComboBox::GetSelectedData()
{
    const DXUTComboBoxItem* item = GetSelectedItem();
    // Null can mean either that nothing is selected or that the selected item was added with null
    // data.
    return item ? item->pData : nullptr;
}

HRESULT CDXUTComboBox::SetSelectedByIndex(UINT index)
{
    if (index >= m_Items.size())
        return E_INVALIDARG;
    // Selecting from code raises no event, unlike selectFromUser. An index out of range leaves the
    // old selection in place.
    m_iSelected = m_iFocused = static_cast<int>(index);
    return S_OK;
}

HRESULT CDXUTComboBox::SetSelectedByData(void* data)
{
    // The first match wins when several items carry the same data. Null is compared like any other
    // value.
    for (std::size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i].pData == data)
            return SetSelectedByIndex(static_cast<UINT>(i));
    return E_FAIL;
}

// ---- The list's geometry (dialog-relative) ---------------------------------------------------

int CDXUTComboBox::visibleRows() const
{
    // Only whole rows count: a drop height of 90 with rows of 20 would give 4. The minimum of 1
    // keeps a very low list usable.
    return std::max(1, static_cast<int>(m_nDropHeight) / kRowHeight);
}

bool CDXUTComboBox::needsScrollBar() const
{
    return static_cast<int>(m_Items.size()) > visibleRows();
}

bool CDXUTComboBox::inList(POINT pt) const
{
    const int top = m_y + m_height;
    // The left and top edges belong to the list, the right and bottom edges do not. The list
    // starts directly below the box.
    return pt.x >= m_x && pt.x < m_x + m_width && pt.y >= top && pt.y < top + static_cast<int>(m_nDropHeight);
}

bool CDXUTComboBox::inScrollBar(POINT pt) const
{
    return needsScrollBar() && inList(pt) && pt.x >= m_x + m_width - kScrollBarWidth;
}

int CDXUTComboBox::rowAt(POINT pt) const
{
    if (!inList(pt) || inScrollBar(pt))
        return -1;
    const int row = (pt.y - (m_y + m_height)) / kRowHeight;
    const int index = m_iScroll + row;
    // The strip left under the last whole row belongs to no item. With rows of 20 in a height of
    // 90, an offset of 85 gives row 4, which is refused because only rows 0 to 3 are visible.
    return row < visibleRows() && index < static_cast<int>(m_Items.size()) ? index : -1;
}

void CDXUTComboBox::scrollBy(int rows)
{
    // The last item may rise no higher than the bottom row: 10 items with 4 visible rows scroll to
    // 6 at most. A list that fits stays at 0.
    const int maxScroll = std::max(0, static_cast<int>(m_Items.size()) - visibleRows());
    m_iScroll = std::clamp(m_iScroll + rows, 0, maxScroll);
}

// ---- Opening, closing, choosing --------------------------------------------------------------

void CDXUTComboBox::open()
{
    m_bOpened = true;
    m_iFocused = m_iSelected;
    // Show the selection: scroll it to the top row if it is out of view.
    if (m_iSelected >= 0 && (m_iSelected < m_iScroll || m_iSelected >= m_iScroll + visibleRows())) {
        // Scrolling from 0 by the selected index puts that item in the top row, unless the limit
        // stops it earlier. With 10 items, 4 rows and item 8 selected, the list stops at 6 and the
        // item appears in the third row.
        m_iScroll = 0;
        scrollBy(m_iSelected);
    }
}

void CDXUTComboBox::close()
{
    m_bOpened = false;
    // Hovering moves m_iFocused alone, so closing without a choice returns the highlight to the
    // selection.
    m_iFocused = m_iSelected;
}

void CDXUTComboBox::selectFromUser(int index)
{
    // Both indices are set before the event is sent, so a handler already sees the new choice.
    m_iSelected = m_iFocused = index;
    m_pDialog->SendEvent(EVENT_COMBOBOX_SELECTION_CHANGED, true, this);
}

bool CDXUTComboBox::handlePress(POINT pt)
{
    if (inRect(pt)) {
        m_bPressed = true;
        m_pDialog->RequestFocus(this);
        // A press on the box toggles the list.
        if (m_bOpened)
            close();
        else
            open();
        return true;
    }
    if (m_bOpened && inList(pt)) {
        // The press is the list's, and so is its release.
        m_bPressed = true;
        if (inScrollBar(pt)) {
            // The scroll bar has no dragging: a press in its upper half moves the list up one row,
            // and one in its lower half moves it down one row.
            const int middle = m_y + m_height + static_cast<int>(m_nDropHeight) / 2;
            scrollBy(pt.y < middle ? -1 : 1);
            return true;
        }
        if (const int index = rowAt(pt); index >= 0) {
            // The list closes first, because close resets m_iFocused to the old selection. The
            // handler of the event then also finds the list closed.
            close();
            selectFromUser(index);
        }
        // A press in the list that hits no item is still consumed, and the list stays open.
        return true;
    }
    // A press anywhere else closes the list and goes on to whatever lies there.
    if (m_bOpened)
        close();
    return false;
}

bool CDXUTComboBox::HandleMouse(UINT msg, POINT pt, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_MOUSEMOVE:
        if (!m_bOpened || !inList(pt))
            return false;
        // Over the scroll bar or the empty part of the list, the last highlighted row keeps its
        // highlight.
        if (const int index = rowAt(pt); index >= 0)
            m_iFocused = index;
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return handlePress(pt);
    case WM_LBUTTONUP:
        // A release is claimed only if the press was this control's. Nothing is chosen here, as
        // the press has already done that.
        if (!m_bPressed)
            return false;
        m_bPressed = false;
        return true;
    case WM_MOUSEWHEEL:
        if (!m_bOpened)
            return false;
        // Turning the wheel away from the user gives a positive delta and must lower the scroll
        // position, hence the minus sign. A delta of 240 is two notches and scrolls by -2. While
        // the list is open, the pointer's position does not matter.
        scrollBy(-GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return true;
    default:
        return false;
    }
}

void CDXUTComboBox::OnHotkey()
{
    if (m_bOpened || m_iSelected < 0 || m_Items.empty())
        return;
    // The step wraps from the last item to the first: with 3 items and index 2 selected, (2 + 1) %
    // 3 gives 0. A single item selects itself again and still raises the event.
    selectFromUser((m_iSelected + 1) % static_cast<int>(m_Items.size()));
}

void CDXUTComboBox::OnFocusOut()
{
    CDXUTButton::OnFocusOut();
    close();
}

// ---- Drawing ---------------------------------------------------------------------------------

void CDXUTComboBox::Render(const ImVec2& origin)
{
    const DXUTComboBoxItem* selected = GetSelectedItem();
    // With nothing selected the box is drawn with an empty text.
    const std::string preview = selected ? ToUtf8(selected->strText) : std::string();
    kxgui::WidgetFrame frame(kxgui::ScreenPoint(origin, m_x, m_y), static_cast<float>(m_width),
                             static_cast<float>(m_height));
    ImGui::PushID(m_ID);
    // No input reaches ImGui, so its own popup never opens; the list is drawn below instead.
    if (ImGui::BeginCombo("##combo", preview.c_str()))
        ImGui::EndCombo();
    ImGui::PopID();
}

void CDXUTComboBox::RenderOverlay(const ImVec2& origin)
{
    // The list is drawn straight into the window's draw list, using the same row height, scroll
    // position and bar width as rowAt and inScrollBar. Changing the layout here means changing
    // those hit tests too.
    if (!m_bOpened)
        return;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const int top = m_y + m_height;
    const ImVec2 listTopLeft = kxgui::ScreenPoint(origin, m_x, top);
    const ImVec2 listBottomRight = kxgui::ScreenPoint(origin, m_x + m_width, top + static_cast<int>(m_nDropHeight));
    drawList->AddRectFilled(listTopLeft, listBottomRight, ImGui::GetColorU32(ImGuiCol_PopupBg));
    drawList->AddRect(listTopLeft, listBottomRight, ImGui::GetColorU32(ImGuiCol_Border));

    // Rows end where the scroll bar begins, so neither highlight nor text runs beneath it.
    const int rowRight = m_x + m_width - (needsScrollBar() ? kScrollBarWidth : 0);
    for (int row = 0; row < visibleRows(); ++row) {
        const int index = m_iScroll + row;
        if (index >= static_cast<int>(m_Items.size()))
            break;
        const ImVec2 rowTopLeft = kxgui::ScreenPoint(origin, m_x, top + row * kRowHeight);
        const ImVec2 rowBottomRight = kxgui::ScreenPoint(origin, rowRight, top + (row + 1) * kRowHeight);
        // When a row is both hovered and selected, the hover colour wins.
        if (index == m_iFocused || index == m_iSelected)
            drawList->AddRectFilled(rowTopLeft, rowBottomRight,
                                    ImGui::GetColorU32(index == m_iFocused ? ImGuiCol_HeaderHovered : ImGuiCol_Header));
        // Half of the spare height goes above the text: a 13-pixel font in a row of 20 starts 3.5
        // pixels down.
        const float textY = rowTopLeft.y + (static_cast<float>(kRowHeight) - ImGui::GetFontSize()) * 0.5f;
        // Long texts are cut off at the row's edge. Passing true intersects this rectangle with
        // the current clip area, and each push needs the pop below.
        drawList->PushClipRect(rowTopLeft, rowBottomRight, true);
        drawList->AddText(ImVec2(rowTopLeft.x + 4.0f, textY), ImGui::GetColorU32(ImGuiCol_Text),
                          ToUtf8(m_Items[static_cast<std::size_t>(index)].strText).c_str());
        drawList->PopClipRect();
    }
    if (!needsScrollBar())
        return;
    const float barLeft = listBottomRight.x - static_cast<float>(kScrollBarWidth);
    drawList->AddRectFilled(ImVec2(barLeft, listTopLeft.y), listBottomRight, ImGui::GetColorU32(ImGuiCol_ScrollbarBg));
    const float length = listBottomRight.y - listTopLeft.y;
    const float items = static_cast<float>(m_Items.size());
    // The thumb covers the visible share of the items. With 10 items, 4 rows and scroll position
    // 6, it runs from 60% to 100% of the bar and so touches the bottom. The division is sound
    // because a scroll bar is needed only when there are more items than visible rows.
    const float thumbTop = listTopLeft.y + length * static_cast<float>(m_iScroll) / items;
    const float thumbBottom = thumbTop + length * static_cast<float>(visibleRows()) / items;
    drawList->AddRectFilled(ImVec2(barLeft + 2.0f, thumbTop), ImVec2(listBottomRight.x - 2.0f, thumbBottom),
                            ImGui::GetColorU32(ImGuiCol_ScrollbarGrab));
}
