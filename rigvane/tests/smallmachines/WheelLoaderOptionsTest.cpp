// The wheel loader's options page in a wizard sheet on the headless screen: the choices it starts
// from (the file's, "Generic" and "DO1" where the file has none), the identifiers (not the shown
// texts) of the chosen entries reaching the wizard's choices and the file's header when the page
// is left, and Next taking the choices without writing the file.
#include "rigvane/smallmachines/WheelLoaderOptionsDlg.h"

#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wheelloader_options_test {

using Page = CWheelLoaderOptionsDlg;

struct Choices {
  CString position, control, sensor;
};

class WheelLoaderOptionsPage : public gnsspagetest::GnssPageFixture<Page> {
protected:
  // Every shown text differs from its identifier, so a page that stored the text is caught.
  void Fresh() override
  {
    GnssPageFixture::Fresh();
    page->AddPositionInput(L"Custom", L"Generic");
    page->AddPositionInput(L"Dostrel box", L"Dostrel");
    page->AddPositionInput(L"Two receivers", L"GPS+GPS");
    page->AddControlInterface(L"No output", L"None", false, false, false);
    page->AddControlInterface(L"Light bars", L"LB", false, false, false);
    page->AddAuxiliarySystem(L"No sensors", L"None");
    page->AddAuxiliarySystem(L"Digital one", L"DO1");
  }
  void Header(const Choices& c)
  {
    XMLMachine parameters;
    ASSERT_TRUE(file->ExtractMachineParameters(parameters));
    parameters.CurrentPositionInput = c.position;
    parameters.CurrentControlType = c.control;
    parameters.CurrentSensorInput = c.sensor;
    ASSERT_TRUE(file->ModifyMachineParameters(parameters));
  }
  Choices Written()
  {
    XMLMachine parameters;
    EXPECT_TRUE(file->ExtractMachineParameters(parameters));
    return {parameters.CurrentPositionInput, parameters.CurrentControlType, parameters.CurrentSensorInput};
  }
  std::wstring Chosen(UINT combo) { return sorviktxtest::Chosen(page->m_hWnd, combo); }
};

void ExpectChoices(const Choices& got, const Choices& want)
{
  EXPECT_EQ(got.position, want.position);
  EXPECT_EQ(got.control, want.control);
  EXPECT_EQ(got.sensor, want.sensor);
}

TEST_F(WheelLoaderOptionsPage, ItStartsFromTheFilesChoicesWithGenericAndDO1ForMissingInputs)
{
  const struct {
    Choices file;
    const wchar_t *position, *control, *sensor;
    Choices stored;
  } cases[] = {
      {{L"", L"", L""}, L"Custom", L"No output", L"Digital one", {L"Generic", L"None", L"DO1"}},
      {{L"Dostrel", L"LB", L"None"},
       L"Dostrel box",
       L"Light bars",
       L"No sensors",
       {L"Dostrel", L"LB", L"None"}},
      {{L"GPS+GPS", L"", L""}, L"Two receivers", L"No output", L"Digital one", {L"GPS+GPS", L"None", L"DO1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.file.position + L"/" + c.file.control + L"/" + c.file.sensor).GetString());
    Fresh();
    Header(c.file);
    Open();
    EXPECT_EQ(Chosen(CMachineOptionsDlg::kPositionInput), c.position);
    EXPECT_EQ(Chosen(CMachineOptionsDlg::kControlInterface), c.control);
    EXPECT_EQ(Chosen(CMachineOptionsDlg::kAuxiliarySystem), c.sensor);
    ExpectChoices({page->m_storedPositionInput, page->m_storedControlType, page->m_storedSensorInput},
                  c.stored);
  }
  EXPECT_EQ(TextOf(Page::kPositionInputLabel), L"Position Input :");
  EXPECT_EQ(TextOf(Page::kControlOutputLabel), L"Control Output :");
  EXPECT_EQ(TextOf(Page::kSensorInputLabel), L"Sensor Input :");
  EXPECT_EQ(TextOfSheet(), L"Wheel Loader Options");
}

TEST_F(WheelLoaderOptionsPage, LeavingWritesTheChosenIdentifiersIntoTheWizardAndTheFile)
{
  Open();
  ChooseItem(CMachineOptionsDlg::kPositionInput, 2);
  ChooseItem(CMachineOptionsDlg::kControlInterface, 1);
  ChooseItem(CMachineOptionsDlg::kAuxiliarySystem, 0);
  Leave();
  const Choices chosen{L"GPS+GPS", L"LB", L"None"};
  ExpectChoices({CRigvanePage::m_positionInput, CRigvanePage::m_controlType, CRigvanePage::m_sensorInput},
                chosen);
  ExpectChoices(Written(), chosen);
  // The page shows the file's choices again when it comes back.
  Enter();
  EXPECT_EQ(Chosen(CMachineOptionsDlg::kPositionInput), L"Two receivers");
  EXPECT_EQ(Chosen(CMachineOptionsDlg::kControlInterface), L"Light bars");
  EXPECT_EQ(Chosen(CMachineOptionsDlg::kAuxiliarySystem), L"No sensors");
}

TEST_F(WheelLoaderOptionsPage, NextTakesTheChoicesAndLeavesTheFileToLeaving)
{
  Header({L"Generic", L"None", L"DO1"});
  Open();
  // The selections set as the user would see them, without the page's notification, so only
  // Next reads them.
  for (const auto& [combo, item] :
       {std::pair{CMachineOptionsDlg::kPositionInput, 1}, std::pair{CMachineOptionsDlg::kControlInterface, 1},
        std::pair{CMachineOptionsDlg::kAuxiliarySystem, 0}})
    ::SendMessageW(Control(combo), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  page->OnWizardNext();
  ExpectChoices({CRigvanePage::m_positionInput, CRigvanePage::m_controlType, CRigvanePage::m_sensorInput},
                {L"Dostrel", L"LB", L"None"});
  ExpectChoices(Written(), {L"Generic", L"None", L"DO1"});
}

TEST(WheelLoaderOptionsPageClass, IsARuntimeClassMadeByName)
{
  CRuntimeClass* runtime = CRuntimeClass::FromName("CWheelLoaderOptionsDlg");
  ASSERT_NE(runtime, nullptr);
  std::unique_ptr<CObject> made(runtime->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CRigvanePage)));
  EXPECT_NE(dynamic_cast<CMachineOptionsDlg*>(made.get()), nullptr);
}

} // namespace wheelloader_options_test
