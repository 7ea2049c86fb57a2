// The concrete paver's user-facing operations: the options page's controllers and pictures, the
// setup pages' adjustments, the "Working Window" and "Inserter" cab-menu entries and the
// "Slope offsets" shortcut.
#include "rigvane/tests/pavers/ConcretePaverTestSupport.h"
#include "rigvane/tests/pavers/PavingPicturesTestSupport.h"

#include "dovrel/dialogs/SlopeControlDlg.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/pavers/WirtgenSPOptionsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/views/InserterDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace concrete_paver_menus_test {

using namespace concretetest;
using namespace pavingpictures;

// The paver is built from the file, so the file is declared first: members are destroyed in
// reverse order and the paver goes while its file still lives.
struct Made {
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestConcretePaver> paver;
};

// Builds the machine file from the concrete choices, then the paver from that file. The file sits
// behind a pointer, so its address stays the same when the pair is moved out to the caller or into
// a fixture.
Made Make(const CString& controlType, const CString& propulsion = L"2Track")
{
  Made made;
  made.file = PaverFile(ConcreteChoices(controlType, propulsion));
  made.paver = std::make_unique<TestConcretePaver>(L"Paver 3", *made.file);
  return made;
}

// Horizontal distances in metres while it lives (the process's units are shared).
class MetreUnits {
public:
  // The old unit is read in the initializer, before the body replaces it; the other way round the
  // destructor would put back metres.
  MetreUnits() : m_saved(CQuantityUnits::Instance()->HorizontalDistance())
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  // Restoring in the destructor also covers a test that leaves early on a failed ASSERT, so later
  // tests in the process don't inherit metres.
  ~MetreUnits() { CQuantityUnits::Instance()->SetHorizontalDistance(m_saved); }

private:
  decltype(CQuantityUnits::Instance()->HorizontalDistance()) m_saved;
};

// ---- Options page ----

TEST(ConcretePaverOptions, ThePageOffersTheControllersInOrderWithTheirLayoutPictures)
{
  Made made = Make(L"Gomaco G+");
  std::unique_ptr<CMachineOptionsDlg> page(made.paver->GetOptionsPage(CpzGPS::StaticIdentifier(), SMP_DUAL_SENSORS));
  auto* paverPage = dynamic_cast<CPaverOptionsDlg*>(page.get());
  ASSERT_NE(paverPage, nullptr);
  EXPECT_TRUE(paverPage->m_showLengthEdit);
  // text is the label shown and name the identifier stored; they differ in one row, where "Hublen"
  // is listed for "Kordel". The order of the rows is checked too, since entry i is compared with
  // row i.
  const struct {
    const wchar_t* text;
    const wchar_t* name;
    bool sensorInput;
  } expected[] = {
      {L"VAra", L"VAra", false},
      {L"Gomaco G+", L"Gomaco G+", true},
      {L"Guntert and Zimmerman", L"Guntert and Zimmerman", true},
      {L"Wirtgen", L"Wirtgen", true},
      {L"Wirtgen SP", L"Wirtgen SP", true},
      {L"Wirtgen PLC", L"Wirtgen PLC", false},
      {L"Power Paver", L"Power Paver", false},
      {L"Power Curber", L"Power Curber", false},
      {L"Hublen", L"Kordel", true},
      {L"VAra J1939", L"VAra J1939", false},
      {L"CMI", L"CMI", true},
  };
  const auto& listed = paverPage->ControlInterfaces();
  // The loop indexes both lists by the table's order, so a different length has to stop the test
  // here rather than run past the end of the shorter one.
  ASSERT_EQ(listed.size(), std::size(expected));
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(listed[i].text, CString(expected[i].text));
    EXPECT_EQ(listed[i].identifier, CString(expected[i].name));
    EXPECT_EQ(listed[i].flags[0], expected[i].sensorInput);
    EXPECT_FALSE(listed[i].flags[1]);
    EXPECT_FALSE(listed[i].flags[2]);
  }
  const auto& configurations = paverPage->Configurations();
  const std::vector<PaverConfiguration> frontFirst = {{13054, true, 0}, {13056, true, 2}};
  EXPECT_EQ(configurations.at(L"Guntert and Zimmerman"), frontFirst);
  const std::vector<PaverConfiguration> powerPaver = {{13052, false, 2}};
  EXPECT_EQ(configurations.at(L"Power Paver"), powerPaver);
  const std::vector<PaverConfiguration> gomaco = {{13051, false, 2}, {13055, true, 2}};
  EXPECT_EQ(configurations.at(L"Gomaco G+"), gomaco);
  // Configurations are looked up by identifier, hence "Kordel" and not its label. It has the same
  // two pictures in the same order as "Gomaco G+".
  EXPECT_EQ(configurations.at(L"Kordel"), gomaco);
}

// The page shows an entry only by a combination that names it with the current choices: every
// position input, controller and sensor input is offered.
TEST(ConcretePaverOptions, EveryPositionInputControllerAndSensorInputIsOfferedOnThePage)
{
  Made made = Make(L"Gomaco G+");
  std::unique_ptr<CMachineOptionsDlg> page(made.paver->GetOptionsPage(CpzGPS::StaticIdentifier(), SMP_DUAL_SENSORS));
  // With no position input the loops below would check nothing and still pass.
  ASSERT_FALSE(page->PositionInputs().empty());
  const auto& rules = page->Rules();
  // A rule matches only when all three fields are equal. An empty string is no wildcard: it finds
  // only a rule that leaves that field empty, so offered(position, control, "") needs a rule for
  // that pair with no sensor named.
  const auto offered = [&](const CString& position, const CString& control, const CString& sensor) {
    return std::any_of(rules.begin(), rules.end(), [&](const OptionRule& rule) {
      return rule.positionInput == position && rule.controlInterface == control && rule.auxiliarySystem == sensor;
    });
  };
  for (const MachineOption& position : page->PositionInputs()) {
    SCOPED_TRACE(CStringA(position.identifier).GetString());
    for (const ControlInterfaceOption& control : page->ControlInterfaces())
      EXPECT_TRUE(offered(position.identifier, control.identifier, CString()))
          << CStringA(control.identifier).GetString();
    for (const MachineOption& sensor : page->AuxiliarySystems())
      EXPECT_TRUE(offered(position.identifier, CString(), sensor.identifier)) << CStringA(sensor.identifier).GetString();
  }
  // A controller and sensor input pair is held in a rule of its own that names no position input.
  EXPECT_TRUE(offered(CString(), L"Kordel", L"DO1"));
}

// ---- Setup pages ----

struct PageList {
  // GetSetupPages fills this with raw pointers and the list deletes them. The paver's own page
  // pointers, such as m_trackPage, are to be read only while the list lives.
  std::vector<CRigvanePage*> pages;
  ~PageList()
  {
    for (CRigvanePage* page : pages)
      delete page;
  }
};

TEST(ConcretePaverPages, TheTrackAndSensorPagesTakeThePaversTitleSidesAndPictures)
{
  Made made = Make(L"Gomaco G+");
  // Declared before the list, so the setup pages are deleted before the options page that was
  // passed in when they were made.
  std::unique_ptr<CMachineOptionsDlg> options(
      made.paver->GetOptionsPage(CpzGPS::StaticIdentifier(), SMP_DUAL_SENSORS));
  PageList list;
  made.paver->GetSetupPages(list.pages, CpzGPS::StaticIdentifier(), SMP_DUAL_SENSORS, options.get());
  EXPECT_EQ(std::count(list.pages.begin(), list.pages.end(), nullptr), 0);
  // The track page may be absent here, so its title and picture are checked only when there is
  // one; the two sensor pages below are required.
  CPaverTrackDlg* track = made.paver->m_trackPage;
  if (track) {
    EXPECT_EQ(track->m_titleId, 13265u);
    // No controller chosen on the page yet: the page's default configuration's picture.
    EXPECT_EQ(track->m_bitmapId, CPaverOptionsDlg::kDefaultConfiguration.bitmapId);
  }
  ASSERT_NE(made.paver->m_firstSensorPage, nullptr);
  ASSERT_NE(made.paver->m_secondSensorPage, nullptr);
  EXPECT_EQ(made.paver->m_firstSensorPage->m_titleID, 13265u);
  EXPECT_TRUE(made.paver->m_firstSensorPage->m_behindNegated);
  // The inside sign tells the pages apart: 1 on the first sensor page, 0 on the second, and 2 on
  // the middle page that a station adds.
  EXPECT_EQ(made.paver->m_firstSensorPage->m_insideSign, 1);
  EXPECT_EQ(made.paver->m_secondSensorPage->m_insideSign, 0);
  // Receivers, not grey, control not at the front: each page shows the antenna on its side.
  EXPECT_EQ(made.paver->m_firstSensorPage->m_bitmapID, 13066u);
  EXPECT_EQ(made.paver->m_secondSensorPage->m_bitmapID, 13070u);
  // The last argument is the row of the mold, 112 for a mold behind the body. The true and false
  // before the numbers ask for the left and the right end.
  ExpectSensorOnSide(made.paver->m_firstSensorPage->m_bitmapID, Sensor::Antenna, true, 28, 132, 112);
  ExpectSensorOnSide(made.paver->m_secondSensorPage->m_bitmapID, Sensor::Antenna, false, 28, 132, 112);
  // The position input names receivers alone, so neither the middle page nor the station's page is
  // made.
  EXPECT_EQ(made.paver->MiddleImplementPage(), nullptr);
  EXPECT_EQ(made.paver->pzLPSStationPage(), nullptr);
}

// Of the controllers the options page offers, the slipform controller alone brings its
// chassis-to-mould page, right after the track page.
TEST(ConcretePaverPages, TheSlipformControllerListsItsOffsetPageAfterTheTrackPage)
{
  // The control type set below is static and would carry over into later tests. The reset sits in
  // a destructor so that a failed ASSERT in the loop runs it too, and it is declared first so that
  // it runs after the pages and the paver are gone.
  struct SharedStateReset {
    ~SharedStateReset() { CRigvanePage::ResetSharedState(); }
  } reset;
  Made made = Make(L"Wirtgen SP");
  std::unique_ptr<CMachineOptionsDlg> options(
      made.paver->GetOptionsPage(CpzGPS::StaticIdentifier(), SMP_DUAL_SENSORS));
  // For every other controller the loop only checks that the page is absent, so without this flag
  // the test would pass even if "Wirtgen SP" were never offered.
  bool slipformOffered = false;
  for (const ControlInterfaceOption& control : options->ControlInterfaces()) {
    SCOPED_TRACE(CStringA(control.identifier).GetString());
    // Stands in for the user's choice on the options page. It is set before the pages are asked
    // for, because the list is expected to depend on it.
    CRigvanePage::m_controlType = control.identifier;
    // A new list for each controller: the pages of one pass are deleted before the next pass asks
    // for its own.
    PageList list;
    made.paver->GetSetupPages(list.pages, CpzGPS::StaticIdentifier(), SMP_DUAL_SENSORS, options.get());
    const auto slipform = std::find_if(list.pages.begin(), list.pages.end(), [](CRigvanePage* page) {
      return dynamic_cast<CWirtgenSPOptionsDlg*>(page) != nullptr;
    });
    const bool slipformController = control.identifier == L"Wirtgen SP";
    slipformOffered = slipformOffered || slipformController;
    ASSERT_EQ(slipform != list.pages.end(), slipformController);
    if (slipformController) {
      // The next check looks at the element before the slipform page, which does not exist if that
      // page comes first.
      ASSERT_NE(slipform, list.pages.begin());
      EXPECT_EQ(*(slipform - 1), made.paver->m_trackPage);
      // find_if stops at the first slipform page; the count shows that there is no second one
      // further on.
      EXPECT_EQ(std::count_if(list.pages.begin(), list.pages.end(),
                              [](CRigvanePage* page) { return dynamic_cast<CWirtgenSPOptionsDlg*>(page); }),
                1);
    }
  }
  EXPECT_TRUE(slipformOffered);
}

TEST(ConcretePaverPages, AFileWithReceiversAndTheStationGetsTheMiddlePageAndAStationCommsPage)
{
  Made made = Make(L"Gomaco G+");
  // A file with two kinds of position sensor names both in one string, the identifiers joined by
  // "+".
  const CString input = CpzGPS::StaticIdentifier() + L"+" + CTotalStation::StaticIdentifier();
  PageList list;
  made.paver->GetSetupPages(list.pages, input, SMP_DUAL_SENSORS, nullptr);
  // The size is unsigned, so size() - 2 below would wrap to a huge index on a shorter list.
  ASSERT_GE(list.pages.size(), 2u);
  EXPECT_EQ(std::count(list.pages.begin(), list.pages.end(), nullptr), 0) << "never a null page in the list";
  CGPSImplementDlg* middle = made.paver->MiddleImplementPage();
  ASSERT_NE(middle, nullptr);
  // The two extra pages close the list: the middle page is second to last and the station's comms
  // page is last.
  EXPECT_EQ(list.pages[list.pages.size() - 2], middle);
  EXPECT_EQ(middle->m_gpsName, CString(L"Implement Middle"));
  EXPECT_EQ(middle->m_gpsType, CTotalStation::StaticIdentifier());
  EXPECT_EQ(middle->m_titleID, 13265u);
  EXPECT_EQ(middle->m_insideSign, 2);
  // The station's prism on the mold's end.
  EXPECT_EQ(middle->m_bitmapID, 13058u);
  ExpectSensorOnSide(middle->m_bitmapID, Sensor::Prism, true, 28, 132, 112);
  auto* station = dynamic_cast<CLPSCommsDlg*>(made.paver->pzLPSStationPage());
  ASSERT_NE(station, nullptr);
  EXPECT_EQ(list.pages.back(), station);
  EXPECT_EQ(station->m_primaryName, CString(L"Implement Middle"));
  EXPECT_EQ(station->m_primaryType, CTotalStation::StaticIdentifier());
  EXPECT_EQ(station->m_titleId, 14168u);
}

// Each sensor page picture the paver hands its pages shows the page's sensor (the station's
// prism or an antenna, a pzGPS's too) on the mold's end of its side, the mold behind the body or
// ahead of it for a machine controlled at the front, and the body in the machine's colour or grey.
TEST(ConcretePaverPages, EachSensorPagePictureShowsItsSensorSideMoldAndColour)
{
  // The ids follow a pattern: eight prism pictures, then eight antenna ones; in each eight, four
  // left then four right; in each four, plain, front, front and grey, grey. So 13071 = 13058 + 8 +
  // 4 + 1 is an antenna on the right, control at the front, in colour.
  const struct {
    UINT id;
    Sensor sensor;
    bool left, front, grey;
  } cases[] = {
      {13058, Sensor::Prism, true, false, false},    {13059, Sensor::Prism, true, true, false},
      {13060, Sensor::Prism, true, true, true},      {13061, Sensor::Prism, true, false, true},
      {13062, Sensor::Prism, false, false, false},   {13063, Sensor::Prism, false, true, false},
      {13064, Sensor::Prism, false, true, true},     {13065, Sensor::Prism, false, false, true},
      {13066, Sensor::Antenna, true, false, false},  {13067, Sensor::Antenna, true, true, false},
      {13068, Sensor::Antenna, true, true, true},    {13069, Sensor::Antenna, true, false, true},
      {13070, Sensor::Antenna, false, false, false}, {13071, Sensor::Antenna, false, true, false},
      {13072, Sensor::Antenna, false, true, true},   {13073, Sensor::Antenna, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.front ? " front" : "") << (c.grey ? " grey" : ""));
    // The mold lies in row 112 behind the body or row 10 ahead of it. The opposite row is probed
    // as well, so a picture with a mold at both ends fails.
    const int moldY = c.front ? 10 : 112, otherY = c.front ? 112 : 10;
    ExpectSensorOnSide(c.id, c.sensor, c.left, 28, 132, moldY);
    LoadedPicture picture(c.id);
    // Without a loaded picture there are no pixels to read, so the checks of mold and body are
    // left out for this id.
    if (!picture.Loaded())
      continue;
    EXPECT_EQ(picture.At(80, moldY), kMold) << "the mold";
    EXPECT_NE(picture.At(80, otherY), kMold) << "one mold only";
    EXPECT_EQ(picture.At(80, 60), c.grey ? kGreyBody : kColourBody) << "the body";
  }
}

// ---- Cab menus ----

TEST(ConcretePaverMenus, OnlyAWirtgenMachineGetsTheWorkingWindowEntry)
{
  // std::pair deduces both as a pointer and a bool. The two elements must share one type for the
  // braced list, which string arrays of different lengths would not give.
  for (const auto& [control, listed] : {std::pair{L"Wirtgen", true}, std::pair{L"Gomaco G+", false}}) {
    SCOPED_TRACE(CStringA(control).GetString());
    Made made = Make(control);
    MenuTree plain;
    // The dual paver's entries are built alone into a separate tree to learn n, its next free id.
    // Everything beyond n and beyond plain's children is then this paver's own addition.
    const int n = made.paver->DualPaverCalibrateMenus(500, plain);
    MenuTree menu;
    const int next = made.paver->GetDualCalibrateSubMenus(500, menu);
    // The id is set to n for both machines, but only the Wirtgen uses it up. The Gomaco returns n
    // itself, so there the next menu to be built may take the same number.
    EXPECT_EQ(made.paver->WorkingWindowMenuID(), n);
    EXPECT_EQ(made.paver->InserterMenuBase(), 0);
    EXPECT_EQ(next, listed ? n + 1 : n);
    ASSERT_EQ(menu.children.size(), plain.children.size() + (listed ? 1u : 0u));
    if (!listed)
      continue;
    EXPECT_EQ(menu.children.back().commandId, static_cast<UINT>(n));
    EXPECT_EQ(menu.children.back().text, CString(L"Working Window"));
    EXPECT_EQ(menu.children.back().bitmapId, 13320u);
    LoadedPicture icon(menu.children.back().bitmapId);
    ExpectKeyedPicture(icon, 32);
  }
}

TEST(ConcretePaverMenus, AWirtgenMachineWithoutAControllerOpensNothingForTheWorkingWindow)
{
  Made made = Make(L"Wirtgen");
  // The entry depends on the control type and not on a live controller, so it is still listed and
  // can be chosen.
  made.paver->DropController();
  MenuTree menu;
  made.paver->GetDualCalibrateSubMenus(500, menu);
  ASSERT_FALSE(menu.children.empty());
  const unsigned id = menu.children.back().commandId;
  CWnd* dialog = nullptr;
  unsigned result = 0;
  // The request counts as handled although no dialog comes back, so a caller has to test the
  // dialog and not just the return value.
  EXPECT_TRUE(made.paver->MenuRequest(id, &dialog, nullptr, 0, result));
  EXPECT_EQ(dialog, nullptr);
  bool save = false;
  // Even an OK, result 1, has nothing to store without a controller, so nothing is saved.
  EXPECT_TRUE(made.paver->EndMenuRequest(id, 1, save));
  EXPECT_TRUE(made.paver->saves.empty());
}

TEST(ConcretePaverMenus, TheKeypadSetsTheControllersWorkingWindowOnOkOnly)
{
  const struct {
    const wchar_t* text;
    int result;
    double window; // the controller's afterwards; the first value is the one set before
    bool saved;
  } cases[] = {
      {L"0.750", 1, 0.75, true},
      {L"abc", 1, 0.0, true}, // not a number: wcstod's 0
      // What the C library reads as no finite number holds no number either.
      {L"nan", 1, 0.0, true},
      {L"-INF", 1, 0.0, true},
      {L"1e400", 1, 0.0, true},
      {L"0.750", 2, 0.4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.text).GetString() << " " << c.result);
    // Set before the keypad is made: the window of 0.4 is looked for as "0.400" and a typed
    // "0.750" has to come back as 0.75, which holds in metres only.
    MetreUnits metres;
    Made made = Make(L"Wirtgen");
    CImplementControlInterface* controller = made.paver->PaverController();
    ASSERT_NE(controller, nullptr);
    // 0.4 differs from every value the cases type in (0.75 or 0), so a window that still reads 0.4
    // was left alone.
    controller->SetWorkingWindow(0.4);
    MenuTree menu;
    // The working window's entry is the last one added, so its id is one below the next free id
    // that is returned.
    const unsigned id = static_cast<unsigned>(made.paver->GetDualCalibrateSubMenus(500, menu) - 1);
    CWnd* dialog = nullptr;
    unsigned result = 0;
    ASSERT_TRUE(made.paver->MenuRequest(id, &dialog, nullptr, 0, result));
    CNumericKeypad* keypad = made.paver->Keypad();
    ASSERT_NE(keypad, nullptr);
    EXPECT_EQ(dialog, keypad);
    EXPECT_NE(keypad->m_text.Find(L"0.400"), -1) << CStringA(keypad->m_text).GetString();
    keypad->m_text = c.text;
    bool save = false;
    EXPECT_TRUE(made.paver->EndMenuRequest(id, c.result, save));
    EXPECT_DOUBLE_EQ(controller->WorkingWindow(), c.window);
    // Text that is no number still counts as an OK: the window becomes 0 and the machine is saved.
    // Only leaving with result 2 skips the save.
    EXPECT_EQ(made.paver->saves.size(), c.saved ? 1u : 0u);
    EXPECT_EQ(made.paver->Keypad(), nullptr);
  }
}

// The control menu as the cab builds it, and the dual paver's next free id n.
int ControlMenu(TestConcretePaver& paver, std::vector<MenuTree>& menu, int& n)
{
  // Filled only to learn n. Both calls start at 700, so their ids can be compared, and the paver's
  // own version runs last, so the ids it remembers are those of the menu handed back.
  std::vector<MenuTree> plain;
  n = paver.CDualPaver::GetControlMenuIDs(700, plain);
  menu.clear();
  return paver.GetControlMenuIDs(700, menu);
}

TEST(ConcretePaverMenus, TheInserterEntryHangsUnderTheBladeControlEntryOfAGomacoMachine)
{
  // The blade control entry decides how many ids are taken, not whether the inserter is listed.
  // From n = 710 a machine with that entry returns 712 even when it is a VAra with no inserter;
  // without the entry it returns 711.
  const struct {
    const wchar_t* control;
    bool bladeEntry;
    int extra;    // next - n
    bool listed;
  } cases[] = {
      {L"Gomaco G+", true, 2, true},
      {L"VAra", true, 2, false},
      {L"Gomaco G+", false, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.control).GetString() << (c.bladeEntry ? " blade" : ""));
    Made made = Make(c.control);
    if (!c.bladeEntry)
      made.paver->UseAssistScreed(*made.file)->bladeMenuId = -5; // matches no entry
    std::vector<MenuTree> menu;
    int n = 0;
    const int next = ControlMenu(*made.paver, menu, n);
    EXPECT_EQ(next, n + c.extra);
    EXPECT_EQ(made.paver->InserterMenuBase(), n);
    EXPECT_EQ(made.paver->WorkingWindowMenuID(), 0);
    const auto blade = std::find_if(menu.begin(), menu.end(), [&](const MenuTree& entry) {
      return static_cast<int>(entry.commandId) == made.paver->Screed()->BladeControlMenuID();
    });
    if (!c.bladeEntry) {
      // There is no blade entry to look under, so the children of each top-level entry are
      // searched.
      for (const MenuTree& entry : menu)
        for (const MenuTree& child : entry.children)
          EXPECT_NE(child.text, CString(L"Inserter"));
      continue;
    }
    // The search for the inserter reads the blade entry's children, so the entry has to be found
    // first.
    ASSERT_NE(blade, menu.end());
    const auto inserter = std::find_if(blade->children.begin(), blade->children.end(),
                                       [](const MenuTree& child) { return child.text == L"Inserter"; });
    EXPECT_EQ(inserter != blade->children.end(), c.listed);
    if (inserter != blade->children.end()) {
      EXPECT_EQ(inserter->commandId, static_cast<UINT>(n + 1));
      EXPECT_EQ(inserter->bitmapId, 13431u);
      LoadedPicture icon(inserter->bitmapId);
      ExpectKeyedPicture(icon, 32);
    }
  }
}

class ConcretePaverInserter : public testing::Test {
protected:
  // The control menu has to be built before the tests send a request, since that is what fixes the
  // inserter's id at n + 1. The offset and the three points give each test a known state to
  // compare with.
  void SetUp() override
  {
    made = Make(L"Gomaco G+");
    std::vector<MenuTree> menu;
    int n = 0;
    ControlMenu(*made.paver, menu, n);
    id = static_cast<unsigned>(n + 1);
    made.paver->SetInsertOffset(0, 0.25);
    made.paver->SetInsertPoints({{10.0, 1}, {15.0, 1}, {20.0, 2}});
  }
  // Uses EXPECT because gtest's ASSERT needs a function that returns nothing; each caller
  // therefore asserts that the dialog is not null. The paver holds the dialog until
  // EndMenuRequest, after which the pointer must not be used.
  CInserterDlg* Open()
  {
    CWnd* dialog = nullptr;
    unsigned result = 0;
    EXPECT_TRUE(made.paver->MenuRequest(id, &dialog, nullptr, 0, result));
    EXPECT_EQ(dialog, made.paver->InserterDialog());
    return made.paver->InserterDialog();
  }
  Made made;
  unsigned id = 0;
};

TEST_F(ConcretePaverInserter, TheDialogShowsTheSettingsPointsScreedAndTwoTrackLegs)
{
  CInserterDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  CScreed* screed = made.paver->Screed();
  EXPECT_DOUBLE_EQ(dialog->Range(), 2.0 * screed->Length());
  EXPECT_DOUBLE_EQ(dialog->m_offsets[0], 0.25);
  ASSERT_EQ(dialog->m_points.size(), 3u);
  EXPECT_DOUBLE_EQ(dialog->m_points[2].station, 20.0);
  EXPECT_DOUBLE_EQ(dialog->m_width, screed->Width());
  // The dialog has eight track values, room for four legs. A two-track machine fills them by
  // giving its left and right leg twice, and this flag tells the two layouts apart.
  EXPECT_FALSE(dialog->m_fourTrack);
  const C2Track::Leg left = made.paver->TwoTrack()->LeftLeg(), right = made.paver->TwoTrack()->RightLeg();
  const std::array<double, 8> legs = {left.ahead, left.right, right.ahead, right.right,
                                      left.ahead, left.right, right.ahead, right.right};
  EXPECT_EQ(dialog->m_tracks, legs);
}

TEST_F(ConcretePaverInserter, LeavingWithoutOkKeepsTheSettingsAndThePoints)
{
  CInserterDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // The edits are made in the dialog only, and result 2 has to leave the paver's own settings
  // untouched.
  dialog->m_offsets[0] = 0.9;
  dialog->m_interval = 4.0;
  bool save = false;
  EXPECT_TRUE(made.paver->EndMenuRequest(id, 2, save));
  EXPECT_EQ(made.paver->InserterDialog(), nullptr);
  EXPECT_EQ(made.paver->InsertPoints().size(), 3u);
  EXPECT_TRUE(made.paver->saves.empty());
  // The settings are as before: the next dialog shows them.
  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_DOUBLE_EQ(dialog->m_offsets[0], 0.25);
  // The interval before the edit isn't set by the fixture, so the test can only check that 4.0 did
  // not stick.
  EXPECT_NE(dialog->m_interval, 4.0);
}

TEST_F(ConcretePaverInserter, OkWithoutACurrentAlignmentTakesTheSettingsAndLeavesNoPoints)
{
  CInserterDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  dialog->m_offsets[0] = 0.9;
  // The range spans two whole intervals, 10.0 / 5.0, so an empty result comes from the missing
  // alignment and not from an empty range.
  dialog->m_start = 0.0;
  dialog->m_end = 10.0;
  dialog->m_interval = 5.0;
  bool save = false;
  EXPECT_TRUE(made.paver->EndMenuRequest(id, 1, save));
  // The fixture's three points go as well: an OK replaces the old points even when no new ones can
  // be made.
  EXPECT_TRUE(made.paver->InsertPoints().empty());
  // Exactly one save is expected, made with true.
  EXPECT_EQ(made.paver->saves, std::vector<bool>{true});
  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_DOUBLE_EQ(dialog->m_offsets[0], 0.9);
  EXPECT_DOUBLE_EQ(dialog->m_interval, 5.0);
}

// ---- Shortcut ----

TEST(ConcretePaverShortcut, AMachineWithAControlTypeTakesTheNextButtonForTheSlopeOffsets)
{
  for (const auto& [control, taken] : {std::pair{L"Gomaco G+", true}, std::pair{L"", false}}) {
    SCOPED_TRACE(CStringA(control).GetString());
    Made made = Make(control);
    CRect place(0, 0, 40, 30);
    // The shortcut calls take raw pointers, so this list owns the buttons and keeps them alive for
    // the whole pass.
    std::vector<std::unique_ptr<VU21BitmapButton>> owned;
    std::vector<VU21BitmapButton*> buttons;
    for (int i = 0; i < 4; ++i) {
      owned.push_back(std::make_unique<VU21BitmapButton>(nullptr, place));
      buttons.push_back(owned.back().get());
    }
    // One manager takes the dual paver's shortcuts alone and the other the full set. Comparing
    // them shows what this paver adds, whatever the dual paver itself puts in.
    CAppShortcutMgr before(nullptr, 0, 0, 10, 10, 10, 10, true, true, true);
    int dualNext = 0;
    made.paver->CDualPaver::GetShortcutButtons(before, buttons, dualNext);
    CAppShortcutMgr manager(nullptr, 0, 0, 10, 10, 10, 10, true, true, true);
    int next = 0;
    made.paver->GetShortcutButtons(manager, buttons, next);
    EXPECT_EQ(next, dualNext + (taken ? 1 : 0));
    // Stops here on a wrong count, because back() below needs an entry to read.
    ASSERT_EQ(manager.size(), before.size() + (taken ? 1u : 0u));
    if (!taken) {
      EXPECT_EQ(made.paver->SlopeOffsetsButton(), nullptr);
      continue;
    }
    // dualNext is the first button the dual paver left free, so it is the one the slope offsets
    // must take.
    VU21BitmapButton* button = buttons[static_cast<std::size_t>(dualNext)];
    EXPECT_EQ(made.paver->SlopeOffsetsButton(), button);
    EXPECT_EQ(manager.back().m_pButton, button);
    EXPECT_EQ(manager.back().m_strKey, CString(L"Slope offsets"));
    EXPECT_EQ(manager.back().m_strDescription, CString(L"Offset"));
    // The button shows its face from the library, drawn on the key colour buttons leave out.
    ASSERT_NE(button->Bitmap()->m_hObject, nullptr) << "the button's face is loaded";
    LoadedPicture face(CConcretePaver::kSlopeOffsetsImage);
    ExpectKeyedPicture(face, 48);

    unsigned dialogId = 0;
    bool flag = false;
    MachineShortcutAction action{};
    // A press doesn't open the dialog itself: it reports the action, and the dialog is then
    // fetched with GetShortcutDialog and given back through EndShortcutDialog.
    EXPECT_TRUE(made.paver->OnMachineShortcutButton(button, dialogId, flag, action));
    EXPECT_EQ(action, MachineShortcutOpenDialog);
    VU21GenericDlg* dialog = nullptr;
    made.paver->GetShortcutDialog(button, &dialog);
    EXPECT_NE(dynamic_cast<CSlopeControlDlg*>(dialog), nullptr);
    // Saved whatever the result; the dialog goes with the end.
    made.paver->EndShortcutDialog(dialog, IDCANCEL);
    EXPECT_EQ(made.paver->saves, std::vector<bool>{true});
  }
}

} // namespace concrete_paver_menus_test
