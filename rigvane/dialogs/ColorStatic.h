// CColorStatic: a static text control painted in a background colour and a text colour of its
// own (the button face and black until set). It holds one solid brush in the background colour.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/GdiObject.h"

class CColorStatic : public CStatic {
public:
  CColorStatic();
  ~CColorStatic() override;

  // Stores the colour, replaces the brush with one in it and redraws at once.
  void SetBkColor(COLORREF colour);
  void SetTextColor(COLORREF colour);

  COLORREF BkColor() const { return m_crBackground; }
  COLORREF TextColor() const { return m_crText; }
  HBRUSH Brush() const { return static_cast<HBRUSH>(m_brush.GetSafeHandle()); }

  // The reflected colour message: the colours into the device context, the brush back.
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

protected:
  DECLARE_MESSAGE_MAP()

private:
  void Redraw();

  CBrush m_brush;
  COLORREF m_crBackground;
  COLORREF m_crText = 0;
};
