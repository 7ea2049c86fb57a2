// CMiningGrader: the mine's path calculation and its setup pages.
#include "rigvane/graders/MiningGrader.h"

#include "dovrel/sensor/PositionSensor.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/SwitchesDlg.h"

namespace mining_grader {
namespace {

constexpr int kSensorMinRegression = 3;
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kPathRegressionCount = 7;
constexpr double kPathTolerance = 0.5;

// The receiver on the cab: its page's texts, picture, side and defaults.
constexpr const wchar_t* kCab = L"Cab";
constexpr UINT kCabPicture = 13252;
constexpr int kSideRight = 3;
constexpr double kCabAbove = 3.2;
constexpr double kCabInside = -1.6;
constexpr double kCabAhead = -3.0;
// The third offset's label: "To blade" with its number (the string table's 14225 holds another
// text in this library).
constexpr const wchar_t* kToBladeLabel = L"To blade (3)";

} // namespace
} // namespace mining_grader

using namespace mining_grader;

CMiningGrader::CMiningGrader(const CString& name, CXMLMachineFile& file) : CMotorGrader(name, file)
{
  if (m_positionSensor)
    m_positionSensor->SetMotionMinRegression(kSensorMinRegression);
  m_path.SetMaxExpectedVelocities(kMaxHorizontalSpeed, kMaxVerticalSpeed);
  m_path.SetExpectedUpdateRate(kUpdateMs);
  m_path.SetMaxRegressionCount(kPathRegressionCount);
  m_path.SetMinPosTolerance(kPathTolerance);
  m_path.SetMaxBearingDeviation(kMaxBearingDeviation);
}

CMiningGrader::~CMiningGrader()
{
  // The workers and the event thread reach the grader's parts: they stop before the motor
  // grader's destructor releases them.
  StopAvoidanceThread();
  ShutDownEventThread(false);
}

void CMiningGrader::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId,
                                  SensorMountPoint mountPoint, CMachineOptionsDlg* options)
{
  CMotorGrader::GetSetupPages(pages, sensorId, mountPoint, options);
  m_switchesPage = nullptr;
  // A sensor the grader made no blade page for keeps the pages as they are: the mining grader
  // offers none such (plain GNSS only), and no page of another sensor is changed here.
  if (m_implementPage) {
    CGPSImplementDlg& cab = *m_implementPage;
    cab.m_toRear = true;
    cab.m_gpsName = kCab;
    cab.m_antennaName = kCab;
    cab.m_bitmapID = kCabPicture;
    cab.m_behindNegated = true;
    cab.m_insideSign = kSideRight;
    cab.m_behindLabel = kToBladeLabel;
    cab.SetDefaults(kCabAbove, kCabInside, kCabAhead, false);
  }
  if (m_precisionsPage) {
    m_precisionsPage->m_gpsName = kCab;
    m_precisionsPage->m_gpsType = sensorId;
  }
  if (m_gpsCommsPage) {
    m_gpsCommsPage->m_gpsName = kCab;
    m_gpsCommsPage->m_gpsType = sensorId;
  }
  if (m_radioPage) {
    m_radioPage->m_gpsName = kCab;
    m_radioPage->m_gpsType = sensorId;
  }
  m_switchesPage = new CSwitchesDlg();
  pages.push_back(m_switchesPage);
}
