#include "pemrin/PrintTitleBlock.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/PemrinStrings.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/Afx.h"

#include <cmath>
#include <cstdlib>

namespace {

// Height of the title strip, and of one of its four text rows.
constexpr int kTitleHeight = 236;
constexpr int kRowHeight = 59;

} // namespace

CPrintTitleBlock::CPrintTitleBlock(CDC* dc) : m_dc(dc)
{
  ComputeRects();
}

void CPrintTitleBlock::SetMargins(unsigned short all)
{
  SetMargins(all, all, all, all);
}

void CPrintTitleBlock::SetMargins(unsigned short left, unsigned short right, unsigned short top,
                                  unsigned short bottom)
{
  m_leftMargin = left;
  m_rightMargin = right;
  m_topMargin = -static_cast<int>(top);
  m_bottomMargin = -static_cast<int>(bottom);
  ComputeRects();
}

double CPrintTitleBlock::GetLeftMargin() const
{
  return std::abs(m_leftMargin);
}

double CPrintTitleBlock::GetRightMargin() const
{
  return std::abs(m_rightMargin);
}

double CPrintTitleBlock::GetTopMargin() const
{
  return std::abs(m_topMargin);
}

double CPrintTitleBlock::GetBottomMargin() const
{
  return std::abs(m_bottomMargin);
}

void CPrintTitleBlock::SetStrings(const wchar_t* firstLine, const wchar_t* secondLine,
                                  const wchar_t* projectName, const wchar_t* filePath)
{
  if (firstLine)
    m_firstLine = firstLine;
  if (secondLine)
    m_secondLine = secondLine;
  if (projectName)
    m_projectName = projectName;
  if (filePath)
    m_filePath = filePath;
}

void CPrintTitleBlock::SetCommentString(const wchar_t* comment)
{
  m_comment = comment ? comment : L"";
}

void CPrintTitleBlock::SetFontSize(unsigned short points)
{
  m_fontSize = static_cast<unsigned short>(points * 10);
}

void CPrintTitleBlock::SetCurrentPageNum(unsigned short page, int pageOfPage)
{
  m_currentPage = page;
  m_pageOfPage = pageOfPage;
}

void CPrintTitleBlock::SetNorthArrow(int flag, double angle)
{
  m_northArrow = flag;
  m_northAngle = angle;
}

void CPrintTitleBlock::SetHScaleBar(const wchar_t* label, unsigned short length)
{
  m_hScaleLabel = label ? label : L"";
  m_hScaleLength = length;
}

void CPrintTitleBlock::SetVScaleBar(const wchar_t* label, unsigned short length)
{
  m_vScaleLabel = label ? label : L"";
  m_vScaleLength = length;
}

void CPrintTitleBlock::ComputeRects()
{
  if (!m_dc)
    return;
  const int pageWidth = m_dc->GetDeviceCaps(HORZSIZE) * 10;
  const int pageHeight = m_dc->GetDeviceCaps(VERTSIZE) * 10;
  const int right = pageWidth - m_rightMargin;
  const int floor = -pageHeight - m_bottomMargin;
  m_mapRect = CRect(m_leftMargin, m_topMargin, right, floor + kTitleHeight);
  m_titleRect = CRect(m_leftMargin, floor + kTitleHeight, right, floor);
}

SYSTEMTIME CPrintTitleBlock::PrintTime() const
{
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return now;
}

CString CPrintTitleBlock::DateText(const SYSTEMTIME& time) const
{
  CString text;
  switch (m_dateType) {
  case titleblock_LongDate: {
    wchar_t buffer[128] = {};
    CQuantityUnits::Instance()->FormatSystemTime(time, buffer, 128);
    text.Format(PemrinString(10054), buffer);
    break;
  }
  case titleblock_MonthDayYear:
    text.Format(L"%02d/%02d/%02d", time.wMonth, time.wDay, time.wYear);
    break;
  case titleblock_MonthDayYearTime:
    text.Format(L"%02d/%02d/%02d, %02d:%02d:%02d", time.wMonth, time.wDay, time.wYear, time.wHour,
                time.wMinute, time.wSecond);
    break;
  }
  return text;
}

void CPrintTitleBlock::NorthArrowOutline(POINT centre, double angle, POINT out[7])
{
  const int stem = static_cast<int>(std::sqrt(2592.0));
  const POINT shape[7] = {{0, -54}, {34, -20}, {18, -20}, {18, stem}, {-18, stem}, {-18, -20}, {-34, -20}};
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (int i = 0; i < 7; ++i) {
    const int x = shape[i].x;
    const int y = shape[i].y;
    if (angle == 0.0)
      out[i] = POINT{centre.x + x, centre.y - y};
    else
      out[i] = POINT{centre.x + static_cast<int>(c * x - s * y), centre.y - static_cast<int>(s * x + c * y)};
  }
}

void CPrintTitleBlock::PrintTitleBlock(int)
{
  if (!m_dc)
    return;
  CDC& dc = *m_dc;
  CFont font;
  font.CreatePointFont(m_fontSize, _V21DefaultFont(), &dc);
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CFont* oldFont = dc.SelectObject(&font);
  CPen* oldPen = dc.SelectObject(&pen);
  const int oldMapMode = dc.SetMapMode(MM_LOMETRIC);
  dc.SetBkColor(RGB(255, 255, 255));

  const int L = m_mapRect.left;
  const int W = m_mapRect.Width();
  const int T = m_titleRect.top;
  const int B = T - kTitleHeight;
  CRect row1(L, T, L + W / 2, T - kRowHeight);
  CRect row2(L, T - kRowHeight, L + W / 2, T - 2 * kRowHeight);
  CRect row3(L, T - 2 * kRowHeight, L + W / 2, T - 3 * kRowHeight);
  CRect row4(L, T - 3 * kRowHeight, L + W / 2, B);
  CRect commentBox(L + W / 2, T, L + W, T - 3 * kRowHeight);
  CRect dateBox(L + W / 2, T - 3 * kRowHeight, L + W, B);

  const CString date = DateText(PrintTime());
  CString project;
  if (!m_projectName.IsEmpty())
    project.Format(PemrinString(10055), m_projectName.GetString());
  CString pageText;
  CString separator;
  if (m_pageOfPage) {
    pageText.Format(PemrinString(10116), static_cast<int>(m_currentPage), static_cast<int>(m_pageCount));
    separator = L", ";
  }
  const CString bottomRight = date + separator + pageText;

  CRect measure(0, 0, 0, 0);
  dc.DrawText(bottomRight, &measure, DT_CALCRECT | DT_SINGLELINE);
  const int v = std::abs(measure.Width()) + 20;
  row4.right = L + W - v;
  dateBox = CRect(L + W - v, row4.top, L + W - 10, row4.bottom);

  for (CRect* row : {&row1, &row2, &row3, &row4})
    row->InflateRect(-23, -23);
  commentBox.InflateRect(0, 11);
  dateBox.InflateRect(0, -23);

  constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  if (!m_firstLine.IsEmpty())
    dc.DrawText(m_firstLine, &row1, kLine);
  dc.DrawText(m_secondLine, &row2, kLine);
  if (!project.IsEmpty())
    dc.DrawText(project, &row3, kLine);
  dc.DrawText(m_filePath, &row4, kLine | DT_PATH_ELLIPSIS);
  dc.DrawText(PemrinString(10025) + m_comment, &commentBox, DT_WORDBREAK | DT_LEFT);
  dc.DrawText(bottomRight, &dateBox, DT_SINGLELINE | DT_VCENTER);

  if (m_northArrow) {
    const POINT centre{L + W - 84, T - 84};
    dc.Ellipse(L + W - 148, T - 20, L + W - 20, T - 148);
    CRect label(L + W - 148, T - 148, L + W - 20, T - 212);
    dc.DrawText(PemrinString(10088), &label, DT_CENTER | DT_NOCLIP);
    NorthArrowOutline(centre, m_northAngle, m_arrow);
    dc.Polygon(m_arrow, 7);
  }

  const int Y = m_topMargin;
  if (m_hScaleLength != 0) {
    const unsigned short x0 = static_cast<unsigned short>(m_leftMargin + 30);
    const unsigned short x1 = static_cast<unsigned short>(x0 + m_hScaleLength);
    dc.MoveTo(x0, Y - 70);
    dc.LineTo(x0, Y - 100);
    dc.MoveTo(x1, Y - 70);
    dc.LineTo(x1, Y - 100);
    dc.MoveTo(x0, Y - 85);
    dc.LineTo(x1, Y - 85);
    CRect label(x0, Y - 110, x1, Y - 130);
    dc.DrawText(m_hScaleLabel, &label, DT_CENTER | DT_NOCLIP);
  }
  if (m_vScaleLength != 0) {
    const int y0 = Y - 180;
    const int y1 = y0 - m_vScaleLength;
    dc.MoveTo(m_leftMargin + 30, y0);
    dc.LineTo(m_leftMargin + 60, y0);
    dc.MoveTo(m_leftMargin + 30, y1);
    dc.LineTo(m_leftMargin + 60, y1);
    dc.MoveTo(m_leftMargin + 45, y0);
    dc.LineTo(m_leftMargin + 45, y1);
    const int middle = (y0 + y1) / 2;
    CRect label(m_leftMargin + 80, middle + 10, m_leftMargin + 100 + m_vScaleLabel.GetLength(), middle - 10);
    dc.DrawText(m_vScaleLabel, &label, DT_CENTER | DT_NOCLIP);
  }

  // The frames are outlines: a filled rectangle would cover the map and the texts just drawn.
  CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
  dc.Rectangle(m_leftMargin, m_topMargin, m_mapRect.right, B);
  dc.Rectangle(L, T, m_mapRect.right, B);
  dc.SelectObject(oldBrush);

  dc.SetMapMode(oldMapMode);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldFont);
  pen.DeleteObject();
  font.DeleteObject();
}
