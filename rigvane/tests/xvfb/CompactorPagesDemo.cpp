// Runs the machine setup wizard over the compacting roller's units and extents page and its button
// display page on a new machine file whose nine button entries are more than the display page's
// seven rows, and reports, for a driver on the X server, where the pages' controls, the on-screen
// keypad's keys and the wizard's buttons lie, the bound captions and which rows the display page
// shows; when the wizard ends, writes the machine file:
//
//   rigvane_compactorpagesdemo <screen.png> <give-up-milliseconds> <machine file to write>
//
// A plain page comes first and makes the sensor hub the wizard's sensor input, as the options
// page would. One "key=value" line each on standard output, boxes as
// <left>,<top>,<right>,<bottom> in screen pixels:
//   next= cancel=<box>                  (the wizard is up)
//   lower= upper=<box>                  (the units page is up; its bound buttons)
//   lower.caption= upper.caption=<text> (when they change)
//   keypad=<1 or 0>                     (a keypad came up or went)
//   key0 ... key9= minus= point= ok=<box>   (the keypad is up)
//   typed=<the keypad's text>           (when it changes)
//   check<n>= up<n>= down<n>=<box>      (the display page is up; rows 1 to 7)
//   scrollup= scrolldown=<box>
//   rows=<the shown rows' texts joined by "|", "[x] " before a ticked one>   (when they change)
//   active=<page index>                 (the sheet showed another page)
//   written=<1 or 0>   end=<the wizard's result>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when the wizard was
// cancelled and the file written.
#include "pemrin/KeypadIds.h"
#include "pemrin/XMLAsphaltCompactorFile.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/compactors/AsphaltCompactor.h"
#include "rigvane/compactors/AsphaltCompactorPages.h"
#include "rigvane/setup/Rigvane.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

using Display = CAsphaltCompactorDisplayDlg;

// The page before the display page: the sensor input the options page would have chosen.
class HubChoicePage : public CRigvanePage {
public:
  HubChoicePage() : CRigvanePage(CCompletedDlg::IDD) {}
  BOOL OnSetActive() override
  {
    m_sensorInput = L"Vendrak";
    return CRigvanePage::OnSetActive();
  }
};

using Units = CAsphaltCompactorUnitsAndExtentsDlg;

Units* g_units = nullptr;
bool g_unitsReported = false;
std::string g_captions[2] = {"?", "?"};
HWND g_keypad = nullptr;
std::optional<std::string> g_typed; // none reported since the keypad came up
Display* g_page = nullptr;
bool g_wizardReported = false;
bool g_pageReported = false;
int g_active = -1;
std::string g_rows = "?";

HWND Item(UINT id)
{
  return ::GetDlgItem(g_page->GetSafeHwnd(), static_cast<int>(id));
}

std::string Rows()
{
  std::string rows;
  for (UINT id : Display::kChecks) {
    HWND check = Item(id);
    if (!check || !::IsWindowVisible(check))
      continue;
    wchar_t text[64] = {};
    ::GetWindowTextW(check, text, 64);
    if (!rows.empty())
      rows += '|';
    if (::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED)
      rows += "[x] ";
    rows += platform::ToUtf8(CString(text));
  }
  return rows;
}

std::string Text(HWND window)
{
  wchar_t text[80] = {};
  ::GetWindowTextW(window, text, 80);
  return platform::ToUtf8(CString(text));
}

// The units page: its bound buttons once, their captions as they change; a keypad's keys once it
// is up, its text as it changes.
void WatchUnits(CWizardSheet& sheet)
{
  HWND active = ::GetActiveWindow();
  HWND keypad = active && ::GetDlgItem(active, IDC_KEYPAD_EDIT) ? active : nullptr;
  if (keypad != g_keypad) {
    g_keypad = keypad;
    g_typed.reset();
    std::cout << "keypad=" << (keypad ? 1 : 0) << "\n";
    if (keypad) {
      for (int digit = 0; digit <= 9; ++digit)
        std::cout << "key" << digit << "=" << demo::Box(::GetDlgItem(keypad, IDC_KEY_0 + digit)) << "\n";
      std::cout << "minus=" << demo::Box(::GetDlgItem(keypad, IDC_KEY_MINUS)) << "\n"
                << "point=" << demo::Box(::GetDlgItem(keypad, IDC_KEY_POINT)) << "\n"
                << "ok=" << demo::Box(::GetDlgItem(keypad, IDC_KEYPAD_OK)) << "\n";
    }
    std::cout << std::flush;
  }
  if (keypad) {
    if (const std::string typed = Text(::GetDlgItem(keypad, IDC_KEYPAD_EDIT)); typed != g_typed) {
      g_typed = typed;
      std::cout << "typed=" << typed << std::endl;
    }
  }
  const bool shown =
      sheet.GetActiveIndex() == 1 && g_units->GetSafeHwnd() && ::IsWindowVisible(g_units->m_hWnd);
  if (!shown)
    return;
  HWND lower = ::GetDlgItem(g_units->m_hWnd, static_cast<int>(Units::kLowerBound));
  HWND upper = ::GetDlgItem(g_units->m_hWnd, static_cast<int>(Units::kUpperBound));
  if (!g_unitsReported) {
    g_unitsReported = true;
    std::cout << "lower=" << demo::Box(lower) << "\n"
              << "upper=" << demo::Box(upper) << std::endl;
  }
  const char* names[2] = {"lower.caption", "upper.caption"};
  HWND buttons[2] = {lower, upper};
  for (int i = 0; i < 2; ++i)
    if (const std::string caption = Text(buttons[i]); caption != g_captions[i]) {
      g_captions[i] = caption;
      std::cout << names[i] << "=" << caption << std::endl;
    }
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->GetSafeHwnd())
    return;
  WatchUnits(*sheet);
  if (!g_wizardReported && ::IsWindowVisible(sheet->m_hWnd)) {
    g_wizardReported = true;
    std::cout << "next=" << demo::Box(::GetDlgItem(sheet->m_hWnd, ID_WIZNEXT)) << "\n"
              << "cancel=" << demo::Box(::GetDlgItem(sheet->m_hWnd, IDCANCEL)) << std::endl;
  }
  const bool shown =
      sheet->GetActiveIndex() == 2 && g_page->GetSafeHwnd() && ::IsWindowVisible(g_page->m_hWnd);
  if (shown && !g_pageReported) {
    g_pageReported = true;
    for (int i = 0; i < Display::kSlots; ++i) {
      const auto slot = static_cast<size_t>(i);
      std::cout << "check" << i + 1 << "=" << demo::Box(Item(Display::kChecks[slot])) << "\n"
                << "up" << i + 1 << "=" << demo::Box(Item(Display::kUps[slot])) << "\n"
                << "down" << i + 1 << "=" << demo::Box(Item(Display::kDowns[slot])) << "\n";
    }
    std::cout << "scrollup=" << demo::Box(Item(Display::kScrollUp)) << "\n"
              << "scrolldown=" << demo::Box(Item(Display::kScrollDown)) << std::endl;
  }
  if (shown) {
    if (const std::string rows = Rows(); rows != g_rows) {
      g_rows = rows;
      std::cout << "rows=" << rows << std::endl;
    }
  }
  if (const int active = sheet->GetActiveIndex(); active != g_active) {
    g_active = active;
    std::cout << "active=" << active << std::endl;
  }
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = pagesdemo::GiveUpMilliseconds(argc, argv);
  if (giveUp == 0)
    return 2;
  CXMLMachineFile file;
  if (!pagesdemo::NewMachineFile(file, CAsphaltCompactor::StaticIdentifier()))
    return 2;
  XMLAsphaltCompactor record;
  for (const wchar_t* name : {L"Stiffness", L"Temperature", L"Speed", L"Frequency", L"Amplitude",
                              L"Direction", L"PassCount", L"Extra1", L"Extra2"})
    record.buttonEntries.emplace_back(name, CString(name) == L"Speed");
  record.overlayEntries = {{L"Speed", true}};
  // Stiffness, the units page's first tab: unitless, between 0 and 5.
  XMLAsphaltCompactorQuantity& stiffness = record.quantities[ACQ_STIFFNESS];
  stiffness.supportedUnits = {UNITS_DENSITY_UNITLESS};
  stiffness.inputUnits = stiffness.displayUnits = UNITS_DENSITY_UNITLESS;
  stiffness.lowerBoundEnabled = stiffness.upperBoundEnabled = true;
  stiffness.lowerBound = 0.0;
  stiffness.upperBound = 5.0;
  if (!AsphaltCompactorXMLHandler::Modify(&file, record))
    return 2;
  HubChoicePage before;
  auto units = std::make_unique<Units>();
  auto page = std::make_unique<Display>(Display::ButtonDisplayItems);
  CRigvanePage after(CCompletedDlg::IDD);
  g_units = units.get();
  g_page = page.get();
  const int status = pagesdemo::RunWizardOverPages(file, {&before, units.get(), page.get(), &after}, Watch,
                                                   pagesdemo::GiveUp, giveUp, argv[1], argv[3]);
  g_page = nullptr;
  g_units = nullptr;
  return status;
}
