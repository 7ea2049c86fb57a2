// The paver options page as the options page of a running setup wizard on the headless screen
// (the test machine type hands it out), driven by real clicks and keys: the configuration picker,
// the filtered choices, what the page reads on activation and writes when it is left, and the
// advanced options dialog it opens (answered by a modal script).
#include "rigvane/pavers/PaverOptionsAdvancedDlg.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/Trimmer.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/tests/setup/SetupTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace paveroptionstest {

using setuptest::CSetupTestMachine;
using setuptest::TestPages;

constexpr UINT kPictureA = 13055; // a bitmap of the library (any picture serves the picker)
// Showing this bitmap makes the page label its length field "Roller Length"; the picker test
// checks that the other pictures give "Pan Length".
constexpr UINT kRoller = CPaverOptionsDlg::kRollerBitmap;
constexpr UINT kTrimmer = CTrimmer::kLayoutPicture;

// The lists a paver's GetOptionsPage fills: two position inputs, three control outputs ("Kordel"
// is also the sensor input), three sensor inputs, and the combinations that let each through.
void FillLists(CPaverOptionsDlg& page, bool genericFirst)
{
  // The order is switched because a new machine must start on "Generic" wherever it stands. With
  // it listed last, a page that merely took the first entry would show "Hublen" and fail the
  // refill test.
  if (genericFirst)
    page.AddPositionInput(L"Custom", L"Generic");
  // The first text is what the list shows, the second the name kept for it: picking "Hublen" puts
  // "Kordel" in the shared choice and in the file. The tests therefore compare lists with the
  // first and stored values with the second.
  page.AddPositionInput(L"Hublen", L"Kordel");
  if (!genericFirst)
    page.AddPositionInput(L"Custom", L"Generic");
  page.AddControlInterface(L"Gomaco G+", L"Gomaco G+", false, false, false);
  page.AddControlInterface(L"Power Paver", L"Power Paver", false, false, false);
  // This output differs from the other two in its flags. Choosing it hides the sensor list and
  // makes "Kordel" the sensor input as well, although no sensor entry of that name is added below.
  page.AddControlInterface(L"Kordel", L"Kordel", true, true, false);
  // Shown as "Design Slope" but kept as "None", so a file that says "None" opens with this entry
  // selected.
  page.AddAuxiliarySystem(L"Design Slope", L"None");
  page.AddAuxiliarySystem(L"DO1", L"DO1");
  page.AddAuxiliarySystem(L"Orvan Squared", L"Orvan Squared");
  // Both positions are paired with all three outputs and all three sensors, 2 x (3 + 3) = 12
  // combinations, the empty name standing for the side a combination leaves out. No choice made in
  // the tests thus removes another, and a choice lost in a refill is an error rather than the
  // filter at work.
  for (const wchar_t* position : {L"Generic", L"Kordel"}) {
    for (const wchar_t* control : {L"Gomaco G+", L"Power Paver", L"Kordel"})
      page.AddValidCombination(position, control, L"");
    for (const wchar_t* sensor : {L"None", L"DO1", L"Orvan Squared"})
      page.AddValidCombination(position, L"", sensor);
  }
}

// A test prepares the file first (NewFile, then the Store helpers), sets `configure`, opens the
// page with OpenOnOptions, acts on it, calls Leave and reads the file back. The page is filled
// while the wizard opens, so records or settings added after OpenOnOptions come too late for the
// first activation.
class PaverOptionsPage : public setuptest::SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    // Lengths are typed and compared as metres: "4" in the length edit must come back from the
    // file as 4.0, whatever unit was set before.
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    RegisterTestType();
    NewFile({});
    // The lambda reads `genericFirst` and `configure` when the wizard asks for the page, not here,
    // so a test can still change both after SetUp. Settings made by `configure` come after the
    // lists are filled.
    TestPages().optionsPage = [this](const CString&, SensorMountPoint) {
      auto* made = new CPaverOptionsDlg();
      FillLists(*made, genericFirst);
      if (configure)
        configure(*made);
      return made;
    };
    // A page behind the options page gives Next somewhere to go; Leave depends on it, since it
    // checks that another page has become active.
    TestPages().setupPages = [](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                CMachineOptionsDlg*) { pages.push_back(new setuptest::TestSetupPage(L"after")); };
  }
  // A file of the test type whose header holds these choices.
  void NewFile(const std::function<void(XMLMachine&)>& header)
  {
    // Tests call this in loops with the wizard of the last round still open on the old file, so
    // the wizard is closed before `file` is replaced.
    CloseWizard();
    file = MachineFile(CSetupTestMachine::kType, L"Paver 1");
    // The header is read, changed and written back, so that whatever MachineFile put there besides
    // these five choices, such as the type and name, is kept.
    XMLMachine h;
    ASSERT_TRUE(file->ExtractHeader(h, 0));
    h.CurrentSensorType = CGPS::StaticIdentifier();
    h.CurrentMountPoint = L"Body";
    h.CurrentPositionInput = L"Generic";
    h.CurrentControlType = L"Gomaco G+";
    h.CurrentSensorInput = L"None";
    // Runs after the defaults are set, so a test names just the choices it wants different; an
    // empty function leaves them all as they are.
    if (header)
      header(h);
    ASSERT_TRUE(file->ModifyHeader(h, 0));
  }
  void OpenOnOptions(bool newMachine = false)
  {
    // The pages keep the control type, position input and sensor input in static members. Without
    // the reset, the choices of the previous case would carry over into this wizard.
    CRigvanePage::ResetSharedState();
    StartWizard(L"Paver 1", newMachine);
    OpenModeless();
    PressNext();
    // The cast gives null for a page of another type, so a changed page order stops here and not
    // at a later use of `page`.
    page = dynamic_cast<CPaverOptionsDlg*>(ActivePage());
    ASSERT_NE(page, nullptr) << "the second page is the paver options page";
  }
  // A wizard on a new machine whose header (the first page made it anew) then holds a Power
  // Paver's choices, read on the options page's next activation.
  void OpenOnNewMachine()
  {
    // The header can be edited only once the first page has made it, which happens on the way to
    // the options page. So the helper goes forward, steps back to page 0, edits the parameters and
    // goes forward again to have them read.
    OpenOnOptions(true);
    PressBack();
    ASSERT_EQ(ActiveIndex(), 0);
    XMLMachine h;
    ASSERT_TRUE(file->ExtractMachineParameters(h));
    h.CurrentPositionInput = L"Generic";
    h.CurrentControlType = L"Power Paver";
    h.CurrentSensorInput = L"None";
    ASSERT_TRUE(file->ModifyMachineParameters(h));
    PressNext();
    page = dynamic_cast<CPaverOptionsDlg*>(ActivePage());
    ASSERT_NE(page, nullptr);
    // Proves that the second activation read the edited header; otherwise the tests would run on
    // the first output, "Gomaco G+", without noticing.
    ASSERT_EQ(Shown(CMachineOptionsDlg::kControlInterface), L"Power Paver");
  }
  // Next: the page is left and writes the file.
  void Leave()
  {
    // `page` is only compared here. After this call the tests look at the file, and the next
    // OpenOnOptions sets the pointer anew.
    PressNext();
    ASSERT_NE(ActivePage(), page) << "the options page was left";
  }
  std::wstring Shown(UINT combo) const { return sorviktxtest::Chosen(page->m_hWnd, combo); }
  void Choose(UINT id, const wchar_t* text)
  {
    // The search starts before the first entry and wants the whole text, so an entry that merely
    // begins with it is not taken. A missing entry gives a negative index, which ends the helper
    // before anything is picked.
    auto* combo = static_cast<CComboBox*>(page->GetDlgItem(static_cast<int>(id)));
    const int item = combo->FindStringExact(-1, text);
    ASSERT_GE(item, 0) << "no entry " << CStringA(text).GetString();
    sorviktxtest::Pick(page->m_hWnd, id, item);
    // Lets the messages the pick has queued be handled, so the refilled lists are in place when
    // the test looks at them.
    dlgtest::Pump();
  }
  void Click(UINT id)
  {
    sorviktxtest::Press(page->m_hWnd, id);
    dlgtest::Pump();
  }
  bool Visible(UINT id) const { return sorviktxtest::VisibleItem(page->m_hWnd, id) != nullptr; }
  // Reads the file, not the page, so a choice still waiting on the page shows up here only after
  // Leave.
  XMLMachine Parameters() const
  {
    XMLMachine parameters;
    EXPECT_TRUE(file->ExtractMachineParameters(parameters));
    return parameters;
  }
  // The record is taken by value and filled from the file; a failed read is reported as a test
  // failure and the record is still returned.
  template <class Record> Record Stored(Record record = {}) const
  {
    EXPECT_TRUE(file->ExtractRecord(record, 0));
    return record;
  }
  XMLImplement Screed() const
  {
    // The name is set before the read, as StoreScreed sets it before the write, to say which
    // implement record is meant.
    XMLImplement screed;
    screed.Name = L"Screed";
    EXPECT_TRUE(file->ExtractRecord(screed, 0));
    return screed;
  }
  void StorePropulsion(const wchar_t* type)
  {
    XMLPropulsion propulsion;
    propulsion.Type = type;
    ASSERT_TRUE(file->CreateRecord(propulsion));
  }
  // Only the front flag and the length differ from the record's defaults. The length is there to
  // show that writing a layout leaves the screed's other values alone.
  void StoreScreed(bool controlAtFront, double length = 2.5)
  {
    XMLImplement screed;
    screed.Name = L"Screed";
    screed.ControlAtFront = controlAtFront;
    screed.Length = length;
    ASSERT_TRUE(file->CreateRecord(screed));
  }

  // NewFile does not clear this: it stays in force for each page made until the test assigns
  // another. Lambdas that capture a loop's case by reference are therefore assigned again in every
  // round, before the page is opened.
  std::function<void(CPaverOptionsDlg&)> configure;
  // The generic position input heads its list; a paver on receivers lists it last.
  bool genericFirst = true;
  CPaverOptionsDlg* page = nullptr;
};

// The stored screed has its control at the front, which contradicts control point 2, so the flag
// must turn from true to false in both rounds. "2Track" must likewise become "4Track", while the
// length of 2.5 has to survive.
TEST_F(PaverOptionsPage, AControlOutputWithoutConfigurationsWritesTheDefaultLayout)
{
  // Whatever the file held, the default configuration {four tracks, control point 2} is written.
  for (const wchar_t* stored : {L"2Track", L"4Track"}) {
    SCOPED_TRACE(CStringA(stored).GetString());
    NewFile({});
    StorePropulsion(stored);
    StoreScreed(true);
    OpenOnOptions();
    EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, CPaverOptionsDlg::kPositionInputLabel)), L"Position Input :");
    EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, CPaverOptionsDlg::kControlOutputLabel)), L"Control Output :");
    EXPECT_FALSE(Visible(CPaverOptionsDlg::kPrevious));
    EXPECT_FALSE(Visible(CPaverOptionsDlg::kNext));
    EXPECT_FALSE(Visible(CPaverOptionsDlg::kConfigurationLabel));
    EXPECT_EQ(page->GetCurrentConfiguration(), CPaverOptionsDlg::kDefaultConfiguration);
    Leave();
    EXPECT_EQ(Stored<XMLPropulsion>().Type, CString(L"4Track"));
    EXPECT_FALSE(Screed().ControlAtFront);
    EXPECT_DOUBLE_EQ(Screed().Length, 2.5);
  }
}

TEST_F(PaverOptionsPage, ThePickerShowsOnlyForTwoOrMoreConfigurationsAndWrapsBothWays)
{
  // Each `afterNext` list ends at 0, so the "<" clicks start from the first entry again. With
  // three entries, ">" gives 1, 2, 0 and "<" then gives 2, 1, 0. A single entry has nothing to
  // step to and shows no picker.
  const struct {
    std::vector<PaverConfiguration> list;
    bool pickerShown;
    std::vector<int> afterNext;     // indices after each ">" from the first
    std::vector<int> afterPrevious; // indices after each "<" from the first
  } cases[] = {
      {{{kPictureA, true, 2}}, false, {}, {}},
      {{{kPictureA, true, 2}, {kRoller, false, 0}, {kPictureA, false, 1}}, true, {1, 2, 0}, {2, 1, 0}},
      {{{kPictureA, true, 2}, {kRoller, true, 0}}, true, {1, 0}, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list.size());
    NewFile({});
    configure = [&](CPaverOptionsDlg& p) {
      for (const PaverConfiguration& e : c.list)
        p.AddConfiguration(L"Gomaco G+", e.bitmapId, e.fourTrack, e.controlPosition);
    };
    OpenOnOptions();
    // The first entry's picture is expected even when the picker is hidden. The file holds no
    // propulsion or screed record here, so no stored layout moves the start.
    EXPECT_EQ(page->ShownBitmap(), c.list.front().bitmapId);
    EXPECT_EQ(Visible(CPaverOptionsDlg::kPrevious), c.pickerShown);
    EXPECT_EQ(Visible(CPaverOptionsDlg::kNext), c.pickerShown);
    EXPECT_EQ(Visible(CPaverOptionsDlg::kConfigurationLabel), c.pickerShown);
    for (int expected : c.afterNext) {
      Click(CPaverOptionsDlg::kNext);
      EXPECT_EQ(page->CurrentConfigurationIndex(), expected);
      EXPECT_EQ(page->ShownBitmap(), c.list[static_cast<size_t>(expected)].bitmapId);
      // The roller's layout measures a roller.
      EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, CPaverOptionsDlg::kLengthLabel)),
                page->ShownBitmap() == kRoller ? L"Roller Length" : L"Pan Length");
    }
    for (int expected : c.afterPrevious) {
      Click(CPaverOptionsDlg::kPrevious);
      EXPECT_EQ(page->CurrentConfigurationIndex(), expected);
    }
    if (c.pickerShown) {
      // The layout chosen last is written: the second entry's.
      Click(CPaverOptionsDlg::kNext);
      // Both click sequences end at index 0, so one more ">" lands on index 1. In the three-entry
      // case that is the roller with two tracks and position 0, which must be stored as "2Track"
      // with the control at the front.
      const PaverConfiguration chosen = c.list[1];
      EXPECT_EQ(page->GetCurrentConfiguration(), chosen);
      EXPECT_TRUE(page->ReloadRequired()) << "the picker left the file's layout";
      Leave();
      EXPECT_EQ(Stored<XMLPropulsion>().Type, CString(chosen.fourTrack ? L"4Track" : L"2Track"));
      EXPECT_EQ(Screed().ControlAtFront, chosen.controlPosition == 0);
    }
  }
}

// Every layout picture the paving machines offer on the picker is one of the library's bitmaps,
// drawn on the pure blue the page leaves unpainted, and the page loads each in turn.
TEST_F(PaverOptionsPage, EveryLayoutPictureOfThePavingMachinesIsShownFromTheLibrary)
{
  const UINT pictures[] = {13001, 13009, 13051, 13052, 13054, 13055, 13056, 13244, kRoller, kTrimmer};
  NewFile({});
  // All pictures get the same layout values, so the picker can tell them apart by index alone, and
  // the ten entries are reached with nine clicks.
  configure = [&](CPaverOptionsDlg& p) {
    for (const UINT id : pictures)
      p.AddConfiguration(L"Gomaco G+", id, true, 2);
  };
  OpenOnOptions();
  for (size_t i = 0; i < std::size(pictures); ++i) {
    SCOPED_TRACE(pictures[i]);
    if (i > 0)
      Click(CPaverOptionsDlg::kNext);
    // Stops the test at the first wrong picture, because each later one is reached by one click
    // from here and would be off as well.
    ASSERT_EQ(page->ShownBitmap(), pictures[i]);
    EXPECT_TRUE(page->PictureLoaded());
    CBitmap bitmap;
    // The bitmap is loaded a second time, apart from the page, because its pixels are read through
    // a device context of the test's own.
    ASSERT_TRUE(bitmap.LoadBitmap(pictures[i]));
    BITMAP bm{};
    ASSERT_TRUE(bitmap.GetBitmap(&bm));
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    CBitmap* old = memory.SelectObject(&bitmap);
    // The corners are the ground; something of the machine stands in the middle.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{bm.bmWidth - 1, bm.bmHeight - 1}})
      EXPECT_EQ(memory.GetPixel(x, y), RGB(0, 0, 255)) << x << "," << y;
    bool drawn = false;
    // Samples every fourth row of the middle column and ends at the first pixel that is not blue.
    // A picture 100 pixels high needs at most 25 samples, rows 0 to 96.
    for (int y = 0; y < bm.bmHeight && !drawn; y += 4)
      drawn = memory.GetPixel(bm.bmWidth / 2, y) != RGB(0, 0, 255);
    EXPECT_TRUE(drawn);
    // The bitmap is taken out of the device context again because GDI does not delete one that is
    // still selected.
    memory.SelectObject(old);
  }
}

TEST_F(PaverOptionsPage, ActivationFindsTheFilesLayoutAndSwitchingOutputsKeepsIt)
{
  // Gomaco G+: A {4, 2}, B {2, 0}; Power Paver: C {4, 2}, D {2, 0}, E {2, 1}; the file {2 tracks,
  // control at the front} selects B, and the switch to Power Paver keeps the layout (D).
  const struct {
    // In the third case the file has two tracks and no front control, which neither Gomaco entry
    // fits, so the index stays 0 with layout A. After the switch C is expected, not E, although E
    // would fit the file: what counts is the layout on the page.
    bool fourTrack;
    bool controlAtFront;
    int shownAtStart;
    int afterSwitch;
  } cases[] = {
      {false, true, 1, 1},
      {true, false, 0, 0},
      {false, false, 0, 0}, // no entry matches the file: the index stays where it was
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shownAtStart);
    NewFile({});
    StorePropulsion(c.fourTrack ? L"4Track" : L"2Track");
    StoreScreed(c.controlAtFront);
    configure = [](CPaverOptionsDlg& p) {
      p.AddConfiguration(L"Gomaco G+", kPictureA, true, 2);
      p.AddConfiguration(L"Gomaco G+", kRoller, false, 0);
      p.AddConfiguration(L"Power Paver", kPictureA, true, 2);
      p.AddConfiguration(L"Power Paver", kRoller, false, 0);
      p.AddConfiguration(L"Power Paver", kPictureA, false, 1);
    };
    OpenOnOptions();
    EXPECT_EQ(page->CurrentConfigurationIndex(), c.shownAtStart);
    // Opening the page and finding the file's layout is not a change; the picker test shows the
    // flag set once ">" has left that layout.
    EXPECT_FALSE(page->ReloadRequired());
    Choose(CMachineOptionsDlg::kControlInterface, L"Power Paver");
    // The shared choice follows the list at once, before the page is left.
    EXPECT_EQ(CRigvanePage::m_controlType, CString(L"Power Paver"));
    EXPECT_EQ(page->CurrentConfigurationIndex(), c.afterSwitch);
  }
  // A layout the new output lacks starts it from its first picture.
  NewFile({});
  configure = [](CPaverOptionsDlg& p) {
    p.AddConfiguration(L"Gomaco G+", kPictureA, true, 2);
    p.AddConfiguration(L"Gomaco G+", kPictureA, false, 1);
    p.AddConfiguration(L"Power Paver", kRoller, false, 0);
    p.AddConfiguration(L"Power Paver", kPictureA, true, 2);
  };
  OpenOnOptions();
  // Moves the page to {two tracks, position 1}, which Power Paver does not offer. Its list begins
  // with the roller here, so falling back to index 0 can be seen in the picture as well.
  Click(CPaverOptionsDlg::kNext);
  ASSERT_EQ(page->CurrentConfigurationIndex(), 1);
  Choose(CMachineOptionsDlg::kControlInterface, L"Power Paver");
  EXPECT_EQ(page->CurrentConfigurationIndex(), 0);
  EXPECT_EQ(page->ShownBitmap(), kRoller);
}

TEST_F(PaverOptionsPage, TheControlInterfaceAsSensorInputHidesTheSensorChoice)
{
  NewFile([](XMLMachine& h) {
    h.CurrentControlType = L"Gomaco G+";
    h.CurrentSensorInput = L"DO1";
  });
  // The slope sensors start as "DO1" so that the page must replace them. The cross slope takes the
  // control output's name and both main slopes become "None".
  XMLPaver paver;
  paver.CrossSlopeSensor = L"DO1";
  paver.LeftMainSlopeSensor = L"DO1";
  ASSERT_TRUE(file->CreateRecord(paver));
  OpenOnOptions();
  EXPECT_TRUE(Visible(CMachineOptionsDlg::kAuxiliarySystem));
  EXPECT_EQ(Shown(CMachineOptionsDlg::kAuxiliarySystem), L"DO1");
  EXPECT_EQ(dlgtest::ComboItems(page->ControlInterfaceCombo()),
            (std::vector<std::wstring>{L"Gomaco G+", L"Power Paver", L"Kordel"}));
  Choose(CMachineOptionsDlg::kControlInterface, L"Kordel");
  EXPECT_TRUE(page->SensorInputFromControl());
  EXPECT_FALSE(Visible(CMachineOptionsDlg::kAuxiliarySystem));
  EXPECT_FALSE(Visible(CPaverOptionsDlg::kSensorInputLabel));
  // The sensor list is hidden but its choice is not dropped: the shared sensor input changes from
  // "DO1" to the output's own name, and that is what Leave writes.
  EXPECT_EQ(CRigvanePage::m_sensorInput, CString(L"Kordel"));
  Leave();
  const XMLMachine parameters = Parameters();
  EXPECT_EQ(parameters.CurrentControlType, CString(L"Kordel"));
  EXPECT_EQ(parameters.CurrentSensorInput, CString(L"Kordel"));
  const XMLPaver written = Stored<XMLPaver>();
  EXPECT_EQ(written.CrossSlopeSensor, CString(L"Kordel"));
  EXPECT_EQ(written.LeftMainSlopeSensor, CString(L"None"));
  EXPECT_EQ(written.RightMainSlopeSensor, CString(L"None"));
}

TEST_F(PaverOptionsPage, AnOrdinarySensorInputLeavesTheSlopeSensorsAlone)
{
  // No paver record is stored first, yet Stored expects to find one, so the page writes it here
  // too. Its slope sensors must be empty, not "None", which is written only when the control
  // output is also the sensor input.
  OpenOnOptions();
  Choose(CMachineOptionsDlg::kAuxiliarySystem, L"Orvan Squared");
  Leave();
  EXPECT_EQ(Parameters().CurrentSensorInput, CString(L"Orvan Squared"));
  const XMLPaver written = Stored<XMLPaver>();
  EXPECT_TRUE(written.CrossSlopeSensor.IsEmpty());
  EXPECT_TRUE(written.LeftMainSlopeSensor.IsEmpty());
}

TEST_F(PaverOptionsPage, EmptyChoicesOfTheFileStartFromTheirDefaults)
{
  // An empty sensor input is derived from the type of the "Blade Cross" slope sensor: "Razoriv"
  // selects "Orvan Squared" and "Brelnik" selects "DO1". The type counts only while the input is
  // empty, so in the last case "DO1" stays despite "Razoriv".
  const struct {
    const wchar_t* position;
    const wchar_t* sensor;
    const wchar_t* bladeCrossType; // none when null
    const wchar_t* shownPosition;
    const wchar_t* shownSensor;
  } cases[] = {
      {L"", L"None", nullptr, L"Custom", L"Design Slope"}, // "Generic"
      {L"Kordel", L"", L"Razoriv", L"Hublen", L"Orvan Squared"},
      {L"Generic", L"", L"Brelnik", L"Custom", L"DO1"},
      {L"Generic", L"", L"Vendrak", L"Custom", L"Design Slope"}, // no match: the first entry
      {L"Generic", L"DO1", L"Razoriv", L"Custom", L"DO1"},       // a stored input wins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.shownPosition).GetString() + std::string(" ") + CStringA(c.shownSensor).GetString());
    NewFile([&](XMLMachine& h) {
      h.CurrentPositionInput = c.position;
      h.CurrentSensorInput = c.sensor;
    });
    // Without a type no slope sensor record is made, so the first case runs on a file that lacks
    // one altogether.
    if (c.bladeCrossType) {
      XMLSlopeSensor slope;
      slope.Name = L"Blade Cross";
      slope.Type = c.bladeCrossType;
      ASSERT_TRUE(file->CreateRecord(slope));
    }
    OpenOnOptions();
    EXPECT_EQ(Shown(CMachineOptionsDlg::kPositionInput), c.shownPosition);
    EXPECT_EQ(Shown(CMachineOptionsDlg::kAuxiliarySystem), c.shownSensor);
  }
}

TEST_F(PaverOptionsPage, TheBodyColourIsWrittenOnlyWhenOneIsChosen)
{
  // kNoColour stands for "none chosen" and is not written. The last case starts from a real colour
  // and picks kNoColour, which must leave the file without a colour record; `stored` is not looked
  // at when `written` is false.
  const struct {
    COLORREF given;
    std::optional<COLORREF> picked; // the colour dialog's answer; none: cancelled
    bool written;
    COLORREF stored;
  } cases[] = {
      {CPaverOptionsDlg::kNoColour, std::nullopt, false, 0},
      {RGB(10, 20, 30), std::nullopt, true, RGB(10, 20, 30)},
      {CPaverOptionsDlg::kNoColour, RGB(200, 100, 0), true, RGB(200, 100, 0)},
      {RGB(10, 20, 30), CPaverOptionsDlg::kNoColour, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    NewFile({});
    configure = [&](CPaverOptionsDlg& p) {
      p.m_bodyColour = c.given;
      // Takes the place of the colour dialog. The reference brings in the current colour and
      // carries out the new one, and the result says whether the choice was confirmed; on cancel
      // the colour is left untouched.
      p.m_chooseColour = [&](COLORREF& colour) {
        EXPECT_EQ(colour, c.given) << "the dialog opens on the current colour";
        if (c.picked)
          colour = *c.picked;
        return c.picked.has_value();
      };
    };
    OpenOnOptions();
    Click(CPaverOptionsDlg::kBodyColour);
    if (c.picked) {
      EXPECT_EQ(page->m_bodyColour, *c.picked);
      ASSERT_NE(page->BodyColourButton(), nullptr);
      EXPECT_EQ(page->BodyColourButton()->FaceColor(), *c.picked);
    }
    Leave();
    XMLColor colour;
    // The read fails when the file has no colour record, so its result is itself the check that
    // nothing was written.
    ASSERT_EQ(file->ExtractRecord(colour, 0), c.written);
    if (c.written) {
      EXPECT_EQ(RGB(colour.Red, colour.Green, colour.Blue), c.stored);
    }
  }
  // A colour in the file replaces the machine's.
  NewFile({});
  // The three parts differ from each other, so a swap of red and blue would be noticed, and from
  // the machine's 9, 9, 9.
  XMLColor stored;
  stored.Red = 1;
  stored.Green = 2;
  stored.Blue = 3;
  ASSERT_TRUE(file->CreateRecord(stored));
  configure = [](CPaverOptionsDlg& p) { p.m_bodyColour = RGB(9, 9, 9); };
  OpenOnOptions();
  EXPECT_EQ(page->m_bodyColour, RGB(1, 2, 3));
}

TEST_F(PaverOptionsPage, TheLengthEditAndTheCrossTrackCheckBoxFollowTheirSettings)
{
  // The second case hides both controls while the file holds 3.25 and true. Both values must
  // survive, so a hidden control's empty state must not be written over the file.
  const struct {
    bool showLength;
    bool showCheck;
    bool storedCrossTrack;
  } cases[] = {{true, true, true}, {false, false, true}, {true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.showLength) + std::to_string(c.showCheck));
    NewFile({});
    XMLPropulsion propulsion;
    propulsion.CrossTrackOnly = c.storedCrossTrack;
    ASSERT_TRUE(file->CreateRecord(propulsion));
    StoreScreed(false, 3.25);
    configure = [&](CPaverOptionsDlg& p) {
      p.m_showLengthEdit = c.showLength;
      p.m_showCrossTrackCheck = c.showCheck;
    };
    OpenOnOptions();
    EXPECT_EQ(Visible(CPaverOptionsDlg::kLength), c.showLength);
    EXPECT_EQ(Visible(CPaverOptionsDlg::kLengthLabel), c.showLength);
    EXPECT_EQ(Visible(CPaverOptionsDlg::kCrossTrackOnly), c.showCheck);
    // A hidden check box stays unticked even when the file says true; the stored value is kept
    // without showing in the control.
    EXPECT_EQ(page->IsDlgButtonChecked(CPaverOptionsDlg::kCrossTrackOnly) == BST_CHECKED,
              c.showCheck && c.storedCrossTrack);
    if (c.showLength) {
      // The old text is selected and deleted first, since "4" would otherwise be typed into the
      // 3.25 already there.
      HWND edit = ::GetDlgItem(page->m_hWnd, CPaverOptionsDlg::kLength);
      ClickWindow(edit);
      ::SendMessageW(edit, EM_SETSEL, 0, -1);
      dlgtest::Key(VK_DELETE);
      Type(L"4");
    }
    if (c.showCheck)
      Click(CPaverOptionsDlg::kCrossTrackOnly); // unticks a ticked box and the reverse
    Leave();
    EXPECT_DOUBLE_EQ(Screed().Length, c.showLength ? 4.0 : 3.25);
    // The click inverts the stored value, true to false in the first case. Where the box is hidden
    // nothing is clicked and the stored value is expected back.
    EXPECT_EQ(Stored<XMLPropulsion>().CrossTrackOnly, c.showCheck ? !c.storedCrossTrack : c.storedCrossTrack);
  }
}

TEST_F(PaverOptionsPage, ANewPowerPaverSteersOnCrossTrackOnlyUnlessTheAdvancedDialogSaysOtherwise)
{
  // The file's header is changed to a Power Paver without any propulsion record being stored by
  // the test, so the true read back comes from the page's own default for a new machine.
  OpenOnNewMachine();
  Leave();
  EXPECT_TRUE(Stored<XMLPropulsion>().CrossTrackOnly);
  EXPECT_FALSE(Screed().BladeControlEnabled) << "a new machine's screed control starts off";

  // The advanced dialog opens with the check set and is answered with it cleared.
  NewFile({});
  OpenOnNewMachine();
  bool shownChecked = false;
  // The script has to be running before the click on Advanced, because that click does not return
  // until the modal dialog is closed. The first step notes the check and clears it, the second
  // presses OK.
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
    HWND dialog = sorviktxtest::Active();
    shownChecked = ::IsDlgButtonChecked(dialog, CPaverOptionsAdvancedDlg::kCrossTrackOnly) == BST_CHECKED;
    sorviktxtest::Press(dialog, CPaverOptionsAdvancedDlg::kCrossTrackOnly);
  },
              [&] { sorviktxtest::Press(sorviktxtest::Active(), CPaverOptionsAdvancedDlg::kOk); }});
  Click(CPaverOptionsDlg::kAdvanced);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(shownChecked);
  EXPECT_TRUE(page->AdvancedConfirmed());
  EXPECT_FALSE(page->CrossTrackOnly());
  Leave();
  EXPECT_FALSE(Stored<XMLPropulsion>().CrossTrackOnly);
}

TEST_F(PaverOptionsPage, TheAdvancedDialogCarriesTheCANSettingsOfTheControllerThatHasThem)
{
  // The file starts at 250 kbps with 11 bit identifiers. Case two presses the speed that is
  // already set, so the record is written but no reload is needed; case three cancels a change to
  // 125k; case four has no CAN settings and must leave the Gomaco record alone.
  const struct {
    const wchar_t* control;
    bool shown;
    UINT speed;      // the radio clicked, 0 for none
    UINT identifier; // likewise
    bool ok;
    bool use125k, use11bit; // the page's after the dialog
    bool written;
  } cases[] = {
      {L"Gomaco G+", true, CPaverOptionsAdvancedDlg::k125k, CPaverOptionsAdvancedDlg::k11Bit, true, true, true, true},
      {L"Gomaco G+", true, CPaverOptionsAdvancedDlg::k250k, 0, true, false, true, true}, // the file's 11 bit kept
      {L"Gomaco G+", true, CPaverOptionsAdvancedDlg::k125k, 0, false, false, true, false},
      {L"Power Paver", false, 0, 0, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.control).GetString() + std::to_string(c.speed) + std::to_string(c.ok));
    NewFile([&](XMLMachine& h) { h.CurrentControlType = c.control; });
    XMLGomacoGPlus gomaco;
    gomaco.Use11bit = true;
    gomaco.StopVelocity = 3.5;
    ASSERT_TRUE(file->CreateRecord(gomaco));
    OpenOnOptions();
    // Starts as the opposite of what is expected, so a script that never reaches the dialog fails
    // the check below.
    bool shown = !c.shown;
    bool initiallyChecked250 = false;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      HWND dialog = sorviktxtest::Active();
      shown = ::IsWindowVisible(::GetDlgItem(dialog, CPaverOptionsAdvancedDlg::k125k)) != FALSE;
      initiallyChecked250 = ::IsDlgButtonChecked(dialog, CPaverOptionsAdvancedDlg::k250k) == BST_CHECKED;
      for (UINT radio : {c.speed, c.identifier})
        if (radio)
          sorviktxtest::Press(dialog, radio);
    },
                [&] {
                  sorviktxtest::Press(sorviktxtest::Active(),
                                      c.ok ? CPaverOptionsAdvancedDlg::kOk : CPaverOptionsAdvancedDlg::kCancel);
                }});
    Click(CPaverOptionsDlg::kAdvanced);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(initiallyChecked250, c.shown) << "the file's 250 kbps is preset";
    EXPECT_EQ(page->Use125k(), c.use125k && c.ok);
    // Where nothing is written the page keeps what it had: true from the file in the cancelled
    // Gomaco case, false for Power Paver, whose page does not take over the Gomaco record.
    EXPECT_EQ(page->Use11bit(), c.written ? c.use11bit : c.shown);
    EXPECT_EQ(page->ReloadRequired(), c.written && c.use125k);
    // The page has not been left at this point: confirming the dialog writes the record by itself,
    // unlike the other choices, which wait for Leave.
    const XMLGomacoGPlus stored = Stored<XMLGomacoGPlus>();
    EXPECT_EQ(stored.Use125k, c.written && c.use125k);
    EXPECT_EQ(stored.Use11bit, c.written ? c.use11bit : true);
    EXPECT_DOUBLE_EQ(stored.StopVelocity, 3.5) << "the record's other fields stay";
  }
}

// ---- The advanced dialog on its own ----

class PaverAdvancedDialog : public dialogtest::DialogsFixture {};

TEST_F(PaverAdvancedDialog, OkTakesTheControlsAndCancelKeepsTheMembers)
{
  // Pressing a speed radio leaves the identifier choice alone and the reverse: 250k turns only
  // `use125k` to false, 11 bit only `use11bit` to true. In the last row two changes are cancelled,
  // so the members stay true, false, true.
  const struct {
    bool showCAN;
    bool crossTrack, use125k, use11bit; // set before the dialog is shown
    bool clickCheck;
    UINT clickRadio; // 0 for none
    bool ok;
    bool expectCrossTrack, expect125k, expect11bit;
  } cases[] = {
      // Hidden CAN settings check no radio button: OK answers both false.
      {false, false, true, true, false, 0, true, false, false, false},
      {false, false, true, true, true, 0, true, true, false, false},
      // Cancel after a change keeps what was set.
      {false, true, true, false, true, 0, false, true, true, false},
      {true, false, true, false, false, 0, true, false, true, false},
      {true, false, true, false, false, CPaverOptionsAdvancedDlg::k250k, true, false, false, false},
      {true, false, false, false, false, CPaverOptionsAdvancedDlg::k11Bit, true, false, false, true},
      {true, true, false, true, true, CPaverOptionsAdvancedDlg::k125k, false, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.showCAN) + std::to_string(c.clickCheck) + std::to_string(c.clickRadio) +
                 std::to_string(c.ok));
    CPaverOptionsAdvancedDlg dialog;
    // The members are set before DoModal because the dialog fills its controls from them when it
    // opens; OK copies the controls back, and Cancel does not.
    dialog.m_showCANSettings = c.showCAN;
    dialog.m_crossTrackOnly = c.crossTrack;
    dialog.m_use125k = c.use125k;
    dialog.m_use11bit = c.use11bit;
    bool radiosShown = !c.showCAN;
    std::wstring checkText;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      HWND d = sorviktxtest::Active();
      // Visibility and text are read before anything is pressed, while the dialog is still as it
      // opened.
      radiosShown = ::IsWindowVisible(::GetDlgItem(d, CPaverOptionsAdvancedDlg::k11Bit)) != FALSE;
      checkText = Text(::GetDlgItem(d, CPaverOptionsAdvancedDlg::kCrossTrackOnly));
      if (c.clickCheck)
        sorviktxtest::Press(d, CPaverOptionsAdvancedDlg::kCrossTrackOnly);
      if (c.clickRadio)
        sorviktxtest::Press(d, c.clickRadio);
    },
                [&] {
                  sorviktxtest::Press(sorviktxtest::Active(),
                                      c.ok ? CPaverOptionsAdvancedDlg::kOk : CPaverOptionsAdvancedDlg::kCancel);
                }});
    // Blocks until the script's second step closes the dialog, so the members and the noted values
    // are final in the checks below.
    const INT_PTR result = dialog.DoModal();
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);
    EXPECT_EQ(radiosShown, c.showCAN);
    EXPECT_EQ(checkText, L"Steering XTrack Only");
    EXPECT_EQ(dialog.m_crossTrackOnly, c.expectCrossTrack);
    EXPECT_EQ(dialog.m_use125k, c.expect125k);
    EXPECT_EQ(dialog.m_use11bit, c.expect11bit);
  }
}

// Each choice refills the three lists from the other two; every list then shows the choice kept
// for it, the one the page writes. A new machine's header holds no choices: the lists start on
// "Generic" wherever it is listed and on the first control output and sensor input.
TEST_F(PaverOptionsPage, EveryListShowsItsChoiceAfterEachRefill)
{
  struct Shown3 {
    const wchar_t* position;
    const wchar_t* control;
    const wchar_t* sensor;
  };
  // The steps build on each other without reopening the page. After "DO1" and "Power Paver",
  // choosing "Hublen" changes only the position; the other two must come through that refill both
  // in the lists and in the kept names.
  const struct {
    UINT combo;
    const wchar_t* text;
    Shown3 shown;
    Shown3 kept; // the names of the shown entries
  } steps[] = {
      {CMachineOptionsDlg::kAuxiliarySystem, L"DO1", {L"Custom", L"Gomaco G+", L"DO1"}, {L"Generic", L"Gomaco G+", L"DO1"}},
      {CMachineOptionsDlg::kControlInterface, L"Power Paver", {L"Custom", L"Power Paver", L"DO1"},
       {L"Generic", L"Power Paver", L"DO1"}},
      {CMachineOptionsDlg::kPositionInput, L"Hublen", {L"Hublen", L"Power Paver", L"DO1"},
       {L"Kordel", L"Power Paver", L"DO1"}},
      {CMachineOptionsDlg::kAuxiliarySystem, L"Design Slope", {L"Hublen", L"Power Paver", L"Design Slope"},
       {L"Kordel", L"Power Paver", L"None"}},
  };
  const struct {
    const char* name;
    bool newMachine;
    bool genericFirst;
  } starts[] = {{"a stored machine", false, true}, {"a new machine", true, true},
                {"a new machine listing Generic last", true, false}};
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    // Must be set before OpenOnOptions, since the page's lists are filled while the wizard is
    // being opened.
    genericFirst = start.genericFirst;
    NewFile({});
    OpenOnOptions(start.newMachine);
    // Compares the visible text and the shared name separately, because a refill could leave a
    // list on one entry while the value to be written is another.
    const auto expectShown = [&](const Shown3& shown, const Shown3& kept) {
      EXPECT_EQ(Shown(CMachineOptionsDlg::kPositionInput), shown.position);
      EXPECT_EQ(Shown(CMachineOptionsDlg::kControlInterface), shown.control);
      EXPECT_EQ(Shown(CMachineOptionsDlg::kAuxiliarySystem), shown.sensor);
      EXPECT_EQ(CRigvanePage::m_positionInput, CString(kept.position));
      EXPECT_EQ(CRigvanePage::m_controlType, CString(kept.control));
      EXPECT_EQ(CRigvanePage::m_sensorInput, CString(kept.sensor));
    };
    {
      SCOPED_TRACE("opened");
      // All three starts must agree: the stored machine takes these from its header, the new ones
      // from the defaults, and "Custom" is shown even where "Hublen" heads the list.
      expectShown({L"Custom", L"Gomaco G+", L"Design Slope"}, {L"Generic", L"Gomaco G+", L"None"});
    }
    for (const auto& step : steps) {
      SCOPED_TRACE(CStringA(step.text).GetString());
      Choose(step.combo, step.text);
      expectShown(step.shown, step.kept);
    }
    Leave();
    const XMLMachine parameters = Parameters();
    // The names of the last step are expected in the file: "Hublen" is written as "Kordel" and
    // "Design Slope" as "None".
    EXPECT_EQ(parameters.CurrentPositionInput, CString(L"Kordel"));
    EXPECT_EQ(parameters.CurrentControlType, CString(L"Power Paver"));
    EXPECT_EQ(parameters.CurrentSensorInput, CString(L"None"));
  }
}

} // namespace paveroptionstest
