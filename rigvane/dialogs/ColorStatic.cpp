#include "rigvane/dialogs/ColorStatic.h"

#include "platform/mfc/Dc.h"
#include "platform/mfc/MessageMap.h"

BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CColorStatic::CColorStatic() : m_crBackground(::GetSysColor(COLOR_BTNFACE))
{
  m_brush.CreateSolidBrush(m_crBackground);
}

CColorStatic::~CColorStatic()
{
  m_brush.DeleteObject();
}

void CColorStatic::Redraw()
{
  if (GetSafeHwnd())
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CColorStatic::SetBkColor(COLORREF colour)
{
  m_crBackground = colour;
  m_brush.DeleteObject();
  m_brush.CreateSolidBrush(colour);
  Redraw();
}

void CColorStatic::SetTextColor(COLORREF colour)
{
  m_crText = colour;
  Redraw();
}

HBRUSH CColorStatic::CtlColor(CDC* pDC, UINT)
{
  if (pDC) {
    pDC->SetBkColor(m_crBackground);
    pDC->SetTextColor(m_crText);
  }
  return Brush();
}
