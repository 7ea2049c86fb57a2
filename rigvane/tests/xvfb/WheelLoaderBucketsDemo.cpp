// Runs the machine setup wizard over a wheel loader's machine file on its bucket list page
// (CWheelLoaderBucketsDlg) followed by the completed page, as the program's Edit machine setup...
// does (writing the file only after Finish), its New and Edit running the bucket wizard
// (CWLBucketWizard); and reports, for a driver on the X server, where the controls of what is up
// lie and what the list holds:
//
//   rigvane_wheelloaderbucketsdemo <screen.png> <give-up-milliseconds> <machine file>
//
// When the file has a hub record, the process's hub factory is connected to that hub first (it
// must list the inclinometers of the excavator setup's test hub) and "hub=1" is reported.
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   page=<index> next= back= finish= cancel=<box>, on the list page list= new= edit= delete=<box>
//     and row<i>=<box> of each row, then ready=<index>           (a page came up)
//   rows=<name>:<width>:<length> of each row joined by "|"       (the list changed)
//   selected=<row, -1 for none>                                  (the selection changed)
//   box=<n> boxyes= boxno= boxok=<box>   boxgone=<n>             (the n-th question is up, went)
//   modal=<n-th bucket wizard> modalpage=<dimensions, vertical, base or other> m.next= m.back=
//     m.finish= m.cancel=<box>, m.apply= m.help=<1 when offered, else 0>, name= width= length=<box>
//     (dimensions), calibrate=<box> (vertical and base), then
//     modalready=<the page's name>                               (a page of the bucket wizard)
//   modalgone=<n>                                                (the n-th bucket wizard closed)
//   focus=<control name or nothing>   <name>.text=<text>         (changed, on a wizard page; the
//     vertical page's deviation and the base page's angle among them)
//   pitch.bucket=<rad>                                           (the hub's bucket sensor, changed)
//   shot=<path>  saved=<0|1>  end=<RunWizard result>
// The wizard is cancelled when the give-up time passes first ("gaveup=1"). Exits 0 when the
// wizard ended and the file was written exactly when it finished.
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/setup/Rigvane.h"
#include "rigvane/smallmachines/WLBucketWizard.h"
#include "rigvane/smallmachines/WheelLoaderBucketsDlg.h"
#include "rigvane/tests/excavators/ExcavatorSetupSupport.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <chrono>
#include <cstdio>
#include <utility>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Named {
  const char* name;
  UINT id;
};

const std::vector<Named> kDimensions = {
    {"name", CWheelLoaderBucketDimensionsDlg::kName},
    {"width", CWheelLoaderBucketDimensionsDlg::kWidth},
    {"length", CWheelLoaderBucketDimensionsDlg::kLength},
};

const std::vector<Named> kVertical = {{"deviation", CWheelLoaderBucketCalVerticalDlg::kDeviation}};
const std::vector<Named> kBase = {{"angle", CWheelLoaderBucketCalBaseDlg::kAngle}};

HWND CurrentPage(HWND sheet)
{
  return reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

const char* BucketPageName(HWND page)
{
  if (::GetDlgItem(page, static_cast<int>(CWheelLoaderBucketDimensionsDlg::kName)))
    return "dimensions";
  if (::GetDlgItem(page, static_cast<int>(CWheelLoaderBucketCalVerticalDlg::kDeviation)))
    return "vertical";
  if (::GetDlgItem(page, static_cast<int>(CWheelLoaderBucketCalBaseDlg::kAngle)))
    return "base";
  return "other";
}

// The named controls of a page of the bucket wizard.
const std::vector<Named>& ControlsOf(HWND page)
{
  static const std::vector<Named> none;
  const std::string name = BucketPageName(page);
  return name == "dimensions" ? kDimensions : name == "vertical" ? kVertical : name == "base" ? kBase : none;
}

void ReportButtons(HWND sheet, const char* prefix)
{
  const std::string p = prefix;
  std::cout << p << "next=" << demo::Box(::GetDlgItem(sheet, ID_WIZNEXT)) << "\n"
            << p << "back=" << demo::Box(::GetDlgItem(sheet, ID_WIZBACK)) << "\n"
            << p << "finish=" << demo::Box(::GetDlgItem(sheet, ID_WIZFINISH)) << "\n"
            << p << "cancel=" << demo::Box(::GetDlgItem(sheet, IDCANCEL)) << "\n";
}

std::string ListText(HWND list, int row, int column)
{
  wchar_t text[128] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 128;
  ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return platform::ToUtf8(CString(text));
}

std::string RowBox(HWND list, int row)
{
  RECT r{};
  r.left = LVIR_BOUNDS;
  ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ::ClientToScreen(list, &corners[0]);
  ::ClientToScreen(list, &corners[1]);
  return std::to_string(corners[0].x) + "," + std::to_string(corners[0].y) + "," + std::to_string(corners[1].x) +
         "," + std::to_string(corners[1].y);
}

struct Watch {
  std::chrono::steady_clock::time_point giveUpAt;
  bool gaveUp = false;
  int page = -2;
  HWND modal = nullptr;     // the window up over the wizard
  HWND sheet = nullptr;     // the bucket wizard's sheet while it is open
  HWND modalPage = nullptr; // the bucket wizard's page reported
  bool modalIsQuestion = false;
  int modals = 0, questions = 0;
  std::string rows = "?";
  int selected = -2;
  bool onHub = false;
  std::string pitch;
  pagesdemo::TypedControls typed;
};
Watch g_watch;

void ReportTyping(HWND page, const std::vector<Named>& controls)
{
  std::vector<pagesdemo::TypedControl> typed;
  for (const Named& c : controls)
    typed.push_back({c.name, ::GetDlgItem(page, static_cast<int>(c.id))});
  g_watch.typed.Report(typed);
}

// The window up over the wizard: the bucket wizard (a sheet with pages) or a question over it.
void WatchModal(HWND active)
{
  if (active != g_watch.modal) {
    if (g_watch.modalIsQuestion)
      std::cout << "boxgone=" << g_watch.questions << std::endl;
    if (g_watch.sheet && !::IsWindow(g_watch.sheet)) {
      std::cout << "modalgone=" << g_watch.modals << std::endl;
      g_watch.sheet = nullptr;
    }
    g_watch.modal = active;
    g_watch.modalPage = nullptr;
    g_watch.modalIsQuestion =
        active && !CurrentPage(active) && (::GetDlgItem(active, IDYES) || ::GetDlgItem(active, IDOK));
    if (g_watch.modalIsQuestion) {
      std::cout << "box=" << ++g_watch.questions << "\n"
                << "boxyes=" << demo::Box(::GetDlgItem(active, IDYES)) << "\n"
                << "boxno=" << demo::Box(::GetDlgItem(active, IDNO)) << "\n"
                << "boxok=" << demo::Box(::GetDlgItem(active, IDOK)) << std::endl;
      return;
    }
    if (active && active != g_watch.sheet) {
      g_watch.sheet = active;
      ++g_watch.modals;
    }
  }
  if (!active || g_watch.modalIsQuestion)
    return;
  HWND page = CurrentPage(active);
  if (page && page != g_watch.modalPage) {
    g_watch.modalPage = page;
    const bool dimensions = std::string(BucketPageName(page)) == "dimensions";
    std::cout << "modal=" << g_watch.modals << "\n"
              << "modalpage=" << BucketPageName(page) << "\n";
    ReportButtons(active, "m.");
    // Whether the sheet offers Apply and Help (shown and usable).
    for (const auto& [name, id] : {std::pair<const char*, int>{"m.apply", ID_APPLY_NOW}, {"m.help", IDHELP}}) {
      HWND button = ::GetDlgItem(active, id);
      std::cout << name << "=" << (button && ::IsWindowVisible(button) && ::IsWindowEnabled(button) ? 1 : 0) << "\n";
    }
    for (const Named& c : ControlsOf(page))
      std::cout << c.name << "=" << demo::Box(::GetDlgItem(page, static_cast<int>(c.id))) << "\n";
    if (!dimensions)
      std::cout << "calibrate=" << demo::Box(::GetDlgItem(page, static_cast<int>(bucket_wizard::kCalibrate))) << "\n";
    std::cout << "modalready=" << BucketPageName(page) << std::endl;
  }
  if (page)
    ReportTyping(page, ControlsOf(page));
}

void ReportRows(HWND list)
{
  std::string rows;
  const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row)
    rows += (row ? "|" : "") + ListText(list, row, 0) + ":" + ListText(list, row, 1) + ":" + ListText(list, row, 2);
  if (rows == g_watch.rows)
    return;
  g_watch.rows = rows;
  std::cout << "rows=" << rows << "\n";
  for (int row = 0; row < count; ++row)
    std::cout << "row" << row << "=" << RowBox(list, row) << "\n";
  std::cout << std::flush;
}

void ReportSelection(HWND list)
{
  const int row = static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (row == g_watch.selected)
    return;
  g_watch.selected = row;
  std::cout << "selected=" << row << std::endl;
}

// The hub's bucket inclinometer's pitch, when the process is on a hub.
void ReportBucketPitch()
{
  if (!g_watch.onHub)
    return;
  vendrak::CInclinometerSensor* sensor =
      vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(excavatorsetup::kBucket.node);
  float pitch = 0.0f;
  if (!sensor || !sensor->GetRollCompensatedPitch(pitch))
    return;
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(pitch));
  if (text == g_watch.pitch)
    return;
  g_watch.pitch = text;
  std::cout << "pitch.bucket=" << text << std::endl;
}

void CALLBACK WatchTick(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->m_hWnd)
    return;
  if (!g_watch.gaveUp && std::chrono::steady_clock::now() > g_watch.giveUpAt) {
    g_watch.gaveUp = true;
    std::cout << "gaveup=1" << std::endl;
    HWND active = ::GetActiveWindow();
    if (active && active != sheet->m_hWnd)
      ::PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
    ::PostMessageW(sheet->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  ReportBucketPitch();
  HWND active = ::GetActiveWindow();
  WatchModal(active == sheet->m_hWnd ? nullptr : active);
  if (g_watch.modal)
    return;
  const int index = sheet->GetActiveIndex();
  HWND page = sheet->GetActivePage() ? sheet->GetActivePage()->m_hWnd : nullptr;
  if (!page)
    return;
  HWND list = ::GetDlgItem(page, static_cast<int>(CWheelLoaderBucketsDlg::kList));
  if (index != g_watch.page) {
    g_watch.page = index;
    std::cout << "page=" << index << "\n";
    ReportButtons(sheet->m_hWnd, "");
    if (list) {
      std::cout << "list=" << demo::Box(list) << "\n"
                << "new=" << demo::Box(::GetDlgItem(page, static_cast<int>(CWheelLoaderBucketsDlg::kNew))) << "\n"
                << "edit=" << demo::Box(::GetDlgItem(page, static_cast<int>(CWheelLoaderBucketsDlg::kEdit))) << "\n"
                << "delete=" << demo::Box(::GetDlgItem(page, static_cast<int>(CWheelLoaderBucketsDlg::kDelete)))
                << "\n";
      g_watch.rows = "?";
      ReportRows(list);
    }
    std::cout << "ready=" << index << std::endl;
  }
  if (list) {
    ReportRows(list);
    ReportSelection(list);
  }
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = pagesdemo::GiveUpMilliseconds(argc, argv);
  if (giveUp == 0)
    return 2;
  const CString path = platform::FromUtf8(argv[3]);
  // Lengths are typed into their edits (no on-screen keypad), in metres.
  CQuantityUnits::Instance()->EnablePopUps(0);
  CQuantityUnits::Instance()->SetLength(length_Meters);
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  int status = 1;
  {
    CXMLMachineFile file;
    if (!file.ReadFromFile(path)) {
      std::cerr << "cannot read " << argv[3] << "\n";
      return 2;
    }
    XMLMachine header;
    header.Name.Empty();
    if (!file.ExtractHeader(header, 0)) {
      std::cerr << "no machine in " << argv[3] << "\n";
      return 2;
    }
    // A machine on the hub is connected to the hub its file names before its setup starts.
    XMLVendrak hubRecord;
    if (file.ExtractRecord(hubRecord, 0)) {
      excavatorsetup::UseQuickHubFactory();
      if (!excavatorsetup::ConnectToTheFilesHub(file, std::chrono::seconds(30))) {
        std::cerr << "the hub the file names lists no inclinometers\n";
        return 2;
      }
      g_watch.onHub = true;
      std::cout << "hub=1" << std::endl;
    }
    g_watch.giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(giveUp);
    // The pages outlive the wizard, as the machine's pages do in the program.
    std::unique_ptr<CWheelLoaderBucketsDlg> buckets;
    int result = 0;
    {
      CRigvane wizard(header.Name, file, false);
      // The list page in place of the first page, then the completed page.
      CRigvane::ReplacePagesBehind({}, [&](std::vector<CRigvanePage*>& pages) {
        buckets = std::make_unique<CWheelLoaderBucketsDlg>();
        pages.push_back(buckets.get());
      });
      const UINT_PTR timer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, &WatchTick);
      result = wizard.RunWizard();
      ::KillTimer(nullptr, timer);
    }
    buckets.reset();
    status = pagesdemo::KeepWhenFinished(result, file, path, argv[1]) && !g_watch.gaveUp ? 0 : 1;
  }
  if (g_watch.onHub)
    excavatorsetup::DropHubFactory();
  CQuantityUnits::DestroyInstance();
  return status;
}
