// The dual paver's error text (stations that came online or went offline in the last two
// seconds of the machine's clock, the prism separation error) and the swap to the standby
// stations.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/mc/LPS.h"
#include "dovrel/totalstation/KorvelmMC.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace pavertest;

MadePaver TervascPaver()
{
  PaverFileSpec spec;
  spec.sensorInput = L"TotalStation";
  spec.positionInput = L"Dostrel-SLR4";
  spec.stations = {{L"P"}, {L"S"}, {L"A"}, {L"B"}, {L"C"}};
  spec.hasTervasc = true;
  spec.tervasc.PrimaryLPSName = L"P";
  spec.tervasc.SecondaryLPSName = L"S";
  return MakePaverFromFile(spec);
}

TEST(DualPaverStatus, StationNoticesLastTwoSeconds)
{
  struct Case {
    const char* label;
    std::map<CString, unsigned> online, offline;
    const wchar_t* expected;
  };
  const DWORD now = 50000;
  const Case cases[] = {
      {"1999 ms ago", {{L"A", now - 1999}}, {}, L"A: Now Online"},
      {"2000 ms ago", {{L"A", now - 2000}}, {}, L""},
      {"the active stations are not listed", {{L"P", now}, {L"S", now}}, {}, L""},
      {"the same ones both ways", {{L"A", now - 10}}, {{L"A", now - 5}}, L""},
      {"two online, one offline", {{L"A", now - 10}, {L"B", now - 20}, {L"C", now - 5000}}, {{L"C", now - 100}},
       L"A, B: Now Online, C: Now Offline"},
      {"offline only", {}, {{L"B", now - 1}}, L"B: Now Offline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = TervascPaver();
    PaverClock clock;
    clock.tick = now;
    made.paver->SetEventClock(&clock);
    for (auto& [name, tick] : made.paver->OnlineTimes())
      tick = 0;
    for (auto& [name, tick] : made.paver->OfflineTimes())
      tick = 0;
    for (const auto& [name, tick] : c.online)
      made.paver->OnlineTimes()[name] = tick;
    for (const auto& [name, tick] : c.offline)
      made.paver->OfflineTimes()[name] = tick;
    EXPECT_EQ(made.paver->GetErrorMessage(), CString(c.expected));
    made.paver->SetEventClock(nullptr);
  }
}

TEST(DualPaverStatus, PrismSeparationErrorIsShownWithoutNotices)
{
  auto made = TervascPaver();
  PaverClock clock;
  clock.tick = 50000;
  made.paver->SetEventClock(&clock);
  made.paver->SetPrismSeparationError(true);
  EXPECT_EQ(made.paver->GetErrorMessage(), CString(L"Prism Separation Error"));
  made.paver->OnlineTimes()[L"A"] = 49000;
  EXPECT_EQ(made.paver->GetErrorMessage(), CString(L"A: Now Online"));
  made.paver->SetEventClock(nullptr);
}

TEST(DualPaverStatus, SwapTakesOverFromStationsInStandby)
{
  auto made = TervascPaver();
  TestPaver& paver = *made.paver;
  mc::CLPS* p = paver.LPSByName().at(L"P");
  mc::CLPS* s = paver.LPSByName().at(L"S");
  // The primary station is not in standby: nothing changes on its side.
  paver.SwapActivePositionSensors();
  EXPECT_EQ(paver.PrimaryLPS(), static_cast<CPositionSensor*>(p));
  EXPECT_EQ(paver.SecondaryLPS(), static_cast<CPositionSensor*>(s));
  EXPECT_FALSE(paver.ControlLoopInhibited());

  // The secondary was taken over: the first station out of standby that is not the primary.
  paver.SetStandby(s, true);
  paver.SetStandby(paver.LPSByName().at(L"B"), false);
  paver.SwapActivePositionSensors();
  mc::CLPS* b = paver.LPSByName().at(L"B");
  EXPECT_EQ(paver.PrimaryLPS(), static_cast<CPositionSensor*>(p));
  EXPECT_EQ(paver.SecondaryLPS(), static_cast<CPositionSensor*>(b));
  EXPECT_EQ(paver.Secondary(), static_cast<CPositionSensor*>(b));
  EXPECT_FALSE(b->IsPrimary());
  EXPECT_EQ(b->MountPosition(), 6);

  // Then the primary: A (out of standby) takes over, with the new secondary as its auxiliary.
  paver.SetStandby(p, true);
  paver.SetStandby(paver.LPSByName().at(L"A"), false);
  paver.SwapActivePositionSensors();
  mc::CLPS* a = paver.LPSByName().at(L"A");
  EXPECT_EQ(paver.PrimaryLPS(), static_cast<CPositionSensor*>(a));
  EXPECT_EQ(paver.Primary(), static_cast<CPositionSensor*>(a));
  EXPECT_TRUE(a->IsPrimary());
  EXPECT_EQ(a->GetAuxiliaryLPS(), static_cast<CPositionSensor*>(b));
}

TEST(DualPaverStatus, SwapExchangesMainAndStandbyStations)
{
  PaverFileSpec spec;
  spec.sensorInput = L"TotalStation";
  spec.mount = SMP_DUAL_SENSORS;
  auto made = MakePaverFromFile(spec);
  TestPaver& paver = *made.paver;
  paver.SwapActivePositionSensors();
  EXPECT_EQ(paver.PrimaryLPS(), static_cast<CPositionSensor*>(paver.LeftTS()));
  paver.SetStandby(paver.LeftTS(), true);
  paver.SetStandby(paver.RightTS(), true);
  paver.SwapActivePositionSensors();
  EXPECT_EQ(paver.PrimaryLPS(), static_cast<CPositionSensor*>(paver.LeftStandbyTS()));
  EXPECT_EQ(paver.Primary(), static_cast<CPositionSensor*>(paver.LeftStandbyTS()));
  EXPECT_EQ(paver.SecondaryLPS(), static_cast<CPositionSensor*>(paver.RightStandbyTS()));
  EXPECT_EQ(paver.Secondary(), static_cast<CPositionSensor*>(paver.RightStandbyTS()));
  EXPECT_FALSE(paver.ControlLoopInhibited());
}

} // namespace
