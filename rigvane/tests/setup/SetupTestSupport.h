// What the setup wizard's tests share: a machine type of the test's own registered with the
// machine factory (its options page and setup pages are whatever the test hands it), plain setup
// pages that record what the wizard asks them, and a fixture on the headless screen that builds a
// CRigvane on a fixture machine file in a data folder of the test's own, runs its sheet modeless
// (or modal under a ModalScript), presses Next, Back, Finish and Cancel with real clicks and reads
// the active page. Each test ends with no wizard, no factory and no registered test type.
#pragma once

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/setup/NameAndTypeDlg.h"
#include "rigvane/setup/PageFlipper.h"
#include "rigvane/setup/Rigvane.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/tests/support/ProcessHubFactory.h"
#include "testsupport/ModalScript.h"
#include "testsupport/TempFolder.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace setuptest {

namespace fs = std::filesystem;

// Pages of the test deleted while the wizard's sheet still held them (a sheet holding a deleted
// page reaches freed memory on its next page change).
inline int& DeletedWhileInSheet()
{
  static int count = 0;
  return count;
}

inline void NoteDeletion(CPropertyPage* page)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (sheet && sheet->GetPageIndex(page) >= 0)
    ++DeletedWhileInSheet();
}

// Counts the live objects of a test page class and notes one deleted while in the sheet.
template <class Page> class Counted {
public:
  explicit Counted(CPropertyPage* self) : m_self(self) { ++Live(); }
  ~Counted()
  {
    --Live();
    NoteDeletion(m_self);
  }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  static int& Live()
  {
    static int live = 0;
    return live;
  }

private:
  CPropertyPage* m_self;
};

// ---- A machine type of the test's own ----

// The pages the test type hands out: set by the test, read by the type's bare prototype (the
// factory asks a prototype it makes for the occasion).
struct TestTypePages {
  // Appends the type's setup pages (new pages; the factory owns them once handed out).
  std::function<void(std::vector<CRigvanePage*>&, const CString& sensorId, SensorMountPoint,
                     CMachineOptionsDlg*)>
      setupPages;
  // A new options page, or null.
  std::function<CMachineOptionsDlg*(const CString& sensorId, SensorMountPoint)> optionsPage;
  // What the factory asked, in order ("options", "setup").
  std::vector<std::string> asked;
  CMachineOptionsDlg* optionsHandedToSetup = nullptr;
};

inline TestTypePages& TestPages()
{
  static TestTypePages pages;
  return pages;
}

// Listed under the display text of a family that has not landed yet (string 14247), so the list
// shows a real name; GNSS receivers, the laser-augmented receiver, total stations and the generic
// NMEA receiver on the middle, body, left and right mounts.
class CSetupTestMachine : public CDefaultMachine {
public:
  static constexpr const wchar_t* kType = L"SetupTestRig";
  static constexpr UINT kDisplayString = 14247;

  CSetupTestMachine() = default;
  CSetupTestMachine(const CString& name, CXMLMachineFile& file) : CDefaultMachine(name, file) {}

  static CMachine* Create(const CString& name, CXMLMachineFile* file, bool bare)
  {
    if (bare || !file)
      return new CSetupTestMachine();
    return new CSetupTestMachine(name, *file);
  }

  CString Identifier() const override { return kType; }
  UINT StringID() const override { return kDisplayString; }
  bool CanUseGPS() override { return true; }
  bool CanUsepzGPS() override { return true; }
  bool CanUsePrism() override { return true; }
  bool CanUseGenericNMEAGPS() override { return true; }
  bool SensorMidMountOK(const CString&) override { return true; }
  bool SensorMachineBodyOK(const CString&) override { return true; }
  bool SensorLeftMountOK(const CString&) override { return true; }
  bool SensorRightMountOK(const CString&) override { return true; }

  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override
  {
    TestTypePages& t = TestPages();
    t.asked.push_back("setup");
    t.optionsHandedToSetup = options;
    if (t.setupPages)
      t.setupPages(pages, sensorId, mountPoint, options);
  }
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint) override
  {
    TestTypePages& t = TestPages();
    t.asked.push_back("options");
    return t.optionsPage ? t.optionsPage(sensorId, mountPoint) : nullptr;
  }
};

// A plain setup page (on the completed page's template) that counts its activations and
// departures, reports the reload and geometry answers the test gives it, and counts the live
// pages of its kind (a page the factory deleted is gone from the count).
class TestSetupPage : public CRigvanePage, public Counted<TestSetupPage> {
public:
  explicit TestSetupPage(std::wstring label = L"")
      : CRigvanePage(CCompletedDlg::IDD), Counted(this), label(std::move(label))
  {
  }
  BOOL OnSetActive() override
  {
    ++activations;
    return CRigvanePage::OnSetActive();
  }
  BOOL OnKillActive() override
  {
    ++departures;
    return CRigvanePage::OnKillActive();
  }
  bool ReloadRequired() override { return reload; }
  bool GeometryChanged() override { return geometry; }

  std::wstring label;
  int activations = 0;
  int departures = 0;
  bool reload = false;
  bool geometry = false;
};

// A family's options page as the families write theirs: its activation reads the machine
// parameters, completes the choices from the file, fills the empty ones with the page's defaults,
// fills the combos and stores the choices.
class TestOptionsDlg : public CMachineOptionsDlg, public Counted<TestOptionsDlg> {
public:
  TestOptionsDlg() : CMachineOptionsDlg(kGenericTemplate), Counted(this) {}
  BOOL OnSetActive() override
  {
    ++activations;
    XMLMachine parameters;
    if (m_xml)
      m_xml->ExtractMachineParameters(parameters);
    InitChoicesFromXML(parameters);
    if (m_positionInput.IsEmpty())
      m_positionInput = defaultPositionInput;
    FillCombos(m_positionInput, m_controlType, m_sensorInput);
    SaveSelections();
    m_storedPositionInput = parameters.CurrentPositionInput;
    m_storedControlType = parameters.CurrentControlType;
    m_storedSensorInput = parameters.CurrentSensorInput;
    return CRigvanePage::OnSetActive();
  }
  // The wizard's choices as the tests read them.
  static CString PositionInput() { return m_positionInput; }
  static CString ControlType() { return m_controlType; }
  static CString SensorInput() { return m_sensorInput; }

  CString defaultPositionInput;
  int activations = 0;
};

// The choices a page keeps from the pages before it, as the tests read them.
struct SharedChoices : CRigvanePage {
  static CString MachineType() { return m_machineType; }
  static CString SensorType() { return m_sensorType; }
  static SensorMountPoint MountPoint() { return m_sensorMountPoint; }
  static void Set(const CString& machineType, const CString& sensorType, SensorMountPoint mountPoint)
  {
    m_machineType = machineType;
    m_sensorType = sensorType;
    m_sensorMountPoint = mountPoint;
  }
};

// ---- The fixture ----

class SetupWizardFixture : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    ASSERT_TRUE(m_temp.Made());
    dataFolder = fs::canonical(m_temp.Path());
    m_previousData = _halvexOrvanPath();
    _setHalvexOrvanPath(dataFolder.wstring().c_str());
    TestPages() = TestTypePages{};
    TestSetupPage::Live() = 0;
    TestOptionsDlg::Live() = 0;
    DeletedWhileInSheet() = 0;
    CMachineFactory::DestroyInstance();
  }
  void TearDown() override
  {
    CloseWizard();
    CMachineFactory::DestroyInstance();
    // A hub input chosen or read on the pages made the process's hub factory.
    rigvanetest::EndProcessHubFactory();
    // The factory deleted its pages: the shared list must not keep pointers to them.
    CRigvanePage::m_pages.clear();
    CRigvanePage::ResetSharedState();
    TestPages() = TestTypePages{};
    _setHalvexOrvanPath(m_previousData.c_str());
    DialogsFixture::TearDown();
  }

  // Registers the test type with the factory (gone with the factory in TearDown).
  static void RegisterTestType()
  {
    CMachineFactory::Instance()->RegisterMachineType(new CSetupTestMachine(), &CSetupTestMachine::Create);
  }

  // A new document holding one machine of that type and name.
  static std::unique_ptr<CXMLMachineFile> MachineFile(const CString& type, const CString& name)
  {
    auto file = std::make_unique<CXMLMachineFile>();
    file->NewDocument();
    XMLMachine header;
    header.Name = name;
    header.Type = type;
    file->CreateHeader(header);
    return file;
  }

  // A wizard on `machineFile` (made by MachineFile when the test has none yet).
  void StartWizard(const CString& name = L"Rig 1", bool newMachine = true)
  {
    if (!file)
      file = MachineFile(CSetupTestMachine::kType, name);
    wizard = std::make_unique<CRigvane>(name, *file, newMachine);
  }
  // The wizard's sheet as a modeless window on the headless screen.
  void OpenModeless()
  {
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(Sheet()->Create());
    Sheet()->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // Runs the sheet modally while `steps` run in its loop; the sheet's result.
  int RunModal(std::initializer_list<std::function<void()>> steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const int result = wizard->RunWizard();
    EXPECT_FALSE(script.GaveUp()) << "the script's steps left the wizard open";
    return result;
  }
  void CloseWizard()
  {
    if (wizard && Sheet() && Sheet()->m_hWnd)
      Sheet()->DestroyWindow();
    dlgtest::Pump();
    wizard.reset();
    dlgtest::Pump();
  }

  static CWizardSheet* Sheet() { return CRigvanePage::m_wizardSheet; }
  static HWND SheetWindow() { return Sheet() ? Sheet()->m_hWnd : nullptr; }
  static int ActiveIndex() { return Sheet() ? Sheet()->GetActiveIndex() : -1; }
  static CPropertyPage* ActivePage() { return Sheet() ? Sheet()->GetActivePage() : nullptr; }
  // The sheet's pages in order.
  static std::vector<CPropertyPage*> SheetPages()
  {
    std::vector<CPropertyPage*> pages;
    for (int i = 0; Sheet() && i < Sheet()->GetPageCount(); ++i)
      pages.push_back(Sheet()->GetPage(i));
    return pages;
  }
  static std::vector<CPropertyPage*> ListedPages()
  {
    return std::vector<CPropertyPage*>(CRigvanePage::m_pages.begin(), CRigvanePage::m_pages.end());
  }
  // A click on the sheet's button (a disabled or hidden one takes no click).
  static void Press(int buttonId)
  {
    HWND button = ::GetDlgItem(SheetWindow(), buttonId);
    ASSERT_NE(button, nullptr) << "no button " << buttonId;
    sorviktxtest::ClickCentre(button);
    dlgtest::Pump();
  }
  static void PressNext() { Press(ID_WIZNEXT); }
  static void PressBack() { Press(ID_WIZBACK); }
  static void PressFinish() { Press(ID_WIZFINISH); }
  static void PressCancel() { Press(IDCANCEL); }
  static bool ButtonEnabled(int buttonId)
  {
    HWND button = ::GetDlgItem(SheetWindow(), buttonId);
    return button && ::IsWindowEnabled(button) && ::IsWindowVisible(button);
  }

  CNameAndTypeDlg* FirstPage() const { return wizard ? wizard->FirstPage() : nullptr; }

  // A modeless wizard on the test type (registered here) whose setup pages are plain pages of
  // these labels, without options page, moved on to its first setup page; the pages it made
  // last are `setupPages`.
  void OpenOnSetupPages(std::vector<std::wstring> labels)
  {
    RegisterTestType();
    TestPages().setupPages = [this, labels](std::vector<CRigvanePage*>& pages, const CString&,
                                            SensorMountPoint, CMachineOptionsDlg*) {
      setupPages.clear();
      for (const std::wstring& label : labels) {
        auto* page = new TestSetupPage(label);
        pages.push_back(page);
        setupPages.push_back(page);
      }
    };
    StartWizard();
    OpenModeless();
    PressNext();
    ASSERT_EQ(ActiveIndex(), 1) << "Next on the first page goes to the first setup page";
    ASSERT_EQ(setupPages.size(), labels.size());
  }
  std::vector<TestSetupPage*> setupPages;

  fs::path dataFolder;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CRigvane> wizard;

private:
  testsupport::TempFolder m_temp{"rigvane-setup"};
  std::wstring m_previousData;
};

} // namespace setuptest
