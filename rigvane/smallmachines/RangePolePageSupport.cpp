#include "rigvane/smallmachines/RangePolePageSupport.h"

#include "pemrin/ComboBox.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/TabbedDialogs.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rangepole_pages {

namespace {
struct Reflector {
  UINT text;
  DWORD type;
};
constexpr std::array<Reflector, 3> kReflectors{{{14391, 0}, {13340, 1}, {13341, 3}}};

// A hair of a shown step, so that a limit on a step (0.099 m at three decimals) keeps that step.
constexpr double kStepSlack = 1e-6;
// The most decimals a limit that would show as none at the unit's precision is given.
constexpr int kMostDecimals = 4;

// The prism constant's limit in metres as the message shows it: rounded toward zero to the steps
// the unit shows (decimals, or the inch fraction of the distance precision), since the
// instruments refuse anything beyond 0.099 m and the limit rounded to the nearest step may lie
// beyond it (0.10 m, 0.325', 3.9", 0'4"). A limit that would show as none (0.0 m) gets the
// decimals that show it; `decimals` gives back those to format with.
double ShownLimit(const CQuantityUnits& units, bool asLength, int& decimals)
{
  decimals = asLength ? units.LengthPrecision() : units.HDistPrecision();
  const bool feetAndInches =
      asLength ? units.Length() == length_FeetInches : units.HorizontalDistance() == hdist_FeetInches;
  const double inUnit =
      asLength ? units.MetresToLength(kMaxPrismConstant) : units.MetresToHDistance(kMaxPrismConstant);
  if (inUnit == GEO_UNSET)
    return kMaxPrismConstant;
  // Feet and inches convert as feet; their steps are the inch fraction, or whole inches.
  double steps =
      feetAndInches ? 12.0 * std::max(units.DistancePrecisionDenominator(), 1) : std::pow(10.0, decimals);
  double shown = std::floor(inUnit * steps + kStepSlack) / steps;
  while (shown == 0.0 && !feetAndInches && decimals < kMostDecimals) {
    ++decimals;
    steps *= 10.0;
    shown = std::floor(inUnit * steps + kStepSlack) / steps;
  }
  return asLength ? units.LengthToMetres(shown) : units.HDistanceToMetres(shown);
}

} // namespace

void FillReflectorCombo(VU21ComboBox& combo)
{
  combo.ResetContent();
  for (const Reflector& r : kReflectors)
    combo.AddString(Text(r.text), 0, r.type);
}

void SelectReflector(VU21ComboBox& combo, int type)
{
  combo.SetCurSel(type == 0 || type == 1 ? type : 2);
}

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

void ShowItem(CWnd& dialog, UINT id, bool show)
{
  if (CWnd* item = dialog.GetDlgItem(static_cast<int>(id)))
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void EnableItem(CWnd& dialog, UINT id, bool enable)
{
  if (CWnd* item = dialog.GetDlgItem(static_cast<int>(id)))
    item->EnableWindow(enable ? TRUE : FALSE);
}

void AddPageTabs(VU21TabbedDialogs& tabs, VU21TabDialog& dimensions, VU21TabDialog& image)
{
  tabs.AddDialogToTab(&dimensions, Text(kDimensionsCaption));
  tabs.AddDialogToTab(&image, Text(kImageCaption));
  tabs.Initialize(2, 0, 2, 2);
}

void DestroyPageTab(VU21TabDialog* tab)
{
  if (tab && tab->GetSafeHwnd())
    tab->DestroyWindow();
}

XMLTotalStation ReadPoleStation(CXMLMachineFile* file, bool& found)
{
  XMLTotalStation record;
  record.Name = kPoleName;
  found = file && file->ExtractRecord(record, 0);
  return record;
}

CString OffsetRangeMessage(UINT textId, bool asLength)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  int decimals = 0;
  const double shown = ShownLimit(*units, asLength, decimals);
  wchar_t limit[64] = {};
  if (asLength)
    units->FormatLength(shown, decimals, limit, 64);
  else
    units->FormatHDistance(shown, decimals, limit, 64);
  CString message;
  message.Format(Text(textId), limit, limit);
  return message;
}

} // namespace rangepole_pages
