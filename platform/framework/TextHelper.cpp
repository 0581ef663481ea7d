// The text helper: a thin sequencer over the font and sprite of the graphics layer.
#include "framework/TextHelper.h"

CDXUTTextHelper::CDXUTTextHelper(ID3DXFont* font, ID3DXSprite* sprite, int lineHeight)
    : m_pFont(font), m_pSprite(sprite), m_lineHeight(lineHeight)
{
}

void CDXUTTextHelper::Begin()
{
    if (m_pSprite)
        m_pSprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
}

void CDXUTTextHelper::SetInsertionPos(int x, int y)
{
    m_pt = {x, y};
}

void CDXUTTextHelper::SetForegroundColor(D3DCOLOR colour)
{
    m_colour = colour;
}

HRESULT CDXUTTextHelper::DrawTextLine(const WCHAR* text)
{
    // A refused line leaves the insertion point where it was.
    if (!m_pFont || !text)
        return E_INVALIDARG;
    // Only the top left corner matters, since DT_NOCLIP lets the text run past the empty
    // rectangle.
    RECT rc{m_pt.x, m_pt.y, 0, 0};
    m_pFont->DrawTextW(m_pSprite, text, -1, &rc, DT_NOCLIP, m_colour);
    // Moves on whatever the font returned: from y 10 with line height 15, the next line starts at
    // 25.
    m_pt.y += m_lineHeight;
    return S_OK;
}

void CDXUTTextHelper::End()
{
    if (m_pSprite)
        m_pSprite->End();
}
