// What the dozer's own setup pages share: their length edits with labels, the check of their
// measurements on Next and their answer whether the machine's geometry changed. (Their pictures are the
// calibration pages' CCalibrationPicture: made with the window, loaded on each activation, freed on each
// exit.)
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>

namespace dozer_page {

// The unset value of an empty edit, and the bound a measurement stays below (metres).
inline constexpr double kUnset = 2e-308;
inline constexpr double kLargestMeasurement = 10.0;

// The answers of a page's Next over its measurements. An unset value shows "Measurement
// information is not complete !" and keeps the page (false)...
bool MeasurementsComplete(CWnd* page, std::initializer_list<double> values);
// ... and so does, after that check, a value below 0 or of 10 or more (`outside`), with "Invalid
// Measurement". True when neither was found.
bool ReportMeasurements(CWnd* page, bool unset, bool outside);

// Whether a value shown at a page's last activation (set) differs from the value it last stored.
bool Changed(double shown, double stored);

// A page's geometry answer from the values it showed at its last activation and stored at its
// last exit: false when it was never shown, true when it was shown but never left, else whether
// one value changed.
template <std::size_t N>
bool GeometryChanged(const std::optional<std::array<double, N>>& shown,
                     const std::optional<std::array<double, N>>& stored)
{
  if (!shown)
    return false;
  if (!stored)
    return true;
  for (std::size_t i = 0; i < N; ++i)
    if (Changed((*shown)[i], (*stored)[i]))
      return true;
  return false;
}

// A page's length edits with their labels: bound in the page's data exchange, shown in the
// user's length unit, each label showing its string.
template <std::size_t N> class LengthEdits {
public:
  LengthEdits(const std::array<UINT, N>& edits, const std::array<UINT, N>& labels,
              const std::array<UINT, N>& labelTexts)
      : m_ids(edits), m_labels(labels), m_texts(labelTexts)
  {
  }
  // Before the page's window is made.
  void SetUnits()
  {
    for (CLengthEdit& edit : m_edits)
      edit.SetUnits(CQuantityUnits::Instance());
  }
  // Once the window is made.
  void SetLabels(CWnd& page) const
  {
    for (std::size_t i = 0; i < N; ++i) {
      CString text;
      text.LoadString(m_texts[i]);
      page.SetDlgItemText(static_cast<int>(m_labels[i]), text);
    }
  }
  void Exchange(CDataExchange* dx)
  {
    for (std::size_t i = 0; i < N; ++i)
      DDX_LengthControl(dx, static_cast<int>(m_ids[i]), m_edits[i]);
  }
  CLengthEdit& operator[](std::size_t i) { return m_edits[i]; }
  std::array<double, N> Values() const
  {
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i)
      values[i] = m_edits[i].m_value;
    return values;
  }

private:
  std::array<UINT, N> m_ids;
  std::array<UINT, N> m_labels;
  std::array<UINT, N> m_texts;
  std::array<CLengthEdit, N> m_edits;
};

// MeasurementsAcceptable over an array of values.
template <std::size_t N> bool MeasurementsAcceptable(CWnd* page, const std::array<double, N>& values)
{
  bool unset = false, outside = false;
  for (double v : values) {
    unset = unset || v == kUnset;
    outside = outside || v < 0.0 || v >= kLargestMeasurement;
  }
  return ReportMeasurements(page, unset, outside);
}

} // namespace dozer_page
