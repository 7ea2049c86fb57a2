// The trencher's options page in a running setup wizard on the headless screen (the test's
// machine type hands it out), with real picks in its combos: the models offered for the chosen
// control output and the model written on leaving, a model's own attachment types fixing the
// control output, the implement records kept or replaced by the attachment type, a control output
// standing in for the sensor input, the control box's switch configuration, and the model and
// attachment handed to the trencher's setup page list.
#include "rigvane/trenchers/TrencherOptionsDlg.h"

#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/tests/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace trencher_options_test {

using namespace setuptest;
using Page = CTrencherOptionsDlg;

// Each test seeds the machine file, opens the wizard on it, picks entries in the combos and then
// reads the file back. Seeding has to come before Open, because the page takes its first choices
// from the file.
class TrencherOptionsPageTest : public SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    RegisterTestType();
    // Called when the wizard asks for its options page, not during SetUp. The lambda keeps the
    // pointer for the tests and hands the page itself to the wizard, so the fixture never deletes
    // it.
    TestPages().optionsPage = [this](const CString&, SensorMountPoint) {
      page = new Page();
      page->AddPositionInput(L"Generic", L"Generic");
      page->AddControlInterface(L"Chain Box", L"ChainBox", false, false, false);
      page->AddControlInterface(L"Plain Valves", L"PlainValves", false, false, false);
      // The only entry with the middle flag set: this control output takes the place of the sensor
      // input and hides its combo.
      page->AddControlInterface(L"Own Sensors", L"OwnSensors", false, true, false);
      page->AddAuxiliarySystem(L"None", L"None");
      page->AddAuxiliarySystem(L"Kordel", L"Kordel");
      // Both models belong to ChainBox, so the other two control outputs have none to offer.
      page->AddModel(L"ChainBox", L"Cutter 40");
      page->AddModel(L"ChainBox", L"Cutter 60");
      page->AddAttachmentType(L"Chain", L"StandardTrencher");
      page->AddAttachmentType(L"Wheel", L"CuttingWheel");
      // Cutter 60 is limited to one attachment type. Cutter 40 has no such list and therefore
      // offers both.
      page->SetModelAttachments(L"Cutter 60", {L"CuttingWheel"});
      return page;
    };
    // A page to follow the options page, so that Next really leaves it and makes it write its
    // choices.
    TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                    CMachineOptionsDlg*) {
      next = new TestSetupPage(L"after");
      pages.push_back(next);
    };
    file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
  }
  void Seed(const wchar_t* control, const wchar_t* model, std::vector<const wchar_t*> implements)
  {
    // The parameters are read, changed in three fields and written back, which leaves the rest of
    // them alone. A failed ASSERT ends only this helper and not the calling test.
    XMLMachine parameters;
    ASSERT_TRUE(file->ExtractMachineParameters(parameters));
    parameters.CurrentPositionInput = L"Generic";
    parameters.CurrentControlType = control;
    parameters.CurrentSensorInput = L"None";
    ASSERT_TRUE(file->ModifyMachineParameters(parameters));
    XMLTrencher trencher;
    trencher.Model = model;
    ASSERT_TRUE(file->ModifyRecord(trencher, true));
    for (const wchar_t* type : implements) {
      XMLImplement implement;
      // The name carries the seeded type, so a test can tell which of the records survived.
      implement.Name = CString(type) + L" one";
      implement.Type = type;
      implement.Width = 0.4;
      ASSERT_TRUE(file->CreateRecord(implement));
    }
  }
  void Open()
  {
    StartWizard(L"Rig 1", false);
    OpenModeless();
    // The options page is not the wizard's first page, so one Next is needed to reach it.
    PressNext();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(ActivePage(), page);
  }
  void Choose(UINT id, const wchar_t* text)
  {
    auto& combo = *static_cast<CComboBox*>(page->GetDlgItem(static_cast<int>(id)));
    // The whole text has to match: "Wheel" does not find a longer entry that merely begins with
    // it.
    const int item = combo.FindStringExact(-1, text);
    ASSERT_GE(item, 0) << "no entry " << CStringA(text).GetString();
    sorviktxtest::Pick(page->m_hWnd, id, item);
    // Lets the page handle the messages of the pick before the test looks at its controls.
    dlgtest::Pump();
  }
  std::wstring Shown(UINT combo) { return sorviktxtest::Chosen(page->m_hWnd, combo); }
  bool Visible(UINT id)
  {
    // A window counts as visible only while its parents are too, so this is meaningful only while
    // the options page is the active one.
    return ::IsWindowVisible(::GetDlgItem(page->m_hWnd, static_cast<int>(id))) != FALSE;
  }
  bool Enabled(UINT id)
  {
    return ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, static_cast<int>(id))) != FALSE;
  }
  XMLTrencher Trencher()
  {
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    XMLTrencher trencher;
    EXPECT_TRUE(file->ExtractRecord(trencher));
    return trencher;
  }
  std::vector<XMLImplement> Implements()
  {
    std::vector<XMLImplement> found;
    // Stops at the first index without a record. The limit of eight is far above the two
    // implements that the tests seed at most.
    for (int i = 0; i < 8; ++i) {
      XMLImplement implement;
      implement.Name = L"";
      if (!file->ExtractRecord(implement, i))
        break;
      found.push_back(implement);
    }
    return found;
  }

  // Filled in by the lambda in SetUp. Tests that open several wizards reset it first, so that the
  // check in Open proves a new page was made.
  Page* page = nullptr;
  TestSetupPage* next = nullptr;
};

TEST_F(TrencherOptionsPageTest, TheModelsFollowTheControlOutputAndTheModelIsWrittenOnLeaving)
{
  const struct {
    const char* what;
    const wchar_t* control; // chosen on the page
    const wchar_t* model;   // chosen on the page (none: as opened)
    bool modelShown;
    const wchar_t* written;
  } cases[] = {
      {"no models for the control output", L"Plain Valves", nullptr, false, L""},
      {"Other", L"Chain Box", L"Other", true, L""},
      {"a model", L"Chain Box", L"Cutter 40", true, L"Cutter 40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWizard();
    page = nullptr;
    file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
    // The seeded model is not registered with the page. An empty model afterwards therefore shows
    // that leaving the page overwrote the old name.
    Seed(L"ChainBox", L"Old Model", {L"StandardTrencher"});
    Open();
    EXPECT_EQ(Text(SheetWindow()), L"Trencher Options");
    // The control output is chosen first, because it decides which models are offered and whether
    // the model combo is shown at all.
    Choose(Page::kControlInterface, c.control);
    EXPECT_EQ(Visible(Page::kModel), c.modelShown);
    EXPECT_EQ(Visible(Page::kModelLabel), c.modelShown);
    if (c.model)
      Choose(Page::kModel, c.model);
    PressNext();
    ASSERT_EQ(ActivePage(), next);
    EXPECT_EQ(Trencher().Model, CString(c.written));
  }
}

TEST_F(TrencherOptionsPageTest, AModelsOwnAttachmentsFixTheControlOutput)
{
  // The file's attachment type is one that Cutter 60 does not allow, so the page has to show the
  // model's type instead of the file's.
  Seed(L"ChainBox", L"Cutter 60", {L"StandardTrencher"});
  Open();
  EXPECT_EQ(Shown(Page::kModel), L"Cutter 60");
  EXPECT_FALSE(Enabled(Page::kControlInterface)) << "the model fixes the control output";
  EXPECT_EQ(Shown(Page::kAttachment), L"Wheel") << "the model's one attachment type";
  EXPECT_FALSE(Enabled(Page::kAttachment));
  // Another model offers every attachment type, the file's chosen.
  Choose(Page::kModel, L"Cutter 40");
  EXPECT_TRUE(Enabled(Page::kControlInterface));
  EXPECT_TRUE(Enabled(Page::kAttachment));
  EXPECT_EQ(Shown(Page::kAttachment), L"Chain");
}

TEST_F(TrencherOptionsPageTest, OnlyAChangedAttachmentReplacesTheImplements)
{
  const struct {
    const char* what;
    const wchar_t* chosen;
    bool backAndNext;                       // back from the next page and Next again, the choice as it stands
    std::vector<std::wstring> names, types; // the implement records after leaving
    bool reload;
  } cases[] = {
      {"unchanged",
       L"Chain",
       false,
       {L"StandardTrencher one", L"CuttingWheel one"},
       {L"StandardTrencher", L"CuttingWheel"},
       false},
      {"changed", L"Wheel", false, {L"CuttingWheel"}, {L"CuttingWheel"}, true},
      // The records were replaced on the first Next: the machine must still be rebuilt.
      {"changed, then back and Next", L"Wheel", true, {L"CuttingWheel"}, {L"CuttingWheel"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The wizard works on the test's document: a new one only once the wizard is gone.
    CloseWizard();
    page = nullptr;
    file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
    Seed(L"ChainBox", L"Cutter 40", {L"StandardTrencher", L"CuttingWheel"});
    Open();
    EXPECT_EQ(Shown(Page::kAttachment), L"Chain") << "the first implement's type";
    Choose(Page::kAttachment, c.chosen);
    PressNext();
    ASSERT_EQ(ActivePage(), next);
    if (c.backAndNext) {
      PressBack();
      ASSERT_EQ(ActivePage(), page);
      // Coming back shows the new choice, so the second Next sees no change of its own. The reload
      // flag must survive from the first one.
      EXPECT_EQ(Shown(Page::kAttachment), std::wstring(c.chosen));
      PressNext();
      ASSERT_EQ(ActivePage(), next);
    }
    EXPECT_EQ(page->ReloadRequired(), c.reload);
    // The page keeps the type and not the text shown in the combo: "Wheel" is held as
    // CuttingWheel.
    EXPECT_EQ(page->m_attachmentType,
              CString(c.chosen == std::wstring(L"Wheel") ? L"CuttingWheel" : L"StandardTrencher"));
    // What leaving the page wrote, in the wizard's document.
    const std::vector<XMLImplement> implements = Implements();
    // In the changed cases only the seeded CuttingWheel record is left, under its own name. In the
    // unchanged case both records stay, in their order.
    ASSERT_EQ(implements.size(), c.names.size());
    for (size_t i = 0; i < implements.size(); ++i) {
      EXPECT_EQ(std::wstring(implements[i].Name.GetString()), c.names[i]);
      EXPECT_EQ(std::wstring(implements[i].Type.GetString()), c.types[i]);
      EXPECT_DOUBLE_EQ(implements[i].Width, 0.4) << "the rest of the record as read";
    }
  }
}

TEST_F(TrencherOptionsPageTest, AControlOutputMayStandInForTheSensorInput)
{
  Seed(L"ChainBox", L"", {L"StandardTrencher"});
  Open();
  // Checked before the pick as well, so that the hidden state below is known to come from the
  // chosen control output.
  EXPECT_TRUE(Visible(Page::kAuxiliarySystem));
  Choose(Page::kControlInterface, L"Own Sensors");
  EXPECT_FALSE(Visible(Page::kAuxiliarySystem));
  EXPECT_FALSE(Visible(Page::kSensorLabel));
  // The static member receives the type name of the control output, not its display text, in place
  // of the sensor input that the file named.
  EXPECT_EQ(CRigvanePage::m_sensorInput, CString(L"OwnSensors"));
}

TEST_F(TrencherOptionsPageTest, AnUnsetSwitchConfigurationBecomesOne)
{
  const struct {
    bool recorded; // the file has a control box record
    DWORD before, after;
  } cases[] = {{false, 0, 1}, {true, 4294967295u, 1}, {true, 3, 3}};
  // A missing record and the largest DWORD both count as unset and become 1, while a real value
  // such as 3 is kept. In the first row the before value is not used, as no record is written.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.recorded << " " << c.before);
    CloseWizard();
    page = nullptr;
    file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
    Seed(L"ChainBox", L"", {L"StandardTrencher"});
    if (c.recorded) {
      XMLKordel box;
      box.SwitchConfiguration = c.before;
      ASSERT_TRUE(file->CreateRecord(box));
    }
    Open();
    PressNext();
    ASSERT_EQ(ActivePage(), next);
    XMLKordel box;
    // For the row without a record this also proves that leaving the page created one.
    ASSERT_TRUE(file->ExtractRecord(box));
    EXPECT_EQ(box.SwitchConfiguration, c.after);
  }
}

TEST(TrencherOptionsPage, LooksUpAttachmentsBothWaysAndIsMadeByName)
{
  // The lookups need only the page's own tables, so no wizard or window is opened.
  Page page;
  page.AddAttachmentType(L"Wheel", L"CuttingWheel");
  page.AddAttachmentType(L"Big wheel", L"CuttingWheel");
  // The display name is the key. Afterwards "Wheel" stands for RockWheel and only "Big wheel"
  // still stands for CuttingWheel, which makes the reverse lookups below unambiguous.
  page.AddAttachmentType(L"Wheel", L"RockWheel"); // replaces the earlier entry
  EXPECT_EQ(page.GetAttachmentDisplayName(L"CuttingWheel"), CString(L"Big wheel"));
  EXPECT_EQ(page.GetAttachmentDisplayName(L"RockWheel"), CString(L"Wheel"));
  EXPECT_EQ(page.GetAttachmentDisplayName(L"Plough"), CString());
  EXPECT_EQ(page.GetAttachmentTypeFromDisplayName(L"Wheel"), CString(L"RockWheel"));
  EXPECT_EQ(page.GetAttachmentTypeFromDisplayName(L"Saw"), CString());

  // Finding the class by its name works only while the page is registered for dynamic creation
  // under exactly this name. CreateObject gives the caller ownership of the new object.
  CRuntimeClass* runtime = CRuntimeClass::FromName("CTrencherOptionsDlg");
  ASSERT_NE(runtime, nullptr);
  std::unique_ptr<CObject> made(runtime->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<CMachineOptionsDlg*>(made.get()), nullptr);
}

} // namespace trencher_options_test
