// The mining dozer on the bulldozer: the mount point it always takes, its one sensor-button
// combination, its setup pages, its tilt offsets and centre-of-rotation record, its options page
// and cab menu, and the bulldozer's parts it keeps.
#include "rigvane/graders/MiningDozer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/dozers/DozerCORBodyDlg.h"
#include "rigvane/dozers/DozerOptionsDlg.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/views/SensorButtonList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace mining_dozer_test {
namespace {

// `record` goes into the header's mount point and into the sensor's name and mounting, so the
// three always agree. No tilt or centre-of-rotation record is written; tests that need one add it
// themselves before making the dozer.
std::unique_ptr<CXMLMachineFile> MineDozerFile(const wchar_t* record = L"Body Front and Rear")
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CMiningDozer::StaticIdentifier();
  header.Name = L"Mine Dozer 2";
  header.CurrentSensorType = CGPS::StaticIdentifier();
  header.CurrentPositionInput = L"Generic";
  header.CurrentControlType = L"None";
  header.CurrentSensorInput = L"None";
  header.CurrentMountPoint = record;
  file->CreateHeader(header);
  XMLPositionSensor sensor;
  sensor.Name = record;
  sensor.Type = CGPS::StaticIdentifier();
  sensor.MountedOn = record;
  file->CreateRecord(sensor);
  return file;
}

// Opens protected members to the tests and changes no behaviour, so what is tested is still
// CMiningDozer's own code.
class MiningDozerUnderTest : public CMiningDozer {
public:
  using CMiningDozer::CMiningDozer;
  CPathCalc& MachinePath() { return m_path; }
  SensorMountPoint MountPoint() const { return m_currentMountPoint; }
  double HeadingOffset() const { return m_twinBaselineAngle; }
  CSensorButtonList* ButtonList() const { return m_sensorButtonList; }
  unsigned DefaultCombination() const { return m_defaultCombination; }
};

// Construction alone does not finish the dozer: the parameters are read in a second step from the
// same file. The file is passed by reference, and the tests declare it before the dozer so that it
// outlives it.
std::unique_ptr<MiningDozerUnderTest> MakeMiningDozer(CXMLMachineFile& file)
{
  auto dozer = std::make_unique<MiningDozerUnderTest>(L"Mine Dozer 2", file);
  dozer->UpdateParametersFromXML(file);
  return dozer;
}

TEST(MiningDozer, EveryFileEndsOnTheBodysFrontAndRearWithTheBulldozersParts)
{
  // Two of the three files name another mount point. The result must be the same for each, which
  // shows that the dozer overrides the file instead of merely reading it.
  for (const wchar_t* record : {L"Implement Middle", L"Body Front and Rear", L"Implement Left"}) {
    SCOPED_TRACE(CStringA(record).GetString());
    auto file = MineDozerFile(record);
    auto dozer = MakeMiningDozer(*file);
    EXPECT_EQ(dozer->MountPoint(), SMP_BODY_FRONT_AND_REAR);
    EXPECT_NE(dynamic_cast<CBullDozer*>(dozer.get()), nullptr);
    ASSERT_NE(dozer->PositionSensor(), nullptr);
    EXPECT_EQ(dozer->PrimarySensor(), dozer->PositionSensor()) << "still the current sensor";
    EXPECT_TRUE(dozer->PositionSensors().empty()) << "but not a listed one";
    ASSERT_NE(dozer->Blade(), nullptr);
    EXPECT_FALSE(dozer->Blade()->Rotates()) << "the reading sets the blade's own rotation off again";
    EXPECT_EQ(dozer->MachinePath().MaxRegressionCount(), 6);
    // The machine's path and the sensor's path are separate calculations with their own
    // tolerances: 0.6 here is forty times the sensor's 0.015. A change to one must not be carried
    // over to the other.
    EXPECT_DOUBLE_EQ(dozer->MachinePath().MinPosTolerance(), 0.6);
    EXPECT_DOUBLE_EQ(dozer->PositionSensor()->SensorPath().MinPosTolerance(), 0.015);
    EXPECT_EQ(dozer->HeadingOffset(), 0.0);
    // The file holds no such record, so the name has to come from the dozer itself. It must be
    // there for the record to be found again once it is written.
    EXPECT_EQ(dozer->BodyCOR().Name, CString(L"body COR"));
  }
}

TEST(MiningDozer, OnlyThreeDElevationIsOffered)
{
  auto file = MineDozerFile();
  auto dozer = MakeMiningDozer(*file);
  sensortest::RecordingWindows windows;
  CWnd* parent = windows.Make();
  // Asks for buttons in both ways, with a single id and with a pair. Neither may add a combination
  // beside 13010.
  dozer->AddButtonTemplate(parent, 500u);
  std::vector<unsigned> pair{501, 502};
  dozer->AddButtonTemplate(parent, pair, true);
  std::vector<unsigned> ids;
  dozer->ButtonList()->Combinations(ids);
  EXPECT_EQ(ids, std::vector<unsigned>{13010});
  EXPECT_EQ(dozer->DefaultCombination(), 13010u);
  EXPECT_EQ(dozer->ButtonList()->DefaultCombination(), 13010u);
  // Only receives the call's second answer, which this test does not check.
  bool flag = false;
  EXPECT_FALSE(dozer->ButtonList()->IsCombination2D(13010, flag));
  // Done by hand while the parent window's owner still exists: `windows` is declared after the
  // dozer and so is destroyed before it.
  dozer->DeleteSensorButtons();
}

TEST(MiningDozer, TheTiltOffsetsComeFromTheirRecordOrAreZero)
{
  struct Case {
    bool record;
    double pitch, roll;
  };
  const Case cases[] = {{false, 0.0, 0.0}, {true, 0.02, -0.03}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    auto file = MineDozerFile();
    if (c.record) {
      XMLTiltOffset tilt;
      tilt.Name = L"TiltSensor";
      tilt.Pitch = c.pitch;
      tilt.Roll = c.roll;
      file->CreateRecord(tilt);
    }
    auto dozer = MakeMiningDozer(*file);
    // Puts in values that no case expects, then reads the file again. Without this, the case with
    // no record would pass on the initial zeros; now it shows that reading a file without the
    // record sets 9.0 back to 0.0.
    dozer->SetTiltOffsets(9.0, 9.0);
    dozer->UpdateParametersFromXML(*file);
    EXPECT_EQ(dozer->TiltPitchOffset(), c.pitch);
    EXPECT_EQ(dozer->TiltRollOffset(), c.roll);
  }
}

TEST(MiningDozer, TheCentreOfRotationIsWrittenOnceAndReadBack)
{
  auto file = MineDozerFile();
  // Several records of one name, with heights 0, 1 and 2. Writing the dozer must clear them all,
  // not just the first, or the count below comes out above one.
  for (int i = 0; i < 3; ++i) {
    XMLOffset3D stale;
    stale.Name = L"body COR";
    stale.Above = i;
    file->CreateRecord(stale);
  }
  auto dozer = MakeMiningDozer(*file);
  XMLOffset3D cor;
  cor.Name = L"body COR";
  // The three values differ from each other and from the stale heights, so swapped members show.
  // All are exact in binary, which lets the comparison after the round trip be exact.
  cor.Above = 1.25;
  cor.Ahead = -2.5;
  cor.Right = 0.125;
  dozer->SetBodyCOR(cor);
  dozer->BuildXML(*file);
  int count = 0;
  XMLOffset3D read;
  // Ten indices are more than the four records there could be if BuildXML only added its own to
  // the three stale ones. The probe is made anew each time so that nothing read earlier is counted
  // again.
  for (int index = 0; index < 10; ++index) {
    XMLOffset3D probe;
    probe.Name = L"body COR";
    if (file->ExtractRecord(probe, index) && probe.Name == CString(L"body COR")) {
      ++count;
      read = probe;
    }
  }
  EXPECT_EQ(count, 1);
  EXPECT_EQ(read, cor);

  // A second dozer on the written file shows that the record is not only present but also read
  // back on loading.
  auto again = MakeMiningDozer(*file);
  EXPECT_EQ(again->BodyCOR(), cor);
}

// The first cast that fits wins, so a page class derived from another one listed here would have
// to be tested before its base. A null page or an unknown class gives "?", which then shows up in
// the compared lists.
std::string KindOf(CRigvanePage* page)
{
  if (dynamic_cast<CGPSImplementDlg*>(page))
    return "antenna";
  if (dynamic_cast<CDozerCORBodyDlg*>(page))
    return "cor";
  if (dynamic_cast<CGPSPrecisionsDlg*>(page))
    return "precisions";
  if (dynamic_cast<CGPSCommsDlg*>(page))
    return "comms";
  if (dynamic_cast<CGNSSRadioDlg*>(page))
    return "radio";
  if (dynamic_cast<CLPSCommsDlg*>(page))
    return "lps";
  return "?";
}

TEST(MiningDozer, TheAntennaPagesByMountPoint)
{
  struct Case {
    SensorMountPoint mount;
    std::vector<std::string> kinds;
    double inside; // the first page's default inside offset, seen as the page's inside sign
  };
  auto file = MineDozerFile();
  auto dozer = MakeMiningDozer(*file);
  // The position input is a static member shared by all pages, so the value set here would reach
  // later tests; it is put back at the end.
  const CString saved = CRigvanePage::m_positionInput;
  CRigvanePage::m_positionInput = L"Generic";
  {
    std::vector<CRigvanePage*> pages;
    dozer->GetSetupPages(pages, CGPS::StaticIdentifier(), SMP_BODY_FRONT_AND_REAR, nullptr);
    std::vector<std::string> kinds;
    for (CRigvanePage* page : pages)
      kinds.push_back(KindOf(page));
    // The centre-of-rotation page stands between the two antenna pages, which is why the rear
    // antenna is taken from index 2 and not 1.
    EXPECT_EQ(kinds, (std::vector<std::string>{"antenna", "cor", "antenna", "comms", "precisions", "radio"}));
    auto* front = dynamic_cast<CGPSImplementDlg*>(pages[0]);
    auto* rear = dynamic_cast<CGPSImplementDlg*>(pages[2]);
    ASSERT_NE(front, nullptr);
    ASSERT_NE(rear, nullptr);
    // Both antenna pages carry the same receiver name, because one record serves the pair. The
    // antennas keep the implement's names: the front one goes by "Implement Left" and the rear one
    // by "Implement Right".
    EXPECT_EQ(front->m_gpsName, CString(L"Body Front and Rear"));
    EXPECT_EQ(front->m_antennaName, CString(L"Implement Left"));
    EXPECT_EQ(front->m_bitmapID, 13232u);
    EXPECT_EQ(rear->m_gpsName, CString(L"Body Front and Rear"));
    EXPECT_EQ(rear->m_antennaName, CString(L"Implement Right"));
    EXPECT_EQ(rear->m_bitmapID, 13233u);
    EXPECT_EQ(rear->m_titleID, 13637u);
    EXPECT_FALSE(rear->m_firstAntenna);
    EXPECT_TRUE(rear->m_hideWidth);
    // GetSetupPages hands over plain pointers, and the caller deletes them.
    for (CRigvanePage* page : pages)
      delete page;
  }
  {
    std::vector<CRigvanePage*> pages;
    // With the antennas left and right there is a single antenna page, with its own picture and
    // title; the other pages keep their order.
    dozer->GetSetupPages(pages, CGPS::StaticIdentifier(), SMP_IMPLEMENT_LEFT_AND_RIGHT, nullptr);
    std::vector<std::string> kinds;
    for (CRigvanePage* page : pages)
      kinds.push_back(KindOf(page));
    EXPECT_EQ(kinds, (std::vector<std::string>{"antenna", "cor", "comms", "precisions", "radio"}));
    auto* first = dynamic_cast<CGPSImplementDlg*>(pages[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_bitmapID, 13140u);
    EXPECT_EQ(first->m_titleID, 13196u);
    for (CRigvanePage* page : pages)
      delete page;
  }
  CRigvanePage::m_positionInput = saved;
}

TEST(MiningDozer, TheOptionsPageAndTheCabMenu)
{
  auto file = MineDozerFile();
  auto dozer = MakeMiningDozer(*file);
  std::unique_ptr<CMachineOptionsDlg> page(dozer->GetOptionsPage(CGPS::StaticIdentifier(), SMP_BODY_FRONT_AND_REAR));
  auto* options = dynamic_cast<CDozerOptionsDlg*>(page.get());
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->m_implementName, CString(L"Blade"));

  std::vector<MenuTree> menus;
  const std::size_t before = menus.size();
  const int next = dozer->GetControlMenuIDs(700, menus);
  // The returned id is one past the base id, so the dozer has claimed no ids of its own after it.
  // The loop below checks the same from the other side: each command in the menu lies under the
  // base id.
  EXPECT_EQ(dozer->CabMenuBaseId() + 1, static_cast<unsigned>(next)) << "nothing of the dozer's own";
  for (std::size_t i = before; i < menus.size(); ++i)
    EXPECT_LT(menus[i].commandId, dozer->CabMenuBaseId());

  // The name passed is only the machine's own, so the class must come from the type in the file's
  // header.
  std::unique_ptr<CMachine> made(CMachineFactory::Instance()->CreateMachine(L"Mine Dozer 2", MineDozerFile().get()));
  EXPECT_NE(dynamic_cast<CMiningDozer*>(made.get()), nullptr);
}

} // namespace
} // namespace mining_dozer_test
