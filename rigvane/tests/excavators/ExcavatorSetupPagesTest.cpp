// The excavator's setup page list and options page: the lists by sensor kind, mount point and
// wizard choices (the pages this library does not have yet kept in the plan and left out of the
// pages made), the pages' record keys, titles and pictures, and the options page's choices and
// excluding triples.
#include "dovrel/gnss/GPS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/excavators/ExcavatorAntennaPages.h"
#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"
#include "rigvane/excavators/ExcavatorBucketSensorMountingDlg.h"
#include "rigvane/excavators/ExcavatorBucketsDlg.h"
#include "rigvane/excavators/ExcavatorMeasurePages.h"
#include "rigvane/excavators/ExcavatorOptionsDlg.h"
#include "rigvane/excavators/ExcavatorSetupPages.h"
#include "rigvane/excavators/ExcavatorStickPages.h"
#include "rigvane/setup/AudibleGuidanceDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"
#include "rigvane/tests/excavators/ExcavatorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace excavator_setup_pages_test {

using namespace excavatortest;
using excavator_setup::PageKind;

// Checks excavator page setup in three stages that build on one another. The planned list of page
// kinds is first compared as text for many combinations of sensor, mount and choices; the plan
// then serves as the yardstick for the page objects the machine makes. Further tests read the
// titles, pictures, record keys and exclusion rules those objects carry, and the last two drive
// real pages through the wizard. The wizard's choices live in statics shared by the whole process,
// so a test that changes them must restore them. Pages come back as raw pointers, which the tests
// outside the wizard take into unique_ptrs.
const CString kGNSS = CGPS::StaticIdentifier();
const CString kStation = CTotalStation::StaticIdentifier();

// The page list written as names.
std::wstring Names(const std::vector<PageKind>& plan)
{
  // A space goes in front of each name but the first, so there is none at either end and an empty
  // plan gives an empty string. The expected texts must follow the same spacing exactly.
  std::wstring out;
  for (PageKind kind : plan) {
    if (!out.empty())
      out += L" ";
    out += excavator_setup::PageKindName(kind);
  }
  return out;
}

// The wizard's choices are statics; each test that sets them puts them back.
class WizardStatics {
public:
  // The member initialisers copy the old values before the body overwrites the statics; assigning
  // first would lose what the destructor has to put back.
  WizardStatics(const CString& position, const CString& sensor)
      : m_position(CRigvanePage::m_positionInput), m_sensor(CRigvanePage::m_sensorInput)
  {
    CRigvanePage::m_positionInput = position;
    CRigvanePage::m_sensorInput = sensor;
  }
  ~WizardStatics()
  {
    // Running in a destructor, the restore also happens when an ASSERT leaves the test early, so
    // one failing case does not leak its choices into the next test.
    CRigvanePage::m_positionInput = m_position;
    CRigvanePage::m_sensorInput = m_sensor;
  }

private:
  CString m_position, m_sensor;
};

// One row of the plan table. The wide strings are borrowed pointers, so whatever backs them must
// outlive the row.
struct ListCase {
  const char* what;
  CString sensorId;
  SensorMountPoint mount;
  bool options;
  const wchar_t* positionInput;
  const wchar_t* sensorInput;
  const wchar_t* expected;
};

// The arm pages have no space at either end, unlike the antenna text in ListCases, which ends with
// one. Joining therefore needs a space after this constant, and one before it only where the
// preceding text lacks it.
const std::wstring kArm = L"BoomAndSensors Stick BucketSensorMounting Buckets";

std::vector<ListCase> ListCases()
{
  const std::wstring antennas = L"AntennaMounts AntennaHeights IMUMounts LPSAntennaOffsets ";
  // Static because the returned rows keep c_str() pointers into these strings; a local vector
  // would leave them dangling on return. A second call assigns the strings anew, so rows from an
  // earlier call should not be used after it.
  static std::vector<std::wstring> texts;
  texts = {
      L"GPSComms " + antennas + kArm + L" GPSPrecisions GNSSRadio AudibleGuidance",
      L"LPSComms " + antennas + kArm + L" LPSRadio LPSPrecision AudibleGuidance",
      L"IMUMounts " + kArm + L" AudibleGuidance",
      antennas + kArm + L" GPSPrecisions GNSSRadio AudibleGuidance",
      antennas + kArm + L" LPSRadio LPSPrecision AudibleGuidance",
      antennas + kArm + L" LPSPrecision AudibleGuidance",
      L"GPSComms " + antennas + L"Buckets GPSPrecisions GNSSRadio AudibleGuidance",
      L"GPSComms " + antennas + kArm + L" LPSRadio LPSPrecision GPSPrecisions GNSSRadio AudibleGuidance",
      L"IMUMounts Buckets AudibleGuidance",
  };
  // Three rows show how position input thins a total station's list when there is an options page:
  // Generic keeps LPSComms and LPSRadio, Dostrel-UHF/SS drops LPSComms, and Vendrak drops both.
  // LPSPrecision stays in all three. Komatsu with an options page cuts the four arm pages down to
  // Buckets, for a GNSS machine and for one with neither sensor alike.
  return {
      {"GNSS, one antenna, no options page", kGNSS, SMP_CAB, false, L"", L"", texts[0].c_str()},
      {"GNSS, dual antennas on the body", kGNSS, SMP_BODY, false, L"", L"", texts[0].c_str()},
      {"GNSS, options page, Generic", kGNSS, SMP_BODY, true, L"Generic", L"", texts[0].c_str()},
      {"total station, no options page", kStation, SMP_BODY, false, L"", L"", texts[1].c_str()},
      {"total station, options page, Generic", kStation, SMP_CAB, true, L"Generic", L"", texts[1].c_str()},
      {"neither GNSS nor total station", L"Laser", SMP_CAB, false, L"", L"", texts[2].c_str()},
      {"neither, options page, Generic", L"Laser", SMP_CAB, true, L"Generic", L"", texts[2].c_str()},
      {"GNSS, options page, not Generic", kGNSS, SMP_BODY, true, L"Dostrel", L"", texts[3].c_str()},
      {"total station, options page, radio input", kStation, SMP_CAB, true, L"Dostrel-UHF/SS", L"",
       texts[4].c_str()},
      {"total station by the hub", kStation, SMP_CAB, true, L"Vendrak", L"", texts[5].c_str()},
      {"total station by the control box", kStation, SMP_CAB, true, L"Dostrel-SLR4", L"", texts[5].c_str()},
      {"total station by the second box", kStation, SMP_CAB, true, L"Pindlow", L"", texts[5].c_str()},
      {"hub input without an options page counts for nothing", kStation, SMP_CAB, false, L"Vendrak", L"",
       texts[1].c_str()},
      {"Komatsu interface", kGNSS, SMP_CAB, true, L"Generic", L"Komatsu", texts[6].c_str()},
      {"Komatsu without an options page counts for nothing", kGNSS, SMP_CAB, false, L"", L"Komatsu",
       texts[0].c_str()},
      {"both GNSS and total station", kStation + L"+" + kGNSS, SMP_BODY, false, L"", L"", texts[7].c_str()},
      {"neither, Komatsu", L"Laser", SMP_CAB, true, L"Generic", L"Komatsu", texts[8].c_str()},
  };
}

// The planner takes its choices as an argument, so this test needs neither a machine nor the
// wizard's statics.
TEST(ExcavatorSetupPages, ThePageListFollowsTheSensorTheMountAndTheWizardChoices)
{
  for (const ListCase& c : ListCases()) {
    excavator_setup::WizardChoices choices;
    choices.withOptionsPage = c.options;
    choices.positionInput = c.positionInput;
    choices.sensorInput = c.sensorInput;
    // Comparing the joined names instead of the enum vectors makes a failure print both lists
    // readably, with the row's description after them.
    EXPECT_EQ(Names(excavator_setup::PlanSetupPages(c.sensorId, c.mount, choices)), std::wstring(c.expected))
        << c.what;
  }
}

// The pages GetSetupPages made, owned by the test.
struct MadePages {
  // Holds the pages until the MadePages object goes; the pointers Of returns are borrowed and
  // valid only that long.
  std::vector<std::unique_ptr<CRigvanePage>> owned;
  template <class Page> std::vector<Page*> Of() const
  {
    // Matches by dynamic_cast, so pages of a derived class count too, and keeps the list order.
    // For a total station, Of<CLPSCommsDlg> thus gives the comms page before the radio page.
    std::vector<Page*> found;
    for (const auto& page : owned)
      if (auto* p = dynamic_cast<Page*>(page.get()))
        found.push_back(p);
    return found;
  }
};

class ExcavatorSetupPagesTest : public ::testing::Test {
protected:
  MadePages Make(const CString& sensorId, SensorMountPoint mount, CMachineOptionsDlg* options)
  {
    // If GetSetupPages appended without clearing, this null would survive and fail the check in
    // the loop below.
    std::vector<CRigvanePage*> pages{nullptr}; // a stale entry: the list starts afresh
    machine->GetSetupPages(pages, sensorId, mount, options);
    MadePages made;
    for (CRigvanePage* page : pages) {
      // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function
      // that returns a value.
      EXPECT_NE(page, nullptr);
      made.owned.emplace_back(page);
    }
    return made;
  }

  // Declared ahead of the machine because the machine is built from it: members are initialised in
  // declaration order and destroyed in reverse, so the file exists first and goes last.
  std::unique_ptr<CXMLMachineFile> file = ExcavatorFile();
  std::unique_ptr<OpenExcavator> machine = OpenExcavator::FromFile(*file);
};

// The picture-page base keeps its title and bitmap for itself; read them through a member pointer.
struct PageBasePeek : CRigvanePageBase {
  using CRigvanePageBase::m_bitmapId;
  using CRigvanePageBase::m_placeholderId;
  using CRigvanePageBase::m_titleId;
};
// Naming a protected member through the derived struct yields a pointer to a member of the base,
// which applies to any base page without a cast. The tuple's order is title, placeholder picture,
// bitmap; the expected tuples must keep it.
std::tuple<int, int, int> TitlePictureBitmap(CRigvanePageBase& page)
{
  return {page.*(&PageBasePeek::m_titleId), page.*(&PageBasePeek::m_placeholderId),
          page.*(&PageBasePeek::m_bitmapId)};
}

// Ties the plan to the real objects: same count, and at each index a page of the class that
// belongs to the planned kind.
TEST_F(ExcavatorSetupPagesTest, TheMadePagesAreThePagesOfThePlanInItsOrder)
{
  struct Case {
    CString sensorId;
    SensorMountPoint mount;
    const wchar_t* position;
    bool options;
  } cases[] = {
      {kGNSS, SMP_BODY, L"", false},
      {kStation, SMP_BODY, L"", false},
      {L"Laser", SMP_CAB, L"", false},
      {kStation, SMP_CAB, L"Vendrak", true},
  };
  for (const Case& c : cases) {
    // The position is given twice, here through the statics and below in the explicit choices, so
    // that the machine and the planner work from the same input. The guard lives for one case and
    // restores the statics before the next.
    WizardStatics statics(c.position, L"");
    CMachineOptionsDlg options(CMachineOptionsDlg::kGenericTemplate);
    // The pointer to the options page and the withOptionsPage flag must agree: null goes with
    // false.
    MadePages made = Make(c.sensorId, c.mount, c.options ? &options : nullptr);
    excavator_setup::WizardChoices choices{c.options, c.position, L""};
    const std::vector<PageKind> built = excavator_setup::PlanSetupPages(c.sensorId, c.mount, choices);
    // Fatal on a mismatch, since the loop indexes both lists with the same i. The GNSS case should
    // give 12 pages, the Laser case 6 and the station on Vendrak 10.
    ASSERT_EQ(made.owned.size(), built.size()) << std::wstring(c.sensorId.GetString());
    for (std::size_t i = 0; i < built.size(); ++i) {
      CRigvanePage* page = made.owned[i].get();
      bool right = false;
      // LPSComms and LPSRadio share one dialog class, so this switch cannot tell them apart; the
      // key test below does so by title. A kind without a case leaves right false and fails, so a
      // new page kind needs its own line here.
      switch (built[i]) {
      case PageKind::GPSComms: right = dynamic_cast<CGPSCommsDlg*>(page); break;
      case PageKind::LPSComms:
      case PageKind::LPSRadio: right = dynamic_cast<CLPSCommsDlg*>(page); break;
      case PageKind::AntennaMounts: right = dynamic_cast<CExcavatorAntennaMounts*>(page); break;
      case PageKind::AntennaHeights: right = dynamic_cast<CExcavatorAntennaHeights*>(page); break;
      case PageKind::IMUMounts: right = dynamic_cast<CExcavatorIMUMounts*>(page); break;
      case PageKind::LPSAntennaOffsets: right = dynamic_cast<CExcavatorLPSAntennaOffsets*>(page); break;
      case PageKind::Stick: right = dynamic_cast<CExcavatorStickDlg*>(page); break;
      case PageKind::LPSPrecision: right = dynamic_cast<CExcavatorLPSPrecision*>(page); break;
      case PageKind::BoomAndSensors: right = dynamic_cast<CExcavatorBoomAndSensorsDlg*>(page); break;
      case PageKind::BucketSensorMounting: right = dynamic_cast<CExcavatorBucketSensorMountingDlg*>(page); break;
      case PageKind::Buckets: right = dynamic_cast<CExcavatorBucketsDlg*>(page); break;
      case PageKind::GPSPrecisions: right = dynamic_cast<CGPSPrecisionsDlg*>(page); break;
      case PageKind::GNSSRadio: right = dynamic_cast<CGNSSRadioDlg*>(page); break;
      case PageKind::AudibleGuidance: right = dynamic_cast<CAudibleGuidanceDlg*>(page); break;
      default: break;
      }
      EXPECT_TRUE(right) << "page " << i << " is not " << std::wstring(excavator_setup::PageKindName(built[i]));
    }
  }
}

// For GNSS the mount picks the dual or single bitmap while the titles stay the same. For a total
// station the mount changes nothing: body and cab expect 14336 with 14822 and 14337 with 14823.
TEST_F(ExcavatorSetupPagesTest, TheAntennaPagesShowDualSingleOrPrismPictures)
{
  struct Case {
    const char* what;
    CString sensorId;
    SensorMountPoint mount;
    int mountsTitle, mountsBitmap, heightsTitle, heightsBitmap;
  } cases[] = {
      {"dual GNSS antennas on the body", kGNSS, SMP_BODY, 14140, 13177, 14139, 13176},
      {"one GNSS antenna", kGNSS, SMP_CAB, 14140, 14872, 14139, 14871},
      {"prism on the body (never dual)", kStation, SMP_BODY, 14336, 14822, 14337, 14823},
      {"prism on the cab", kStation, SMP_CAB, 14336, 14822, 14337, 14823},
  };
  for (const Case& c : cases) {
    MadePages made = Make(c.sensorId, c.mount, nullptr);
    auto mounts = made.Of<CExcavatorAntennaMounts>();
    auto heights = made.Of<CExcavatorAntennaHeights>();
    // The size checks are fatal because the lines after them take element 0.
    ASSERT_EQ(mounts.size(), 1u) << c.what;
    ASSERT_EQ(heights.size(), 1u) << c.what;
    EXPECT_EQ(TitlePictureBitmap(*mounts[0]), std::make_tuple(c.mountsTitle, 14022, c.mountsBitmap)) << c.what;
    EXPECT_EQ(TitlePictureBitmap(*heights[0]), std::make_tuple(c.heightsTitle, 14022, c.heightsBitmap)) << c.what;
  }
}

TEST_F(ExcavatorSetupPagesTest, ThePagesGetTheCabAndBodyKeys)
{
  {
    // The antennas are on the body here, yet the receiver's key is still Cab; Body appears only as
    // the radio page's implement name.
    MadePages made = Make(kGNSS, SMP_BODY, nullptr);
    ASSERT_EQ(made.Of<CGPSCommsDlg>().size(), 1u);
    EXPECT_EQ(made.Of<CGPSCommsDlg>()[0]->m_gpsName, CString(L"Cab"));
    EXPECT_EQ(made.Of<CGPSCommsDlg>()[0]->m_gpsType, kGNSS);
    ASSERT_EQ(made.Of<CGPSPrecisionsDlg>().size(), 1u);
    EXPECT_EQ(made.Of<CGPSPrecisionsDlg>()[0]->m_gpsName, CString(L"Cab"));
    EXPECT_EQ(made.Of<CGPSPrecisionsDlg>()[0]->m_gpsType, kGNSS);
    ASSERT_EQ(made.Of<CGNSSRadioDlg>().size(), 1u);
    CGNSSRadioDlg* radio = made.Of<CGNSSRadioDlg>()[0];
    EXPECT_EQ(radio->m_gpsName, CString(L"Cab"));
    EXPECT_EQ(radio->m_gpsType, kGNSS);
    EXPECT_EQ(radio->m_implementName, CString(L"Body"));
  }
  {
    // Both station pages must carry the same keys, so the loop checks them alike; only the title
    // ids checked afterwards separate comms from radio.
    MadePages made = Make(kStation, SMP_CAB, nullptr);
    auto stations = made.Of<CLPSCommsDlg>();
    ASSERT_EQ(stations.size(), 2u) << "the comms page and the radio page";
    for (CLPSCommsDlg* page : stations) {
      EXPECT_EQ(page->m_primaryName, CString(L"Cab"));
      EXPECT_EQ(page->m_primaryType, kStation);
      EXPECT_EQ(page->m_primaryMount, CString(L"Body"));
      EXPECT_TRUE(page->m_singleStation);
    }
    EXPECT_EQ(stations[0]->m_titleId, 0) << "the comms page keeps its own title";
    EXPECT_EQ(stations[1]->m_titleId, 14177) << "LPS Radio Configuration";
  }
}

// The options page's rules, read through a member pointer.
struct OptionsPeek : CMachineOptionsDlg {
  using CMachineOptionsDlg::m_rules;
};
using Triple = std::tuple<std::wstring, std::wstring, std::wstring>;
// Copies each rule into standard strings so that gtest can compare and print them. Rule order is
// kept, which makes the comparison order-sensitive.
std::vector<Triple> Rules(CMachineOptionsDlg& page)
{
  std::vector<Triple> out;
  for (const OptionRule& r : page.*(&OptionsPeek::m_rules))
    out.emplace_back(r.positionInput.GetString(), r.controlInterface.GetString(), r.auxiliarySystem.GetString());
  return out;
}

TEST_F(ExcavatorSetupPagesTest, TheOptionsPageOffersNoneAndTheTenTriplesAndTheStationsOneMore)
{
  // Each of these pairs a position input with an auxiliary system it rules out. The station's
  // extra triple rules out a control interface instead.
  const std::vector<Triple> ten = {
      {L"Dostrel-UHF/SS", L"", L"Vendrak"}, {L"Dostrel-UHF/SS", L"", L"Pindlow"},
      {L"Hublen", L"", L"Vendrak"},         {L"Hublen", L"", L"Pindlow"},
      {L"Dostrel", L"", L"Pindlow"},        {L"Generic", L"", L"Pindlow"},
      {L"Dostrel-SLR4", L"", L"Pindlow"},   {L"Pindlow", L"", L"Vendrak"},
      {L"Pindlow", L"", L"Dostrel-SLR4"},   {L"Pindlow", L"", L"DO1"},
  };
  const Triple station{L"Dostrel-SLR4", L"Farnook Engcon", L""};
  // The third and fourth rows hold the same two identifiers in opposite order, and the expected
  // result differs: the order within the combined sensor id matters.
  struct Case {
    CString sensorId;
    bool stationTriple;
  } cases[] = {
      {kGNSS, false},
      {kStation, true},
      {kStation + L"+" + kGNSS, true},
      {kGNSS + L"+" + kStation, false}, // the station identifier not followed by "+"
      {L"Laser", false},
  };
  for (const Case& c : cases) {
    // The caller owns the returned page, so it is wrapped at once and freed after each case.
    std::unique_ptr<CMachineOptionsDlg> page(machine->GetOptionsPage(c.sensorId, SMP_CAB));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(dynamic_cast<CExcavatorOptionsDlg*>(page.get())) << "the excavator's own options page";
    ASSERT_EQ(page->ControlInterfaces().size(), 1u);
    EXPECT_EQ(page->ControlInterfaces()[0].identifier, CString(L"None"));
    EXPECT_EQ(page->ControlInterfaces()[0].text, CString(L"None"));
    EXPECT_TRUE(page->PositionInputs().empty());
    EXPECT_TRUE(page->AuxiliarySystems().empty());
    // A fresh copy per case, so the station's triple does not carry over into later rows. It is
    // appended, which means the page must list it last.
    std::vector<Triple> expected = ten;
    if (c.stationTriple)
      expected.push_back(station);
    EXPECT_EQ(Rules(*page), expected) << std::wstring(c.sensorId.GetString());
  }
}

// The list the excavator makes runs in the setup wizard: Next goes through its pages in order.
class ExcavatorSetupPagesWizardTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void TearDown() override
  {
    // The wizard is closed before the base fixture tears down what it set up, so the order of
    // these two calls matters.
    CloseWizard();
    ExcavatorPagesFixture::TearDown();
  }
};

TEST_F(ExcavatorSetupPagesWizardTest, NextGoesThroughTheListOfAMachineWithoutPositionSensor)
{
  WriteExcavator(XMLExcavator{});
  auto excavatorFile = ExcavatorFile();
  auto machine = OpenExcavator::FromFile(*excavatorFile);
  RegisterTestType();
  std::vector<CRigvanePage*> made;
  // Stands in for the machine type's own page source: the wizard's arguments are ignored and a
  // fixed Laser sensor on the cab, without an options page, is passed on.
  setuptest::TestPages().setupPages = [&](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                          CMachineOptionsDlg*) {
    machine->GetSetupPages(pages, L"Laser", SMP_CAB, nullptr);
    // Keeps the pointers as handed out, so the loop below can compare the active page by identity
    // and not just by class.
    made = pages;
  };
  StartWizard(L"Rig 1", false);
  OpenModeless();
  PressNext(); // the first page asks the machine for its pages
  ASSERT_EQ(made.size(), 6u) << "IMU mounting, frame and sensors, stick, hitch, attachments, audible guidance";
  // Next is not pressed on the last page. Six pages take five presses here after the one that
  // brought up the first, and the wizard is left on the audible guidance page for the final check.
  for (std::size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(ActivePage(), made[i]) << "page " << i;
    if (i + 1 < made.size())
      PressNext();
  }
  EXPECT_TRUE(dynamic_cast<CAudibleGuidanceDlg*>(ActivePage()));
}

// On the options page the triples narrow the lists: the inputs the options page lists are added
// by the test (the machine offers none of its own).
TEST_F(ExcavatorSetupPagesWizardTest, TheOptionsPageTriplesNarrowItsListsInTheWizard)
{
  auto excavatorFile = ExcavatorFile();
  auto machine = OpenExcavator::FromFile(*excavatorFile);
  RegisterTestType();
  CMachineOptionsDlg* options = nullptr;
  // The same pointer is handed to the wizard and kept in options, so the test can fill and read
  // the very page on show.
  setuptest::TestPages().optionsPage = [&](const CString&, SensorMountPoint) {
    // A total station is used because its page carries the extra triple against Farnook Engcon; a
    // GNSS page would leave that interface in the list for all three positions.
    options = machine->GetOptionsPage(kStation, SMP_CAB);
    for (const wchar_t* input : {L"Generic", L"Dostrel-SLR4", L"Pindlow"})
      options->AddPositionInput(input, input);
    // The interface has to be offered before a triple can take it away; with None alone the
    // control list would look the same in each case.
    options->AddControlInterface(L"Farnook Engcon", L"Farnook Engcon", false, false, false);
    for (const wchar_t* sensor : {L"Vendrak", L"Dostrel-SLR4", L"DO1", L"Pindlow"})
      options->AddAuxiliarySystem(sensor, sensor);
    return options;
  };
  setuptest::TestPages().setupPages = [](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                         CMachineOptionsDlg*) { pages.push_back(new setuptest::TestSetupPage(L"after")); };
  StartWizard(L"Rig 1", false);
  OpenModeless();
  PressNext();
  ASSERT_NE(options, nullptr);
  // Fatal, since the combos read below belong to this page and it has to be the one the wizard
  // shows.
  ASSERT_EQ(ActivePage(), options);
  using Texts = std::vector<std::wstring>;
  // Generic rules out Pindlow, leaving three sensors. Pindlow has triples against Vendrak,
  // Dostrel-SLR4 and DO1, so only Pindlow itself remains. Dostrel-SLR4 rules out Pindlow and also,
  // by the station's triple, Farnook Engcon, which leaves None as the one control interface. The
  // remaining entries keep the order in which they were added.
  const struct {
    const wchar_t* position;
    Texts controls, sensors;
  } cases[] = {
      {L"Generic", {L"None", L"Farnook Engcon"}, {L"Vendrak", L"Dostrel-SLR4", L"DO1"}},
      {L"Pindlow", {L"None", L"Farnook Engcon"}, {L"Pindlow"}},
      {L"Dostrel-SLR4", {L"None"}, {L"Vendrak", L"Dostrel-SLR4", L"DO1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.position));
    // Refills the lists for the given position directly, in place of a selection by the user. Each
    // case starts from the full set again: Dostrel-SLR4 gets back the three sensors that Pindlow
    // had removed.
    options->FillCombos(c.position, L"None", L"");
    EXPECT_EQ(dlgtest::ComboItems(options->ControlInterfaceCombo()), c.controls);
    EXPECT_EQ(dlgtest::ComboItems(options->AuxiliarySystemCombo()), c.sensors);
  }
}

} // namespace excavator_setup_pages_test
