// The mining grader on the motor grader: the mine's path calculation, the receiver-on-the-cab
// setup pages and the switches page, and the motor grader's parts it keeps.
#include "rigvane/graders/MiningGrader.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/GraderBlade.h"
#include "dovrel/propulsion/Wheels.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/SwitchesDlg.h"
#include "rigvane/tests/graders/MotorGraderTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace mining_grader_test {
namespace {

// Gives the test the machine's own path calculation, which is distinct from the one inside the
// position sensor.
class MiningGraderUnderTest : public CMiningGrader {
public:
  using CMiningGrader::CMiningGrader;
  CPathCalc& MachinePath() { return m_path; }
};

// Sets just the type and the mount point; the rest stays at the defaults the grader tests share.
std::unique_ptr<CXMLMachineFile> MineFile()
{
  gradertest::GraderFileSpec spec;
  spec.type = CMiningGrader::StaticIdentifier();
  spec.mountPoint = L"Cab";
  return gradertest::GraderFile(spec);
}

TEST(MiningGrader, ItIsAMotorGraderWithTheMinesPathCalculation)
{
  auto file = MineFile();
  MiningGraderUnderTest grader(L"Grader 3", *file);
  grader.UpdateParametersFromXML(*file);
  EXPECT_NE(dynamic_cast<CMotorGrader*>(&grader), nullptr);
  ASSERT_NE(grader.PositionSensor(), nullptr);
  EXPECT_EQ(grader.PositionSensor()->Identifier(), CGPS::StaticIdentifier());
  // This is the sensor's path, whereas the limits that follow belong to the machine's path.
  EXPECT_EQ(grader.PositionSensor()->SensorPath().MinRegressionCount(), 3);
  EXPECT_EQ(grader.MachinePath().MaxRegressionCount(), 7);
  EXPECT_DOUBLE_EQ(grader.MachinePath().MinPosTolerance(), 0.5);
  // The limit is kept in radians: 130 degrees is about 2.269.
  EXPECT_DOUBLE_EQ(grader.MachinePath().GetMaxBearingDeviation(), 130.0 * 3.14159265358979323846 / 180.0);
  ASSERT_NE(grader.Blade(), nullptr);
  EXPECT_DOUBLE_EQ(grader.Blade()->Width(), 3.658);
  EXPECT_NE(grader.Wheels(), nullptr);
  EXPECT_EQ(grader.Identifier(), CString(L"Mining Grader"));
  EXPECT_EQ(grader.StringID(), 13671u);
  // Of the sensors asked about here only GPS is accepted, and it may stand on the cab but not as a
  // left and right pair.
  EXPECT_TRUE(grader.CanUseGPS());
  EXPECT_FALSE(grader.CanUsepzGPS());
  EXPECT_FALSE(grader.CanUsePrism());
  EXPECT_TRUE(grader.SensorOnCabOK(CGPS::StaticIdentifier()));
  EXPECT_FALSE(grader.SensorLeftAndRightMountOK(CGPS::StaticIdentifier()));

  std::unique_ptr<CMachine> made(CMachineFactory::Instance()->CreateMachine(L"Grader 3", MineFile().get()));
  EXPECT_NE(dynamic_cast<CMiningGrader*>(made.get()), nullptr);
}

TEST(MiningGrader, TheFirstPageMeasuresTheReceiverOnTheCabAndTheSwitchesPageComesLast)
{
  auto file = MineFile();
  CMiningGrader grader(L"Grader 3", *file);
  // Both position inputs must give the same five pages in the same order, so nothing in the page
  // list may depend on the input.
  for (const wchar_t* input : {L"Generic", L"Custom"}) {
    SCOPED_TRACE(CStringA(input).GetString());
    gradertest::PositionInputGuard guard(input);
    std::vector<CRigvanePage*> pages;
    grader.GetSetupPages(pages, CGPS::StaticIdentifier(), SMP_CAB, nullptr);
    // Has to stop the test on a wrong count, since the indices up to 4 are used below.
    ASSERT_EQ(pages.size(), 5u);
    auto* cab = dynamic_cast<CGPSImplementDlg*>(pages[0]);
    ASSERT_NE(cab, nullptr);
    EXPECT_TRUE(cab->m_toRear) << "the fifth offset, to the rear, is shown";
    EXPECT_EQ(cab->m_gpsName, CString(L"Cab"));
    EXPECT_EQ(cab->m_antennaName, CString(L"Cab"));
    EXPECT_EQ(cab->m_bitmapID, 13252u);
    EXPECT_TRUE(cab->m_behindNegated);
    EXPECT_EQ(cab->m_insideSign, 3);
    EXPECT_EQ(cab->m_behindLabel, CString(L"To blade (3)"));
    EXPECT_EQ(cab->m_titleID, 13676u);
    auto* precisions = dynamic_cast<CGPSPrecisionsDlg*>(pages[1]);
    auto* comms = dynamic_cast<CGPSCommsDlg*>(pages[2]);
    auto* radio = dynamic_cast<CGNSSRadioDlg*>(pages[3]);
    ASSERT_NE(precisions, nullptr);
    ASSERT_NE(comms, nullptr);
    ASSERT_NE(radio, nullptr);
    // The pages after the first must carry the receiver's name too, or they would not be tied to
    // the record of the receiver on the cab.
    EXPECT_EQ(precisions->m_gpsName, CString(L"Cab"));
    EXPECT_EQ(comms->m_gpsName, CString(L"Cab"));
    EXPECT_EQ(radio->m_gpsName, CString(L"Cab"));
    EXPECT_EQ(radio->m_gpsType, CGPS::StaticIdentifier());
    EXPECT_NE(dynamic_cast<CSwitchesDlg*>(pages[4]), nullptr);
    // The grader keeps a pointer to the page it handed out, and it must be this very page, not a
    // second one. The check comes before the pages are deleted, while both pointers are still
    // valid.
    EXPECT_EQ(grader.SwitchesPage(), pages[4]);
    for (CRigvanePage* page : pages)
      delete page;
  }
}

} // namespace
} // namespace mining_grader_test
