// The receiver base's accessors: stored values that a setter replaces and a getter returns, the
// slope offset that ignores the sensor named, and the members answered with a constant.
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace receiver_accessors_test {

using simtest::MachineFileWith;

// Checks the accessors on receivers that never start a connection attempt. The first test puts
// setters and getters side by side as pairs of lambdas and runs the same steps over each pair,
// then handles one by one the accessors that do not fit such a table. The second test writes one
// slope offset, reads it back under different arguments and goes through the fixed answers. Each
// test builds its own receiver, so no value carries over from one to the other.
TEST(ReceiverAccessors, SettersReplaceTheValuesTheGettersReturn)
{
  auto file = MachineFileWith(simtest::Record());
  CGPS gps(L"Body", *file, nullptr);
  struct Flag {
    const char* name;
    std::function<void(bool)> set;
    std::function<bool()> get;
  };
  // The lambdas capture the receiver by reference, so it has to be declared before the tables and
  // outlive them.
  const Flag flags[] = {
      {"2D", [&](bool on) { gps.SetRazoriv2DMode(on); }, [&] { return gps.Razoriv2DMode(); }},
      {"slope only", [&](bool on) { gps.SetRazorivSlopeOnly(on); }, [&] { return gps.RazorivSlopeOnly(); }},
      {"Vodozori", [&](bool on) { gps.SetVodozoriMode(on); }, [&] { return gps.VodozoriMode(); }},
      {"MG2", [&](bool on) { gps.SetMG2Mode(on); }, [&] { return gps.MG2Mode(); }},
      {"VAVO diagnostics", [&](bool on) { gps.SetVAVOInDiagnosticsMode(on); },
       [&] { return gps.VAVOInDiagnosticsMode(); }},
      {"VAVO calibration", [&](bool on) { gps.SetVAVOInSlopeElevCalMode(on); },
       [&] { return gps.VAVOInSlopeElevCalMode(); }},
  };
  // Off, on and off again: a setter that ignores its argument, or one that can only switch on,
  // fails at one of the three checks.
  for (const Flag& f : flags) {
    EXPECT_FALSE(f.get()) << f.name;
    f.set(true);
    EXPECT_TRUE(f.get()) << f.name;
    f.set(false);
    EXPECT_FALSE(f.get()) << f.name;
  }
  struct Precision {
    std::function<void(double)> set;
    std::function<double()> get;
  };
  const Precision precisions[] = {
      {[&](double v) { gps.SetMaxAllowableStaticHorzPrecisions(v); }, [&] { return gps.MaxAllowableStaticHorzPrecisions(); }},
      {[&](double v) { gps.SetMaxAllowableStaticVertPrecisions(v); }, [&] { return gps.MaxAllowableStaticVertPrecisions(); }},
      {[&](double v) { gps.SetMaxAllowableMovingHorzPrecisions(v); }, [&] { return gps.MaxAllowableMovingHorzPrecisions(); }},
      {[&](double v) { gps.SetMaxAllowableMovingVertPrecisions(v); }, [&] { return gps.MaxAllowableMovingVertPrecisions(); }},
      {[&](double v) { gps.SetMaxAllowableControlHorzPrecisions(v); }, [&] { return gps.MaxAllowableControlHorzPrecisions(); }},
      {[&](double v) { gps.SetMaxAllowableControlVertPrecisions(v); }, [&] { return gps.MaxAllowableControlVertPrecisions(); }},
  };
  // The six pairs get rising values, 0.011, 0.012 and so on to about 0.016. A getter that reads
  // its neighbour's storage would return the earlier value and fail.
  double value = 0.011;
  for (const Precision& p : precisions) {
    p.set(value);
    // Exact comparison is right here, because the very double that was stored comes back without
    // arithmetic.
    EXPECT_EQ(p.get(), value);
    value += 0.001;
  }
  gps.SetRequiredStaticMeasurementCount(7);
  gps.SetRequiredControlMeasurementCount(12);
  EXPECT_EQ(gps.RequiredStaticMeasurementCount(), 7);
  EXPECT_EQ(gps.RequiredControlMeasurementCount(), 12);
  gps.SetMastlessDynamicPerformance(3);
  EXPECT_EQ(gps.MastlessDynamicPerfomance(), 3);
  // One call sets both the active flag and the time limit, which are read back separately.
  gps.SetTestModeOperation(true, 90);
  EXPECT_TRUE(gps.InitializationTestActive());
  EXPECT_EQ(gps.MaxTimeToInit(), 90);
  EXPECT_TRUE(gps.SetBTTervascClientPincode(L"4711"));
  EXPECT_EQ(gps.GetBTTervascClientPincode(), CString(L"4711"));
  // The setter takes no argument and only switches the mode on, so the off state has to be checked
  // before the call.
  EXPECT_FALSE(gps.MastlessOstrevelMode());
  gps.SetMastlessOstrevelMode();
  EXPECT_TRUE(gps.MastlessOstrevelMode());
  // The call moves the state from 0 straight to 2.
  EXPECT_EQ(gps.VAVOCalibrationState(), 0);
  gps.SetVAVOCalibrationOccurred();
  EXPECT_EQ(gps.VAVOCalibrationState(), 2);
}

// The offset is written for a null sensor and read back for the first real sensor, if there is
// one, and for null again, with the flag both ways. The value 0.125 is exact in binary. The rest
// are answers of a receiver without a link.
TEST(ReceiverAccessors, OneSlopeOffsetWhateverTheSensorAndConstantAnswers)
{
  auto file = MachineFileWith(simtest::Record());
  CGPS gps(L"Body", *file, nullptr);
  std::vector<CSlopeSensor*> sensors;
  gps.GetSlopeSensors(sensors);
  gps.SetSlopeOffset(nullptr, 0.125);
  // The list may be empty, and front() on an empty vector is undefined, so null stands in then.
  EXPECT_EQ(gps.GetSlopeOffset(sensors.empty() ? nullptr : sensors.front(), true), 0.125);
  EXPECT_EQ(gps.GetSlopeOffset(nullptr, false), 0.125);

  EXPECT_EQ(CGPS::StaticIdentifier(), CString(L"GPS"));
  EXPECT_EQ(gps.GetSensorType(), CString(L"GPS"));
  EXPECT_TRUE(CGPS::StaticSubIdentifier().IsEmpty());
  EXPECT_TRUE(gps.SubIdentifier().IsEmpty());
  EXPECT_EQ(gps.MaxAutoZoomFactor(), 400.0);
  EXPECT_TRUE(gps.CommsError(nullptr, 0));
  EXPECT_TRUE(gps.EnableSlopeControl(false));
  EXPECT_TRUE(gps.IsCorrectioSourceConfigurable());
  EXPECT_FALSE(gps.UsesSatelliteBasedDifferentialCorrections());
  // The cast makes name lookup begin in CControlInterface, so the call without an argument is the
  // one tested.
  EXPECT_TRUE(static_cast<CControlInterface&>(gps).OpenComms());
  // The two names are compared with each other, so they must agree whatever the value is.
  EXPECT_EQ(gps.TwinSensors(), gps.DualAntenna());
  EXPECT_FALSE(gps.IsAnAuxiliaryOstrevelSlave());
  EXPECT_FALSE(gps.IsSharingCorrectionsWithPrimaryGPS());
  EXPECT_EQ(gps.FirmwareVersion(), gps.ReceiverFirmware());
  EXPECT_EQ(gps.GetDNCount(), 0);
  EXPECT_EQ(gps.GetDnCount(), 0);
  // The options show only while connected.
  EXPECT_EQ(gps.OptionsEnabled(), 0u);
}

} // namespace receiver_accessors_test
