// Scanning and orientation data: bounded enumeration-indexed values, checked reference getters
// and the objects a session, job or point frees when it goes.
#include "orbisk/ieObjects/IEOrientation.h"
#include "orbisk/ieObjects/IETSRawData.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {
// Shared by all the counting types and tests, so a test must reset it before it counts. It gives a
// total and does not tell which type was destroyed.
int g_destroyed = 0;
// Each counting type adds one to the total in its destructor. The override compiles only if the
// base destructor is virtual, which is also what lets an owner holding a base pointer reach this
// code.
struct CountedCalibration : CIETSCameraCalibration {
  ~CountedCalibration() override { ++g_destroyed; }
};
struct CountedPlainCalibration : CIECameraCalibration {
  ~CountedPlainCalibration() override { ++g_destroyed; }
};
struct CountedSetting : CIETSSettingInformation {
  ~CountedSetting() override { ++g_destroyed; }
};
struct CountedPoint : CIEOrientationPoint {
  ~CountedPoint() override { ++g_destroyed; }
};
struct CountedScan : CIEScanningPoint {
  ~CountedScan() override { ++g_destroyed; }
};
struct CountedPair : CIEStereoPair {
  ~CountedPair() override { ++g_destroyed; }
};
struct CountedExternal : CIEExternalOrientation {
  ~CountedExternal() override { ++g_destroyed; }
};
} // namespace

// A write to name 4 is discarded, while a read of name 7 returns name 0. A caller with a bad index
// thus gets a plausible text and no error.
TEST(IEScanning, ScanningPointNamesOutsideTheFourFallBackToTheFirst)
{
  CIEScanningPoint point;
  point.SetDataName(CIEScanningPoint::SP_NAME_0, Text(L"first"));
  point.SetDataName(CIEScanningPoint::SP_NAME_3, Text(L"fourth"));
  point.SetDataName(static_cast<CIEScanningPoint::ESPNameType>(4), Text(L"lost"));
  EXPECT_EQ(point.GetDataName(static_cast<CIEScanningPoint::ESPNameType>(7)), Text(L"first"));
  EXPECT_EQ(point.GetDataName(CIEScanningPoint::SP_NAME_3), Text(L"fourth"));
  point.SetPosition(1, 2, 3);
  const CIEScanningPoint copy(point);
  EXPECT_EQ(copy.GetPosition(), CIEPosition3D(1, 2, 3));
  EXPECT_EQ(copy.GetDataName(CIEScanningPoint::SP_NAME_3), Text(L"fourth"));
}

TEST(IEScanning, SessionControlPointsAndScannedPoints)
{
  CIEScanningSession session;
  EXPECT_EQ(session.GetNumberOfControlPoints(), 0);
  EXPECT_EQ(session.GetScanningPointAt(0), nullptr);
  session.AddControlPoint(Text(L"CP1"), 1.0, 2.0, 3.0);
  // This getter returns a reference and has no way to express a missing entry, so the indexes 1
  // and -1 throw. GetScanningPointAt returns a pointer and answers null instead.
  const CIEStation& added = session.GetControlPointAt(0);
  EXPECT_EQ(added.GetName(), Text(L"CP1"));
  EXPECT_EQ(CIEPosition3D(added), CIEPosition3D(1.0, 2.0, 3.0));
  EXPECT_EQ(added.GetCSType(), CS_DEFAULT);
  EXPECT_THROW(session.GetControlPointAt(1), std::out_of_range);
  EXPECT_THROW(session.GetControlPointAt(-1), std::out_of_range);
  // Null is stored and counted here, unlike in the raw-data container, so code walking the points
  // must test each pointer.
  session.AddScanningPoint(nullptr);
  session.AddScanningPoint(new CIEScanningPoint);
  EXPECT_EQ(session.GetNumberOfScanningPoints(), 2);
  EXPECT_EQ(session.GetScanningPointAt(0), nullptr);
  EXPECT_NE(session.GetScanningPointAt(1), nullptr);
}

TEST(IEScanning, SessionFreesWhatItHoldsAndNothingElse)
{
  g_destroyed = 0;
  {
    CIEScanningSession session;
    session.SetCameraCalibration(new CountedPlainCalibration);
    session.AddScanningPoint(new CountedScan);
    // The null entry checks that the cleanup copes with gaps; the two destroyed objects are the
    // calibration and the scan.
    session.AddScanningPoint(nullptr);
  }
  EXPECT_EQ(g_destroyed, 2);

  // A replaced object stays the caller's.
  g_destroyed = 0;
  // Lives on the stack and outside the session's scope, so a session that freed replaced settings
  // would delete an object that did not come from new.
  CountedSetting kept;
  {
    CIEScanningSession session;
    session.SetTSSettingInformation(&kept);
    session.SetTSSettingInformation(new CountedSetting);
  }
  // One destruction is the second setting, freed with the session. The replaced one is still alive
  // at this point and is destroyed only when the test ends.
  EXPECT_EQ(g_destroyed, 1);
}

TEST(IEOrientation, EnumerationIndexedValuesOutsideTheirRangeChangeNothingAndReadZero)
{
  CIETSCameraCalibration calibration;
  EXPECT_EQ(calibration.GetFocalLength(), 0.0);
  EXPECT_EQ(calibration.GetDistortionModel(), 0);
  calibration.SetCoords(CIECameraCalibration::CC_POSITION_0, 1, 2);
  calibration.SetCoords(static_cast<CIECameraCalibration::ECCPositionType>(2), 9, 9);
  // An invalid position reads as position 0, hence (1, 2), while the ignored write left position 1
  // at (0, 0).
  EXPECT_EQ(calibration.GetCoords(static_cast<CIECameraCalibration::ECCPositionType>(2)),
            CIEPosition2D(1, 2));
  EXPECT_EQ(calibration.GetCoords(CIECameraCalibration::CC_POSITION_1), CIEPosition2D(0, 0));
  // Index 6 is one past the last orientation parameter, EXT_ORI_5. Setting that last one too shows
  // that the limit is not one too low.
  calibration.SetExtOriParam(static_cast<CIEExternalOrientation::EExtOriValueType>(6), 5);
  calibration.SetExtOriParam(CIEExternalOrientation::EXT_ORI_5, 6);
  EXPECT_EQ(calibration.GetExtOriParam(static_cast<CIEExternalOrientation::EExtOriValueType>(6)), 0.0);
  EXPECT_EQ(calibration.GetExtOriParam(CIEExternalOrientation::EXT_ORI_5), 6.0);
  // The same boundary pair for the camera parameters: 4 is refused and 3 is accepted.
  calibration.SetTSCameraParam(static_cast<CIETSCameraCalibration::ECCValueType>(4), 5);
  calibration.SetTSCameraParam(CIETSCameraCalibration::TS_CC_3, 7);
  EXPECT_EQ(calibration.GetTSCameraParam(static_cast<CIETSCameraCalibration::ECCValueType>(4)), 0.0);
  EXPECT_EQ(calibration.GetTSCameraParam(CIETSCameraCalibration::TS_CC_3), 7.0);

  CIEOrientationPoint point;
  EXPECT_EQ(point.GetExternalOrientation(), nullptr);
  EXPECT_EQ(point.GetTime().GetTime(), 0);
  point.SetMeas(static_cast<CIEOrientationPoint::EOPMeasType>(2), 5);
  EXPECT_EQ(point.GetMeas(static_cast<CIEOrientationPoint::EOPMeasType>(2)), 0.0);
  EXPECT_EQ(point.GetMeas(CIEOrientationPoint::OP_MEAS_1), 0.0);

  CIEStereoPair pair;
  pair.SetDataName(static_cast<CIEStereoPair::ESPNameType>(4), Text(L"lost"));
  pair.SetDataName(CIEStereoPair::SP_NAME_2, Text(L"left"));
  EXPECT_EQ(pair.GetDataName(CIEStereoPair::SP_NAME_2), Text(L"left"));
  // A stereo pair throws on reading a bad name index, whereas a scanning point falls back to its
  // first name, although both ignore a bad write.
  EXPECT_THROW(pair.GetDataName(static_cast<CIEStereoPair::ESPNameType>(4)), std::out_of_range);

  CIEOrientationCalculationResults results;
  // Positions end at 2: the write to 3 is dropped, and reading 3 gives (0, 0).
  results.SetParams(static_cast<CIEOrientationCalculationResults::EOCRPositionType>(3), 4, 4);
  results.SetParams(CIEOrientationCalculationResults::OCR_POSITION_1, 3, 3);
  EXPECT_EQ(results.GetParams(static_cast<CIEOrientationCalculationResults::EOCRPositionType>(3)),
            CIEPosition2D(0, 0));
  EXPECT_EQ(results.GetParams(CIEOrientationCalculationResults::OCR_POSITION_1), CIEPosition2D(3, 3));
}

// Where a getter returns a value or pointer, an index equal to the count gives 0 or null, but a
// negative one throws. Where it returns a reference, both throw. A loop that runs one step too far
// is thus caught by some lists and passes quietly in others.
TEST(IEOrientation, ListsGiveZeroOrNullPastTheEndAndThrowOutsideForReferences)
{
  CIECameraCalibration calibration;
  calibration.AddDistortionParam(0.5);
  EXPECT_EQ(calibration.GetDistortionParamAt(0), 0.5);
  EXPECT_EQ(calibration.GetDistortionParamAt(calibration.GetNumberOfDistortionParams()), 0.0);
  EXPECT_THROW(calibration.GetDistortionParamAt(-1), std::out_of_range);
  calibration.AddFiducialMark(Text(L"F1"), 1, 2);
  calibration.AddRadialDistortionValue(3, 4);
  EXPECT_EQ(calibration.GetFiducialMarkAt(0).GetName(), Text(L"F1"));
  EXPECT_EQ(calibration.GetRadialDistortionValueAt(0), CIEPosition2D(3, 4));
  EXPECT_THROW(calibration.GetFiducialMarkAt(1), std::out_of_range);
  EXPECT_THROW(calibration.GetRadialDistortionValueAt(-1), std::out_of_range);
  // The copy carries the lists along and not just the single values.
  const CIECameraCalibration copy(calibration);
  EXPECT_EQ(copy.GetNumberOfFiducialMarks(), 1);
  EXPECT_EQ(copy.GetDistortionParamAt(0), 0.5);

  CIEImageOrientation image;
  image.SetImageSize(640, 480);
  image.AddImageCoord(Text(L"I1"), 10, 20);
  int width = 0, height = 0;
  image.GetImageSize(width, height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(image.GetImageCoordAt(0).GetName(), Text(L"I1"));
  EXPECT_THROW(image.GetImageCoordAt(1), std::out_of_range);

  CIEOrientationCalculationResults results;
  results.AddPoint(Text(L"R1"), 1, 1);
  EXPECT_EQ(results.GetPointAt(0).GetName(), Text(L"R1"));
  EXPECT_THROW(results.GetPointAt(2), std::out_of_range);

  CIEOrientationJob job;
  job.AddOrientationSession(new CIEOrientationSession);
  EXPECT_NE(job.GetOrientationSessionAt(0), nullptr);
  EXPECT_EQ(job.GetOrientationSessionAt(job.GetNumberOfOrientationSessions()), nullptr);
  EXPECT_THROW(job.GetOrientationSessionAt(-1), std::out_of_range);
  // The job has no stereo pairs, so index 0 already equals the count and gives null.
  EXPECT_EQ(job.GetStereoPairAt(0), nullptr);
  EXPECT_THROW(job.GetStereoPairAt(-1), std::out_of_range);
  CIEOrientationSession session;
  EXPECT_EQ(session.GetOrientationPointAt(0), nullptr);
  EXPECT_THROW(session.GetOrientationPointAt(-1), std::out_of_range);
}

// Ownership is a tree: the job frees its sessions and pairs, a session its calibration, setting
// and points, and a point its exterior orientation. Deleting the job alone must therefore reach
// all of them.
TEST(IEOrientation, DeletingAJobFreesEverySessionPairPointAndCalibrationOnce)
{
  g_destroyed = 0;
  auto* session = new CIEOrientationSession;
  session->SetCameraCalibration(new CountedCalibration);
  session->SetTSSettingInformation(new CountedSetting);
  for (int i = 0; i < 3; ++i) {
    auto* point = new CountedPoint;
    point->SetExternalOrientation(new CountedExternal);
    session->AddOrientationPoint(point);
  }
  auto* job = new CIEOrientationJob;
  job->AddOrientationSession(session);
  job->AddStereoPair(new CountedPair);
  delete job;
  // 9 in all: calibration and setting, three points, three exterior orientations and one pair. A
  // leak would lower the total and a repeated destruction would raise it.
  EXPECT_EQ(g_destroyed, 2 + 3 + 3 + 1);

  // A replaced exterior orientation is freed, the same one kept.
  g_destroyed = 0;
  CIEOrientationPoint point;
  auto* external = new CountedExternal;
  point.SetExternalOrientation(external);
  // Setting the same pointer again must not free it, or the point would keep a dangling one.
  point.SetExternalOrientation(external);
  EXPECT_EQ(g_destroyed, 0);
  // The replacement is of the plain type, so the one destruction counted is that of the old
  // object. This setter frees what it replaces, unlike SetTSSettingInformation of the scanning
  // session, so the caller must not delete the old one.
  point.SetExternalOrientation(new CIEExternalOrientation);
  EXPECT_EQ(g_destroyed, 1);
}
