// The generic elevation machine's setup pages end to end: its radio page and switches page run
// in the setup wizard's sheet on the machine's file, chosen with real clicks and keys, and a
// machine made again from the file has the chosen radio and reverse switch. The factory does not
// list this type, so the test's own type hands out the pages a generic elevation machine made on
// the wizard's file gives.
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/ReverseSwitch.h"
#include "dovrel/propulsion/DSRReverseSwitch.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioFactory.h"
#include "rigvane/machine/GenericElevation.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/SwitchesDlg.h"
#include "rigvane/tests/setup/SetupTestSupport.h"
#include "testsupport/PtyLine.h"

#include <memory>
#include <string>
#include <vector>

namespace genericelevationsetuptest {

using setuptest::SetupWizardFixture;

// The machine with its reverse switch in view.
class GenericElevationUnderTest : public CGenericElevation {
public:
  using CGenericElevation::CGenericElevation;
  CReverseSwitch* ReverseSwitch() const { return m_reverseSwitch; }
};

class GenericElevationSetup : public SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    ASSERT_TRUE(temp.Made());
    const std::string missing = (temp.Path() / "missing").string();
    for (int n = 1; n <= 9; ++n)
      names.push_back(std::make_unique<testsupport::ScopedComName>(n, n == 4 ? four.SlavePath() : missing));
  }
  void TearDown() override
  {
    SetupWizardFixture::TearDown();
    machine.reset();
    names.clear();
  }
  // The wizard on a file with the machine's "Cab" receiver; its setup pages are the pages a
  // generic elevation machine made on that file hands out.
  void OpenOnMachinePages()
  {
    RegisterTestType();
    file = MachineFile(setuptest::CSetupTestMachine::kType, L"Grader 7");
    XMLGPS cab;
    cab.Name = CGenericElevation::kReceiverName;
    cab.Type = CGPS::StaticIdentifier();
    ASSERT_TRUE(file->CreateRecord(cab));
    setuptest::TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString& sensor,
                                               SensorMountPoint mount, CMachineOptionsDlg* options) {
      machine = std::make_unique<GenericElevationUnderTest>(L"Grader 7", *file);
      machine->GetSetupPages(pages, sensor, mount, options);
    };
    StartWizard(L"Grader 7", false);
    OpenModeless();
    PressNext();
  }
  testsupport::TempFolder temp{"generic-elevation-setup"};
  testsupport::PtyLine four;
  std::vector<std::unique_ptr<testsupport::ScopedComName>> names;
  std::unique_ptr<GenericElevationUnderTest> machine;
};

TEST_F(GenericElevationSetup, TheRadioAndTheReverseSwitchChosenOnThePagesAreTheRebuiltMachines)
{
  OpenOnMachinePages();
  auto* radioPage = dynamic_cast<CGNSSRadioDlg*>(ActivePage());
  ASSERT_NE(radioPage, nullptr) << "the radio page comes first";
  EXPECT_EQ(radioPage->m_gpsName, CString(L"Cab"));
  VU21ComboBox& radios = radioPage->RadioTypeCombo();
  ASSERT_GE(radios.GetCount(), 2);
  const int chosen = radios.GetCurSel() == 1 ? 0 : 1;
  sorviktxtest::Pick(radioPage->m_hWnd, CGNSSRadioDlg::kRadioType, chosen);
  ASSERT_EQ(radios.GetCurSel(), chosen);
  bool udp = false, dialup = false, network = false, network2 = false, configurable = false, combos = false;
  CString caption;
  const CString radioType = CRadioFactory::Instance()->RadioIdentifier(
      radios.GetCurSelItemData(), udp, dialup, network, network2, configurable, caption, combos);
  ASSERT_FALSE(dialup) << "a dial-up modem would ask for its PIN first";
  PressNext();

  auto* switchesPage = dynamic_cast<CSwitchesDlg*>(ActivePage());
  ASSERT_NE(switchesPage, nullptr) << "the switches page follows";
  EXPECT_EQ(switchesPage->Choice(), CSwitchesDlg::kChoiceNone) << "the file has no reverse switch";
  sorviktxtest::ClickCentre(::GetDlgItem(switchesPage->m_hWnd, CSwitchesDlg::kSerialSwitch));
  dlgtest::Pump();
  sorviktxtest::Pick(switchesPage->m_hWnd, CSwitchesDlg::kPort, 3);
  ASSERT_EQ(switchesPage->PortCombo().GetCurSelItemData(), 4u);
  PressNext();
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : CStringA(boxes[0].text.c_str()).GetString());
  EXPECT_NE(ActivePage(), switchesPage) << "the serial switch on a free port that opens passes";
  CloseWizard();

  // Made as the factory makes a machine: constructed on the file, then its parameters read.
  GenericElevationUnderTest rebuilt(L"Grader 7", *file);
  rebuilt.UpdateParametersFromXML(*file);
  auto* receiver = dynamic_cast<CGPS*>(rebuilt.Receiver());
  ASSERT_NE(receiver, nullptr);
  ASSERT_NE(receiver->Radio(), nullptr);
  EXPECT_EQ(receiver->Radio()->Identifier(), radioType);
  ASSERT_NE(rebuilt.ReverseSwitch(), nullptr);
  EXPECT_EQ(rebuilt.ReverseSwitch()->Identifier(), CDSRReverseSwitch::StaticIdentifier());
  XMLReverseSwitch stored;
  ASSERT_TRUE(file->ExtractRecord(stored, 0));
  EXPECT_EQ(stored.ComPort, 4);
}

} // namespace genericelevationsetuptest
