// Runs the machine setup wizard over a drill rig's machine file: a start page, then the drill's
// options page for a GNSS receiver on the body, whose Next asks the machine factory for the
// drill's setup pages (antenna mounting and heights, frame and sensors, swing
// boom, feeders, the receiver's pages). Reports, for a driver on the X server, where the controls
// of the page that is up lie and what they show; when the wizard ends, writes the machine file
// back (the records the pages wrote on leaving):
//
//   rigvane_drillpagesdemo <screen.png> <give-up-milliseconds> <data folder> <machine file>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   page=<index> kind=<start|options|mounts|heights|frame|swing|feeders|other> title=<sheet
//     title> next= back= cancel=<box>, the page's controls' boxes (secondary= swing= |
//     mainahead= mainright= auxahead= auxright= | mainabove= auxabove= boompivot= | boomlength=
//     secondarylength= body= boom= | swingahead= | new=), the lines below of what its controls
//     show, then ready=<index> and shown=<n>, the n-th page report, which is whole once its shown
//     line is there                                                           (a page came up)
//   focus=<control name or nothing>   <name>.text=<text>   <name>.check=<0|1>
//     <combo>.dropped=<0|1>, its list down or not                                  (changed)
//   hub=<address>:<tcp port>:<udp port>    (where the options page pointed the sensor hub)
//   hub.listed=1            (a file naming a hub: the process's hub factory lists its sensors)
//   <combo>.items=<entries joined by |> with the page's boxes; <combo>.sel=<shown entry> (changed)
//   rows=<name>|<type>;...   current=<the drill record's current head>   (the feeders page; changed)
//   modal=<n-th head wizard> modalpage=<dimensions|offsets|other> m.next= m.back= m.finish=
//     m.cancel=<box>, its controls' boxes (name= tiplength= toplength= | first= second=), what
//     they show, then modalready=<the page's name>    (a page of the head wizard came up)
//   box=<n> boxok= boxcancel=<box>   boxgone=<n>      (the n-th question is up, was answered)
//   modalgone=<n>                                     (the n-th head wizard closed)
//   shot=<path>  written=<0|1>  end=<RunWizard result>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when the wizard was
// cancelled and the file written.
#include "dovrel/gnss/GPS.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/drills/DrillAntennaPages.h"
#include "rigvane/drills/DrillBoomAndSensorsDlg.h"
#include "rigvane/drills/DrillHeadWizard.h"
#include "rigvane/drills/DrillHeadsDlg.h"
#include "rigvane/drills/DrillMachine.h"
#include "rigvane/drills/DrillOptionsDlg.h"
#include "rigvane/drills/DrillSwingBoomDlg.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/Rigvane.h"
#include "rigvane/tests/excavators/ExcavatorSetupSupport.h"
#include "zentha/Paths.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// A control of a page under the name the demo reports it by; a box reports its check state, a
// combo its entries and the one it shows.
struct Named {
  const char* name;
  UINT id;
  bool box;
  bool combo = false;
};

const std::vector<Named>& ControlsOf(const std::string& kind)
{
  static const std::map<std::string, std::vector<Named>> controls = {
      {"options",
       {{"secondary", CDrillOptionsDlg::kSecondaryBoom, true}, {"swing", CDrillOptionsDlg::kSwingBoom, true}}},
      {"mounts",
       {{"mainahead", CDrillGPSAntennaMounts::kMainAhead, false},
        {"mainright", CDrillGPSAntennaMounts::kMainRight, false},
        {"auxahead", CDrillGPSAntennaMounts::kAuxAhead, false},
        {"auxright", CDrillGPSAntennaMounts::kAuxRight, false}}},
      {"heights",
       {{"mainabove", CDrillGPSAntennaHeights::kMainAbove, false},
        {"auxabove", CDrillGPSAntennaHeights::kAuxAbove, false},
        {"boompivot", CDrillGPSAntennaHeights::kBoomPivot, false}}},
      {"frame",
       {{"boomlength", CDrillBoomAndSensorsDlg::kBoomLength, false},
        {"secondarylength", CDrillBoomAndSensorsDlg::kSecondaryLength, false},
        {"body", CDrillBoomAndSensorsDlg::kBodyList, false, true},
        {"boom", CDrillBoomAndSensorsDlg::kBoomList, false, true}}},
      {"swing", {{"swingahead", CDrillSwingBoomDlg::kAhead, false}}},
      {"feeders", {{"new", CDrillHeadsDlg::kNew, false}}},
  };
  static const std::vector<Named> none;
  const auto found = controls.find(kind);
  return found == controls.end() ? none : found->second;
}

// The drill as a type the factory offers: the factory leaves a type that is not offered on this
// platform out of the wizard (it hands out the default machine's pages for it), so the demo
// registers the drill under a type of its own that is, with the drill's own pages.
class CListedDrill : public CDrillMachine {
public:
  static constexpr const wchar_t* kType = L"DrillPagesDemoRig";
  CListedDrill() = default;
  static CMachine* Create(const CString&, CXMLMachineFile*, bool) { return new CListedDrill(); }
  CString Identifier() const override { return kType; }
  bool PlatformOK() const override { return true; }
};

// The wizard's choices its first page would have made: the drill on a GNSS receiver on the body.
struct WizardChoices : CRigvanePage {
  static void Set()
  {
    m_machineType = CListedDrill::kType;
    m_sensorType = CGPS::StaticIdentifier();
    m_sensorMountPoint = SMP_BODY;
  }
};

CRigvanePage* g_start = nullptr;

std::string KindOf(CPropertyPage* page)
{
  if (page == g_start)
    return "start";
  if (dynamic_cast<CDrillOptionsDlg*>(page))
    return "options";
  if (dynamic_cast<CDrillGPSAntennaMounts*>(page))
    return "mounts";
  if (dynamic_cast<CDrillGPSAntennaHeights*>(page))
    return "heights";
  if (dynamic_cast<CDrillBoomAndSensorsDlg*>(page))
    return "frame";
  if (dynamic_cast<CDrillSwingBoomDlg*>(page))
    return "swing";
  if (dynamic_cast<CDrillHeadsDlg*>(page))
    return "feeders";
  return "other";
}

// The head wizard's pages, known by a control of their own.
const char* HeadPageName(HWND page)
{
  if (::GetDlgItem(page, static_cast<int>(CDrillFeederDimensionsDlg::kName)))
    return "dimensions";
  return ::GetDlgItem(page, static_cast<int>(CDrillOffsetsPage::kFirst)) ? "offsets" : "other";
}

struct Watch {
  std::map<std::string, std::string> shownEntries; // the combos' entries last reported
  CPropertyPage* page = nullptr;
  int index = -2;
  int shown = 0; // pages reported
  std::map<std::string, int> checks;
  pagesdemo::TypedControls typed;
  // The window up over the wizard: the head wizard's sheet or a question.
  HWND modal = nullptr;
  HWND modalPage = nullptr;
  bool question = false;
  int modals = 0, questions = 0;
  pagesdemo::TypedControls modalTyped;
  std::string rows = "?", current = "?";
};
Watch g_watch;

// Reports `key`=`value` when it differs from what was last reported under `key`.
void Changed(const std::string& key, const std::string& value)
{
  const auto last = g_watch.shownEntries.find(key);
  if (last != g_watch.shownEntries.end() && last->second == value)
    return;
  g_watch.shownEntries[key] = value;
  std::cout << key << "=" << value << std::endl;
}

void ReportModalButtons(HWND sheet)
{
  std::cout << "m.next=" << demo::Box(::GetDlgItem(sheet, ID_WIZNEXT)) << "\n"
            << "m.back=" << demo::Box(::GetDlgItem(sheet, ID_WIZBACK)) << "\n"
            << "m.finish=" << demo::Box(::GetDlgItem(sheet, ID_WIZFINISH)) << "\n"
            << "m.cancel=" << demo::Box(::GetDlgItem(sheet, IDCANCEL)) << "\n";
}

// The head wizard or a question over the setup wizard; false when none is up.
bool WatchModal(HWND active)
{
  if (active != g_watch.modal) {
    if (g_watch.question)
      std::cout << "boxgone=" << g_watch.questions << std::endl;
    else if (g_watch.modal)
      std::cout << "modalgone=" << g_watch.modals << std::endl;
    g_watch.modal = active;
    g_watch.modalPage = nullptr;
    g_watch.question = false;
    if (!active)
      return false;
    const HWND page = reinterpret_cast<HWND>(::SendMessageW(active, PSM_GETCURRENTPAGEHWND, 0, 0));
    g_watch.question = !page && ::GetDlgItem(active, IDOK);
    if (g_watch.question) {
      std::cout << "box=" << ++g_watch.questions << "\n"
                << "boxok=" << demo::Box(::GetDlgItem(active, IDOK)) << "\n"
                << "boxcancel=" << demo::Box(::GetDlgItem(active, IDCANCEL)) << std::endl;
      return true;
    }
    ++g_watch.modals;
  }
  if (!active || g_watch.question)
    return active != nullptr;
  const HWND page = reinterpret_cast<HWND>(::SendMessageW(active, PSM_GETCURRENTPAGEHWND, 0, 0));
  if (!page)
    return true;
  const std::vector<Named> controls = {{"name", CDrillFeederDimensionsDlg::kName, false},
                                       {"tiplength", CDrillFeederDimensionsDlg::kTipLength, false},
                                       {"toplength", CDrillFeederDimensionsDlg::kTopLength, false},
                                       {"first", CDrillOffsetsPage::kFirst, false},
                                       {"second", CDrillOffsetsPage::kSecond, false}};
  const bool fresh = page != g_watch.modalPage;
  if (fresh) {
    g_watch.modalPage = page;
    std::cout << "modal=" << g_watch.modals << "\n"
              << "modalpage=" << HeadPageName(page) << "\n";
    ReportModalButtons(active);
    for (const Named& c : controls)
      if (HWND control = ::GetDlgItem(page, static_cast<int>(c.id)))
        std::cout << c.name << "=" << demo::Box(control) << "\n";
  }
  std::vector<pagesdemo::TypedControl> typed;
  for (const Named& c : controls)
    if (HWND control = ::GetDlgItem(page, static_cast<int>(c.id)))
      typed.push_back({c.name, control});
  g_watch.modalTyped.Report(typed);
  // As a page of the wizard's, the head wizard's page is reported whole before its ready line.
  if (fresh)
    std::cout << "modalready=" << HeadPageName(page) << std::endl;
  return true;
}

// The feeders page's rows ("<name>|<type>" joined by ";") and the drill record's current head,
// when they change.
void WatchFeeders(HWND page)
{
  HWND list = ::GetDlgItem(page, static_cast<int>(CDrillHeadsDlg::kList));
  if (!list)
    return;
  std::string rows;
  const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    for (int column = 0; column < 2; ++column) {
      wchar_t text[128] = {};
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = text;
      item.cchTextMax = 128;
      ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      if (column)
        rows += '|';
      else if (row)
        rows += ';';
      rows += platform::ToUtf8(CString(text));
    }
  }
  if (rows != g_watch.rows) {
    g_watch.rows = rows;
    std::cout << "rows=" << rows << std::endl;
  }
  XMLDrill drill;
  const std::string current =
      CRigvanePage::m_xml && CRigvanePage::m_xml->ExtractRecord(drill, 0) ? platform::ToUtf8(drill.CurrentHead) : "";
  if (current != g_watch.current) {
    g_watch.current = current;
    std::cout << "current=" << current << std::endl;
  }
}

void CALLBACK WatchTick(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->GetSafeHwnd())
    return;
  HWND active = ::GetActiveWindow();
  if (WatchModal(active == sheet->m_hWnd ? nullptr : active))
    return;
  CPropertyPage* page = sheet->GetActivePage();
  if (!page || !page->GetSafeHwnd())
    return;
  const std::string kind = KindOf(page);
  const std::vector<Named>& controls = ControlsOf(kind);
  const int index = sheet->GetActiveIndex();
  const bool fresh = page != g_watch.page || index != g_watch.index;
  if (fresh) {
    g_watch.page = page;
    g_watch.index = index;
    g_watch.checks.clear();
    wchar_t title[128] = {};
    ::GetWindowTextW(sheet->m_hWnd, title, 128);
    std::cout << "page=" << index << "\n"
              << "kind=" << kind << "\n"
              << "title=" << platform::ToUtf8(CString(title)) << "\n"
              << "next=" << demo::Box(::GetDlgItem(sheet->m_hWnd, ID_WIZNEXT)) << "\n"
              << "back=" << demo::Box(::GetDlgItem(sheet->m_hWnd, ID_WIZBACK)) << "\n"
              << "cancel=" << demo::Box(::GetDlgItem(sheet->m_hWnd, IDCANCEL)) << "\n";
    for (const Named& c : controls) {
      HWND control = ::GetDlgItem(page->m_hWnd, static_cast<int>(c.id));
      std::cout << c.name << "=" << demo::Box(control) << "\n";
      if (c.combo)
        std::cout << c.name << ".items=" << pagesdemo::ComboItems(control) << "\n";
    }
  }
  std::vector<pagesdemo::TypedControl> typed;
  for (const Named& c : controls) {
    HWND control = ::GetDlgItem(page->m_hWnd, static_cast<int>(c.id));
    if (!c.box) {
      typed.push_back({c.name, control});
      if (c.combo)
        Changed(std::string(c.name) + ".sel", pagesdemo::ShownText(control, true));
      continue;
    }
    const int check = ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    const auto last = g_watch.checks.find(c.name);
    if (last == g_watch.checks.end() || last->second != check) {
      g_watch.checks[c.name] = check;
      std::cout << c.name << ".check=" << check << std::endl;
    }
  }
  g_watch.typed.Report(typed);
  if (kind == "feeders")
    WatchFeeders(page->m_hWnd);
  // A page's report ends with its shown line, after what its controls show (focus, texts, checks,
  // the combos' lists): a driver that reads the report once the line is there sees all of it.
  // The combos' list states in particular tell the driver's picks to wait for a list to be down
  // before their keys; a pick that missed them could leave a list down, holding the mouse.
  if (fresh) {
    std::cout << "ready=" << index << "\n"
              << "shown=" << ++g_watch.shown << std::endl;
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
  int status = 1;
  {
    CXMLMachineFile file;
    if (!file.ReadFromFile(path)) {
      std::cerr << "cannot read " << argv[4] << "\n";
      return 2;
    }
    XMLMachine header;
    header.Name.Empty();
    if (!file.ExtractHeader(header, 0)) {
      std::cerr << "no machine in " << argv[4] << "\n";
      return 2;
    }
    // A file naming a sensor hub: the process's hub factory is connected to it first, as a
    // machine on the hub is before its setup starts.
    XMLVendrak hubRecord;
    const bool onHub = file.ExtractRecord(hubRecord, 0);
    if (onHub) {
      excavatorsetup::UseQuickHubFactory();
      if (!excavatorsetup::ConnectToTheFilesHub(file, std::chrono::seconds(30))) {
        std::cerr << "the hub the file names lists no inclinometers\n";
        return 2;
      }
      std::cout << "hub.listed=1" << std::endl;
    }
    int result = 0;
    {
      // The start page stands for the wizard's name and type page; the options page's Next asks
      // the factory for the drill's setup pages behind the two. It outlives the sheet.
      CRigvanePage start(CCompletedDlg::IDD);
      g_start = &start;
      CRigvane wizard(header.Name, file, false);
      WizardChoices::Set();
      CMachineFactory::Instance()->RegisterMachineType(new CListedDrill(), &CListedDrill::Create);
      CMachineOptionsDlg* options =
          CMachineFactory::Instance()->GetOptionPage(CListedDrill::kType, CGPS::StaticIdentifier(), SMP_BODY);
      auto* drillOptions = dynamic_cast<CDrillOptionsDlg*>(options);
      if (!drillOptions) {
        std::cerr << "the factory makes no drill options page\n";
        return 2;
      }
      // The sensor hub is not reached from here: where the page points it is reported instead.
      drillOptions->SetHubConnector([](const CString& address, std::uint16_t tcp, std::uint16_t udp) {
        std::cout << "hub=" << platform::ToUtf8(address) << ":" << tcp << ":" << udp << std::endl;
      });
      CRigvane::ReplacePagesBehind({}, [&](std::vector<CRigvanePage*>& pages) {
        pages.push_back(&start);
        pages.push_back(options);
      });
      const UINT_PTR watch = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, &WatchTick);
      const UINT_PTR end = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), &pagesdemo::GiveUp);
      result = wizard.RunWizard();
      ::KillTimer(nullptr, watch);
      ::KillTimer(nullptr, end);
      g_start = nullptr;
    }
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    const bool written = file.WriteToFile(path, true);
    std::cout << "written=" << (written ? 1 : 0) << "\n"
              << "end=" << result << std::endl;
    CMachineFactory::Instance()->FreeSetupPages();
    CRigvanePage::m_pages.clear();
    status = result == IDCANCEL && written ? 0 : 1;
  }
  CMachineFactory::DestroyInstance();
  excavatorsetup::DropHubFactory();
  CQuantityUnits::DestroyInstance();
  return status;
}
