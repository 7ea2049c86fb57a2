#include "rigvane/smallmachines/RangePolePageSupport.h"

#include "pemrin/ComboBox.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/TabbedDialogs.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"

#include <array>

namespace rangepole_pages {

namespace {
struct Reflector {
  UINT text;
  DWORD type;
};
constexpr std::array<Reflector, 3> kReflectors{{{14391, 0}, {13340, 1}, {13341, 3}}};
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
  wchar_t limit[64] = {};
  if (asLength)
    units->FormatLength(kMaxPrismConstant, units->LengthPrecision(), limit, 64);
  else
    units->FormatHDistance(kMaxPrismConstant, units->HDistPrecision(), limit, 64);
  CString message;
  message.Format(Text(textId), limit, limit);
  return message;
}

} // namespace rangepole_pages
