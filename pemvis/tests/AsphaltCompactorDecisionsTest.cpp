// The asphalt compactor button's decisions as tables: the display list from the machine file's
// entries, the face colour with its warning, and the warning text ladder.
#include "pemvis/AsphaltCompactorButton.h"

#include "pemvis/AsphaltCompactorStrings.h"
#include "pemvis/GPSButtonStrings.h"

#include <gtest/gtest.h>

#include <functional>

namespace compactordecisionstest {

using Type = CompactorPositionSensorType;

// A receiver that works: every fix bit, acceptable, comms.
GPSButtonState CompactorReceiverWorking()
{
  // The fields not set here keep their defaults, so the "working" and "nothing" rows below also
  // check that a default state brings no fault of its own.
  GPSButtonState s;
  s.comms = true;
  // 0x1F sets the five low bits. The ladder rows mostly clear one of them: 0x1D lacks 0x02, 0x1B
  // lacks 0x04, 0x17 lacks 0x08 and 0x0F lacks 0x10.
  s.positionFix = 0x1F;
  s.positionAcceptable = true;
  return s;
}

} // namespace compactordecisionstest
using namespace compactordecisionstest;

// Disabled and unknown entries have to go before the list is cut to its limit. Cutting first would
// let a dropped entry use up a place.
TEST(CompactorDecisions, DisplayListDropsThenCuts)
{
  struct Case {
    const char* what;
    std::vector<std::pair<CString, bool>> entries;
    // Expected in the order of the entries, not of the enumeration: Temperature listed before
    // Stiffness stays first.
    std::vector<AsphaltCompactorQuantity> list;
  };
  // In the third row Temperature is disabled and Nonsense unknown, which leaves Direction,
  // PassCount and Speed; the cut to two keeps the first two. Cutting first would have left an
  // empty list.
  const Case cases[] = {
      {"none", {}, {}},
      {"three listed: the first two",
       {{L"Temperature", true}, {L"Stiffness", true}, {L"Speed", true}},
       {ACQ_TEMPERATURE, ACQ_STIFFNESS}},
      {"disabled and unknown dropped before the cut",
       {{L"Temperature", false},
        {L"Nonsense", true},
        {L"Direction", true},
        {L"PassCount", true},
        {L"Speed", true}},
       {ACQ_DIRECTION, ACQ_PASS_COUNT}},
      {"names are case-sensitive", {{L"speed", true}, {L"Amplitude", true}}, {ACQ_AMPLITUDE}},
  };
  for (const Case& c : cases) {
    XMLAsphaltCompactor record;
    record.buttonEntries = c.entries;
    // Each row carries an enabled overlay entry that no expected list holds, so reading the
    // overlay entries by mistake would fail even the "none" row.
    record.overlayEntries = {{L"Frequency", true}};
    // The limit comes from the button class, but the expected lists are written for two items; a
    // change of the constant means changing the rows as well.
    EXPECT_EQ(CompactorDisplayList(record, CAsphaltCompactorButton::MAX_DISPLAY_ITEMS), c.list) << c.what;
  }
}

// Most rows change one thing in a working receiver. The rows that change two settle which colour
// wins: red over amber, and amber over orange.
TEST(CompactorDecisions, FaceColourOfTheState)
{
  struct Case {
    const char* what;
    std::function<void(GPSButtonState&)> change;
    // These two are arguments of the decision and not fields of the receiver's state, so a row can
    // turn the face red with an untouched receiver.
    bool sensorOnline;
    bool errorShown;
    COLORREF colour;
  };
  const Case cases[] = {
      {"working", [](GPSButtonState&) {}, true, false, GPS_GREEN},
      {"no comms", [](GPSButtonState& s) { s.comms = false; }, true, false, GPS_RED},
      {"configuring", [](GPSButtonState& s) { s.configuringGPS = true; }, true, false, GPS_RED},
      {"not acceptable", [](GPSButtonState& s) { s.positionAcceptable = false; }, true, false, GPS_RED},
      {"slope sensors offline", [](GPSButtonState& s) { s.secondarySensorsOnline = false; }, true, false,
       GPS_RED},
      {"dogbone", [](GPSButtonState& s) { s.dogboneCalibrated = false; }, true, false, GPS_RED},
      {"controller", [](GPSButtonState& s) { s.controllerConnected = false; }, true, false, GPS_RED},
      {"komatsu", [](GPSButtonState& s) { s.komatsuConnected = false; }, true, false, GPS_RED},
      {"a quantity out of limits shown", [](GPSButtonState&) {}, true, true, GPS_RED},
      {"compaction sensor offline", [](GPSButtonState&) {}, false, false, GPS_RED},
      {"low precisions", [](GPSButtonState& s) { s.lowPrecisions = true; }, true, false, GPS_AMBER},
      {"red before amber",
       [](GPSButtonState& s) {
         // Low precisions alone give amber and configuring alone gives red, so red here shows that
         // the red conditions win.
         s.lowPrecisions = true;
         s.configuringGPS = true;
       },
       true, false, GPS_RED},
      {"outside localization limits", [](GPSButtonState& s) { s.withinLocalizationLimits = false; }, true,
       false, GPS_ORANGE},
      {"amber before orange",
       [](GPSButtonState& s) {
         s.withinLocalizationLimits = false;
         s.lowPrecisions = true;
       },
       true, false, GPS_AMBER},
      {"avoidance area alone stays green", [](GPSButtonState& s) { s.withinAvoidanceArea = true; }, true,
       false, GPS_GREEN},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so that one row's change can't leak into the next.
    GPSButtonState s = CompactorReceiverWorking();
    c.change(s);
    const GPSFaceDecision face = DecideCompactorFace(s, c.sensorOnline, c.errorShown, GPS_GREEN);
    EXPECT_EQ(face.colour, c.colour) << c.what;
    // Amber and orange count as warnings just as red does. The avoidance area row expects none,
    // although the same flag has a text in the ladder below.
    EXPECT_EQ(face.warning, c.colour != GPS_GREEN) << c.what;
  }
}

// The first condition that applies supplies the text, and 0 means there is none. Rows with several
// conditions fix the order between them, so moving a step of the ladder should fail one of those.
TEST(CompactorDecisions, WarningTextLadder)
{
  const UINT temperature = IDS_COMPACTOR_TEMPERATURE_OUT_OF_LIMITS;
  struct Case {
    const char* what;
    std::function<void(GPSButtonState&)> change;
    Type type;
    // The text of the out-of-limits quantity, handed in by the caller; 0 when there is none.
    UINT errorText;
    bool sensorOnline;
    UINT text;
  };
  // The inner lambda captures f by value because it runs in the loop below, long after the call
  // that made it has returned.
  const auto fix = [](unsigned short f) { return [f](GPSButtonState& s) { s.positionFix = f; }; };
  const Case cases[] = {
      {"nothing", [](GPSButtonState&) {}, Type::RtkReceiver, 0, true, 0},
      {"no comms first",
       [](GPSButtonState& s) {
         // Four conditions hold at once here: no comms, avoidance area, a quantity out of limits
         // and the compaction sensor offline. The receiver's text has to win.
         s.comms = false;
         s.withinAvoidanceArea = true;
       },
       Type::RtkReceiver, temperature, false, IDS_GPS_RECEIVER_NOT_CONNECTED},
      {"avoidance", [](GPSButtonState& s) { s.withinAvoidanceArea = true; }, Type::RtkReceiver, 0, true,
       IDS_GPS_AVOIDANCE_AREA},
      {"controller", [](GPSButtonState& s) { s.controllerConnected = false; }, Type::RtkReceiver, 0, true,
       IDS_GPS_CONTROLLER_NOT_CONNECTED},
      {"komatsu", [](GPSButtonState& s) { s.komatsuConnected = false; }, Type::RtkReceiver, 0, true,
       IDS_GPS_KOMATSU_NOT_CONNECTED},
      {"slope sensors", [](GPSButtonState& s) { s.secondarySensorsOnline = false; }, Type::RtkReceiver, 0,
       true, IDS_GPS_SLOPE_SENSOR_OFFLINE},
      {"dogbone", [](GPSButtonState& s) { s.dogboneCalibrated = false; }, Type::RtkReceiver, 0, true,
       IDS_GPS_DOGBONE_NOT_CALIBRATED},
      {"configuring", [](GPSButtonState& s) { s.configuringGPS = true; }, Type::RtkReceiver, 0, true,
       IDS_GPS_CONFIGURING},
      {"no satellites", fix(0x1D), Type::SbasReceiver, 0, true, IDS_GPS_WAITING_SATELLITES},
      {"rtk, no radio link, young age", fix(0x17), Type::RtkReceiver, 0, true, IDS_GPS_WAITING_TO_INITIALIZE},
      {"rtk, no radio link, age 10",
       [](GPSButtonState& s) {
         // The same fix as the row above, so only the age changes the text. The two rows show that
         // the switch comes at 10 or below, not at which age.
         s.positionFix = 0x17;
         s.linkCorrectionAge = 10;
       },
       Type::RtkReceiver, 0, true, IDS_GPS_WAITING_RADIO_LINK},
      {"rtk, not initialised", fix(0x0F), Type::RtkReceiver, 0, true, IDS_GPS_INITIALIZING},
      {"radio corrected: bit 0x08 does not count", fix(0x17), Type::RadioCorrectedReceiver, 0, true, 0},
      {"radio corrected, no corrections", fix(0x1B), Type::RadioCorrectedReceiver, 0, true,
       IDS_GPS_WAITING_RADIO_LINK},
      {"sbas, no corrections, acceptable", fix(0x1B), Type::SbasReceiver, 0, true, 0},
      {"sbas, no corrections, not acceptable",
       [](GPSButtonState& s) {
         // 0x03 keeps bit 0x02, without which the satellites text would come first, as the 0x1D
         // row shows.
         s.positionFix = 0x03;
         s.positionAcceptable = false;
       },
       Type::SbasReceiver, 0, true, IDS_GPS_WAITING_CORRECTIONS},
      {"out-of-limits text before localization",
       [](GPSButtonState& s) { s.withinLocalizationLimits = false; }, Type::RtkReceiver, temperature, true,
       temperature},
      {"localization", [](GPSButtonState& s) { s.withinLocalizationLimits = false; }, Type::RtkReceiver, 0,
       true, IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS},
      {"body sensor not ready",
       [](GPSButtonState& s) {
         // Low precisions are set too, to show that the body sensor's text comes before theirs.
         s.razorivReady = false;
         s.lowPrecisions = true;
       },
       Type::RtkReceiver, 0, true, IDS_COMPACTOR_ORVAN_NOT_READY},
      {"low precisions before the sensor", [](GPSButtonState& s) { s.lowPrecisions = true; },
       Type::RtkReceiver, 0, false, IDS_GPS_LOW_PRECISIONS},
      {"compaction sensor offline", [](GPSButtonState&) {}, Type::RtkReceiver, 0, false,
       IDS_COMPACTOR_SENSOR_NOT_CONNECTED},
  };
  for (const Case& c : cases) {
    GPSButtonState s = CompactorReceiverWorking();
    c.change(s);
    EXPECT_EQ(CompactorWarningTextID(s, c.type, c.errorText, c.sensorOnline), c.text) << c.what;
  }
}
