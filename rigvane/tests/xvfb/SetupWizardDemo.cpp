// Runs the machine setup wizard on a machine file, as the program's machine commands do, and
// reports for a driver on the X server where its controls are and what they show:
//
//   rigvane_setupwizarddemo <screen.png> <give-up-milliseconds> <data folder> <machine file>
//
// Besides the built machine types, the demo lists a type of its own ("Trencher" by its display
// text) whose options page offers two position inputs, two control interfaces and two auxiliary
// systems, with the rule that the "Dostrel" input drives no "Vurmel" interface. The file is
// written to its path only when the wizard ends with Finish, as the program does. One
// "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   display=<back end>
//   page=<active index> title=<sheet title> next= back= finish= cancel=<box>     (a page came)
//   name= type= sensor= location=<box>  types=<text>|<text>...                   (first page)
//   position= control= aux=<box>  positions= controls= auxes=<texts>              (options page)
//   chosenname= chosentype= chosenposition= chosencontrol= chosenaux=<text>       (a choice changed)
//   focus=<name, type, position, control, aux or nothing>  name.text= ... aux.text=  (changed)
//   end=<RunWizard result>  saved=<0|1>
// A new page's lines (page= to positions=) come after what its controls show. The wizard is
// cancelled when the give-up time passes first. Exits 0 when it ended.
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "platform/gui/Display.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/setup/NameAndTypeDlg.h"
#include "rigvane/setup/Rigvane.h"
#include "zentha/Paths.h"

// The demo helpers use the window layer the pages' headers bring in.
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

namespace {

// The family page of the demo type: its activation completes and shows the choices, its
// departure writes them into the machine parameters (as a family's page does).
class CDemoOptionsDlg : public CMachineOptionsDlg {
public:
  CDemoOptionsDlg() : CMachineOptionsDlg(kGenericTemplate)
  {
    AddPositionInput(L"Hublen receiver", L"Hublen");
    AddPositionInput(L"Dostrel box", L"Dostrel");
    AddControlInterface(L"Kordel valves", L"Kordel", false, false, false);
    AddControlInterface(L"Vurmel network", L"Vurmel", false, false, false);
    AddAuxiliarySystem(L"None", L"None");
    AddAuxiliarySystem(L"Orvan Squared", L"Orvan Squared");
    AddValidCombination(L"Dostrel", L"Vurmel", L"");
  }
  BOOL OnSetActive() override
  {
    XMLMachine parameters;
    if (m_xml)
      m_xml->ExtractMachineParameters(parameters);
    InitChoicesFromXML(parameters);
    FillCombos(m_positionInput, m_controlType, m_sensorInput);
    SaveSelections();
    m_storedPositionInput = parameters.CurrentPositionInput;
    m_storedControlType = parameters.CurrentControlType;
    m_storedSensorInput = parameters.CurrentSensorInput;
    return CRigvanePage::OnSetActive();
  }
  BOOL OnKillActive() override
  {
    XMLMachine parameters;
    if (m_xml && m_xml->ExtractMachineParameters(parameters)) {
      parameters.CurrentPositionInput = m_positionInput;
      parameters.CurrentControlType = m_controlType;
      parameters.CurrentSensorInput = m_sensorInput;
      m_xml->ModifyMachineParameters(parameters);
    }
    return CMachineOptionsDlg::OnKillActive();
  }
};

class CDemoMachine : public CDefaultMachine {
public:
  CDemoMachine() = default;
  CDemoMachine(const CString& name, CXMLMachineFile& file) : CDefaultMachine(name, file) {}
  static CMachine* Create(const CString& name, CXMLMachineFile* file, bool bare)
  {
    return bare || !file ? new CDemoMachine() : new CDemoMachine(name, *file);
  }
  CString Identifier() const override { return L"DemoRig"; }
  UINT StringID() const override { return 14247; }
  bool CanUseGPS() override { return true; }
  bool SensorMachineBodyOK(const CString&) override { return true; }
  bool SensorMidMountOK(const CString&) override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>&, const CString&, SensorMountPoint,
                     CMachineOptionsDlg*) override
  {
  }
  CMachineOptionsDlg* GetOptionsPage(const CString&, SensorMountPoint) override
  {
    return new CDemoOptionsDlg();
  }
};

std::string Utf8(const CString& text)
{
  return platform::ToUtf8(text);
}

// What the watch reported last, so that it reports changes only.
struct Watch {
  int page = -2;
  std::map<std::string, std::string> chosen;
  std::chrono::steady_clock::time_point giveUpAt;
  bool gaveUp = false;
  pagesdemo::TypedControls typed;
};
Watch g_watch;

void ReportChoice(const std::string& key, HWND control, bool combo = true)
{
  if (!control)
    return;
  const std::string shown = pagesdemo::ShownText(control, combo);
  auto& last = g_watch.chosen[key];
  if (last == shown)
    return;
  last = shown;
  std::cout << key << "=" << shown << std::endl;
}

void ReportPage(CWizardSheet& sheet, int index)
{
  HWND s = sheet.m_hWnd;
  wchar_t title[128] = {};
  ::GetWindowTextW(s, title, 128);
  std::cout << "page=" << index << "\n"
            << "title=" << Utf8(CString(title)) << "\n"
            << "next=" << demo::Box(::GetDlgItem(s, ID_WIZNEXT)) << "\n"
            << "back=" << demo::Box(::GetDlgItem(s, ID_WIZBACK)) << "\n"
            << "finish=" << demo::Box(::GetDlgItem(s, ID_WIZFINISH)) << "\n"
            << "cancel=" << demo::Box(::GetDlgItem(s, IDCANCEL)) << "\n";
  HWND page = sheet.GetActivePage() ? sheet.GetActivePage()->m_hWnd : nullptr;
  if (page && ::GetDlgItem(page, CNameAndTypeDlg::kMachineType)) {
    std::cout << "name=" << demo::Box(::GetDlgItem(page, CNameAndTypeDlg::kName)) << "\n"
              << "type=" << demo::Box(::GetDlgItem(page, CNameAndTypeDlg::kMachineType)) << "\n"
              << "sensor=" << demo::Box(::GetDlgItem(page, CNameAndTypeDlg::kSensorType)) << "\n"
              << "location=" << demo::Box(::GetDlgItem(page, CNameAndTypeDlg::kLocation)) << "\n"
              << "types=" << pagesdemo::ComboItems(::GetDlgItem(page, CNameAndTypeDlg::kMachineType)) << "\n";
  } else if (page && ::GetDlgItem(page, CMachineOptionsDlg::kPositionInput)) {
    std::cout << "position=" << demo::Box(::GetDlgItem(page, CMachineOptionsDlg::kPositionInput)) << "\n"
              << "control=" << demo::Box(::GetDlgItem(page, CMachineOptionsDlg::kControlInterface)) << "\n"
              << "aux=" << demo::Box(::GetDlgItem(page, CMachineOptionsDlg::kAuxiliarySystem)) << "\n"
              << "positions=" << pagesdemo::ComboItems(::GetDlgItem(page, CMachineOptionsDlg::kPositionInput)) << "\n";
  }
  std::cout << std::flush;
}

void CALLBACK WatchTick(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->m_hWnd)
    return;
  if (!g_watch.gaveUp && std::chrono::steady_clock::now() > g_watch.giveUpAt) {
    g_watch.gaveUp = true;
    std::cout << "gaveup=1" << std::endl;
    ::PostMessageW(sheet->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  const int index = sheet->GetActiveIndex();
  const bool fresh = index != g_watch.page;
  if (fresh) {
    g_watch.page = index;
    g_watch.chosen.clear();
  }
  if (HWND page = sheet->GetActivePage() ? sheet->GetActivePage()->m_hWnd : nullptr) {
    ReportChoice("chosenname", ::GetDlgItem(page, CNameAndTypeDlg::kName), false);
    ReportChoice("chosentype", ::GetDlgItem(page, CNameAndTypeDlg::kMachineType));
    ReportChoice("chosenposition", ::GetDlgItem(page, CMachineOptionsDlg::kPositionInput));
    ReportChoice("chosencontrol", ::GetDlgItem(page, CMachineOptionsDlg::kControlInterface));
    ReportChoice("chosenaux", ::GetDlgItem(page, CMachineOptionsDlg::kAuxiliarySystem));
    auto control = [page](UINT id) { return ::GetDlgItem(page, static_cast<int>(id)); };
    g_watch.typed.Report({{"name", control(CNameAndTypeDlg::kName)},
                          {"type", control(CNameAndTypeDlg::kMachineType)},
                          {"position", control(CMachineOptionsDlg::kPositionInput)},
                          {"control", control(CMachineOptionsDlg::kControlInterface)},
                          {"aux", control(CMachineOptionsDlg::kAuxiliarySystem)}});
  }
  // A new page's lines after what its controls show (the combos' list states above all): a test
  // that saw them picks in a combo at once, and the pick waits for the list only when it is
  // reported.
  if (fresh)
    ReportPage(*sheet, index);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv, " <data folder> <machine file>");
  if (giveUp == 0)
    return 2;
  _setHalvexOrvanPath(platform::FromUtf8(argv[3]).GetString());
  const CString path = platform::FromUtf8(argv[4]);
  int status = 1;
  {
    CXMLMachineFile file;
    if (!file.ReadFromFile(path)) {
      std::cerr << "cannot read " << argv[4] << "\n";
      return 2;
    }
    XMLMachine header;
    file.ExtractHeader(header, 0);
    CMachineFactory::Instance()->RegisterMachineType(new CDemoMachine(), &CDemoMachine::Create);
    // The name is typed into its edit (no on-screen keypad).
    CQuantityUnits::Instance()->EnablePopUps(0);
    std::cout << "display=" << platform::gui::Display().Name() << std::endl;
    g_watch.giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(giveUp);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, &WatchTick);
    int result = 0;
    {
      CRigvane wizard(header.Name, file, true);
      result = wizard.RunWizard();
    }
    ::KillTimer(nullptr, timer);
    status = pagesdemo::KeepWhenFinished(result, file, path, argv[1]) && !g_watch.gaveUp ? 0 : 1;
    CMachineFactory::DestroyInstance();
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
