// The receiver's blade-rotation offsets against the receiver simulator on loopback TCP: the
// offsets the receiver computed from its three captures are fetched, written back as they came
// and kept for the machine file; a fetch without an answer keeps the stored offsets.
#include "GPSTestSupport.h"

#include "pemrin/machinefile/XMLControllerRecords.h"
#include "testsupport/NoNumbers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace gps_blade_rotation_offsets_test {

using gnsstest::kPatience;

constexpr std::array<double, 9> kStored = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
constexpr std::array<double, 9> kComputed = {-0.011, 0.022, -0.033, 0.044, 0.0055, 0.0, 0.5, -1.25, 2.0};

class BladeRotationOffsets : public gnsstest::ReceiverOnTcp {
protected:
  void Fill(CXMLMachineFile& machineFile) override
  {
    XMLRazoriv r;
    r.MaxBladeOffset = kStored;
    machineFile.CreateRecord(r);
  }
  void Calibrate()
  {
    sim->SetBladeRotationResult(kComputed);
    ASSERT_TRUE(gps->SetMaxBladeIsAtZero());
    ASSERT_TRUE(gps->SetMaxBladeIsFullyCW());
    ASSERT_TRUE(gps->SetMaxBladeIsFullyCCW());
    ASSERT_EQ(sim->BladeCalibrations(), 1);
  }
  std::array<double, 9> FileOffsets()
  {
    gps->BuildXML(*file);
    XMLRazoriv r;
    EXPECT_TRUE(file->ExtractRecord(r, 0));
    return r.MaxBladeOffset;
  }
  // The receiver holds `expected` and the machine file gets them.
  void ExpectInForceAndFiled(const std::array<double, 9>& expected)
  {
    const std::array<double, 9> held = sim->BladeOffsets();
    const std::array<double, 9> filed = FileOffsets();
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(held[i], expected[i], 1e-8) << i;
      EXPECT_NEAR(filed[i], expected[i], 1e-8) << i;
    }
  }
};

TEST_F(BladeRotationOffsets, TheComputedOffsetsAreWrittenBackAsFetchedAndKeptForTheFile)
{
  Connect();
  Calibrate();
  ASSERT_TRUE(gps->GetLastCalibrationMaxBladeOffsets());
  ASSERT_TRUE(gps->SetMaxBladeOffsets());
  ExpectInForceAndFiled(kComputed);
}

TEST_F(BladeRotationOffsets, AFetchWithoutAnAnswerKeepsTheStoredOffsets)
{
  Connect();
  Calibrate();
  sim->FailText("print,/par/mc/dozer/blade_angle_correction");
  EXPECT_FALSE(gps->GetLastCalibrationMaxBladeOffsets());
  sim->ClearFailures();
  ASSERT_TRUE(gps->SetMaxBladeOffsets());
  ExpectInForceAndFiled(kStored);
}

TEST_F(BladeRotationOffsets, ClearingTheFirstFourKeepsTheFetchedRest)
{
  Connect();
  Calibrate();
  ASSERT_TRUE(gps->GetLastCalibrationMaxBladeOffsets());
  ASSERT_TRUE(gps->ResetMaxBladeOffsets1to4());
  for (size_t i = 0; i < kComputed.size(); ++i)
    EXPECT_NEAR(sim->BladeOffsets()[i], i < 4 ? 0.0 : kComputed[i], 1e-8) << i;
}

// The calibration's last step writes the offsets it fetched back to the receiver and keeps them
// for the machine file: an answer with an offset that is no number ("nan", "inf", "-inf" or one
// beyond a double) is one the fetch cannot read, and the stored offsets stay.
TEST_F(BladeRotationOffsets, AFetchedOffsetThatIsNoNumberKeepsTheStoredOffsets)
{
  Connect();
  Calibrate();
  std::vector<std::string> fields;
  for (const double v : testsupport::kNoNumbers<double>)
    fields.push_back(std::to_string(v));
  fields.push_back("1e400");
  for (const std::string& field : fields)
    for (size_t i = 0; i < kComputed.size(); ++i) {
      SCOPED_TRACE(field + " as offset " + std::to_string(i));
      std::string answer = "{";
      for (size_t j = 0; j < kComputed.size(); ++j)
        answer += (j ? "," : "") + (j == i ? field : std::to_string(kComputed[j]));
      sim->SetQueryAnswer("print,/par/mc/dozer/blade_angle_correction", answer + "}");
      EXPECT_FALSE(gps->GetLastCalibrationMaxBladeOffsets());
      ASSERT_TRUE(gps->SetMaxBladeOffsets());
      ExpectInForceAndFiled(kStored);
    }
}

} // namespace gps_blade_rotation_offsets_test
