// The elevating scraper's options page in a wizard sheet on the headless screen, with the choices
// the scraper gives it: what each combo offers and shows for the header it opens on (choices the
// scraper's combinations leave out give way to the first entry), what leaving writes into the
// header, real picks narrowing the sensor inputs, its labels and title, and the controls of the
// shared template that are not its own kept hidden.
#include "rigvane/haul/ElevatingScraperOptionsDlg.h"

#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace elevating_scraper_options_test {

using Page = CElevatingScraperOptionsDlg;
using Items = std::vector<std::wstring>;

// Each test runs in the same order: a fresh page, the header put into the file, Open() to let the
// page read it, then Leave() to write it back and Written() to read the result. A header changed
// after Open() would not be what the page opened on.
class ElevatingScraperOptionsPage : public gnsspagetest::GnssPageFixture<Page> {
protected:
  // The choices are given to a page object, not to the class as a whole, so they are filled in
  // again for each new page, and before Open() fills the combos from them.
  void Fresh() override
  {
    GnssPageFixture::Fresh();
    Page::FillChoices(*page);
  }
  // Reads the whole record, replaces three fields and stores it again, so the machine's other
  // parameters stay as they were. A failed ASSERT ends only this helper; the test itself runs on.
  void Header(const wchar_t* position, const wchar_t* control, const wchar_t* sensor)
  {
    XMLMachine parameters;
    ASSERT_TRUE(file->ExtractMachineParameters(parameters));
    parameters.CurrentPositionInput = position;
    parameters.CurrentControlType = control;
    parameters.CurrentSensorInput = sensor;
    ASSERT_TRUE(file->ModifyMachineParameters(parameters));
  }
  // Uses EXPECT because ASSERT cannot stand in a function that returns a value.
  XMLMachine Written()
  {
    XMLMachine parameters;
    EXPECT_TRUE(file->ExtractMachineParameters(parameters));
    return parameters;
  }
  std::wstring Chosen(UINT combo) { return sorviktxtest::Chosen(page->m_hWnd, combo); }
  void Choose(UINT combo, const wchar_t* text)
  {
    // Both position entries begin with "Dostrel", so the whole text has to match, not a prefix.
    // The -1 starts the search at the top of the list; a missing text gives CB_ERR, which is
    // negative.
    const int item = static_cast<int>(::SendMessageW(
        Control(combo), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
    ASSERT_GE(item, 0) << "no entry " << CStringA(text).GetString();
    ChooseItem(combo, item);
  }
};

TEST_F(ElevatingScraperOptionsPage, EachComboOffersWhatTheCombinationsLeaveAndLeavingWritesWhatIsShown)
{
  // The header's values and the combos' texts differ: position "Dostrel" shows as
  // "Dostrel/Farnook" and is written back as "Dostrel".
  const struct {
    const char* what;
    bool newMachine;
    const wchar_t *position, *control, *sensor; // the header opened on
    Items controls, sensors;                    // offered
    const wchar_t *shownPosition, *shownControl, *shownSensor;
    // Differs from the written value when the remembered input is not offered: a new machine with
    // an empty header remembers "Kordel", yet shows the first entry and writes "Dostrel".
    const wchar_t* storedPosition; // the page's remembered position input
    const wchar_t *writtenPosition, *writtenControl, *writtenSensor;
  } cases[] = {
      {"the box as control output is never offered",
       false,
       L"Dostrel",
       L"Kordel",
       L"None",
       {L"None"},
       {L"None", L"Dostrel/Farnook"},
       L"Dostrel/Farnook",
       L"None",
       L"None",
       L"Dostrel",
       L"Dostrel",
       L"None",
       L"None"},
      {"the serial receiver offers no sensor input",
       false,
       L"Dostrel-UHF/SS",
       L"Kordel",
       L"Vendrak",
       {L"None"},
       {L"None"},
       L"Dostrel (UHF/SS)",
       L"None",
       L"None",
       L"Dostrel-UHF/SS",
       L"Dostrel-UHF/SS",
       L"None",
       L"None"},
      {"a new machine's defaults are not offered",
       true,
       L"",
       L"",
       L"",
       {L"None"},
       {L"None", L"Dostrel/Farnook"},
       L"Dostrel/Farnook",
       L"None",
       L"None",
       L"Kordel",
       L"Dostrel",
       L"None",
       L"None"},
      {"an existing machine without a position input is taken as generic",
       false,
       L"",
       L"None",
       L"None",
       {L"None"},
       {L"None", L"Dostrel/Farnook"},
       L"Dostrel/Farnook",
       L"None",
       L"None",
       L"Generic",
       L"Dostrel",
       L"None",
       L"None"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Header(c.position, c.control, c.sensor);
    // Static, so it outlives the page and each case sets it anew. It must be set before Open(),
    // where it decides whether an empty position input becomes "Kordel" or "Generic".
    CRigvanePage::m_newMachine = c.newMachine;
    Open();
    EXPECT_EQ(dlgtest::ComboItems(page->PositionInputCombo()),
              (Items{L"Dostrel/Farnook", L"Dostrel (UHF/SS)"}));
    EXPECT_EQ(dlgtest::ComboItems(page->ControlInterfaceCombo()), c.controls);
    EXPECT_EQ(dlgtest::ComboItems(page->AuxiliarySystemCombo()), c.sensors);
    EXPECT_EQ(Chosen(CMachineOptionsDlg::kPositionInput), c.shownPosition);
    EXPECT_EQ(Chosen(CMachineOptionsDlg::kControlInterface), c.shownControl);
    EXPECT_EQ(Chosen(CMachineOptionsDlg::kAuxiliarySystem), c.shownSensor);
    EXPECT_EQ(page->m_storedPositionInput, CString(c.storedPosition));
    // Checked before Leave(): opening the page already replaces a sensor input that is not
    // offered. In the serial receiver's case "Vendrak" has become "None" by now.
    EXPECT_EQ(CRigvanePage::m_sensorInput, CString(c.writtenSensor));
    Leave();
    const XMLMachine written = Written();
    EXPECT_EQ(written.CurrentPositionInput, CString(c.writtenPosition));
    EXPECT_EQ(written.CurrentControlType, CString(c.writtenControl));
    EXPECT_EQ(written.CurrentSensorInput, CString(c.writtenSensor));
    EXPECT_EQ(CRigvanePage::m_positionInput, CString(c.writtenPosition));
    EXPECT_EQ(CRigvanePage::m_controlType, CString(c.writtenControl));
  }
}

TEST_F(ElevatingScraperOptionsPage, PickingThePositionInputNarrowsTheSensorInputs)
{
  Header(L"Dostrel", L"None", L"None");
  CRigvanePage::m_newMachine = false;
  Open();
  // In this combo the text "Dostrel/Farnook" stands for "Vendrak", while in the position combo the
  // same text stands for "Dostrel". The pick reaches the shared value at once, without leaving the
  // page.
  Choose(CMachineOptionsDlg::kAuxiliarySystem, L"Dostrel/Farnook");
  EXPECT_EQ(CRigvanePage::m_sensorInput, CString(L"Vendrak"));
  // The serial receiver leaves the hub out: the sensor input gives way to the first entry.
  Choose(CMachineOptionsDlg::kPositionInput, L"Dostrel (UHF/SS)");
  EXPECT_EQ(dlgtest::ComboItems(page->AuxiliarySystemCombo()), (Items{L"None"}));
  EXPECT_EQ(CRigvanePage::m_positionInput, CString(L"Dostrel-UHF/SS"));
  EXPECT_EQ(CRigvanePage::m_sensorInput, CString(L"None"));
  Leave();
  // The header gets the values as they stand after the last pick; the earlier "Vendrak" leaves no
  // trace.
  EXPECT_EQ(Written().CurrentPositionInput, CString(L"Dostrel-UHF/SS"));
  EXPECT_EQ(Written().CurrentSensorInput, CString(L"None"));
}

TEST_F(ElevatingScraperOptionsPage, ShowsItsLabelsAndTitleAndOnlyItsOwnControls)
{
  Header(L"Dostrel", L"None", L"None");
  Open();
  EXPECT_EQ(TextOf(Page::kPositionInputLabel), L"Position Input :");
  EXPECT_EQ(TextOf(Page::kControlOutputLabel), L"Control Output :");
  EXPECT_EQ(TextOf(Page::kSensorInputLabel), L"Sensor Input :");
  EXPECT_EQ(TextOfSheet(), L"Elevating Scraper Options");
  int shown = 0;
  // Walks the page's direct children only, so windows inside a combo are not counted.
  // IsWindowVisible also needs the parents to be visible, hence the count comes after Open().
  for (HWND child = ::GetWindow(page->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::IsWindowVisible(child))
      ++shown;
  EXPECT_EQ(shown, 6) << "the three choices and their labels";
  // The count alone would also be met by six wrong controls, so the three combos are checked by
  // id.
  for (UINT id : {CMachineOptionsDlg::kPositionInput, CMachineOptionsDlg::kControlInterface,
                  CMachineOptionsDlg::kAuxiliarySystem})
    EXPECT_TRUE(Shown(id)) << id;
}

TEST_F(ElevatingScraperOptionsPage, IsCreatableByItsRunTimeClass)
{
  // CreateObject gives null for a class that does not support dynamic creation. The object is
  // owned as a CObject, whose virtual destructor deletes the page properly; no window is ever made
  // for it.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CElevatingScraperOptionsDlg)->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<CElevatingScraperOptionsDlg*>(made.get()), nullptr);
}

} // namespace elevating_scraper_options_test
