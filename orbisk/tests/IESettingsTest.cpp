/*
 * Checks two data carriers by setting members and reading them back through getters, copies and
 * assignments. The settings keep their data kinds as a bit mask and own helper objects through raw
 * pointers, so the tests follow those pointers through copying, self-assignment and destruction.
 * The job information has getters that return false and leave their output alone while a value is
 * unset, beside getters that return a default. Creation times go in as UTC and come out as local
 * date and time text, so one test names its own time zone and another starts from a local time.
 */
#include "orbisk/ieObjects/IESettings.h"
#include "orbisk/ieObjects/IEJobInfo.h"
#include "orbisk/ieObjects/IEMessageBox.h"
#include "testsupport/ZoneGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using Text = qelv_text::CQelvStringT<wchar_t>;

TEST(IESettings, NewSettingsCarryNothingAndForceNoUnits)
{
  TIESettings s;
  EXPECT_EQ(s.m_dwDataTypes, 0u);
  // With an empty mask the answer is false for points: the kind asked for must itself be present,
  // not merely be without company.
  EXPECT_FALSE(s.HasOnlyThisDataType(IE_DATA_POINTS));
  EXPECT_TRUE(s.m_bOneFile);
  EXPECT_EQ(s.m_eDistUnits, DIST_NOT_SET);
  EXPECT_EQ(s.m_eAngleUnits, ANGLE_NOT_SET);
  EXPECT_EQ(s.m_nPluginValue, 1);
  // This entry starts at -1 while the single value above starts at 1, so one shared default would
  // not do for both.
  EXPECT_EQ(s.m_nPluginValues[2], -1);
  EXPECT_TRUE(s.m_bPluginFlag1 && s.m_bPluginFlag2);
  EXPECT_FALSE(s.m_bPluginFlag3);
  EXPECT_EQ(s.m_pOverwriteMessageBox, nullptr);
  EXPECT_EQ(s.m_pCodeStyle, nullptr);
  EXPECT_EQ(s.m_hNotifyWnd, nullptr);
}

TEST(IESettings, DataTypesAreBitsAndOnlyZeroToSixteenCountForOnlyThis)
{
  TIESettings s;
  s.AddDataType(IE_DATA_SURFACES);
  EXPECT_TRUE(s.HasDataType(IE_DATA_SURFACES));
  // A kind is a bit number, not a mask: surfaces have number 3, and 1 << 3 gives 8.
  EXPECT_EQ(s.m_dwDataTypes, 8u);
  EXPECT_TRUE(s.HasOnlyThisDataType(IE_DATA_SURFACES));
  EXPECT_FALSE(s.HasOnlyThisDataType(IE_DATA_POINTS));
  // Bit 20 makes the mask 8 + 1048576 = 1048584. HasDataType sees the new bit, while
  // HasOnlyThisDataType leaves it out of its comparison and still answers true for surfaces.
  s.AddDataType(static_cast<EIEDataType>(20));
  EXPECT_TRUE(s.HasDataType(static_cast<EIEDataType>(20)));
  EXPECT_TRUE(s.HasOnlyThisDataType(IE_DATA_SURFACES)) << "20 lies outside the kinds 0 to 16";
  // A second kind inside 0 to 16 does count, so surfaces are no longer alone. Once they are
  // removed, layers are the one counted kind left, although bit 20 is still set.
  s.AddDataType(IE_DATA_LAYERS);
  EXPECT_FALSE(s.HasOnlyThisDataType(IE_DATA_SURFACES));
  s.RemoveDataType(IE_DATA_SURFACES);
  EXPECT_TRUE(s.HasOnlyThisDataType(IE_DATA_LAYERS));

  // A value without a bit (outside 0 to 31) never wraps onto another kind.
  s.RemoveAllDataTypes();
  // Shifting a 32-bit value by 40 or -1 is undefined in C++. On x86 the count is taken modulo 32,
  // which would turn 40 into bit 8 and -1 into bit 31, so the range has to be tested before the
  // shift.
  s.AddDataType(static_cast<EIEDataType>(40));
  s.AddDataType(static_cast<EIEDataType>(-1));
  EXPECT_EQ(s.m_dwDataTypes, 0u);
  EXPECT_FALSE(s.HasDataType(static_cast<EIEDataType>(40)));
  EXPECT_FALSE(s.HasDataType(IE_DATA_ROADS));
}

TEST(IESettings, CopiesOwnTheirObjects)
{
  // The source lives on the heap so that it can be destroyed before the copies are read. A copy
  // that had merely taken over the pointers would then point at freed objects.
  auto source = std::make_unique<TIESettings>();
  source->AddDataType(IE_DATA_LINES);
  source->m_bOneFile = false;
  source->m_eDistUnits = DIST_US_FEET;
  source->m_nPluginValues[1] = 9;
  source->m_bPluginFlags[3] = true;
  // The settings take ownership of the raw pointers stored from here on; the test itself deletes
  // none of them.
  source->m_pOverwriteMessageBox =
      new CIEMessageBox(Text(L"Replace %s?"), Text(L"Export"), 4, 0, false, false);
  source->m_pUserASCIISettings = new TUserASCIISettingsData;
  source->m_pUserASCIISettings->m_Fields.Add(IEAsciiFields::HEIGHT);
  source->m_pCodeStyle = new TIECodeStyle;
  source->m_pCodeStyle->m_Separators[TIECodeStyle::NOTE_SEPARATOR] = L"#";
  source->m_pDXFImportOptions = new TIEDXFImportOptions;
  source->m_pDXFImportOptions->m_nValues[1] = 3;

  TIESettings copy(*source);
  TIESettings assigned;
  assigned.m_pCodeStyle = new TIECodeStyle; // replaced, not leaked
  assigned = *source;
  // Self-assignment must not delete the held objects before cloning them. The loop below reads
  // them through assigned and would show the loss.
  assigned = assigned;
  source.reset();

  for (const TIESettings* s : {&copy, &assigned}) {
    EXPECT_TRUE(s->HasOnlyThisDataType(IE_DATA_LINES));
    EXPECT_FALSE(s->m_bOneFile);
    EXPECT_EQ(s->m_eDistUnits, DIST_US_FEET);
    EXPECT_EQ(s->m_nPluginValues[1], 9);
    EXPECT_TRUE(s->m_bPluginFlags[3]);
    ASSERT_NE(s->m_pOverwriteMessageBox, nullptr);
    ASSERT_NE(s->m_pUserASCIISettings, nullptr);
    EXPECT_EQ(s->m_pUserASCIISettings->m_Fields[0], IEAsciiFields::HEIGHT);
    ASSERT_NE(s->m_pCodeStyle, nullptr);
    EXPECT_EQ(s->m_pCodeStyle->m_Separators[TIECodeStyle::NOTE_SEPARATOR], L"#");
    ASSERT_NE(s->m_pDXFImportOptions, nullptr);
    EXPECT_EQ(s->m_pDXFImportOptions->m_nValues[1], 3);
  }
  // The two copies must not share an object with each other either, or both destructors would
  // delete it.
  EXPECT_NE(copy.m_pCodeStyle, assigned.m_pCodeStyle);

  // Assigning settings without owned objects drops the held ones.
  assigned = TIESettings();
  EXPECT_EQ(assigned.m_pOverwriteMessageBox, nullptr);
  EXPECT_EQ(assigned.m_pDXFImportOptions, nullptr);
}

// An unset value shows in the bool result, not in the output. A caller can therefore preload a
// variable with its own default and ignore a false return.
TEST(IEJobInfo, UnsetValuesLeaveTheirOutputsAlone)
{
  TIEJobInfo info;
  EXPECT_EQ(info.GetDistUnits(), DIST_NOT_SET);
  // The plain getter answers degrees even though no angle unit was set; the overload with an
  // output parameter is the one that tells the two cases apart.
  EXPECT_EQ(info.GetAngleUnits(), ANGLE_DEGREES);
  EXPECT_EQ(info.GetCSType(), TIEJobInfo::CS_AS_THEY_STAND);
  // The outputs start from values other than the getters' defaults, so that writing a default into
  // them would be noticed.
  EDIST_UNITS dist = DIST_MILES;
  EANGLE_UNITS angle = ANGLE_MILS;
  TIEJobInfo::ECS_TYPE cs = TIEJobInfo::CS_IN_JOB_UNITS;
  double a = 7.0, b = 8.0;
  ETEMPERATURE_UNITS t = TEMPERATURE_FAHRENHEIT;
  EPRESSURE_UNITS p = PRESSURE_INHG;
  FILETIME ft = {1, 2};
  Text date(L"d"), time(L"t");
  EXPECT_FALSE(info.GetDistUnits(dist));
  EXPECT_FALSE(info.GetAngleUnits(angle));
  EXPECT_FALSE(info.GetCSType(cs));
  EXPECT_FALSE(info.GetEllToGridScaleAndElevation(a, b));
  // The variable a is passed to three getters in turn; that it is still 7.0 below shows that none
  // of them wrote to it.
  EXPECT_FALSE(info.GetTemperature(a, t));
  EXPECT_FALSE(info.GetPressure(a, p));
  EXPECT_FALSE(info.GetCreateTime(ft));
  EXPECT_FALSE(info.GetCreateTimeStr(date, time));
  EXPECT_EQ(dist, DIST_MILES);
  EXPECT_EQ(angle, ANGLE_MILS);
  EXPECT_EQ(cs, TIEJobInfo::CS_IN_JOB_UNITS);
  EXPECT_EQ(a, 7.0);
  EXPECT_EQ(b, 8.0);
  EXPECT_EQ(t, TEMPERATURE_FAHRENHEIT);
  EXPECT_EQ(p, PRESSURE_INHG);
  EXPECT_EQ(ft.dwLowDateTime, 1u);
  EXPECT_EQ(date, L"d");
  EXPECT_EQ(time, L"t");
}

// The zone string is in POSIX form, where offsets count westwards, so -1 means one hour east of
// UTC. Summer time runs from the last Sunday in March to the last Sunday in October.
TEST(IEJobInfo, TheCreationTimeTextIsTheLocalTimeOfItsOwnDate)
{
  // An hour east of UTC in winter and two in summer: a job keeps the offset of the day it was
  // made on, whatever the season now, and so its local date near midnight.
  testsupport::ZoneGuard zone("<+01>-1<+02>,M3.5.0,M10.5.0/3");
  struct Case {
    SYSTEMTIME utc;
    const wchar_t *date, *time;
  };
  // SYSTEMTIME lists the day of the week before the day, hence the 0 ahead of 15; the conversion
  // to FILETIME ignores it. In January 22:30:05 plus one hour stays on the 15th, in July plus two
  // hours gives 00:30:05 on the 16th. Using today's offset for both would fail one case in either
  // season.
  const Case cases[] = {
      {{2026, 1, 0, 15, 22, 30, 5, 0}, L"15/01/26", L"23:30:05"},
      {{2026, 7, 0, 15, 22, 30, 5, 0}, L"16/07/26", L"00:30:05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "month " << c.utc.wMonth);
    FILETIME created{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &created));
    TIEJobInfo info;
    info.SetCreateTime(created);
    Text date, time;
    ASSERT_TRUE(info.GetCreateTimeStr(date, time));
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
  }
}

TEST(IEJobInfo, SetValuesReadBackAndTravelWithCopies)
{
  TIEJobInfo info;
  info.SetDistUnits(DIST_INT_FEET);
  info.SetAngleUnits(ANGLE_GRADS);
  info.SetCSType(TIEJobInfo::CS_IN_JOB_UNITS);
  info.SetEllToGridScaleAndElevation(0.9996, 120.5);
  info.SetTemperature(-4.5, TEMPERATURE_FAHRENHEIT);
  info.SetPressure(1013.25, PRESSURE_HPA);
  info.SetProjectionName(Text(L"UTM 33N"));
  info.m_sTexts[0] = L"Novapoint";
  // The copy is const, so the reads below also require the getters to be const members.
  const TIEJobInfo copy = info;

  EDIST_UNITS dist;
  EANGLE_UNITS angle;
  TIEJobInfo::ECS_TYPE cs;
  double scale, elevation, temperature, pressure;
  ETEMPERATURE_UNITS tu;
  EPRESSURE_UNITS pu;
  ASSERT_TRUE(copy.GetDistUnits(dist));
  ASSERT_TRUE(copy.GetAngleUnits(angle));
  ASSERT_TRUE(copy.GetCSType(cs));
  ASSERT_TRUE(copy.GetEllToGridScaleAndElevation(scale, elevation));
  ASSERT_TRUE(copy.GetTemperature(temperature, tu));
  ASSERT_TRUE(copy.GetPressure(pressure, pu));
  EXPECT_EQ(dist, DIST_INT_FEET);
  EXPECT_EQ(copy.GetAngleUnits(), ANGLE_GRADS);
  EXPECT_EQ(angle, ANGLE_GRADS);
  EXPECT_EQ(cs, TIEJobInfo::CS_IN_JOB_UNITS);
  // Exact comparison of doubles is right here because the values are stored and returned without a
  // unit conversion.
  EXPECT_EQ(scale, 0.9996);
  EXPECT_EQ(elevation, 120.5);
  EXPECT_EQ(temperature, -4.5);
  EXPECT_EQ(tu, TEMPERATURE_FAHRENHEIT);
  EXPECT_EQ(pressure, 1013.25);
  EXPECT_EQ(pu, PRESSURE_HPA);
  EXPECT_EQ(copy.GetProjection(), L"UTM 33N");
  EXPECT_EQ(copy.m_sTexts[0], L"Novapoint");
}

TEST(IEJobInfo, CreationTimeReadsAsLocalDayMonthYear)
{
  // Written in local time, whatever the zone the test runs in.
  const SYSTEMTIME local = {2009, 3, 4, 5, 7, 4, 9, 0};
  FILETIME localFile, utc;
  ASSERT_TRUE(SystemTimeToFileTime(&local, &localFile));
  ASSERT_TRUE(LocalFileTimeToFileTime(&localFile, &utc));
  TIEJobInfo info;
  info.SetCreateTime(utc);
  FILETIME back;
  ASSERT_TRUE(info.GetCreateTime(back));
  EXPECT_EQ(back.dwHighDateTime, utc.dwHighDateTime);
  Text date, time;
  ASSERT_TRUE(info.GetCreateTimeStr(date, time));
  // Day comes first, fields are padded to two digits and the year keeps its last two: 5 March 2009
  // gives 05/03/09.
  EXPECT_EQ(date, L"05/03/09");
  EXPECT_EQ(time, L"07:04:09");
}
