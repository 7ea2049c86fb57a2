// The laser-beam aiding settings of a laser-augmented receiver against a machine file: defaults
// without a record, the texts of the two enumerations, writing and reading back, the update that
// reports a change, and assignment, which leaves the target's search settings alone.
#include "GPSTestSupport.h"

#include "dovrel/gnss/SorvikReceiverParams.h"
#include "pemrin/machinefile/XMLSensorRecords.h"

#include <gtest/gtest.h>

namespace sorvik_params_test {

// Gives the tests a machine file with one receiver record, Mast, and two helpers that read and
// replace the laser-aiding record kept under that name. The constructor stores no such record, so
// settings built from the file hold their defaults until BuildXML has written one. The tests
// change the settings' fields or the stored record and then compare the two sides.
class SorvikParams : public ::testing::Test {
protected:
  SorvikParams()
  {
    XMLGPS record;
    record.Name = L"Mast";
    record.Type = L"pzGPS"; // the record lives in a laser-augmented receiver's element
    file = gnsstest::MachineFileWith(record);
  }
  XMLSorvik Stored()
  {
    // EXPECT instead of ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one. After a failed extraction the caller still gets r
    // and carries on.
    XMLSorvik r;
    EXPECT_TRUE(file->ExtractRecord(CString(L"Mast"), r));
    return r;
  }
  // A failed ASSERT leaves this helper, not the test that called it, so the test body carries on.
  void Store(const XMLSorvik& r) { ASSERT_TRUE(file->ModifyRecord(CString(L"Mast"), r)); }

  std::unique_ptr<CXMLMachineFile> file;
};

TEST_F(SorvikParams, WithoutARecordTheDefaultsHold)
{
  const CSorvikReceiverParams p(L"Mast", *file);
  EXPECT_FALSE(p.m_bFilterOn || p.m_bGPSDownWeight || p.m_bApplyBiasToRTK || p.m_bModifiedGGA);
  EXPECT_TRUE(p.m_bSynchronizeClock);
  EXPECT_EQ(p.m_nTransmitter, -1);
  EXPECT_EQ(p.m_nPort, 2);
  EXPECT_EQ(p.m_nSpeed, 115200);
  EXPECT_EQ(p.m_nGain, 9);
  EXPECT_EQ(p.m_nConservatism, 50);
  EXPECT_FLOAT_EQ(p.m_fCOR, 0.2f);
  EXPECT_FLOAT_EQ(p.m_fFilterBias, 0.999f);
  EXPECT_DOUBLE_EQ(p.m_dHeightOffset, 0.054);
  EXPECT_TRUE(p.m_strIdentification.IsEmpty());
  EXPECT_EQ(p.m_eHeightCompensation, SorvikHeightOff);
  EXPECT_EQ(p.m_eLossStrategy, SorvikLossPermanent);
  EXPECT_DOUBLE_EQ(p.m_dSearchTime, 4.0);
  EXPECT_DOUBLE_EQ(p.m_dHoldTime, 60.0);
}

TEST(SorvikParamTexts, OnlyTheExactTextsNameAValue)
{
  struct Case {
    const wchar_t* text;
    SorvikHeightCompensation height;
    SorvikLossStrategy loss;
  };
  // Each text goes through both converters. A text of one enumeration is unknown to the other and
  // gives its fallback, so "Auto" reads as loss strategy Auto but as height compensation Off.
  const Case cases[] = {
      {L"Constant", SorvikHeightConstant, SorvikLossPermanent},
      {L"constant", SorvikHeightOff, SorvikLossPermanent},
      {L"Disappearing", SorvikHeightDisappearing, SorvikLossPermanent},
      {L"Auto", SorvikHeightOff, SorvikLossAuto},
      {L"auto", SorvikHeightOff, SorvikLossPermanent},
      {L"Arrange", SorvikHeightOff, SorvikLossArrange},
      {L"", SorvikHeightOff, SorvikLossPermanent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.text).GetString());
    EXPECT_EQ(CSorvikReceiverParams::StringToHeightCompensation(c.text), c.height);
    EXPECT_EQ(CSorvikReceiverParams::StringToLossStrategy(c.text), c.loss);
  }
  // Off and Permanent are also the fallbacks for unknown texts, so their round trip would pass
  // with a misspelt text; the last two checks pin those two texts down.
  for (auto v : {SorvikHeightConstant, SorvikHeightDisappearing, SorvikHeightOff})
    EXPECT_EQ(CSorvikReceiverParams::StringToHeightCompensation(CSorvikReceiverParams::HeightCompensationToString(v)),
              v);
  for (auto v : {SorvikLossPermanent, SorvikLossAuto, SorvikLossArrange})
    EXPECT_EQ(CSorvikReceiverParams::StringToLossStrategy(CSorvikReceiverParams::LossStrategyToString(v)), v);
  EXPECT_EQ(CSorvikReceiverParams::HeightCompensationToString(static_cast<SorvikHeightCompensation>(7)), L"Off");
  EXPECT_EQ(CSorvikReceiverParams::LossStrategyToString(static_cast<SorvikLossStrategy>(7)), L"Permanent");
}

TEST_F(SorvikParams, WrittenAndReadBackNothingChanges)
{
  CSorvikReceiverParams p(L"Mast", *file);
  // The values set here differ from the defaults, so a field that is not written or not read back
  // shows up as its default. That is why the clock switch, true by default, is turned off.
  p.m_bFilterOn = true;
  p.m_bApplyBiasToRTK = true;
  p.m_bModifiedGGA = true;
  p.m_bSynchronizeClock = false;
  p.m_nTransmitter = -2;
  p.m_nPort = 3;
  p.m_nGain = 4;
  p.m_nConservatism = 80;
  p.m_fCOR = 0.35f;
  p.m_fFilterBias = 0.95f;
  p.m_eHeightCompensation = SorvikHeightDisappearing;
  p.m_eLossStrategy = SorvikLossArrange;
  p.m_dSearchTime = 2.5;
  p.m_dHoldTime = 30.0;
  ASSERT_TRUE(p.BuildXML(L"Mast", *file));
  const XMLSorvik r = Stored();
  // Three switches are on and three bits are set, 13 in total; the two switches that are off add
  // nothing.
  EXPECT_EQ(r.Flags, 0x1 | 0x4 | 0x8);
  // The negative transmitter is stored as its unsigned 16-bit pattern: 65536 - 2 = 65534 = 0xFFFE.
  // Reading has to restore the sign, which the check for -2 below proves.
  EXPECT_EQ(r.TXCompatibility, 0xFFFE);
  EXPECT_EQ(r.HeightCompensation, L"Disappearing");
  EXPECT_EQ(r.LossStrategy, L"Arrange");

  CSorvikReceiverParams back(L"Mast", *file);
  EXPECT_TRUE(back.m_bFilterOn && back.m_bApplyBiasToRTK && back.m_bModifiedGGA);
  EXPECT_FALSE(back.m_bGPSDownWeight || back.m_bSynchronizeClock);
  EXPECT_EQ(back.m_nTransmitter, -2);
  EXPECT_EQ(back.m_nPort, 3);
  EXPECT_EQ(back.m_nGain, 4);
  EXPECT_EQ(back.m_nConservatism, 80);
  EXPECT_FLOAT_EQ(back.m_fCOR, 0.35f);
  EXPECT_FLOAT_EQ(back.m_fFilterBias, 0.95f);
  EXPECT_EQ(back.m_eHeightCompensation, SorvikHeightDisappearing);
  EXPECT_EQ(back.m_eLossStrategy, SorvikLossArrange);
  EXPECT_DOUBLE_EQ(back.m_dSearchTime, 2.5);
  EXPECT_DOUBLE_EQ(back.m_dHoldTime, 30.0);
  // Neither the reader nor the writer may see a change, so values such as 0.35f must compare equal
  // after the trip through the file.
  EXPECT_FALSE(back.UpdateParametersFromXML(L"Mast", *file));
  EXPECT_FALSE(p.UpdateParametersFromXML(L"Mast", *file));
}

TEST_F(SorvikParams, AChangedHoldTimeInTheFileIsTaken)
{
  CSorvikReceiverParams p(L"Mast", *file);
  // Writes the record first, so that Stored has one to extract and the hold time is the one
  // difference from the fields.
  ASSERT_TRUE(p.BuildXML(L"Mast", *file));
  XMLSorvik r = Stored();
  r.HoldTime = 90.0;
  Store(r);
  EXPECT_TRUE(p.UpdateParametersFromXML(L"Mast", *file));
  EXPECT_DOUBLE_EQ(p.m_dHoldTime, 90.0);
  // The first update has taken 90 into the fields, so a second one on the same file finds nothing
  // new.
  EXPECT_FALSE(p.UpdateParametersFromXML(L"Mast", *file));
  // A lower-case text reads as Off, which the fields already hold: no change.
  r = Stored();
  r.HeightCompensation = L"constant";
  Store(r);
  EXPECT_FALSE(p.UpdateParametersFromXML(L"Mast", *file));
  EXPECT_EQ(p.m_eHeightCompensation, SorvikHeightOff);
}

TEST_F(SorvikParams, AssignmentLeavesTheTargetsSearchSettings)
{
  CSorvikReceiverParams source(L"Mast", *file);
  source.m_bGPSDownWeight = true;
  source.m_nTransmitter = 3;
  source.m_nPort = 0;
  source.m_nSpeed = 38400;
  source.m_nGain = 1;
  source.m_dHeightOffset = 0.1;
  source.m_strIdentification = L"beam sensor 7";
  source.m_nConservatism = 20;
  source.m_fCOR = 0.5f;
  source.m_fFilterBias = 0.9f;
  source.m_bModifiedGGA = true;
  source.m_eHeightCompensation = SorvikHeightConstant;
  source.m_eLossStrategy = SorvikLossAuto;
  source.m_dSearchTime = 1.0;
  source.m_dHoldTime = 2.0;
  // Built from a file without a laser-aiding record, since the source was never written: the
  // target holds the defaults, and anything else in it must come from the assignment.
  CSorvikReceiverParams target(L"Mast", *file);
  target = source;
  EXPECT_TRUE(target.m_bGPSDownWeight && target.m_bModifiedGGA);
  EXPECT_EQ(target.m_nTransmitter, 3);
  EXPECT_EQ(target.m_nPort, 0);
  EXPECT_EQ(target.m_nSpeed, 38400);
  EXPECT_EQ(target.m_nGain, 1);
  EXPECT_DOUBLE_EQ(target.m_dHeightOffset, 0.1);
  EXPECT_EQ(target.m_strIdentification, L"beam sensor 7");
  EXPECT_EQ(target.m_nConservatism, 20);
  EXPECT_FLOAT_EQ(target.m_fCOR, 0.5f);
  EXPECT_FLOAT_EQ(target.m_fFilterBias, 0.9f);
  // These four differ in the source (Constant, Auto, 1.0 and 2.0), so finding the defaults proves
  // that they were not copied.
  EXPECT_EQ(target.m_eHeightCompensation, SorvikHeightOff);
  EXPECT_EQ(target.m_eLossStrategy, SorvikLossPermanent);
  EXPECT_DOUBLE_EQ(target.m_dSearchTime, 4.0);
  EXPECT_DOUBLE_EQ(target.m_dHoldTime, 60.0);
}

} // namespace sorvik_params_test
