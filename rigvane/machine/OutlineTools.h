// The pen and brushes of one machine drawing: a 1-pixel pen in the complementary colour of the
// view's background is selected while the drawing runs, brushes are selected as it goes, and the
// context's own pen and brush are put back when the tools go.
#pragma once

#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "zentha/DrawingHelpers.h"

namespace machine_drawing {

class OutlineTools {
public:
  OutlineTools(CDC* dc, COLORREF background) : m_dc(dc), m_colour(_complementarycolor(background))
  {
    m_pen.CreatePen(PS_SOLID, 1, m_colour);
    m_oldPen = m_dc->SelectObject(&m_pen);
  }
  ~OutlineTools()
  {
    m_dc->SelectObject(m_oldPen);
    if (m_oldBrush)
      m_dc->SelectObject(m_oldBrush);
  }
  OutlineTools(const OutlineTools&) = delete;
  OutlineTools& operator=(const OutlineTools&) = delete;

  // Selects `brush` (nothing for none); the first one's predecessor is put back at the end.
  void Brush(CBrush* brush)
  {
    if (!brush)
      return;
    CBrush* previous = m_dc->SelectObject(brush);
    if (!m_oldBrush)
      m_oldBrush = previous;
  }
  void Pen(CPen& pen) { m_dc->SelectObject(&pen); }
  void OutlinePen() { m_dc->SelectObject(&m_pen); }
  COLORREF Colour() const { return m_colour; }

private:
  CDC* m_dc;
  COLORREF m_colour;
  CPen m_pen;
  CPen* m_oldPen = nullptr;
  CBrush* m_oldBrush = nullptr;
};

} // namespace machine_drawing
