// The common part of the view option pages that show a colour legend beside an interval (the
// cut/fill page and the TIN plan view page): the legend is painted into the page's legend frame
// for the interval last taken from the interval edit, every change is told to the sheet, and a
// refused value is said with the stop icon and the focus put back on its control.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/PropertySheet.h"
#include "velmora/dialogs/ViewOptionsLegend.h"

#include <array>

class CQuantityUnits;

class CLegendOptionsPage : public CPropertyPage {
public:
  ~CLegendOptionsPage() override;

  // The interval the legend was last drawn for.
  double LegendInterval() const { return m_legendInterval; }

protected:
  // `legendArea` is the control whose rectangle the legend fills; null units: the shared ones.
  CLegendOptionsPage(UINT templateId, int legendArea, CQuantityUnits* units);

  // The edit whose value the legend shows.
  virtual CVerticalDistanceEdit& LegendEdit() = 0;
  // The legend's labels from the top for `interval` (0 for an interval not set).
  virtual std::array<CString, velmora::dialogs::kLegendBands> LegendLabels(double interval) const = 0;

  // Takes the edit's value as the legend's: before the controls first show.
  void TakeLegendInterval();
  // Tells the sheet that a value changed.
  void OnChanged();
  // The edit takes its text back when the focus leaves it: the legend shows the value last taken.
  void OnIntervalChanged();
  void OnPaint();
  // Says `text` with the stop icon, puts the focus on `control` and gives false (the page stays).
  bool Refuse(UINT text, CWnd& control);

  CQuantityUnits* m_units;

  DECLARE_MESSAGE_MAP()

private:
  int m_legendArea;
  double m_legendInterval = 0.0;
};
