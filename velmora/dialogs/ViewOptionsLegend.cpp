/*
 * Turns an interval into nine legend texts and paints them over nine coloured bands. The colours
 * and both label lists share one order, index 0 at the top, and PaintLegend pairs them by index,
 * so reordering one means reordering the others. Values are formatted through the application's
 * units, so the intervals passed in are plain numbers.
 */
#include "velmora/dialogs/ViewOptionsLegend.h"

#include "pemrin/QuantityUnits.h"

#include <cmath>

namespace velmora::dialogs {

namespace {

CString LegendValue(double value, const CQuantityUnits& units)
{
  wchar_t text[64] = {};
  units.FormatVDistance(value, 2, text, 64);
  return text;
}

} // namespace

const std::array<COLORREF, kLegendBands>& LegendBandColours()
{
  static const std::array<COLORREF, kLegendBands> colours = {
      RGB(175, 0, 0), RGB(255, 0, 0),   RGB(255, 143, 0), RGB(255, 255, 0), RGB(0, 255, 0),
      RGB(0, 255, 255), RGB(0, 143, 255), RGB(0, 0, 255),   RGB(0, 0, 175)};
  return colours;
}

std::array<CString, kLegendBands> CutFillLegendLabels(double interval, const CQuantityUnits& units)
{
  // Both sides carry positive values and the word tells them apart: an interval of 0.5 gives 2,
  // 1.5, 1, 0.5, 0, 0.5, 1, 1.5, 2.
  std::array<CString, kLegendBands> labels;
  labels[0].Format(L">= %s %s", LegendValue(4 * interval, units).GetString(), L"Cut");
  for (int k = 1; k <= 3; ++k)
    labels[k].Format(L"%s %s", LegendValue((4 - k) * interval, units).GetString(), L"Cut");
  labels[4].Format(L"%s", LegendValue(0.0, units).GetString());
  for (int k = 5; k <= 7; ++k)
    labels[k].Format(L"%s %s", LegendValue((k - 4) * interval, units).GetString(), L"Fill");
  labels[8].Format(L"<= %s %s", LegendValue(4 * interval, units).GetString(), L"Fill");
  return labels;
}

double PlanLegendTop(double interval, double middle)
{
  // The negated test also catches a NaN interval; zero would otherwise reach the division below.
  if (!(interval > 0) || !std::isfinite(interval) || !std::isfinite(middle))
    return 0.0;
  // Interval 5 and middle 103 give 123 / 5 = 24.6, cut to 24: the top is 120, the centre band 100
  // and the last 80.
  const double t = std::trunc((4 * interval + middle) / interval);
  return t * interval;
}

std::array<CString, kLegendBands> PlanLegendLabels(double interval, double middle, const CQuantityUnits& units)
{
  const double b = PlanLegendTop(interval, middle);
  std::array<CString, kLegendBands> labels;
  labels[0].Format(L">= %s", LegendValue(b, units).GetString());
  for (int k = 1; k <= 7; ++k)
    labels[k] = LegendValue(b - k * interval, units);
  labels[8].Format(L"<= %s", LegendValue(b - 8 * interval, units).GetString());
  return labels;
}

void PaintLegend(CDC& dc, const CRect& area, const std::array<CString, kLegendBands>& labels)
{
  const int band = area.Height() / kLegendBands;
  if (band <= 0)
    return;
  // The bands are drawn into an off-screen picture first and copied over in one piece.
  CDC memory;
  CBitmap picture;
  const bool offScreen = memory.CreateCompatibleDC(&dc) &&
                         picture.CreateCompatibleBitmap(&dc, area.Width(), area.Height());
  CBitmap* previous = offScreen ? memory.SelectObject(&picture) : nullptr;
  CDC& target = offScreen ? memory : dc;
  const CPoint origin = offScreen ? CPoint(0, 0) : area.TopLeft();
  for (int k = 0; k < kLegendBands; ++k)
    target.FillSolidRect(origin.x, origin.y + k * band, area.Width(), band, LegendBandColours()[k]);
  if (offScreen) {
    dc.BitBlt(area.left, area.top, area.Width(), area.Height(), &memory, 0, 0, SRCCOPY);
    // The picture is destroyed before the memory device, so it must be selected out first.
    memory.SelectObject(previous);
  }
  // The labels go on after the copy because the caller's font is selected in dc, not in the memory
  // device.
  const int mode = dc.SetBkMode(TRANSPARENT);
  for (int k = 0; k < kLegendBands; ++k) {
    CRect r(area.left, area.top + k * band, area.right, area.top + (k + 1) * band);
    dc.DrawText(labels[k], &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  dc.SetBkMode(mode);
}

} // namespace velmora::dialogs
