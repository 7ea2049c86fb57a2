// The dual paver's calibration commands: which entries the control menu offers, the pages each
// sheet is given (kind, point slot, picture, place and flags), what the sheet is preset with, what
// OK writes back to the screed and the tracks, what Cancel leaves, that the sheet's pages go with
// the command, the stations the station sheet offers, the dual-machine dialog's results, and that
// the sheets' track pictures are the library's bitmaps.
#include "rigvane/tests/pavers/DualPaverCalibrationTestSupport.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/propulsion/4Track.h"
#include "dovrel/sensor/MenuTree.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/calibration/CalibrateDualMachineDlg.h"
#include "rigvane/pavers/DualPaverCalibration.h"
#include "rigvane/tests/handover/TestStation.h"
#include "rigvane/tests/support/LibraryPicture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace dual_paver_calibration_test {

using namespace pavertest;
using dualcaltest::Pages;

// Runs the paver's calibration commands through its control menu calls and checks what the screed
// and the tracks hold before and after. CalibrationPaver puts a CalibrationScreed in place and
// wraps those calls: Open builds the menu and requests a command, the test may write into the
// sheet what its pages would have left there, and End closes the command with a dialog result.
// Layout, bearing, width and the perpendicular flag must be set before Open, because the sheet is
// built from them there. After End the paver no longer has a sheet, so a test compares the screed
// and the tracks instead.
constexpr int kFirstId = 40000;

// A paver whose screed keeps its front and rear override, and whose screed rear the test may
// declare always perpendicular; the protected parts of the calibration a test reads.
class CalibrationScreed : public RecordingScreed {
public:
  using RecordingScreed::RecordingScreed;
  // Notes the four values in call order (left point, right point, left edge, right edge) and then
  // lets the screed act on them, so that recording does not change its behaviour.
  void SetOverrideFrontRear(double leftPoint, double rightPoint, double leftEdge, double rightEdge) override
  {
    overrides.push_back({leftPoint, rightPoint, leftEdge, rightEdge});
    RecordingScreed::SetOverrideFrontRear(leftPoint, rightPoint, leftEdge, rightEdge);
  }
  // One entry per call, from any caller. A test that counts calls clears it just before the step
  // it is interested in.
  std::vector<std::array<double, 4>> overrides;
};

// Exposes the calibration's protected parts and drives its commands by menu id. The screed and the
// calibration pointers it hands out belong to the paver and must not be deleted by a test.
class CalibrationPaver : public TestPaver {
public:
  CalibrationPaver(const CString& name, CXMLMachineFile& file) : TestPaver(name, file)
  {
    // The screed that the base class made is replaced, so it is deleted here. Both test pointers
    // and m_screed then name the same new object, and SetupScreed has to run afterwards so that
    // the paver sets up the new screed and not the deleted one.
    delete m_screed;
    m_screed = recording = screed = new CalibrationScreed(file);
    SetupScreed();
  }
  CalibrationScreed* screed = nullptr;
  bool perpendicular = false;
  bool ScreedRearIsAlwaysPerpendicular() override { return perpendicular; }
  using CDualPaver::CollectTotalStations;
  using CDualPaver::DualCalibrationComplete;
  using CDualPaver::DualCalibrationPicturesFor;
  // Builds the control menu as the cab does; the two entries' ids.
  std::vector<int> Entries()
  {
    std::vector<MenuTree> menus;
    // The menu ids are handed out first, because the submenu call and the subtraction below both
    // rely on DualCalibrateMenuId().
    GetControlMenuIDs(kFirstId, menus);
    MenuTree menu;
    CallDualCalibrateSubMenus(DualCalibrateMenuId(), menu);
    std::vector<int> ids;
    for (const MenuTree& child : menu.children)
      ids.push_back(static_cast<int>(child.commandId) - DualCalibrateMenuId());
    // The ids are relative to the first calibration entry, so the result is 0 for the range pole
    // and 1 for the station, whatever kFirstId is.
    return ids;
  }
  // Opens the command ("Totalstation" when `station`) from the control menu built last.
  CImplementCalibrateWizard* Open(bool station)
  {
    std::vector<MenuTree> menus;
    GetControlMenuIDs(kFirstId, menus);
    CWnd* dialog = nullptr;
    unsigned result = 0;
    // A refused request means that the entry is not offered, and the caller gets null. A test has
    // to check for that before it touches the sheet.
    if (!MenuRequest(Command(station), &dialog, nullptr, 0, result))
      return nullptr;
    // The dialog handed back to the menu's caller must be the very sheet the paver keeps, not a
    // second window.
    EXPECT_EQ(dialog, static_cast<CWnd*>(DualCalibrateWizard()));
    return DualCalibrateWizard();
  }
  unsigned Command(bool station) const
  {
    return static_cast<unsigned>(DualCalibrateMenuId() + (station ? 1 : 0));
  }
  bool End(bool station, int result)
  {
    bool save = false;
    // The result tells whether there was a command to end, not whether anything was saved. The
    // save flag is dropped here; tests look at heldAtSave for that.
    return EndMenuRequest(Command(station), result, save);
  }
  // The open calibration's point page of a slot (null when the sheet has none).
  CImplementCalibrateEdgeDlg* PointPage(int slot) const
  {
    // The slot is range checked: at() throws for a slot outside the table. Null also comes back
    // when no calibration is open.
    return m_dualCal ? m_dualCal->m_dualCalPointPages.at(static_cast<size_t>(slot)).get() : nullptr;
  }
  DualCalibration* Calibration() const { return m_dualCal.get(); }
};

// The file is declared first and so is destroyed last, which keeps it there for as long as the
// paver lives.
struct MadeCalibrationPaver {
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CalibrationPaver> paver;
};

MadeCalibrationPaver MakeCalibrationPaver(const PaverFileSpec& layout)
{
  MadeCalibrationPaver made;
  made.file = PaverFile(layout);
  made.paver = std::make_unique<CalibrationPaver>(L"Paver 3", *made.file);
  // Runs once the constructor has put the CalibrationScreed in place, so the file's parameters are
  // read by the paver in the form the tests use.
  made.paver->UpdateParametersFromXML(*made.file);
  return made;
}

PaverFileSpec ReceiversLayout(const wchar_t* propulsion = L"2Track", const wchar_t* control = L"Gomaco G+")
{
  PaverFileSpec layout;
  layout.receivers = {{L"L"}, {L"R"}};
  layout.propulsion = propulsion;
  layout.controlType = control;
  return layout;
}

PaverFileSpec TervascLayout(const wchar_t* propulsion = L"2Track")
{
  PaverFileSpec layout;
  layout.sensorFamily = L"TotalStation";
  layout.positionInput = L"Dostrel-SLR4";
  // Station A is neither primary nor secondary, and the names are not in alphabetical order. This
  // lets a test see that the whole link is offered, and in which order.
  layout.stations = {{L"P"}, {L"S"}, {L"A"}};
  layout.hasTervasc = true;
  layout.tervasc.PrimaryLPSName = L"P";
  layout.tervasc.SecondaryLPSName = L"S";
  layout.propulsion = propulsion;
  return layout;
}

TEST(DualPaverCalibration, EntriesNeedBothSensorsOrBothStations)
{
  struct Case {
    const char* label;
    PaverFileSpec layout;
    std::vector<int> entries; // 0 "Range Pole", 1 "Totalstation"
  };
  PaverFileSpec single;
  single.mount = SMP_IMPLEMENT_LEFT;
  single.receivers = {{L"L"}};
  const Case cases[] = {
      {"two receivers", ReceiversLayout(), {0}},
      {"one receiver", single, {}},
      {"two long-link stations", TervascLayout(), {0, 1}},
  };
  for (const Case& c : cases) {
    // Each layout is tried with both commands, so an entry missing from the menu is also shown to
    // be refused when its id is requested directly.
    SCOPED_TRACE(c.label);
    auto made = MakeCalibrationPaver(c.layout);
    CalibrationPaver& paver = *made.paver;
    EXPECT_EQ(paver.Entries(), c.entries);
    // An entry not offered opens nothing.
    for (bool station : {false, true}) {
      const bool offered = std::find(c.entries.begin(), c.entries.end(), station ? 1 : 0) != c.entries.end();
      EXPECT_EQ(paver.Open(station) != nullptr, offered) << station;
      // Called whether or not the sheet opened. The result is ignored because for an entry that
      // was not offered there is nothing to end.
      paver.End(station, IDCANCEL);
    }
  }
}

TEST(DualPaverCalibration, SheetsGetTheirPagesInOrder)
{
  struct Case {
    const char* label;
    PaverFileSpec layout;
    bool station;
    bool perpendicular;
    int mode;
    std::vector<std::string> pages;
  };
  // The lists are compared whole, so a missing, extra or swapped page fails. Four tracks add the
  // pages 8/5 and 9/6 to the 6/3 and 7/4 of two tracks, and a rear that is always perpendicular
  // drops the 5/2 page, since no heading needs measuring then.
  const Case cases[] = {
      {"range pole, two tracks",
       ReceiversLayout(),
       false,
       false,
       implcal_TwoEdges,
       {"intro", "typed 6/3 13051 h o", "typed 7/4 13051 h o", "typed 1/0 13066 o", "typed 2/1 13070 o",
        "heading 5/2 13070 h o", "tracks 13051 two", "result 1", "result 2"}},
      {"range pole, four tracks, grey controller",
       ReceiversLayout(L"4Track", L"Guntert and Zimmerman"),
       false,
       false,
       implcal_TwoEdges,
       {"intro", "typed 6/3 13056 h o", "typed 7/4 13056 h o", "typed 8/5 13056 h o", "typed 9/6 13056 h o",
        "typed 1/0 13069 o", "typed 2/1 13073 o", "heading 5/2 13073 h o", "tracks 13056 four", "result 1",
        "result 2"}},
      {"station, two tracks",
       TervascLayout(),
       true,
       false,
       implcal_TwoEdges,
       {"choose names P 3", "station 6/3 13051 h o", "station 7/4 13051 h o", "station 1/0 13058 o",
        "station 2/1 13062 o", "read 1 13058", "read 2 13062", "station 5/2 13058 h o", "tracks 13051 two",
        "result 1", "result 2"}},
      {"station, four tracks, rear always perpendicular",
       TervascLayout(L"4Track"),
       true,
       true,
       implcal_RearPerpendicular,
       {"choose names P 3", "station 6/3 13055 h o", "station 7/4 13055 h o", "station 8/5 13055 h o",
        "station 9/6 13055 h o", "station 1/0 13058 o", "station 2/1 13062 o", "read 1 13058", "read 2 13062",
        "tracks 13055 four", "result 1", "result 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = MakeCalibrationPaver(c.layout);
    CalibrationPaver& paver = *made.paver;
    // Has to be set before Open, which chooses the sheet's mode and pages from it.
    paver.perpendicular = c.perpendicular;
    CImplementCalibrateWizard* sheet = paver.Open(c.station);
    ASSERT_NE(sheet, nullptr);
    // The station command must give the station kind of sheet and the range-pole command must not,
    // so the cast is compared in both directions.
    EXPECT_EQ(dynamic_cast<CImplementCalibrateTSWizard*>(sheet) != nullptr, c.station);
    EXPECT_EQ(sheet->m_mode, c.mode);
    EXPECT_TRUE(sheet->IsWizard());
    // These flags keep the Apply button and the Help button off the sheet.
    EXPECT_NE(sheet->m_psh.dwFlags & PSH_NOAPPLYNOW, 0u);
    EXPECT_EQ(sheet->m_psh.dwFlags & PSH_HASHELP, 0u);
    EXPECT_EQ(Pages(*sheet), c.pages);
    EXPECT_TRUE(paver.End(c.station, IDCANCEL));
    EXPECT_EQ(paver.DualCalibrateWizard(), nullptr);
  }
}

TEST(DualPaverCalibration, StationChoiceGoesByChannelOffTheLongRangeLink)
{
  auto made = MakeCalibrationPaver(PaverFileSpec{});
  CalibrationPaver& paver = *made.paver;
  CXMLMachineFile& file = *made.file;
  auto* left = new handovertest::TestStation(L"L", file);
  auto* right = new handovertest::TestStation(L"R", file);
  // The two null arguments are the standby places. They must not turn up in the choice, which is
  // why the page is expected to list two stations.
  paver.UseAllStations(left, nullptr, right, nullptr);
  paver.UseActiveStations(left, right);
  CImplementCalibrateWizard* sheet = paver.Open(true);
  ASSERT_NE(sheet, nullptr);
  ASSERT_GT(sheet->GetPageCount(), 0);
  auto* choose = dynamic_cast<CImplementCalibrateChooseTSDlg*>(sheet->GetPage(0));
  ASSERT_NE(choose, nullptr);
  // Off the long-range link the page tells stations apart by channel, while the layouts on the
  // link give the "choose names" page seen in the page lists.
  EXPECT_FALSE(choose->m_useNames);
  // The page writes its choice into a sheet, so its pointer must lead to the sheet it sits in.
  EXPECT_EQ(choose->m_sheet, dynamic_cast<CImplementCalibrateTSWizard*>(sheet));
  EXPECT_EQ(choose->m_stations.size(), 2u);
  EXPECT_TRUE(paver.End(true, IDCANCEL));
}

TEST(DualPaverCalibration, PicturesFollowControllerSensorsAndMount)
{
  struct Case {
    const char* label;
    const wchar_t* family;
    SensorMountPoint mount;
    const wchar_t* control;
    bool headingOnly;
    bool station;
    UINT left, right, heading;
  };
  // In these rows the heading picture repeats one of the side pictures. With a station and a
  // receiver on the left, for example, the range-pole sheet takes the right side's 13070, but the
  // station sheet takes the left side's 13058.
  const Case cases[] = {
      {"station and receiver on the left", L"TotalStation+GPS", SMP_IMPLEMENT_LEFT, L"Gomaco G+", false,
       false, 13058, 13070, 13070},
      {"station and receiver on the left, station sheet", L"TotalStation+GPS", SMP_IMPLEMENT_LEFT,
       L"Gomaco G+", false, true, 13058, 13070, 13058},
      {"station and receiver on the right, grey", L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT, L"Wirtgen", false,
       false, 13069, 13065, 13065},
      {"stations", L"TotalStation", SMP_DUAL_SENSORS, L"Gomaco G+", false, false, 13058, 13062, 13062},
      {"receivers, station sheet", L"GPS", SMP_DUAL_SENSORS, L"Gomaco G+", false, true, 13058, 13062, 13058},
      {"heading-only receiver on mount 5", L"GPS", SMP_IMPLEMENT_LEFT, L"Gomaco G+", true, false, 13066,
       13070, 13066},
      {"heading-only receiver on mount 6", L"GPS", SMP_IMPLEMENT_RIGHT, L"Gomaco G+", true, false, 13066,
       13070, 13070},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec layout;
    layout.sensorFamily = c.family;
    layout.mount = c.mount;
    layout.controlType = c.control;
    auto made = MakeCalibrationPaver(layout);
    CalibrationPaver& paver = *made.paver;
    ASSERT_NE(paver.Secondary(), nullptr);
    // Must come before the pictures are asked for, as the last two rows differ from an ordinary
    // pair of receivers by this flag alone.
    paver.Secondary()->SetIsHeadingOnly(c.headingOnly);
    // Asked directly, without opening a sheet, so that pairs the menu would not offer, such as two
    // receivers with the station sheet, can be checked too.
    const DualCalibrationPictures pictures = paver.DualCalibrationPicturesFor(c.station);
    EXPECT_EQ(pictures.left, c.left);
    EXPECT_EQ(pictures.right, c.right);
    EXPECT_EQ(pictures.heading, c.heading);
  }
}

// Every picture of both sheets, in colour and grey, for two and four tracks, is drawn; beside the
// side pictures (the pavers' receiver-page pictures, 13057-13073) each sheet shows its tracks'.
TEST(DualPaverCalibration, TrackPicturesOfBothSheetsAreTheLibrarysBitmaps)
{
  struct Case {
    const char* label;
    PaverFileSpec layout;
    bool station;
    UINT tracks;
  };
  // TervascLayout takes no controller, so the grey variant is made by changing the finished
  // layout.
  PaverFileSpec greyStations = TervascLayout(L"4Track");
  greyStations.controlType = L"Wirtgen";
  const Case cases[] = {
      {"range pole, two tracks", ReceiversLayout(), false, 13051},
      {"range pole, two tracks, grey", ReceiversLayout(L"2Track", L"Power Paver"), false, 13052},
      {"range pole, four tracks", ReceiversLayout(L"4Track"), false, 13055},
      {"station, four tracks, grey", greyStations, true, 13056},
  };
  // Whatever falls outside this range is taken for a track picture, so an unexpected picture ends
  // up in the compared set and fails the test.
  const auto sidePicture = [](UINT id) { return id >= 13057 && id <= 13073; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = MakeCalibrationPaver(c.layout);
    CalibrationPaver& paver = *made.paver;
    CImplementCalibrateWizard* sheet = paver.Open(c.station);
    ASSERT_NE(sheet, nullptr);
    std::set<UINT> tracks;
    for (const UINT picture : dualcaltest::SheetPictures(*sheet)) {
      EXPECT_TRUE(rigvanetest::LibraryPictureShown(picture)) << picture;
      if (!sidePicture(picture))
        tracks.insert(picture);
    }
    // A set, because several pages show the same track picture. Equality demands exactly one id
    // per sheet: 13051 or 13052 for two tracks and 13055 or 13056 for four, the second of each
    // pair being the grey one.
    EXPECT_EQ(tracks, std::set<UINT>{c.tracks});
    EXPECT_TRUE(paver.End(c.station, IDCANCEL));
  }
}

// The screed's six offsets (above, ahead, right of each side).
std::array<double, 6> Offsets(CScreed& screed)
{
  std::array<double, 6> o{};
  screed.GetDualCalibrationOffsets(o[0], o[1], o[2], o[3], o[4], o[5]);
  return o;
}

// Returns (ahead, right) per track in the order of the sheet's track slots: left and right, or
// front left, front right, rear left and rear right. The tests match index i with slot
// implcal_Track1Offset + i, so this order must not change. A paver with neither propulsion gives
// an empty list.
std::vector<std::pair<double, double>> Legs(CalibrationPaver& paver)
{
  std::vector<std::pair<double, double>> legs;
  if (C4Track* four = paver.FourTrack())
    for (auto leg : {four->FrontLeftLeg(), four->FrontRightLeg(), four->RearLeftLeg(), four->RearRightLeg()})
      legs.emplace_back(leg.ahead, leg.right);
  else if (C2Track* two = paver.TwoTrack())
    for (auto leg : {two->LeftLeg(), two->RightLeg()})
      legs.emplace_back(leg.ahead, leg.right);
  return legs;
}

TEST(DualPaverCalibration, SheetStartsFromTheScreedAndTheTracks)
{
  for (const wchar_t* propulsion : {L"2Track", L"4Track"}) {
    SCOPED_TRACE(CStringA(propulsion).GetString());
    auto made = MakeCalibrationPaver(ReceiversLayout(propulsion));
    CalibrationPaver& paver = *made.paver;
    // Six different values, so that two swapped fields or sides cannot pass.
    paver.screed->DualCalibrationComplete(0.1, 0.2, 0.3, 0.4, 0.5, 0.6);
    paver.screed->SetWidth(4.5);
    paver.bearing = 0.7;
    CImplementCalibrateWizard* sheet = paver.Open(false);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->m_sensor1, paver.PrimarySensor());
    EXPECT_EQ(sheet->m_sensor2, paver.Secondary());
    EXPECT_DOUBLE_EQ(sheet->m_defaultHeading, 0.7);
    EXPECT_DOUBLE_EQ(sheet->m_width, 4.5);
    const ImplementOffsets& first = sheet->m_offsets[implcal_LeftSensor];
    const ImplementOffsets& second = sheet->m_offsets[implcal_RightSensor];
    // Compared by field name, as the screed lists above before ahead while an ImplementOffsets is
    // filled with ahead first.
    EXPECT_EQ((std::array<double, 6>{first.above, first.ahead, first.right, second.above, second.ahead,
                                     second.right}),
              (std::array<double, 6>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));
    const auto legs = Legs(paver);
    ASSERT_EQ(legs.size(), std::wstring(propulsion) == L"4Track" ? 4u : 2u);
    // Goes over all four slots even for two tracks: slots without a track must hold GEO_UNSET, the
    // mark by which OK knows a track was not measured.
    for (size_t i = 0; i < 4; ++i) {
      const ImplementOffsets& track = sheet->m_offsets[implcal_Track1Offset + static_cast<int>(i)];
      if (i < legs.size()) {
        EXPECT_EQ(track.ahead, legs[i].first) << i;
        EXPECT_EQ(track.right, legs[i].second) << i;
      } else {
        EXPECT_EQ(track.ahead, GEO_UNSET) << i;
      }
    }
    paver.End(false, IDCANCEL);
  }
  // The station sheet has no sensors, bearing or width of the machine's.
  auto made = MakeCalibrationPaver(TervascLayout());
  // The screed is given a width so that the GEO_UNSET expected below shows the station sheet
  // leaving it out, not merely a screed without one.
  made.paver->screed->SetWidth(4.5);
  CImplementCalibrateWizard* sheet = made.paver->Open(true);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->m_sensor1, nullptr);
  EXPECT_EQ(sheet->m_sensor2, nullptr);
  EXPECT_EQ(sheet->m_width, GEO_UNSET);
  made.paver->End(true, IDCANCEL);
}

TEST(DualPaverCalibration, OkWritesTheResultsAndKeepsUnmeasuredTracks)
{
  struct Case {
    const char* label;
    PaverFileSpec layout;
    bool station;
    int result;
    double width;               // the sheet's at the end (GEO_UNSET: none measured)
    std::vector<bool> measured; // per track pair
  };
  // Between them the rows cover both ways of accepting, OK and Finish, tracks that are measured in
  // part or in full, and a sheet that ends without a width.
  const Case cases[] = {
      {"range pole, two tracks, Finish", ReceiversLayout(), false, ID_WIZFINISH, 5.25, {true, false}},
      {"range pole, four tracks, OK",
       ReceiversLayout(L"4Track"),
       false,
       IDOK,
       5.25,
       {false, true, true, false}},
      {"station, no width measured",
       TervascLayout(L"4Track"),
       true,
       ID_WIZFINISH,
       GEO_UNSET,
       {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = MakeCalibrationPaver(c.layout);
    CalibrationPaver& paver = *made.paver;
    paver.screed->DualCalibrationComplete(0.1, 0.2, 0.3, 0.4, 0.5, 0.6);
    paver.screed->SetWidth(4.5);
    // Taken before the sheet opens. Tracks that stay unmeasured are expected to keep these values.
    const auto before = Legs(paver);
    CImplementCalibrateWizard* sheet = paver.Open(c.station);
    ASSERT_NE(sheet, nullptr);
    // What the pages would have left in the sheet.
    sheet->m_offsets[implcal_LeftSensor] = ImplementOffsets{1.2, 2.1, 0.4};
    // The braces take ahead, above, right. This side therefore has 2.2 ahead of... its above value
    // of 2.2 and ahead of -1.3, and the screed returns them as 2.2, -1.3, -0.5.
    sheet->m_offsets[implcal_RightSensor] = ImplementOffsets{-1.3, 2.2, -0.5};
    sheet->m_width = c.width;
    std::vector<std::pair<double, double>> expected = before;
    for (size_t i = 0; i < c.measured.size(); ++i) {
      ImplementOffsets& track = sheet->m_offsets[implcal_Track1Offset + static_cast<int>(i)];
      if (c.measured[i]) {
        // Every track gets its own pair, so results written to the wrong track show up: index 0
        // gives 6.0 and -0.25, index 2 gives 8.0 and -0.75.
        track.ahead = 6.0 + static_cast<double>(i);
        track.right = -0.25 * static_cast<double>(i + 1);
        expected[i] = {track.ahead, track.right};
      } else {
        track.ahead = GEO_UNSET;
        // An unset ahead alone marks the track as unmeasured. The 9.0 is there to be ignored; if
        // it reached the leg, the comparison with the earlier values would fail.
        track.right = 9.0;
      }
    }
    const size_t saves = paver.heldAtSave.size();
    EXPECT_TRUE(paver.End(c.station, c.result));
    EXPECT_EQ(paver.heldAtSave.size(), saves + 1) << "the file is saved once";
    EXPECT_EQ(Offsets(*paver.screed), (std::array<double, 6>{2.1, 1.2, 0.4, 2.2, -1.3, -0.5}));
    // A width that was not measured leaves the screed's 4.5 alone, so GEO_UNSET never gets into
    // the screed as a width.
    EXPECT_DOUBLE_EQ(paver.screed->Width(), c.width == GEO_UNSET ? 4.5 : c.width);
    EXPECT_EQ(Legs(paver), expected);
    EXPECT_EQ(paver.DualCalibrateWizard(), nullptr);
  }
}

TEST(DualPaverCalibration, CancelChangesNothing)
{
  for (bool station : {false, true}) {
    SCOPED_TRACE(station ? "station" : "range pole");
    // This layout offers both commands, so one paver setup serves the range-pole and the station
    // sheet.
    auto made = MakeCalibrationPaver(TervascLayout(L"4Track"));
    CalibrationPaver& paver = *made.paver;
    paver.screed->DualCalibrationComplete(0.1, 0.2, 0.3, 0.4, 0.5, 0.6);
    paver.screed->SetWidth(4.5);
    const auto legs = Legs(paver);
    CImplementCalibrateWizard* sheet = paver.Open(station);
    ASSERT_NE(sheet, nullptr);
    sheet->m_offsets[implcal_LeftSensor] = ImplementOffsets{1.0, 1.0, 1.0};
    sheet->m_offsets[implcal_Track1Offset] = ImplementOffsets{7.0, 0.0, 7.0};
    // The sheet now differs from the machine in offsets, a track and the width, so a cancel that
    // wrote back any of these would be seen.
    sheet->m_width = 9.0;
    const size_t saves = paver.heldAtSave.size();
    // Cancelling still ends a command, hence true; that nothing was kept shows in the unchanged
    // save count.
    EXPECT_TRUE(paver.End(station, IDCANCEL));
    EXPECT_EQ(paver.heldAtSave.size(), saves);
    EXPECT_EQ(Offsets(*paver.screed), (std::array<double, 6>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));
    EXPECT_DOUBLE_EQ(paver.screed->Width(), 4.5);
    EXPECT_EQ(Legs(paver), legs);
    EXPECT_EQ(paver.DualCalibrateWizard(), nullptr);
  }
}

// A point page that counts its own destruction.
class CountedPage : public CImplementCalibrateEdgeGPSDlg {
public:
  CountedPage(int& gone) : CImplementCalibrateEdgeGPSDlg(implpoint_Track3, implcal_Track3, 0, 0), m_gone(gone)
  {
  }
  ~CountedPage() override { ++m_gone; }

private:
  // Held by reference, so the counter must outlive the page. The tests end the command while the
  // paver that holds the counter is still there.
  int& m_gone;
};

// A two-track paver whose range-pole sheet carries one counted page in the slot of track 3.
class CountingPaver : public CalibrationPaver {
public:
  using CalibrationPaver::CalibrationPaver;
  int gone = 0;
  // The base has to run first, because it creates the calibration that the page is added to. The
  // station sheet is set up elsewhere and gets no counted page.
  void SetupDualCalibrateWizard(CWnd* parent) override
  {
    CalibrationPaver::SetupDualCalibrateWizard(parent);
    // The slot is free, since a two-track sheet has no page for track 3. Ownership of the page
    // passes to the calibration, so its destruction tells when the calibration let go of its
    // pages.
    m_dualCal->Add(m_dualCal->m_dualCalPointPages[implcal_Track3],
                   std::unique_ptr<CImplementCalibrateEdgeDlg>(new CountedPage(gone)));
  }
};

TEST(DualPaverCalibration, PagesGoWithTheCommandHoweverItEnds)
{
  struct Case {
    const char* label;
    int result; // 0: the other command opened instead
  };
  const Case cases[] = {{"cancel", IDCANCEL}, {"finish", ID_WIZFINISH}, {"the other command", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto file = PaverFile(TervascLayout());
    // Built by hand because MakeCalibrationPaver makes a plain CalibrationPaver. The file comes
    // first here too, so that it outlives the paver.
    CountingPaver paver(L"Paver 3", *file);
    paver.UpdateParametersFromXML(*file);
    ASSERT_NE(paver.Open(false), nullptr);
    ASSERT_NE(paver.PointPage(implcal_Track3), nullptr);
    EXPECT_EQ(paver.gone, 0);
    if (c.result != 0) {
      EXPECT_TRUE(paver.End(false, c.result));
    } else {
      // Requests the station command with the range-pole sheet still open. The first calibration
      // must go, and the empty slot afterwards shows that the new one did not inherit its page.
      ASSERT_NE(paver.Open(true), nullptr);
      EXPECT_EQ(paver.PointPage(implcal_Track3), nullptr);
      EXPECT_TRUE(paver.End(true, IDCANCEL));
    }
    // Exactly one: 0 would mean that the page outlived its command, 2 that a second one had been
    // made and destroyed along the way.
    EXPECT_EQ(paver.gone, 1);
    EXPECT_EQ(paver.Calibration(), nullptr);
    // Ending again finds nothing to end.
    EXPECT_FALSE(paver.End(false, IDCANCEL));
  }
}

TEST(DualPaverCalibration, StationSheetOffersTheActiveAndStandbyStationsInUse)
{
  struct Case {
    const char* label;
    bool leftStandbyInUse, rightStandbyInUse;
    std::vector<const wchar_t*> names;
  };
  const Case cases[] = {
      {"both standbys in use", true, true, {L"L", L"R", L"LS", L"RS"}},
      {"right standby in use", false, true, {L"L", L"R", L"RS"}},
      {"no standby in use", false, false, {L"L", L"R"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = MakeCalibrationPaver(PaverFileSpec{});
    CalibrationPaver& paver = *made.paver;
    CXMLMachineFile& file = *made.file;
    auto* leftStandby = new handovertest::TestStation(L"LS", file);
    auto* rightStandby = new handovertest::TestStation(L"RS", file);
    leftStandby->SetInUse(c.leftStandbyInUse);
    rightStandby->SetInUse(c.rightStandbyInUse);
    // The stations go in as left, left standby, right, right standby, but the expected names put
    // both active stations ahead of the standbys.
    paver.UseAllStations(new handovertest::TestStation(L"L", file), leftStandby,
                         new handovertest::TestStation(L"R", file), rightStandby);
    // Starts with a null entry to show that the call replaces the list's contents. If it only
    // appended, the null would still be there and the name loop below would trip over it.
    std::vector<CTotalStation*> stations{nullptr};
    EXPECT_TRUE(paver.CollectTotalStations(stations));
    std::vector<CString> names;
    for (CTotalStation* station : stations)
      names.push_back(station->Name());
    EXPECT_EQ(names, std::vector<CString>(c.names.begin(), c.names.end()));
  }
  // On a long-range link every station of the link, by name.
  auto made = MakeCalibrationPaver(TervascLayout());
  std::vector<CTotalStation*> stations;
  EXPECT_TRUE(made.paver->CollectTotalStations(stations));
  std::vector<CString> names;
  for (CTotalStation* station : stations)
    names.push_back(station->Name());
  // The layout names the stations P, S, A, so this order shows that they come back sorted by name.
  EXPECT_EQ(names, (std::vector<CString>{L"A", L"P", L"S"}));
  // A paver without stations has none to offer.
  auto receivers = MakeCalibrationPaver(ReceiversLayout());
  // The list still holds the three stations of the paver before, so finding it empty afterwards
  // proves that a refusal clears it as well.
  EXPECT_FALSE(receivers.paver->CollectTotalStations(stations));
  EXPECT_TRUE(stations.empty());
}

TEST(DualPaverCalibration, DualMachineDialogResultReachesTheScreed)
{
  struct Case {
    const char* label;
    const wchar_t* control;
    const wchar_t* propulsion;
    bool overrides;
  };
  const Case cases[] = {
      {"Guntert and Zimmerman on four tracks", L"Guntert and Zimmerman", L"4Track", true},
      {"Guntert and Zimmerman on two tracks", L"Guntert and Zimmerman", L"2Track", false},
      {"another controller on four tracks", L"Gomaco G+", L"4Track", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = MakeCalibrationPaver(ReceiversLayout(c.propulsion, c.control));
    CalibrationPaver& paver = *made.paver;
    if (paver.FourTrack()) {
      // Four tracks ahead by as much as their numbers, measured by the range-pole sheet.
      CImplementCalibrateWizard* sheet = paver.Open(false);
      ASSERT_NE(sheet, nullptr);
      for (int i = 0; i < 4; ++i)
        sheet->m_offsets[implcal_Track1Offset + i] = ImplementOffsets{1.0 + i, 0.0, 0.5};
      // Accepting the sheet writes the values to the legs, so tracks 1 to 4 now lie 1.0, 2.0, 3.0
      // and 4.0 ahead and each can be recognised by its number.
      ASSERT_TRUE(paver.End(false, IDOK));
    }
    // Drops whatever the setup and the sheet above may have recorded, so that the count below
    // belongs to the dialog's result alone.
    paver.screed->overrides.clear();
    // The dialog is never shown. It merely carries the six results, which are filled in directly.
    CCalibrateDualMachineDlg dialog(nullptr, nullptr, nullptr);
    dialog.m_leftAbove = 1.1, dialog.m_leftAlong = 0.2, dialog.m_leftAcross = -0.3;
    dialog.m_rightAbove = 1.4, dialog.m_rightAlong = 0.5, dialog.m_rightAcross = 0.6;
    paver.DualCalibrationComplete(&dialog);
    EXPECT_EQ(Offsets(*paver.screed), (std::array<double, 6>{1.1, 0.2, -0.3, 1.4, 0.5, 0.6}));
    if (c.overrides) {
      // Tracks 3 and 4 (the rear pair) are the elevation points, 1 and 2 the other edges.
      ASSERT_EQ(paver.screed->overrides.size(), 1u);
      // In the recorded order the left and right points are the rear legs, 3.0 and 4.0, and the
      // left and right edges the front legs, 1.0 and 2.0.
      EXPECT_EQ(paver.screed->overrides[0], (std::array<double, 4>{3.0, 4.0, 1.0, 2.0}));
    } else {
      EXPECT_TRUE(paver.screed->overrides.empty());
    }
    // No dialog: nothing.
    paver.screed->DualCalibrationComplete(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    // A null dialog must be accepted and leave the offsets, zeroed just before, as they are.
    paver.DualCalibrationComplete(static_cast<CCalibrateDualMachineDlg*>(nullptr));
    EXPECT_EQ(Offsets(*paver.screed), (std::array<double, 6>{}));
  }
}

} // namespace dual_paver_calibration_test
