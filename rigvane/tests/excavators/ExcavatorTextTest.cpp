// The excavator's text, simulator and log rules: the arrows of the design cross slope at the
// bucket, the simulated receiver's antenna-pair bearing and the five arm angles of a log record
// through the record and the log file.
#include "rigvane/excavators/ExcavatorTextRules.h"

#include "pemrin/QuantityUnits.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/machine/MachinePositionLogFile.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr double kTextTestPi = 3.14159265358979323846;

TEST(ExcavatorCrossSlopeText, ArrowsBeyondHalfTheLastDecimal)
{
  const double threshold = 0.0005;
  struct Case {
    double g;
    wchar_t arrow;
  } cases[] = {{0.0, 0},
               {threshold, 0},
               {-threshold, 0},
               {threshold * 1.0001, L'\u2199'},
               {-threshold * 1.0001, L'\u2198'},
               {0.3, L'\u2199'},
               {-0.3, L'\u2198'}};
  for (const Case& c : cases)
    EXPECT_EQ(ExcavatorCrossSlopeArrow(c.g, threshold), c.arrow) << c.g;
}

TEST(ExcavatorCrossSlopeText, SuffixInTheUsersGrade)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  ASSERT_NE(units, nullptr);
  const units_Grade grade = units->Grade();
  const units_Precision precision = units->GradePrecision();
  units->SetGrade(grade_Percent);
  units->SetGradePrecision(prec_2dp);
  const double half = units->GradeToRadians(0.005); // half of the last shown decimal
  wchar_t buffer[80];
  const CString two = units->FormatGrade(0.02, 2, buffer, 80);
  const CString zero = units->FormatGrade(0.0, 2, buffer, 80);
  EXPECT_EQ(ExcavatorCrossSlopeSuffix(0.02, units), CString(L" (\u2199") + two + L")");
  EXPECT_EQ(ExcavatorCrossSlopeSuffix(-0.02, units), CString(L" (\u2198") + two + L")");
  EXPECT_EQ(ExcavatorCrossSlopeSuffix(0.0, units), CString(L" (") + zero + L")");
  EXPECT_TRUE(ExcavatorCrossSlopeSuffix(half * 1.5, units).Find(L'\u2199') >= 0);
  EXPECT_TRUE(ExcavatorCrossSlopeSuffix(half * 0.5, units).Find(L'\u2199') < 0);
  EXPECT_TRUE(ExcavatorCrossSlopeSuffix(GEO_UNSET, units).IsEmpty());
  EXPECT_TRUE(ExcavatorCrossSlopeSuffix(0.02, nullptr).IsEmpty());
  units->SetGrade(grade);
  units->SetGradePrecision(precision);
}

TEST(ExcavatorSimulatorStart, AntennaPairBearingFromTheOffsets)
{
  struct Case {
    geo_vector main, aux;
    double bearing;
  } cases[] = {
      {{0.0, 0.0, 0.0}, {2.5, 0.0, 0.0}, 0.0},                // the default: aux 2.5 m right of main
      {{-1.25, 0.4, 2.0}, {1.25, 0.4, 2.3}, 0.0},             // only the difference counts
      {{0.0, 0.0, 0.0}, {0.0, 2.5, 0.0}, kTextTestPi / 2.0},  // aux ahead
      {{0.0, 0.0, 0.0}, {-2.5, 0.0, 0.0}, kTextTestPi},       // aux on the left
      {{0.0, 1.0, 0.0}, {0.0, 0.0, 0.0}, 1.5 * kTextTestPi},  // aux behind
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ExcavatorSimulatorAntennaBearing(c.main, c.aux), c.bearing, 1e-12) << c.aux.x << "," << c.aux.y;
}

TEST(ExcavatorLogAngles, FiveAnglesInTheirOrderThroughRecordAndPacking)
{
  const ExcavatorArmAngles angles{0.41, -0.12, -1.05, 2.6, -0.3};
  mblog_Position record;
  ExcavatorStoreLogAngles(angles, record);
  EXPECT_EQ(record.componentAngles[0], 0.41);
  EXPECT_EQ(record.componentAngles[1], -0.12);
  EXPECT_EQ(record.componentAngles[2], -1.05);
  EXPECT_EQ(record.componentAngles[3], 2.6);
  EXPECT_EQ(record.componentAngles[4], -0.3);
  const ExcavatorArmAngles back = ExcavatorLoggedAngles(record);
  EXPECT_EQ(back.boom, angles.boom);
  EXPECT_EQ(back.secondaryBoom, angles.secondaryBoom);
  EXPECT_EQ(back.stick, angles.stick);
  EXPECT_EQ(back.attachment, angles.attachment);
  EXPECT_EQ(back.attachmentRoll, angles.attachmentRoll);

  // Packed as the log file keeps them: within half a step of a 16-bit half turn.
  const double step = kTextTestPi / 32768.0;
  for (double a : record.componentAngles)
    EXPECT_NEAR(UnpackLogAngle(PackLogAngle(a)), a, step / 2.0 + 1e-15) << a;
}

TEST(ExcavatorLogAngles, LogFileKeepsTheFiveArmAngles)
{
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("excavator_log_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / "arm.ml3";
  const ExcavatorArmAngles angles{0.5, 0.0, -0.8, -2.1, 0.05};
  {
    CMachinePositionLogFile file;
    ASSERT_NE(file.Open(CString(path.wstring().c_str()), CFile::modeCreate | CFile::modeReadWrite), 0);
    mblog_Position position;
    position.time = 1'700'000'000'000ull;
    position.easting = 1000.0;
    position.northing = 2000.0;
    ExcavatorStoreLogAngles(angles, position);
    ASSERT_EQ(file.WritePosition(position), 1);
    file.Close();
  }
  CMachinePositionLogFile file;
  ASSERT_NE(file.Open(CString(path.wstring().c_str()), CFile::modeRead), 0);
  ASSERT_EQ(file.SeekToFirstPosition(), 1);
  mblog_Position read;
  ASSERT_EQ(file.ReadPosition(read), 1);
  file.Close();
  const ExcavatorArmAngles back = ExcavatorLoggedAngles(read);
  const double tolerance = kTextTestPi / 32768.0;
  EXPECT_NEAR(back.boom, angles.boom, tolerance);
  EXPECT_NEAR(back.secondaryBoom, angles.secondaryBoom, tolerance);
  EXPECT_NEAR(back.stick, angles.stick, tolerance);
  EXPECT_NEAR(back.attachment, angles.attachment, tolerance);
  EXPECT_NEAR(back.attachmentRoll, angles.attachmentRoll, tolerance);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

} // namespace
