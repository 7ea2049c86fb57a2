// What the compactor family's drawings share: the pen and brush a drawing starts from, put back
// when it ends.
#pragma once

#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"

namespace compactor_drawing_tools {

class KeepTools {
public:
  explicit KeepTools(CDC* dc) : m_dc(dc), m_pen(dc->GetCurrentPen()), m_brush(dc->GetCurrentBrush()) {}
  ~KeepTools()
  {
    m_dc->SelectObject(m_pen);
    m_dc->SelectObject(m_brush);
  }
  KeepTools(const KeepTools&) = delete;
  KeepTools& operator=(const KeepTools&) = delete;

private:
  CDC* m_dc;
  CPen* m_pen;
  CBrush* m_brush;
};

} // namespace compactor_drawing_tools
