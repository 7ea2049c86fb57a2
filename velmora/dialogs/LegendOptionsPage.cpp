/*
 * Paints a colour legend from a stored copy of the interval edit's value. A changed interval is
 * copied first, then the page is invalidated and the sheet told, so the next paint shows the new
 * value.
 */
#include "velmora/dialogs/LegendOptionsPage.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/StringManager.h"
#include "zentha/GeoTypes.h"

BEGIN_MESSAGE_MAP(CLegendOptionsPage, CPropertyPage)
ON_WM_PAINT()
END_MESSAGE_MAP()

CLegendOptionsPage::CLegendOptionsPage(UINT templateId, int legendArea, CQuantityUnits* units)
    : CPropertyPage(templateId), m_units(units ? units : CQuantityUnits::Instance()), m_legendArea(legendArea)
{
}

CLegendOptionsPage::~CLegendOptionsPage() = default;

void CLegendOptionsPage::TakeLegendInterval()
{
  m_legendInterval = LegendEdit().m_value;
}

void CLegendOptionsPage::OnChanged()
{
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_USER + 1, 0, 0);
}

void CLegendOptionsPage::OnIntervalChanged()
{
  TakeLegendInterval();
  Invalidate(FALSE);
  OnChanged();
}

void CLegendOptionsPage::OnPaint()
{
  // Constructed before the early return, because it validates the update region; without it
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  CWnd* area = GetDlgItem(m_legendArea);
  if (!area)
    return;
  CRect r;
  area->GetWindowRect(&r);
  ScreenToClient(&r);
  if (CFont* font = GetFont())
    dc.SelectObject(font);
  // An unset interval goes to the labels as 0, so they never receive GEO_UNSET.
  const double interval = m_legendInterval == GEO_UNSET ? 0.0 : m_legendInterval;
  velmora::dialogs::PaintLegend(dc, r, LegendLabels(interval));
}

bool CLegendOptionsPage::Refuse(UINT text, CWnd& control)
{
  AfxMessageBox(velmora::ResourceString(text), MB_OK | MB_ICONSTOP);
  control.SetFocus();
  return false;
}
