// The asphalt paver's calibration sheets: the range-pole sheet's six pages (heading point, edges,
// results; no tracks) with the asphalt paver's pictures, the station sheet's pages with them and
// no heading point, every picture of either sheet one of the library's bitmaps, and OK reaching the
// asphalt table.
#include "rigvane/tests/pavers/DualPaverCalibrationTestSupport.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/implement/AsphaltTable.h"
#include "dovrel/sensor/MenuTree.h"
#include "rigvane/pavers/AsphaltPaver.h"
#include "rigvane/pavers/DualPaverCalibration.h"
#include "rigvane/tests/support/LibraryPicture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace asphalt_paver_calibration_test {

using namespace pavertest;
using dualcaltest::Pages;

// Runs the calibration through the paver's own menu requests: Open builds the menu and asks for a
// sheet, End closes it with a result. Both must be given the same `station`, since it selects the
// command id.
class TestAsphaltPaver : public CAsphaltPaver {
public:
  using CAsphaltPaver::CAsphaltPaver;
  CPositionSensor* Secondary() const { return m_secondarySensor; }
  // Opens the command ("Totalstation" when `station`) from a freshly built control menu.
  CImplementCalibrateWizard* Open(bool station)
  {
    // Built before Command is called, which takes its id from DualCalibrateMenuId and so depends
    // on the ids handed out here from 40000 on.
    std::vector<MenuTree> menus;
    GetControlMenuIDs(40000, menus);
    CWnd* dialog = nullptr;
    unsigned result = 0;
    if (!MenuRequest(Command(station), &dialog, nullptr, 0, result))
      return nullptr;
    // The sheet is taken from the paver, not from the dialog pointer, so the tests see the object
    // the paver itself works with. A refused request gives null above.
    return DualCalibrateWizard();
  }
  unsigned Command(bool station) const
  {
    // The station command's id directly follows that of the range-pole command.
    return static_cast<unsigned>(DualCalibrateMenuId() + (station ? 1 : 0));
  }
  // `result` is what the sheet would have ended with, such as IDCANCEL or ID_WIZFINISH. The save
  // flag is dropped; the return value tells whether the paver handled the end.
  bool End(bool station, int result)
  {
    bool save = false;
    return EndMenuRequest(Command(station), result, save);
  }
};

// The file is declared first and therefore destroyed last, after the paver that was constructed
// from it.
struct MadeAsphaltPaver {
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestAsphaltPaver> paver;
};

// Both objects live on the heap, so returning the pair does not move them and a reference to the
// file stays valid.
MadeAsphaltPaver MakeAsphaltPaver(const PaverFileSpec& layout)
{
  MadeAsphaltPaver made;
  made.file = PaverFile(layout);
  made.paver = std::make_unique<TestAsphaltPaver>(L"Paver 3", *made.file);
  made.paver->UpdateParametersFromXML(*made.file);
  return made;
}

// Two receivers, one for each side, with the propulsion chosen by the test; the rest keeps the
// defaults of the layout.
PaverFileSpec Receivers(const wchar_t* propulsion)
{
  PaverFileSpec layout;
  layout.receivers = {{L"L"}, {L"R"}};
  layout.propulsion = propulsion;
  return layout;
}

// Three stations, of which P and S are named as primary and secondary; A is in the list without a
// role.
PaverFileSpec Stations(const wchar_t* propulsion)
{
  PaverFileSpec layout;
  layout.sensorFamily = L"TotalStation";
  layout.positionInput = L"Dostrel-SLR4";
  layout.stations = {{L"P"}, {L"S"}, {L"A"}};
  layout.hasTervasc = true;
  layout.tervasc.PrimaryLPSName = L"P";
  layout.tervasc.SecondaryLPSName = L"S";
  layout.propulsion = propulsion;
  return layout;
}

TEST(AsphaltPaverCalibration, RangePoleSheetHasSixPagesWhateverTheTracks)
{
  struct Case {
    const char* label;
    PaverFileSpec layout;
    bool headingOnly;
    // One text for each page in sheet order, as Pages describes it. The five-digit number in it is
    // the page's picture id.
    std::vector<std::string> pages;
  };
  const Case cases[] = {
      {"two tracks",
       Receivers(L"2Track"),
       false,
       {"intro", "heading 5/2 13008 h o", "typed 1/0 13007 o", "typed 2/1 13008 o", "result 1", "result 2"}},
      {"four tracks",
       Receivers(L"4Track"),
       false,
       {"intro", "heading 5/2 13008 h o", "typed 1/0 13007 o", "typed 2/1 13008 o", "result 1", "result 2"}},
      // Without mount 5 a heading-only second receiver keeps the right picture.
      {"heading-only receiver, dual mount",
       Receivers(L"2Track"),
       true,
       {"intro", "heading 5/2 13008 h o", "typed 1/0 13007 o", "typed 2/1 13008 o", "result 1", "result 2"}},
      {"stations",
       Stations(L"2Track"),
       false,
       {"intro", "heading 5/2 13006 h o", "typed 1/0 13005 o", "typed 2/1 13006 o", "result 1", "result 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = MakeAsphaltPaver(c.layout);
    TestAsphaltPaver& paver = *made.paver;
    ASSERT_NE(paver.Secondary(), nullptr);
    // Set before Open, so the sheet is built with the receiver already in this role.
    paver.Secondary()->SetIsHeadingOnly(c.headingOnly);
    CImplementCalibrateWizard* sheet = paver.Open(false);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->m_mode, implcal_TwoEdges);
    EXPECT_TRUE(sheet->IsWizard());
    // The flag removes the Apply button from the property sheet.
    EXPECT_NE(sheet->m_psh.dwFlags & PSH_NOAPPLYNOW, 0u);
    EXPECT_EQ(Pages(*sheet), c.pages);
    EXPECT_TRUE(paver.End(false, IDCANCEL));
    // The paver lets go of the sheet at its end, so a later Open cannot return the old one.
    EXPECT_EQ(paver.DualCalibrateWizard(), nullptr);
  }
}

TEST(AsphaltPaverCalibration, HeadingOnlyReceiverOnMount5ShowsTheLeftPicture)
{
  struct Case {
    const char* label;
    SensorMountPoint mount;
    bool headingOnly;
    UINT heading;
  };
  // A station on the left and a receiver on the right: 13005 left, 13003 right on mount 5;
  // 13002 left, 13006 right elsewhere.
  const Case cases[] = {
      {"heading-only on mount 5", SMP_IMPLEMENT_LEFT, true, 13005},
      {"positioning receiver on mount 5", SMP_IMPLEMENT_LEFT, false, 13003},
      {"heading-only on mount 6", SMP_IMPLEMENT_RIGHT, true, 13006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec layout;
    layout.sensorFamily = L"TotalStation+GPS";
    layout.mount = c.mount;
    // The receiver's name follows the mount, so the layout describes it on the side under test.
    layout.receivers = {{c.mount == SMP_IMPLEMENT_LEFT ? L"Implement Left" : L"Implement Right"}};
    auto made = MakeAsphaltPaver(layout);
    TestAsphaltPaver& paver = *made.paver;
    ASSERT_NE(paver.Secondary(), nullptr);
    // This flag is the sole difference between the first two rows: on the left mount the heading
    // page shows 13005 with it and 13003 without it.
    paver.Secondary()->SetIsHeadingOnly(c.headingOnly);
    CImplementCalibrateWizard* sheet = paver.Open(false);
    ASSERT_NE(sheet, nullptr) << "the range-pole entry needs both sensors";
    ASSERT_EQ(sheet->GetPageCount(), 6);
    // Index 1 is the heading page, directly after the introduction. The cast also proves the
    // page's type before its picture is read.
    auto* heading = dynamic_cast<CImplementCalibrateEdgeGPS2Dlg*>(sheet->GetPage(1));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->m_bitmapId, static_cast<int>(c.heading));
    paver.End(false, IDCANCEL);
  }
}

// The tracks set the length of this sheet: four tracks add the pages "station 8/5" and "station
// 9/6", giving twelve pages where two tracks have ten.
TEST(AsphaltPaverCalibration, StationSheetHasNoHeadingPage)
{
  struct Case {
    const char* label;
    const wchar_t* propulsion;
    std::vector<std::string> pages;
  };
  const Case cases[] = {
      {"four tracks",
       L"4Track",
       {"choose names P 3", "station 6/3 13001 h o", "station 7/4 13001 h o", "station 8/5 13001 h o",
        "station 9/6 13001 h o", "station 1/0 13005 o", "station 2/1 13006 o", "read 1 13005", "read 2 13006",
        "tracks 13001 four", "result 1", "result 2"}},
      {"two tracks",
       L"2Track",
       {"choose names P 3", "station 6/3 13001 h o", "station 7/4 13001 h o", "station 1/0 13005 o",
        "station 2/1 13006 o", "read 1 13005", "read 2 13006", "tracks 13001 two", "result 1", "result 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = MakeAsphaltPaver(Stations(c.propulsion));
    TestAsphaltPaver& paver = *made.paver;
    CImplementCalibrateWizard* sheet = paver.Open(true);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->m_mode, implcal_RearPerpendicular);
    EXPECT_EQ(Pages(*sheet), c.pages);
    EXPECT_TRUE(paver.End(true, IDCANCEL));
  }
}

// The pictures both sheets show follow the sensors, their mount and the controller (the Navitronic
// family's show the paver with its steering sensors' arms), and every one is drawn.
TEST(AsphaltPaverCalibration, EverySheetPictureIsOneOfTheLibrarysBitmaps)
{
  struct Case {
    const char* label;
    PaverFileSpec layout;
    bool stationSheet; // else the range-pole sheet
    // A set, since several pages may share a picture: the station sheet uses 13001 on its track
    // pages, yet it counts once.
    std::set<UINT> pictures;
  };
  // Takes the layout by value, so the caller's layout keeps its own controller.
  const auto withControl = [](PaverFileSpec layout, const wchar_t* control) {
    layout.controlType = control;
    return layout;
  };
  // One receiver on `mount` beside the other sensor of `family`.
  const auto mixed = [&](const wchar_t* family, SensorMountPoint mount, const wchar_t* control) {
    PaverFileSpec layout;
    layout.sensorFamily = family;
    layout.mount = mount;
    layout.receivers = {{mount == SMP_IMPLEMENT_LEFT ? L"Implement Left" : L"Implement Right"}};
    return withControl(layout, control);
  };
  // Rows with the same sensors show what the controller changes: the two receivers go from 13007
  // and 13008 to 13317 and 13318 with NavitronicCAN, and the station sheet's 13001, 13005 and
  // 13006 become 13009, 13315 and 13316.
  const Case cases[] = {
      {"receivers", Receivers(L"2Track"), false, {13007, 13008}},
      {"receivers, NavitronicCAN", withControl(Receivers(L"2Track"), L"NavitronicCAN"), false, {13317, 13318}},
      {"station left, receiver right, Navitronic", mixed(L"TotalStation+GPS", SMP_IMPLEMENT_LEFT, L"Navitronic"),
       false, {13315, 13314}},
      {"receiver left, station right, Niveltronic3D",
       mixed(L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT, L"Niveltronic3D"), false, {13313, 13316}},
      {"laser receiver left, receiver right, NavitronicCAN",
       mixed(L"pzGPS+GPS", SMP_IMPLEMENT_LEFT, L"NavitronicCAN"), false, {13317, 13314}},
      {"receiver left, laser receiver right, NavitronicCAN",
       mixed(L"pzGPS+GPS", SMP_IMPLEMENT_RIGHT, L"NavitronicCAN"), false, {13313, 13318}},
      {"station sheet", Stations(L"4Track"), true, {13001, 13005, 13006}},
      {"station sheet, NavitronicCAN", withControl(Stations(L"4Track"), L"NavitronicCAN"), true,
       {13009, 13315, 13316}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = MakeAsphaltPaver(c.layout);
    TestAsphaltPaver& paver = *made.paver;
    CImplementCalibrateWizard* sheet = paver.Open(c.stationSheet);
    ASSERT_NE(sheet, nullptr);
    const std::set<UINT> pictures = dualcaltest::SheetPictures(*sheet);
    EXPECT_EQ(pictures, c.pictures);
    // The right id is not enough: a picture missing from the library would leave the page without
    // a drawing.
    for (const UINT picture : pictures)
      EXPECT_TRUE(rigvanetest::LibraryPictureShown(picture));
    EXPECT_TRUE(paver.End(c.stationSheet, IDCANCEL));
  }
}

TEST(AsphaltPaverCalibration, FinishGivesTheTableTheOffsetsAndKeepsTheTracks)
{
  auto made = MakeAsphaltPaver(Receivers(L"2Track"));
  TestAsphaltPaver& paver = *made.paver;
  C2Track* tracks = paver.TwoTrack();
  ASSERT_NE(tracks, nullptr);
  // Copies and not references, as `auto` drops the reference; otherwise the comparison at the end
  // would compare the legs with themselves.
  const auto left = tracks->LeftLeg();
  const auto right = tracks->RightLeg();
  CImplementCalibrateWizard* sheet = paver.Open(false);
  ASSERT_NE(sheet, nullptr);
  // Written straight into the sheet, in place of what its pages would have worked out from
  // measurements.
  sheet->m_offsets[implcal_LeftSensor] = ImplementOffsets{0.3, 2.1, 0.4};
  sheet->m_offsets[implcal_RightSensor] = ImplementOffsets{-0.2, 2.2, -0.5};
  sheet->m_width = 5.5;
  // Finish, not Cancel, is the result that carries the sheet's offsets and width over to the
  // table.
  EXPECT_TRUE(paver.End(false, ID_WIZFINISH));

  // The table, as wide as measured, has its sensors where they were measured from its edges.
  std::array<double, 6> got{};
  paver.AsphaltTable()->GetDualCalibrationOffsets(got[0], got[1], got[2], got[3], got[4], got[5]);
  // The table returns the first two values of each sensor in the opposite order to
  // ImplementOffsets: 0.3, 2.1, 0.4 comes back as 2.1, 0.3, 0.4. The left sensor's three values
  // precede the right one's.
  EXPECT_EQ(got, (std::array<double, 6>{2.1, 0.3, 0.4, 2.2, -0.2, -0.5}));
  EXPECT_DOUBLE_EQ(paver.AsphaltTable()->Width(), 5.5);
  // The range-pole sheet has no page for the tracks, so finishing it must leave both legs exactly
  // as they were.
  EXPECT_EQ(tracks->LeftLeg().ahead, left.ahead);
  EXPECT_EQ(tracks->LeftLeg().right, left.right);
  EXPECT_EQ(tracks->RightLeg().ahead, right.ahead);
  EXPECT_EQ(tracks->RightLeg().right, right.right);
  EXPECT_EQ(paver.DualCalibrateWizard(), nullptr);
}

} // namespace asphalt_paver_calibration_test
