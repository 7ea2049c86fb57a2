// The asphalt paver's two calibration sheets: the range-pole sheet measures only the heading
// point and the table's two edges (no tracks), the station sheet is the dual paver's; both show
// the asphalt paver's pictures. Opening, the data copied in and out and the end are the dual
// paver's; the results reach the table as the paver's screed.
#include "rigvane/pavers/AsphaltPaver.h"

#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/SensorMountPoint.h"
#include "rigvane/pavers/DualPaverCalibration.h"

namespace asphalt_paver_calibration {
namespace {

// The controllers whose pictures show their own masts.
bool NavitronicFamily(const CString& control)
{
  return control == L"Navitronic" || control == L"NavitronicCAN" || control == L"Niveltronic3D";
}

// Left and right pictures of one sensor arrangement: for other controllers, then for the
// Navitronic family.
struct SidePictures {
  UINT left, right, navitronicLeft, navitronicRight;
};
constexpr SidePictures kStationAndReceiverOnLeft{13005, 13003, 13315, 13314};
constexpr SidePictures kStationAndReceiverOnRight{13002, 13006, 13313, 13316};
constexpr SidePictures kPzGPSAndReceiverOnLeft{13007, 13003, 13317, 13314};
constexpr SidePictures kPzGPSAndReceiverOnRight{13002, 13008, 13313, 13318};
constexpr SidePictures kStations{13005, 13006, 13315, 13316};
constexpr SidePictures kReceivers{13007, 13008, 13317, 13318};

constexpr UINT kTracks = 13001;
constexpr UINT kNavitronicTracks = 13009;

// The asphalt paver's pictures (the heading point's as the range-pole sheet shows it).
DualCalibrationPictures AsphaltPictures(const CString& family, const CString& control, SensorMountPoint mount,
                                        CPositionSensor* secondary)
{
  const bool onLeft = mount == SMP_IMPLEMENT_LEFT;
  const CString station = CTotalStation::StaticIdentifier();
  const SidePictures* sides = &kReceivers;
  if (family == station + L"+GPS")
    sides = onLeft ? &kStationAndReceiverOnLeft : &kStationAndReceiverOnRight;
  else if (family == L"pzGPS+GPS")
    sides = onLeft ? &kPzGPSAndReceiverOnLeft : &kPzGPSAndReceiverOnRight;
  else if (family == station)
    sides = &kStations;
  const bool navitronic = NavitronicFamily(control);
  DualCalibrationPictures pictures;
  pictures.left = navitronic ? sides->navitronicLeft : sides->left;
  pictures.right = navitronic ? sides->navitronicRight : sides->right;
  pictures.tracks = navitronic ? kNavitronicTracks : kTracks;
  pictures.heading = secondary && secondary->IsHeadingOnly() && onLeft ? pictures.left : pictures.right;
  return pictures;
}

} // namespace
} // namespace asphalt_paver_calibration

using namespace asphalt_paver_calibration;

void CAsphaltPaver::SetupDualCalibrateWizard(CWnd*)
{
  if (!m_dualCal || !m_dualCal->m_dualCalWizard)
    return;
  DualCalibration& cal = *m_dualCal;
  using Point = DualCalibration::Point;
  const DualCalibrationPictures pictures =
      AsphaltPictures(SensorFamily(), ControlType(), m_sensorMount, m_secondarySensor);
  cal.AddIntro();
  cal.AddPoint(Point::Heading, implpoint_HeadingReference2, implcal_HeadingReference, pictures.heading, true,
               true);
  cal.AddPoint(Point::Typed, implpoint_LeftEdge, implcal_LeftEdge, pictures.left, false, true);
  cal.AddPoint(Point::Typed, implpoint_RightEdge, implcal_RightEdge, pictures.right, false, true);
  cal.AddSideResults();
}

void CAsphaltPaver::SetupDualCalibrateTSWizard(CWnd*)
{
  if (!m_dualCal || !m_dualCal->m_dualCalTSWizard)
    return;
  AddStationSheetPages(AsphaltPictures(SensorFamily(), ControlType(), m_sensorMount, m_secondarySensor));
}
