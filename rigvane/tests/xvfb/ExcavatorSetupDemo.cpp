// Runs the machine setup wizard over an excavator's machine file as the program's Edit machine
// setup... does (writing the file only after Finish), on the pages CExcavator::GetSetupPages hands
// out for dual GNSS antennas on the body, with the process's hub factory connected to the hub the
// file names; and reports, for a driver on the X server, where the controls of the page that is up
// lie, what they show and what the hub's arm sensors read:
//
//   rigvane_excavatorsetupdemo <screen.png> <give-up-milliseconds> <data folder> <machine file>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   hub=1                                    (the factory lists the hub's arm inclinometers)
//   page=<index> title=<sheet title> next= back= finish= cancel=<box>, the page's controls'
//     boxes (mainahead= mainright= auxahead= auxright= | mainabove= auxabove= boompivot= |
//     boomlength= body= boom= with body.items= boom.items=<texts joined by |> | mounting=
//     bucketsensor= with bucketsensor.items= | new=), then what the controls show (below),
//     then ready=<index>                                                        (a page came up)
//   modal=<n-th bucket wizard> modalpage=<dimensions, vertical, base or other> m.next= m.back=
//     m.finish= m.cancel=<box>, name= width= length= (dimensions) calibrate=<box>, then
//     modalready=<the page's name>                   (a page of the bucket wizard came up)
//   box=<n> boxok= boxcancel=<box>   boxgone=<n>     (the n-th question is up, was answered)
//   modalgone=<n>                                    (the n-th bucket wizard closed)
//   focus=<control name or nothing>   <name>.text=<text>   <name>.sel=<shown entry>  (changed)
//   attachments=<rows of the attachments list>   pitch.stick= pitch.bucket=<rad>     (changed)
//   shot=<path>  saved=<0|1>  end=<RunWizard result>
// The wizard is cancelled when the give-up time passes first ("gaveup=1"). Exits 0 when the
// wizard ended and the file was written exactly when it finished.
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/excavators/ExcavatorAntennaPages.h"
#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"
#include "rigvane/excavators/ExcavatorBucketSensorMountingDlg.h"
#include "rigvane/excavators/ExcavatorBucketWizard.h"
#include "rigvane/excavators/ExcavatorBucketsDlg.h"
#include "rigvane/setup/Rigvane.h"
#include "rigvane/tests/excavators/ExcavatorSetupSupport.h"
#include "zentha/Paths.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string Utf8(const CString& text) { return platform::ToUtf8(text); }

// A control of a page under the name the demo reports it by.
struct Named {
  const char* name;
  UINT id;
  bool combo;
};

// The controls of each page the driver works, known by the first control's id.
const std::vector<std::vector<Named>>& OuterControls()
{
  static const std::vector<std::vector<Named>> pages = {
      {{"mainahead", CExcavatorAntennaMounts::kMainAhead, false},
       {"mainright", CExcavatorAntennaMounts::kMainRight, false},
       {"auxahead", CExcavatorAntennaMounts::kAuxAhead, false},
       {"auxright", CExcavatorAntennaMounts::kAuxRight, false}},
      {{"mainabove", CExcavatorAntennaHeights::kMainAbove, false},
       {"auxabove", CExcavatorAntennaHeights::kAuxAbove, false},
       {"boompivot", CExcavatorAntennaHeights::kBoomPivot, false}},
      {{"boomlength", CExcavatorBoomAndSensorsDlg::kBoomLength, false},
       {"body", CExcavatorBoomAndSensorsDlg::kBodyCombo, true},
       {"boom", CExcavatorBoomAndSensorsDlg::kBoomCombo, true}},
      {{"mounting", CExcavatorBucketSensorMountingDlg::kMounting, true},
       {"bucketsensor", CExcavatorBucketSensorMountingDlg::kSensor, true}},
      {{"new", CExcavatorBucketsDlg::kNew, false}},
  };
  return pages;
}

const std::vector<Named> kBucketControls = {
    {"name", CExcavatorBucketDimensionsDlg::kName, false},
    {"width", CExcavatorBucketDimensionsDlg::kWidth, false},
    {"length", CExcavatorBucketDimensionsDlg::kLength, false},
};

// The named controls of the page the driver works that `page` is (known by its first
// control); none for another page.
std::vector<Named> ControlsOf(HWND page)
{
  for (const std::vector<Named>& controls : OuterControls())
    if (::GetDlgItem(page, static_cast<int>(controls.front().id)))
      return controls;
  if (::GetDlgItem(page, static_cast<int>(CExcavatorBucketDimensionsDlg::kName)) &&
      ::GetDlgItem(page, static_cast<int>(CExcavatorBucketDimensionsDlg::kWidth)))
    return kBucketControls;
  return {};
}

HWND CurrentPage(HWND sheet)
{
  return reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

const char* BucketPageName(HWND page)
{
  if (::GetDlgItem(page, static_cast<int>(CExcavatorBucketDimensionsDlg::kName)))
    return "dimensions";
  if (::GetDlgItem(page, static_cast<int>(CExcavatorBucketCalVerticalDlg::kDeviation)))
    return "vertical";
  if (::GetDlgItem(page, static_cast<int>(CExcavatorBucketCalBaseDlg::kAngle)))
    return "base";
  return "other";
}

void ReportButtons(HWND sheet, const char* prefix)
{
  const std::string p = prefix;
  std::cout << p << "next=" << demo::Box(::GetDlgItem(sheet, ID_WIZNEXT)) << "\n"
            << p << "back=" << demo::Box(::GetDlgItem(sheet, ID_WIZBACK)) << "\n"
            << p << "finish=" << demo::Box(::GetDlgItem(sheet, ID_WIZFINISH)) << "\n"
            << p << "cancel=" << demo::Box(::GetDlgItem(sheet, IDCANCEL)) << "\n";
}

void ReportControls(HWND page, const std::vector<Named>& controls)
{
  for (const Named& c : controls) {
    HWND control = ::GetDlgItem(page, static_cast<int>(c.id));
    std::cout << c.name << "=" << demo::Box(control) << "\n";
    if (c.combo)
      std::cout << c.name << ".items=" << pagesdemo::ComboItems(control) << "\n";
  }
}

struct Watch {
  std::chrono::steady_clock::time_point giveUpAt;
  bool gaveUp = false;
  int page = -2;
  HWND modal = nullptr;      // the window up over the wizard
  HWND sheet = nullptr;      // the bucket wizard's sheet while it is open
  HWND modalPage = nullptr;  // the bucket wizard's page reported
  bool modalIsQuestion = false;
  int modals = 0, questions = 0;
  int attachments = -1;
  std::map<std::string, std::string> shown; // last reported selections and pitches
  pagesdemo::TypedControls typed;
};
Watch g_watch;

void ReportChange(const std::string& key, const std::string& value)
{
  std::string& last = g_watch.shown[key];
  if (last == value)
    return;
  last = value;
  std::cout << key << "=" << value << std::endl;
}

void ReportPitch(const char* key, const excavatorsetup::HubNode& node)
{
  vendrak::CInclinometerSensor* sensor = vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(node.node);
  float pitch = 0.0f;
  if (!sensor || !sensor->GetRollCompensatedPitch(pitch))
    return;
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(pitch));
  ReportChange(key, text);
}

// The page's named controls: focus, texts and combo selections.
void ReportTyping(HWND page, const std::vector<Named>& controls)
{
  std::vector<pagesdemo::TypedControl> typed;
  for (const Named& c : controls) {
    HWND control = ::GetDlgItem(page, static_cast<int>(c.id));
    typed.push_back({c.name, control});
    if (c.combo)
      ReportChange(std::string(c.name) + ".sel", pagesdemo::ShownText(control, true));
  }
  g_watch.typed.Report(typed);
}

// The window up over the wizard: the bucket wizard (a sheet with pages) or a question over it.
// Its page is reported again after a question, with the boxes as they are then.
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
    g_watch.modalIsQuestion = active && !CurrentPage(active) && ::GetDlgItem(active, IDOK);
    if (g_watch.modalIsQuestion) {
      std::cout << "box=" << ++g_watch.questions << "\n"
                << "boxok=" << demo::Box(::GetDlgItem(active, IDOK)) << "\n"
                << "boxcancel=" << demo::Box(::GetDlgItem(active, IDCANCEL)) << std::endl;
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
    std::cout << "modal=" << g_watch.modals << "\n"
              << "modalpage=" << BucketPageName(page) << "\n";
    ReportButtons(active, "m.");
    ReportControls(page, ControlsOf(page));
    std::cout << "calibrate=" << demo::Box(::GetDlgItem(page, static_cast<int>(bucket_wizard::kCalibrate))) << "\n"
              << "modalready=" << BucketPageName(page) << std::endl;
  }
  if (page)
    ReportTyping(page, ControlsOf(page));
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
  ReportPitch("pitch.stick", excavatorsetup::kStick);
  ReportPitch("pitch.bucket", excavatorsetup::kBucket);
  HWND active = ::GetActiveWindow();
  WatchModal(active == sheet->m_hWnd ? nullptr : active);
  if (g_watch.modal)
    return;
  const int index = sheet->GetActiveIndex();
  HWND page = sheet->GetActivePage() ? sheet->GetActivePage()->m_hWnd : nullptr;
  if (!page)
    return;
  const std::vector<Named> controls = ControlsOf(page);
  const bool fresh = index != g_watch.page;
  if (fresh) {
    g_watch.page = index;
    wchar_t title[128] = {};
    ::GetWindowTextW(sheet->m_hWnd, title, 128);
    std::cout << "page=" << index << "\n"
              << "title=" << Utf8(CString(title)) << "\n";
    ReportButtons(sheet->m_hWnd, "");
    ReportControls(page, controls);
  }
  ReportTyping(page, controls);
  // The ready line after what the page's controls show (the combos' list states above all): a
  // test that saw it picks in a combo at once, and the pick waits for the list only when it is
  // reported.
  if (fresh)
    std::cout << "ready=" << index << std::endl;
  if (HWND list = ::GetDlgItem(page, static_cast<int>(CExcavatorBucketsDlg::kList))) {
    const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    if (rows != g_watch.attachments) {
      g_watch.attachments = rows;
      std::cout << "attachments=" << rows << std::endl;
    }
  }
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv, " <data folder> <machine file>");
  if (giveUp == 0)
    return 2;
  _setHalvexOrvanPath(platform::FromUtf8(argv[3]).GetString());
  const CString path = platform::FromUtf8(argv[4]);
  // Lengths are typed into their edits (no on-screen keypad), in metres.
  CQuantityUnits::Instance()->EnablePopUps(0);
  CQuantityUnits::Instance()->SetLength(length_Meters);
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  excavatorsetup::UseQuickHubFactory();
  int status = 1;
  {
    CXMLMachineFile file;
    if (!file.ReadFromFile(path)) {
      std::cerr << "cannot read " << argv[4] << "\n";
      return 2;
    }
    // As the program's Edit machine setup... reads it: the file's machine is the one edited.
    XMLMachine header;
    header.Name.Empty();
    if (!file.ExtractHeader(header, 0)) {
      std::cerr << "no machine in " << argv[4] << "\n";
      return 2;
    }
    // The machine on the hub is connected to the hub its file names before its setup starts.
    if (!excavatorsetup::ConnectToTheFilesHub(file, 30s)) {
      std::cerr << "the hub the file names lists no arm sensors\n";
      return 2;
    }
    std::cout << "hub=1" << std::endl;
    g_watch.giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(giveUp);
    std::vector<std::unique_ptr<CRigvanePage>> made;
    int result = 0;
    {
      CRigvane wizard(header.Name, file, false);
      excavatorsetup::UseExcavatorPages(file, made);
      const UINT_PTR timer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, &WatchTick);
      result = wizard.RunWizard();
      ::KillTimer(nullptr, timer);
    }
    made.clear();
    status = pagesdemo::KeepWhenFinished(result, file, path, argv[1]) && !g_watch.gaveUp ? 0 : 1;
  }
  excavatorsetup::DropHubFactory();
  CQuantityUnits::DestroyInstance();
  return status;
}
