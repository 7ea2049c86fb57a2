// The trencher's setup page list: the settings each trencher page edits, which pages the wizard
// offers once a model has fixed some settings and earlier pages have claimed others, and the
// pages CTrencher::GetSetupPages makes for a receiver and for a total station.
#include "rigvane/trenchers/TrencherPages.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/tests/trenchers/TrencherTestSupport.h"
#include "rigvane/trenchers/Trencher.h"
#include "rigvane/trenchers/TrencherModels.h"
#include "rigvane/trenchers/TrencherOptionsDlg.h"
#include "rigvane/trenchers/TrencherPagesBoom.h"
#include "rigvane/trenchers/TrencherPagesDimensions.h"
#include "rigvane/trenchers/TrencherPagesHeights.h"
#include "rigvane/trenchers/TrencherPagesMounts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace trencher_pages;
using namespace trenchertest;

namespace {

// The common start of every setting path; the tests below spell out only what follows it.
const CString kRoot = L"HalvexMachinery/Machine/";

// Joins the page names with single spaces, so that one string comparison checks both the choice
// and the order of the pages and a failure prints the whole list. An empty plan gives an empty
// string.
std::wstring Names(const std::vector<PageKind>& pages)
{
  std::wstring names;
  for (PageKind kind : pages) {
    if (!names.empty())
      names += L' ';
    names += PageKindName(kind);
  }
  return names;
}

// Builds a set of full setting paths from the short ones. The order in which they are listed does
// not matter to the comparisons.
SettingIds Ids(std::initializer_list<const wchar_t*> paths)
{
  SettingIds ids;
  for (const wchar_t* path : paths)
    ids.insert(kRoot + path);
  return ids;
}

} // namespace

TEST(TrencherPageSettings, EachPageNamesTheSettingsItEditsForTheMountPoint)
{
  using Fill = void (*)(SensorMountPoint, SettingIds&);
  // The dimensions page owns the legs' Right offsets and the boom page below their Ahead offsets.
  // As the paths differ, neither page claims the other's part of the same two legs.
  const SettingIds dimensions = Ids({L"Propulsion/TrackLength", L"Propulsion/TrackWidth",
                                     L"Propulsion/Offset2D[Name = \"Left Leg\"]/Right",
                                     L"Propulsion/Offset2D[Name = \"Right Leg\"]/Right", L"Implement/Width"});
  const SettingIds boom = Ids({L"Trencher/BoomLength", L"Trencher/PivotHeight", L"Trencher/WheelRadius",
                               L"Trencher/BoomSlopeAtZero", L"Propulsion/Offset2D[Name = \"Left Leg\"]/Ahead",
                               L"Propulsion/Offset2D[Name = \"Right Leg\"]/Ahead", L"Dimensions/Width",
                               L"Dimensions/Length", L"Dimensions/Height"});
  // The part common to all mount points: the receiver's own settings and both heights. The
  // auxiliary height is in it even for the body mount.
  const SettingIds heights = Ids({L"PositionSensor/Name", L"PositionSensor/Type", L"PositionSensor/MountedOn",
                                  L"PositionSensor/GNSSAntenna[*]/Name", L"PositionSensor/GNSSAntenna[*]/Type",
                                  L"Trencher/MainOffsetAbove", L"Trencher/AuxOffsetAbove"});
  // On the boom the mounts page has no settings at all, so the heights page takes over all four
  // horizontal offsets.
  SettingIds heightsOnBoom = heights;
  for (const wchar_t* offset : {L"MainOffsetRight", L"AuxOffsetRight", L"MainOffsetAhead", L"AuxOffsetAhead"})
    heightsOnBoom.insert(kRoot + L"Trencher/" + offset);
  // With antennas on body and boom the four horizontal offsets are divided: the main Ahead belongs
  // to the heights page, the other three to the mounts page.
  SettingIds heightsOnBodyAndBoom = heights;
  heightsOnBodyAndBoom.insert(kRoot + L"Trencher/MainOffsetAhead");

  struct Case {
    const char* what;
    Fill fill;
    SensorMountPoint mount;
    SettingIds expected;
  };
  const Case cases[] = {
      {"dimensions, body", DimensionsSettingIds, SMP_BODY, dimensions},
      {"dimensions, boom", DimensionsSettingIds, SMP_BOOM, dimensions},
      {"boom page, body", BoomSettingIds, SMP_BODY, boom},
      {"boom page, body and boom", BoomSettingIds, SMP_BODY_AND_BOOM, boom},
      {"heights, body", AntennaHeightsSettingIds, SMP_BODY, heights},
      {"heights, front and rear", AntennaHeightsSettingIds, SMP_BODY_FRONT_AND_REAR, heights},
      {"heights, boom", AntennaHeightsSettingIds, SMP_BOOM, heightsOnBoom},
      {"heights, body and boom", AntennaHeightsSettingIds, SMP_BODY_AND_BOOM, heightsOnBodyAndBoom},
      {"mounts, body", AntennaMountsSettingIds, SMP_BODY, Ids({L"Trencher/MainOffsetAhead", L"Trencher/MainOffsetRight"})},
      {"mounts, body and boom", AntennaMountsSettingIds, SMP_BODY_AND_BOOM,
       Ids({L"Trencher/MainOffsetRight", L"Trencher/AuxOffsetAhead", L"Trencher/AuxOffsetRight"})},
      {"mounts, front and rear", AntennaMountsSettingIds, SMP_BODY_FRONT_AND_REAR,
       Ids({L"Trencher/MainOffsetAhead", L"Trencher/MainOffsetRight", L"Trencher/AuxOffsetAhead",
            L"Trencher/AuxOffsetRight"})},
      {"mounts, boom", AntennaMountsSettingIds, SMP_BOOM, {}},
      {"mounts, implement left", AntennaMountsSettingIds, SMP_IMPLEMENT_LEFT, {}},
  };
  for (const Case& c : cases) {
    // Each function must replace the set it is given rather than add to it; this entry would
    // otherwise remain and break the comparison.
    SettingIds ids = Ids({L"Stale/Entry"}); // the set starts afresh
    c.fill(c.mount, ids);
    EXPECT_EQ(ids, c.expected) << c.what;
  }
}

// The pages and the models name settings alike: every setting a frame fixes is one that the
// dimensions or the boom page edits.
TEST(TrencherPageSettings, TheFramesFixedSettingsAreThoseOfTheDimensionsAndBoomPages)
{
  // The union of both pages' settings. One mount point is enough, as the table above expects the
  // same two sets for the others it tries.
  SettingIds edited, boom;
  DimensionsSettingIds(SMP_BODY, edited);
  BoomSettingIds(SMP_BODY, boom);
  edited.insert(boom.begin(), boom.end());
  for (const CString model : {L"TRS 885 CS", L"TRS 1475 CS"}) {
    SettingIds fixed;
    TrencherModelList::GetFixedSettingIdsForModel(model, fixed);
    // An empty set would let the loop below pass without checking anything.
    ASSERT_FALSE(fixed.empty()) << CT2A(model);
    for (const CString& id : fixed)
      EXPECT_TRUE(edited.count(id)) << CT2A(id);
  }
}

// Pages are taken in order. One is offered if at least one of its settings is neither fixed by the
// model nor claimed by an offered page before it, and an offered page then claims all its
// settings. The order of the list therefore matters.
TEST(TrencherPageSettings, APageIsOfferedOnlyForSettingsNeitherFixedNorClaimed)
{
  struct Case {
    const char* what;
    std::vector<SettingIds> pages;
    SettingIds fixed;
    std::vector<bool> expected;
  };
  // Two cases traced. With c fixed, the page {a, b} is offered and claims both; {b} has nothing
  // left, and {b, c} fails as b is claimed and c fixed. With a fixed, {a} is not offered, {a, b}
  // is because of b, and the last page {b} then finds b claimed.
  const Case cases[] = {
      {"nothing fixed", {Ids({L"a"}), Ids({L"b"})}, {}, {true, true}},
      {"all of a page fixed", {Ids({L"a", L"b"}), Ids({L"c"})}, Ids({L"a", L"b"}), {false, true}},
      {"one left over is enough", {Ids({L"a", L"b"})}, Ids({L"a"}), {true}},
      {"claimed by an earlier page", {Ids({L"a", L"b"}), Ids({L"b"}), Ids({L"b", L"c"})}, Ids({L"c"}),
       {true, false, false}},
      {"a later page with one of its own", {Ids({L"a"}), Ids({L"a", L"d"})}, {}, {true, true}},
      {"a page that is not offered claims nothing", {Ids({L"a"}), Ids({L"a", L"b"}), Ids({L"b"})}, Ids({L"a"}),
       {false, true, false}},
      {"a page with no settings", {{}}, {}, {false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OfferedPages(c.pages, c.fixed), c.expected) << c.what;
}

// The expected strings give the full page list in wizard order. Settings decide about the
// dimensions, boom, heights and mounts pages; the sensor type, the mount point and the position
// input decide about the rest.
TEST(TrencherSetupPlan, ThePagesFollowTheSensorTheMountAndTheModel)
{
  const CString gnss = CGPS::StaticIdentifier();
  const CString station = CTotalStation::StaticIdentifier();
  struct Case {
    const char* what;
    CString sensor;
    SensorMountPoint mount;
    WizardChoices choices;
    const wchar_t* expected;
  };
  // Choices as made on an options page. The sensor input and the attachment keep their defaults,
  // since they affect flags of the heights page and not the list of pages.
  const auto options = [](const wchar_t* model, const wchar_t* positionInput) {
    WizardChoices choices;
    choices.withOptionsPage = true;
    choices.model = model;
    choices.positionInput = positionInput;
    return choices;
  };
  // The 1475 RH shows how a page drops out: every setting of the dimensions, boom and mounts pages
  // is fixed, while the heights page still has the receiver's settings to edit. On body and boom a
  // hub input removes both comms pages at once, main and auxiliary, but neither precisions page.
  const Case cases[] = {
      {"receiver on the body", gnss, SMP_BODY, {},
       L"Dimensions Boom AntennaHeights AntennaMounts GNSSRadio GPSPrecisions GPSComms"},
      {"receiver on the boom: the mounts page edits nothing", gnss, SMP_BOOM, {},
       L"Dimensions Boom AntennaHeights GNSSRadio GPSPrecisions GPSComms"},
      {"body and boom: the aux precisions and comms pages", gnss, SMP_BODY_AND_BOOM, {},
       L"Dimensions Boom AntennaHeights AntennaMounts GNSSRadio GPSPrecisions GPSComms AuxGPSPrecisions AuxGPSComms"},
      {"an options page with a hub input: no comms pages", gnss, SMP_BODY_AND_BOOM, options(L"", L"Vendrak"),
       L"Dimensions Boom AntennaHeights AntennaMounts GNSSRadio GPSPrecisions AuxGPSPrecisions"},
      {"an options page with the generic input keeps them", gnss, SMP_BODY_AND_BOOM, options(L"", L"Generic"),
       L"Dimensions Boom AntennaHeights AntennaMounts GNSSRadio GPSPrecisions GPSComms AuxGPSPrecisions AuxGPSComms"},
      {"total station: the long-range page, no receiver pages", station, SMP_BODY, {},
       L"Dimensions Boom LongRangeLink AntennaHeights AntennaMounts"},
      {"the 885 RS frame leaves a setting on each page", gnss, SMP_BODY, options(L"TRS 885 RS", L"Generic"),
       L"Dimensions Boom AntennaHeights AntennaMounts GNSSRadio GPSPrecisions GPSComms"},
      {"the 1475 RH fixes the dimensions, boom and body mounts", gnss, SMP_BODY, options(L"TRS 1475 RH", L"Generic"),
       L"AntennaHeights GNSSRadio GPSPrecisions GPSComms"},
      {"the 1475 RH fixes the front and rear mounts", gnss, SMP_BODY_FRONT_AND_REAR,
       options(L"TRS 1475 RH", L"Generic"), L"AntennaHeights GNSSRadio GPSPrecisions GPSComms"},
      {"the 1475 CS frame keeps the implement width", station, SMP_BODY_AND_BOOM, options(L"TRS 1475 CS", L""),
       L"Dimensions Boom LongRangeLink AntennaHeights AntennaMounts"},
      {"a model with nothing fixed", gnss, SMP_BODY, options(L"Vermeer TH", L"Generic"),
       L"Dimensions Boom AntennaHeights AntennaMounts GNSSRadio GPSPrecisions GPSComms"},
      {"an unknown model fixes nothing", gnss, SMP_BODY, options(L"No Such Model", L"Generic"),
       L"Dimensions Boom AntennaHeights AntennaMounts GNSSRadio GPSPrecisions GPSComms"},
  };
  // The plan is made from plain values, so no machine file and no page object are needed here.
  for (const Case& c : cases)
    EXPECT_EQ(Names(PlanSetupPages(c.sensor, c.mount, c.choices).pages), std::wstring(c.expected)) << c.what;
}

// Two independent flags: the selectors are hidden if the model is the 885 RS or the sensor input
// is "None", and the wheel flag comes from the attachment type alone.
TEST(TrencherSetupPlan, TheHeightsPageFlagsFollowTheSensorInputModelAndAttachment)
{
  struct Case {
    const char* what;
    const wchar_t* model;
    const wchar_t* sensorInput;
    const wchar_t* attachment;
    bool hide;
    bool cuttingWheel;
  };
  // An empty sensor input is not the same as "None": the first case leaves the selectors visible.
  // The second and fourth cases each have one reason to hide them, the last has both.
  const Case cases[] = {
      {"nothing chosen", L"", L"", L"", false, false},
      {"the 885 RS hides both selectors", L"TRS 885 RS", L"Kordel", L"StandardTrencher", true, false},
      {"the 885 CS does not", L"TRS 885 CS", L"Kordel", L"StandardTrencher", false, false},
      {"no sensor input hides them", L"Vermeer TH", L"None", L"TerrainLeveler", true, false},
      {"the cutting wheel", L"", L"Kordel", L"CuttingWheel", false, true},
      {"the cutting wheel, no sensors", L"TRS 885 RS", L"None", L"CuttingWheel", true, true},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so no choice leaks from one case into the next.
    WizardChoices choices;
    choices.withOptionsPage = true;
    choices.model = c.model;
    choices.sensorInput = c.sensorInput;
    choices.attachmentType = c.attachment;
    const SetupPlan plan = PlanSetupPages(CGPS::StaticIdentifier(), SMP_BODY, choices);
    EXPECT_EQ(plan.hideOrientationSelectors, c.hide) << c.what;
    EXPECT_EQ(plan.cuttingWheel, c.cuttingWheel) << c.what;
  }
}

namespace {

// The pages GetSetupPages made, owned by the test.
struct MadePages {
  // GetSetupPages hands out raw pointers; holding them here deletes the pages when the test is
  // done with them.
  std::vector<std::unique_ptr<CRigvanePage>> owned;
  // Collects the pages of one type in wizard order, so index 0 is the main page and index 1 the
  // auxiliary one where there are two. The pointers remain valid only as long as this object holds
  // the pages. A derived page type would be found as well.
  template <class Page> std::vector<Page*> Of() const
  {
    std::vector<Page*> found;
    for (const auto& page : owned)
      if (auto* p = dynamic_cast<Page*>(page.get()))
        found.push_back(p);
    return found;
  }
};

// Runs GetSetupPages on a real trencher and its file. The two wizard inputs are static members
// shared by all pages, so the fixture saves them, sets known values and puts the old ones back,
// which keeps one test's inputs from reaching another.
class TrencherSetupPagesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Saved before the assignments below; the other way round, TearDown would put the test's own
    // values back.
    m_position = CRigvanePage::m_positionInput;
    m_sensor = CRigvanePage::m_sensorInput;
    CRigvanePage::m_positionInput = L"Generic";
    CRigvanePage::m_sensorInput = L"Kordel";
  }
  // Runs after a failed assertion too, so the shared inputs are restored either way.
  void TearDown() override
  {
    CRigvanePage::m_positionInput = m_position;
    CRigvanePage::m_sensorInput = m_sensor;
  }
  // Takes over every page that GetSetupPages returns. The options page is only lent: it stays with
  // the caller, and null means that the wizard has none.
  MadePages Make(const CString& sensorType, SensorMountPoint mount, CMachineOptionsDlg* options = nullptr)
  {
    std::vector<CRigvanePage*> pages{nullptr}; // a stale entry: the list starts afresh
    trencher->GetSetupPages(pages, sensorType, mount, options);
    MadePages made;
    for (CRigvanePage* page : pages) {
      // Catches the stale null entry if the list was not cleared first; the size checks in the
      // tests would then be off by one as well.
      EXPECT_NE(page, nullptr);
      made.owned.emplace_back(page);
    }
    return made;
  }

  // Declared before the trencher, which is constructed from it. Members are destroyed in reverse
  // order, so the file also outlives the trencher.
  std::unique_ptr<CXMLMachineFile> file = MakeTrencherFile(TrencherFileSpec{});
  std::unique_ptr<CTrencher> trencher = std::make_unique<CTrencher>(L"Trencher One", *file);

private:
  CString m_position, m_sensor;
};

} // namespace

TEST_F(TrencherSetupPagesTest, BodyAndBoomReceiversGetTheirOwnPrecisionsAndCommsPages)
{
  const CString gnss = CGPS::StaticIdentifier();
  const MadePages made = Make(gnss, SMP_BODY_AND_BOOM);
  // The nine pages of the plan for body and boom with a generic input. The assertion also guards
  // the indexing just below.
  ASSERT_EQ(made.owned.size(), 9u);
  EXPECT_NE(dynamic_cast<CTrencherDimensionsDlg*>(made.owned[0].get()), nullptr) << "the dimensions page first";
  // A null result means that another type of page stands at this position, so one cast checks both
  // the order and the type.
  const auto* boom = dynamic_cast<CTrencherDlg*>(made.owned[1].get());
  ASSERT_NE(boom, nullptr) << "the boom page second";
  EXPECT_EQ(boom->m_mountPoint, SMP_BODY_AND_BOOM);
  const auto* heights = dynamic_cast<CTrencherGPSAntennaHeights*>(made.owned[2].get());
  ASSERT_NE(heights, nullptr) << "the antenna heights page third";
  EXPECT_EQ(heights->m_mountPoint, SMP_BODY_AND_BOOM);
  EXPECT_EQ(heights->m_sensorId, IdentifierFromSensorMountPoint(SMP_BODY_AND_BOOM));
  EXPECT_FALSE(heights->m_totalStation);
  EXPECT_FALSE(heights->m_cuttingWheel);
  // Follows from the "Kordel" input set by the fixture; "None" would hide both selectors.
  EXPECT_FALSE(heights->m_hideBodySelector) << "the wizard's sensor input has sensors";
  EXPECT_FALSE(heights->m_hideBoomSelector);
  const auto mounts = made.Of<CTrencherGPSAntennaMounts>();
  ASSERT_EQ(mounts.size(), 1u);
  EXPECT_EQ(mounts[0]->m_mountPoint, SMP_BODY_AND_BOOM);
  EXPECT_FALSE(mounts[0]->m_cuttingWheel);
  EXPECT_EQ(mounts[0]->m_attachmentType, CString(L"")) << "no trencher options page chose one";
  ASSERT_EQ(made.Of<CGNSSRadioDlg>().size(), 1u);
  const CGNSSRadioDlg& radio = *made.Of<CGNSSRadioDlg>()[0];
  EXPECT_EQ(radio.m_gpsName, IdentifierFromSensorMountPoint(SMP_BODY_AND_BOOM));
  EXPECT_EQ(radio.m_gpsType, gnss);

  const auto precisions = made.Of<CGPSPrecisionsDlg>();
  ASSERT_EQ(precisions.size(), 2u);
  EXPECT_EQ(precisions[0]->m_gpsName, IdentifierFromSensorMountPoint(SMP_BODY_AND_BOOM));
  // Compared with a newly made page: the main page keeps its standard title and only the auxiliary
  // one gets another.
  EXPECT_EQ(precisions[0]->m_titleID, CGPSPrecisionsDlg().m_titleID);
  // The auxiliary receiver goes by the name "Body", not by the mount point's identifier that the
  // main pages carry.
  EXPECT_EQ(precisions[1]->m_gpsName, CString(L"Body"));
  EXPECT_EQ(precisions[1]->m_gpsType, gnss);
  EXPECT_EQ(precisions[1]->m_titleID, kAuxPrecisionsTitle);

  const auto comms = made.Of<CGPSCommsDlg>();
  ASSERT_EQ(comms.size(), 2u);
  EXPECT_EQ(comms[0]->m_gpsName, IdentifierFromSensorMountPoint(SMP_BODY_AND_BOOM));
  // The two comms pages differ in this flag as well as in name, and exactly the second one has it
  // set.
  EXPECT_FALSE(comms[0]->m_secondary);
  EXPECT_EQ(comms[1]->m_gpsName, CString(L"Body"));
  EXPECT_TRUE(comms[1]->m_secondary);
  EXPECT_EQ(comms[1]->m_titleID, kAuxCommsTitle);

  // The titles are the library's strings.
  CString title;
  // LoadString returns zero when the string cannot be found, so this checks that the resource
  // exists before its text is compared.
  EXPECT_TRUE(title.LoadString(kAuxPrecisionsTitle));
  EXPECT_EQ(title, CString(L"GPS Precisions (Aux Antenna)"));
  EXPECT_TRUE(title.LoadString(kAuxCommsTitle));
  EXPECT_EQ(title, CString(L"(Aux) GPS Comms Configuration"));
}

TEST_F(TrencherSetupPagesTest, AnOptionsPageWithAHubInputLeavesOutTheCommsPages)
{
  // Overrides the fixture's "Generic" for this test; it has to be set before Make, and TearDown
  // undoes it.
  CRigvanePage::m_positionInput = L"Vendrak";
  CMachineOptionsDlg options(CMachineOptionsDlg::kGenericTemplate);
  const MadePages made = Make(CGPS::StaticIdentifier(), SMP_BODY, &options);
  // Dimensions, boom, heights, mounts, radio and precisions: the seven pages of a body receiver
  // without its comms page.
  EXPECT_EQ(made.owned.size(), 6u);
  EXPECT_EQ(made.Of<CGPSCommsDlg>().size(), 0u);
  EXPECT_EQ(made.Of<CGPSPrecisionsDlg>().size(), 1u);
  EXPECT_EQ(made.Of<CGNSSRadioDlg>().size(), 1u);
}

TEST_F(TrencherSetupPagesTest, ATotalStationGetsTheLongRangePageLabelledMainAndAux)
{
  const MadePages made = Make(CTotalStation::StaticIdentifier(), SMP_BODY);
  // Dimensions, boom, long-range link, heights and mounts; the radio, precisions and comms pages
  // belong to receivers.
  ASSERT_EQ(made.owned.size(), 5u);
  EXPECT_EQ(made.Of<CTrencherDimensionsDlg>().size(), 1u);
  const auto heights = made.Of<CTrencherGPSAntennaHeights>();
  ASSERT_EQ(heights.size(), 1u);
  EXPECT_TRUE(heights[0]->m_totalStation) << "no antenna model for a total station";
  EXPECT_EQ(made.Of<CTrencherGPSAntennaMounts>().size(), 1u);
  EXPECT_EQ(made.Of<CTrencherDlg>().size(), 1u);
  const auto link = made.Of<CLPSCommsLRBtDlg>();
  ASSERT_EQ(link.size(), 1u);
  EXPECT_TRUE(link[0]->m_mainAux);
  EXPECT_FALSE(link[0]->m_primaryIdle);
}

TEST_F(TrencherSetupPagesTest, TheTrenchersOwnOptionsPageChoosesTheModelAndAttachment)
{
  // The choices are put straight into the page's members; the dialog itself is never shown.
  CTrencherOptionsDlg options;
  options.m_modelName = Tesmec885RSConfiguration::StaticIdentifier();
  options.m_attachmentType = CuttingWheel::StaticIdentifier();
  const MadePages made = Make(CGPS::StaticIdentifier(), SMP_BODY, &options);
  const auto heights = made.Of<CTrencherGPSAntennaHeights>();
  ASSERT_EQ(heights.size(), 1u);
  EXPECT_TRUE(heights[0]->m_cuttingWheel);
  // The sensor input is still "Kordel" here, so only the model can be the reason for hiding the
  // selectors.
  EXPECT_TRUE(heights[0]->m_hideBodySelector) << "the model's sensors are its own";
  EXPECT_TRUE(heights[0]->m_hideBoomSelector);

  // Changing the model and asking again makes a second, separate set of pages; those held in the
  // first result are not touched.
  options.m_modelName = L"TRS 1475 RH";
  const MadePages fixed = Make(CGPS::StaticIdentifier(), SMP_BODY, &options);
  EXPECT_TRUE(fixed.Of<CTrencherDimensionsDlg>().empty()) << "the model fixes every dimension";
  EXPECT_EQ(fixed.Of<CTrencherGPSAntennaHeights>().size(), 1u);

  // Another options page chooses neither.
  CMachineOptionsDlg other(CMachineOptionsDlg::kGenericTemplate);
  // An options page that is not the trencher's own carries no model or attachment, so the flags
  // are the same as with nothing chosen.
  const MadePages plain = Make(CGPS::StaticIdentifier(), SMP_BODY, &other);
  const auto plainHeights = plain.Of<CTrencherGPSAntennaHeights>();
  ASSERT_EQ(plainHeights.size(), 1u);
  EXPECT_FALSE(plainHeights[0]->m_cuttingWheel);
  EXPECT_FALSE(plainHeights[0]->m_hideBodySelector);
}
