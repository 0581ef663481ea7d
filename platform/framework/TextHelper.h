// Lines of text at an insertion point that moves down by one line height per line: what the
// program's overlay (frame rate, device, patient angles) is drawn with.
#pragma once

#include "gpu/D3DX.h"
#include "gpu/Font.h"

class CDXUTTextHelper {
public:
    // font and sprite are borrowed; either may be nullptr (no font: nothing is drawn).
    CDXUTTextHelper(ID3DXFont* font, ID3DXSprite* sprite, int lineHeight = 15);

    // Opens a sprite batch with alpha blending, sorted by texture.
    void Begin();
    void SetInsertionPos(int x, int y);
    void SetForegroundColor(D3DCOLOR colour);
    // Draws one line unclipped at the insertion point, then moves the point down one line.
    // E_INVALIDARG without a font.
    HRESULT DrawTextLine(const WCHAR* text);
    void End();

private:
    ID3DXFont* m_pFont;
    ID3DXSprite* m_pSprite;
    int m_lineHeight;
    POINT m_pt{0, 0};
    D3DCOLOR m_colour = D3DCOLOR_ARGB(255, 255, 255, 255);
};
