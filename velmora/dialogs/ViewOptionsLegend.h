// The colour legend of the cut/fill and TIN plan view option pages: nine bands of equal height
// from deep red at the top to deep blue at the bottom, each labelled with the value it stands for
// at the page's interval.
#pragma once

#include "platform/mfc/Afx.h"

#include <array>

class CQuantityUnits;

namespace velmora::dialogs {

inline constexpr int kLegendBands = 9;

// The band colours from the top.
const std::array<COLORREF, kLegendBands>& LegendBandColours();

// The cut/fill labels from the top for interval i: ">= 4i Cut", 3i, 2i, i "Cut", "0", i, 2i, 3i
// "Fill", "<= 4i Fill"; values as vertical distances with 2 decimals.
std::array<CString, kLegendBands> CutFillLegendLabels(double interval, const CQuantityUnits& units);

// The top value of the plan legend: t × i, with t = (4i + m) / i truncated toward zero, m the
// middle of the TIN's elevation range (0 without a TIN). 0 for an interval that is not positive.
double PlanLegendTop(double interval, double middle);
// The plan labels from the top: ">= b", b - i … b - 7i, "<= b - 8i".
std::array<CString, kLegendBands> PlanLegendLabels(double interval, double middle, const CQuantityUnits& units);

// Paints the bands into `area` of the device and the labels centred in them, transparent, in the
// device's current font.
void PaintLegend(CDC& dc, const CRect& area, const std::array<CString, kLegendBands>& labels);

} // namespace velmora::dialogs
