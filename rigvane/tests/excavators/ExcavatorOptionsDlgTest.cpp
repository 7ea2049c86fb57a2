// The excavator's options page in a running setup wizard on the headless screen: the sensor input
// a file that names none starts from (the machine interface flag, else the second digital input
// flag, else the first digital output), the position input "Generic" by default, the choices
// written into the file's header on leaving, the position input's combo hidden when the machine
// offers none, and the page CExcavator::GetOptionsPage hands out.
#include "rigvane/excavators/ExcavatorOptionsDlg.h"

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/excavators/ExcavatorSetupPages.h"
#include "rigvane/tests/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace excavator_options_test {

using namespace setuptest;
using Page = CExcavatorOptionsDlg;

// Runs the excavator's options page inside a real setup wizard and checks its controls and the
// machine header it leaves behind. The fixture plugs two factories into the wizard's test machine
// type: one builds the options page, the other a plain page after it, and both record the page
// they made in the fixture. A test calls Offer, then Seed where the stored values matter, and only
// then Open, because the wizard asks the factories for pages while it runs. Pressing Next leaves
// the options page, and Header then reads the result from the same in-memory file that Seed
// changed.
class ExcavatorOptionsPageTest : public SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    RegisterTestType();
    TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                    CMachineOptionsDlg*) {
      next = new TestSetupPage(L"after");
      pages.push_back(next);
    };
    file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
  }
  void Offer(bool positionInputs, bool sensorInputs)
  {
    // The flags are captured by value because the factory runs later, from Open, when Offer's
    // parameters are gone.
    TestPages().optionsPage = [this, positionInputs, sensorInputs](const CString& sensorId,
                                                                   SensorMountPoint) {
      page = new Page();
      excavator_setup::FillOptionsPage(*page, sensorId);
      if (positionInputs) {
        // The first text is what the combo shows, the second what the header stores: picking
        // "Vendrak hub" writes "Vendrak".
        page->AddPositionInput(L"Generic", L"Generic");
        page->AddPositionInput(L"Vendrak hub", L"Vendrak");
      }
      if (sensorInputs) {
        page->AddAuxiliarySystem(L"Digital out", L"DO1");
        page->AddAuxiliarySystem(L"Digital in", L"DI2");
        page->AddAuxiliarySystem(L"Machine interface", L"Komatsu");
      }
      return page;
    };
  }
  void Seed(const wchar_t* sensorInput, bool machineInterface, bool secondInput)
  {
    XMLMachine parameters;
    // The header is read before it is changed, so fields other than the two inputs keep their
    // values.
    ASSERT_TRUE(file->ExtractMachineParameters(parameters));
    parameters.CurrentSensorInput = sensorInput;
    parameters.CurrentPositionInput = L"";
    ASSERT_TRUE(file->ModifyMachineParameters(parameters));
    XMLExcavator excavator;
    excavator.KomatsuInterface = machineInterface;
    excavator.DI2 = secondInput;
    ASSERT_TRUE(file->ModifyRecord(excavator, true));
  }
  void Open()
  {
    // False means an existing machine; a new one would start the file afresh and lose what Seed
    // stored.
    StartWizard(L"Rig 1", false);
    OpenModeless();
    PressNext();
    // A page set here shows that the wizard really called Offer's factory.
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(ActivePage(), page);
  }
  XMLMachine Header()
  {
    XMLMachine parameters;
    EXPECT_TRUE(file->ExtractMachineParameters(parameters));
    return parameters;
  }
  bool Visible(UINT id)
  {
    // IsWindowVisible also needs every parent to be visible, so this is meaningful only while the
    // page is the active one.
    return ::IsWindowVisible(::GetDlgItem(page->m_hWnd, static_cast<int>(id))) != FALSE;
  }
  std::wstring Label(UINT id) { return Text(::GetDlgItem(page->m_hWnd, static_cast<int>(id))); }

  Page* page = nullptr;
  TestSetupPage* next = nullptr;
};

TEST_F(ExcavatorOptionsPageTest, AFileWithoutSensorInputStartsFromTheExcavatorRecord)
{
  const struct {
    const wchar_t* stored;
    bool machineInterface;
    bool secondInput;
    const wchar_t* expected;
  } cases[] = {
      {L"", false, false, L"DO1"},   {L"", false, true, L"DI2"},    {L"", true, false, L"Komatsu"},
      {L"", true, true, L"Komatsu"}, {L"DI2", true, false, L"DI2"}, // a named input stays
  };
  // With no sensor inputs offered the combo has no entry to select, yet the same value must reach
  // the header.
  for (const bool offered : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(offered) + " " + std::to_string(c.machineInterface) +
                   std::to_string(c.secondInput));
      CloseWizard();
      CRigvanePage::ResetSharedState();
      // Cleared so that Open cannot pass on the pointer left by the previous round.
      page = nullptr;
      Offer(true, offered);
      // The previous round wrote its choice into this same file; without a new seed that name
      // would count as stored and hide the default.
      Seed(c.stored, c.machineInterface, c.secondInput);
      Open();
      if (offered) {
        // The wstring makes this compare text; two plain pointers would compare addresses.
        const std::wstring shown = c.expected == std::wstring(L"DO1")   ? L"Digital out"
                                   : c.expected == std::wstring(L"DI2") ? L"Digital in"
                                                                        : L"Machine interface";
        EXPECT_EQ(sorviktxtest::Chosen(page->m_hWnd, Page::kAuxiliarySystem), shown);
      }
      PressNext();
      ASSERT_EQ(ActivePage(), next);
      const XMLMachine header = Header();
      EXPECT_EQ(header.CurrentSensorInput, c.expected);
      EXPECT_EQ(header.CurrentPositionInput, L"Generic") << "an empty position input is Generic";
      EXPECT_EQ(header.CurrentControlType, L"None");
    }
  }
}

TEST_F(ExcavatorOptionsPageTest, TheChoicesMadeAreWrittenIntoTheHeader)
{
  Offer(true, true);
  Seed(L"", false, false);
  Open();
  EXPECT_EQ(Text(SheetWindow()), L"Excavator Options");
  // The search covers the whole list and gives -1 when the text is missing, which the next check
  // catches before the index is used.
  const int vendrak =
      static_cast<CComboBox*>(page->GetDlgItem(Page::kPositionInput))->FindStringExact(-1, L"Vendrak hub");
  ASSERT_GE(vendrak, 0);
  sorviktxtest::Pick(page->m_hWnd, Page::kPositionInput, vendrak);
  dlgtest::Pump();
  const int digitalIn =
      static_cast<CComboBox*>(page->GetDlgItem(Page::kAuxiliarySystem))->FindStringExact(-1, L"Digital in");
  ASSERT_GE(digitalIn, 0);
  sorviktxtest::Pick(page->m_hWnd, Page::kAuxiliarySystem, digitalIn);
  dlgtest::Pump();
  PressNext();
  ASSERT_EQ(ActivePage(), next);
  const XMLMachine header = Header();
  EXPECT_EQ(header.CurrentPositionInput, L"Vendrak");
  EXPECT_EQ(header.CurrentSensorInput, L"DI2");
  // The choices must also reach the machine's options dialog, not just the file.
  EXPECT_EQ(TestOptionsDlg::PositionInput(), L"Vendrak");
  EXPECT_EQ(TestOptionsDlg::SensorInput(), L"DI2");
}

TEST_F(ExcavatorOptionsPageTest, WithoutPositionInputsTheirComboIsHiddenAndItsLabelBlank)
{
  for (const bool positions : {false, true}) {
    SCOPED_TRACE(positions);
    CloseWizard();
    page = nullptr;
    Offer(positions, true);
    Open();
    EXPECT_EQ(Visible(Page::kPositionInput), positions);
    // The label is checked by its text, since it is blanked when the combo is hidden.
    EXPECT_EQ(Label(Page::kPositionLabel), positions ? L"Position Input :" : L"");
    EXPECT_EQ(Label(Page::kSensorLabel), L"Sensor Input :");
    EXPECT_EQ(Label(Page::kControlLabel), L"Control Output :");
    EXPECT_TRUE(Visible(Page::kControlLabel));
    EXPECT_TRUE(Visible(Page::kControlInterface));
  }
}

} // namespace excavator_options_test
