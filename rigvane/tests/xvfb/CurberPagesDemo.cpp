// Runs the machine setup wizard over the curber's options page or its mold page, on a curber file
// of VAra on four tracks with the mold in the middle and two molds ("a", and "d" current), and
// reports, for a driver on the X server, where the controls lie and what the pages show; when
// the wizard ends, writes the machine file:
//
//   rigvane_curberpagesdemo <screen.png> <give-up-milliseconds> <machine file to write> <options|molds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   next= cancel=<box>                                   (the wizard is up)
//   control= spinleft= spinright= crosstrack=<box>       (the options page is up)
//   control.items=<"|"-joined>  picture=<the configuration's bitmap>  spin.shown= crosstrack.shown=
//   crosstrack.checked=<1 or 0>
//   new= edit= delete=<box>  rows=<names "|"-joined>  ahead=<the Ahead column "|"-joined>
//   row<i>=<box>  selected=<row or -1>                   (the mold page is up)
//   entry=<1 or 0>  name= below= left= aheadedit= length= width= ok=<box>   (the mold entry dialog)
//   question=<the message box's text>  yes= no=<box>    (a message box is up)
//   focus= <name>.text= <name>.dropped=                  (see pagesdemo::TypedControls)
//   active=<page index>   written=<1 or 0>   end=<the wizard's result>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when the wizard was
// cancelled and the file written.
#include "dovrel/implement/Mold.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/base/CodePage.h"
#include "rigvane/curbers/Curber.h"
#include "rigvane/curbers/CurberMoldDimensionsDlg.h"
#include "rigvane/curbers/CurberMoldDlg.h"
#include "rigvane/curbers/CurberOptionsDlg.h"
#include "rigvane/setup/Rigvane.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

class BareCurber : public CCurber {
public:
  BareCurber() = default;
};

constexpr UINT kDoubleClickMilliseconds = 1;

CCurberOptionsDlg* g_options = nullptr;
CCurberMoldDlg* g_molds = nullptr;
bool g_wizardReported = false;
int g_active = -1;
std::map<std::string, std::string> g_last;
pagesdemo::TypedControls g_typed;

// Says `key=value` when the key was not said yet or its value changed.
void Say(const std::string& key, const std::string& value)
{
  const auto found = g_last.find(key);
  if (found != g_last.end() && found->second == value)
    return;
  g_last[key] = value;
  std::cout << key << "=" << value << std::endl;
}

HWND Item(HWND dialog, UINT id)
{
  return ::GetDlgItem(dialog, static_cast<int>(id));
}

std::string Shown(HWND w)
{
  return w && ::IsWindowVisible(w) ? "1" : "0";
}

std::string Half(HWND spin, bool right)
{
  RECT r{};
  ::GetWindowRect(spin, &r);
  const LONG middle = (r.left + r.right) / 2;
  if (right)
    r.left = middle;
  else
    r.right = middle;
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

void ReportOptions()
{
  HWND page = g_options->GetSafeHwnd();
  HWND control = Item(page, CMachineOptionsDlg::kControlInterface);
  HWND spin = Item(page, CCurberOptionsDlg::kSpin);
  HWND cross = Item(page, CCurberOptionsDlg::kCrossTrackOnly);
  Say("control", demo::Box(control));
  Say("control.items", pagesdemo::ComboItems(control));
  Say("spinleft", Half(spin, false));
  Say("spinright", Half(spin, true));
  Say("crosstrack", demo::Box(cross));
  // The combo's list state goes out before the picture and the boxes' states: a test that saw
  // them picks in the combo at once, and the pick waits for the list only when it is reported.
  g_typed.Report({{"control", control}});
  Say("picture", std::to_string(g_options->GetCurrentConfiguration().picture));
  Say("spin.shown", Shown(spin));
  Say("crosstrack.shown", Shown(cross));
  Say("crosstrack.checked", ::SendMessageW(cross, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0");
}

void ReportMolds()
{
  HWND page = g_molds->GetSafeHwnd();
  Say("new", demo::Box(Item(page, curber_molds::kNew)));
  Say("edit", demo::Box(Item(page, curber_molds::kEdit)));
  Say("delete", demo::Box(Item(page, curber_molds::kDelete)));
  CListCtrl& list = g_molds->List();
  std::string rows, ahead;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    rows += (row ? "|" : "") + platform::ToUtf8(list.GetItemText(row, 0));
    ahead += (row ? "|" : "") + platform::ToUtf8(list.GetItemText(row, 1));
    CRect r;
    list.GetItemRect(row, &r, LVIR_LABEL);
    list.ClientToScreen(&r);
    Say("row" + std::to_string(row), std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                                        std::to_string(r.right) + "," + std::to_string(r.bottom));
  }
  Say("rows", rows);
  Say("ahead", ahead);
  Say("selected", std::to_string(list.GetNextItem(-1, LVNI_SELECTED)));
}

// The modal window up over the sheet, if any: the entry dialog or a message box.
void ReportModal(HWND sheet)
{
  HWND active = ::GetActiveWindow();
  const bool modal = active && active != sheet;
  HWND entry = modal ? Item(active, CCurberMoldDimensionsDlg::kName) : nullptr;
  if (entry) {
    // The boxes go out before "entry=1": a test that saw it clicks them at once.
    using E = CCurberMoldDimensionsDlg;
    const pagesdemo::TypedControl fields[] = {{"name", Item(active, E::kName)},     {"below", Item(active, E::kBelow)},
                                              {"left", Item(active, E::kLeft)},     {"aheadedit", Item(active, E::kAhead)},
                                              {"length", Item(active, E::kLength)}, {"width", Item(active, E::kWidth)}};
    for (const auto& f : fields)
      Say(f.name, demo::Box(f.wnd));
    Say("ok", demo::Box(Item(active, E::kOk)));
    g_typed.Report(std::vector<pagesdemo::TypedControl>(std::begin(fields), std::end(fields)));
    Say("entry", "1");
    return;
  }
  Say("entry", "0");
  HWND yes = modal ? Item(active, IDYES) : nullptr;
  if (!yes) {
    Say("question", "");
    return;
  }
  std::wstring text;
  for (HWND child = ::GetWindow(active, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[16] = {};
    ::GetClassNameW(child, cls, 16);
    wchar_t caption[256] = {};
    ::GetWindowTextW(child, caption, 256);
    if (std::wstring(cls) != L"Button" && caption[0])
      text += caption;
  }
  for (wchar_t& c : text)
    if (c == L'\n')
      c = L'/';
  Say("yes", demo::Box(yes));
  Say("no", demo::Box(Item(active, IDNO)));
  Say("question", platform::ToUtf8(CString(text.c_str())));
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->GetSafeHwnd())
    return;
  if (!g_wizardReported && ::IsWindowVisible(sheet->m_hWnd)) {
    g_wizardReported = true;
    std::cout << "next=" << demo::Box(::GetDlgItem(sheet->m_hWnd, ID_WIZNEXT)) << "\n"
              << "cancel=" << demo::Box(::GetDlgItem(sheet->m_hWnd, IDCANCEL)) << std::endl;
  }
  if (const int active = sheet->GetActiveIndex(); active != g_active) {
    g_active = active;
    std::cout << "active=" << active << std::endl;
  }
  if (g_options && g_active == 0 && g_options->GetSafeHwnd() && ::IsWindowVisible(g_options->m_hWnd))
    ReportOptions();
  if (g_molds && g_active == 0 && g_molds->GetSafeHwnd() && ::IsWindowVisible(g_molds->m_hWnd))
    ReportMolds();
  ReportModal(sheet->m_hWnd);
}

XMLMold Mold(const wchar_t* name, double ahead)
{
  XMLMold mold;
  mold.Name = name;
  mold.Ahead = ahead;
  mold.Right = 0.1;
  mold.Above = 0.1;
  mold.Length = 1.0;
  mold.Width = 0.3;
  return mold;
}

bool CurberFile(CXMLMachineFile& file)
{
  if (!pagesdemo::NewMachineFile(file, L"Curber"))
    return false;
  XMLMachine parameters;
  file.ExtractMachineParameters(parameters);
  parameters.CurrentPositionInput = L"Generic";
  parameters.CurrentControlType = L"VAra";
  parameters.CurrentSensorInput = L"None";
  file.ModifyMachineParameters(parameters);
  XMLPropulsion propulsion;
  propulsion.Type = L"4Track";
  XMLImplement mold;
  mold.Name = CMold::StaticIdentifier();
  mold.Mounted = XMLImplement::MountedMid;
  XMLCurber curber;
  curber.CurrentMold = L"d";
  curber.Molds = {{L"a", Mold(L"a", -0.3)}, {L"d", Mold(L"d", 0.25)}};
  return file.CreateRecord(propulsion) && file.CreateRecord(mold) && file.ModifyRecord(curber, true);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv, " <machine file> <options|molds>");
  if (giveUp == 0)
    return 2;
  const std::string pages = argv[4];
  // The driver clicks a control again soon after its last click there (the controller combo
  // picked twice in a row): at the default double-click time that second click is a double
  // click, which the control set's combo drops, and the driver waited out its pick's retry. The
  // driver sends no double clicks, so here only presses a millisecond apart make one.
  ::SetDoubleClickTime(kDoubleClickMilliseconds);
  CQuantityUnits::Instance()->EnablePopUps(0);
  CQuantityUnits::Instance()->SetLength(length_Meters);
  CXMLMachineFile file;
  if (!CurberFile(file))
    return 2;
  CRigvanePage::m_controlType = L"VAra";
  BareCurber curber;
  std::unique_ptr<CCurberOptionsDlg> options;
  std::unique_ptr<CCurberMoldDlg> molds;
  CRigvanePage* first = nullptr;
  if (pages == "options") {
    options.reset(static_cast<CCurberOptionsDlg*>(curber.GetOptionsPage(L"pzGPS", SMP_MOLD)));
    first = g_options = options.get();
  } else {
    molds = std::make_unique<CCurberMoldDlg>();
    first = g_molds = molds.get();
  }
  CRigvanePage after(CCompletedDlg::IDD);
  const int status =
      pagesdemo::RunWizardOverPages(file, {first, &after}, Watch, pagesdemo::GiveUp, giveUp, argv[1], argv[3]);
  g_options = nullptr;
  g_molds = nullptr;
  return status;
}
