// CHalvexZinvorel: the maker's automatic-positioning robotic total station. It speaks the
// instrument's 'Q'-reply command language ("C12", "C31", "C50", "ZB…", "ZC…", "ZD…", "T…")
// through the maker's framing and request engine, and replaces the robotic base's connection
// sequence, station set-up, search window and pattern, tracking modes, measurement on request,
// tracking-line reading and tracking supervision. It is the base of the external-link and the
// fan-beam stations, which start the event thread in their own connection sequences.
//
// Threads: the read thread takes the 30-character tracking lines (ExtractMeasurement, under the
// measurement lock); the event thread runs EventOccurred and EventTimeout; everything else runs
// on the caller's thread. Every exchange goes through the base's request lock, so exchanges
// started from several threads run one at a time on the single command and reply buffers.
#pragma once

#include "dovrel/totalstation/HalvexRoboticTS.h"

#include <atomic>
#include <string>

// Waits of this station, defaulting to the instrument's own timing; tests shorten them.
struct ZinvorelWaits {
  DWORD StationGap = 500;        // between "ZB3" and "ZBC", before "C93"
  DWORD ReadAnglesPause = 100;   // between "C31" attempts
  DWORD ReadAnglesLimit = 5000;  // giving up "C31"
  DWORD AutoTrackWait = 3000;    // waiting for a requested tracking mode
  DWORD ModePoll = 100;          // polling "C50" while waiting for a mode
  DWORD StopRotationPause = 10000;
  DWORD StopTrackingPause = 500;
  DWORD RetrackPause = 500;      // after re-sending "T34" on a searching line
  DWORD TrackTimeout = 300;      // the event-thread time-out while tracking
  DWORD NewTrackTimeout = 2000;  // handed to the base's tracking-position step
  // "C12" budget by distance-measurement level: 1, 3, 4 and any other.
  DWORD Level1Budget = 2000;
  DWORD Level3Budget = 8000;
  DWORD Level4Budget = 4000;
  DWORD OtherBudget = 1000;
};

// One "C12" reply (from its 'Q'), as TrackAndReadHVD reads it.
struct ZinvorelDistanceReply {
  std::string distance; // 10 characters; '*' while the instrument still measures
  char distanceUnit = 'm';
  std::string vertical;   // 8 characters, the last one dropped before parsing
  std::string horizontal; // 9 characters, likewise
  char angleUnit = 'd';
  char status = 0;
};

// One 30-character tracking line.
struct ZinvorelTrackingLine {
  std::string distance;   // 6 characters, centimetres; '*' without a distance
  std::string vertical;   // 7 characters, DDDMMSS above the horizon
  std::string horizontal; // 7 characters, DDDMMSS
  std::string difference; // 5 characters, arc seconds
  char status = 0;
  char trackingStatus = 0;
};

namespace zinvorel {
// The fixed-width readers of the instrument's replies; false when the reply does not have the
// length or the fields the reader needs. `reply` is the reply without its checksum digits.
bool ReadDistanceReply(const std::string& reply, ZinvorelDistanceReply& out);
bool ReadTrackingLine(const std::string& line, ZinvorelTrackingLine& out);
// "ZP2": the prism constant in metres.
bool ReadPrismConstant(const std::string& reply, double& metres);
// "C50": the mode character, or 0.
char ReadTrackingMode(const std::string& reply);
// "C31": vertical and horizontal angle fields (last character dropped) and the unit character.
bool ReadAngleReply(const std::string& reply, std::string& vertical, std::string& horizontal, char& unit);
// "C90" (width 11, 35 characters), "C93" (width 13, 41 characters): north, east, elevation in
// metres (feet converted on 'f').
bool ReadStationReply(const std::string& reply, int width, double& north, double& east, double& elevation);
// "C94": the instrument height in metres.
bool ReadHeightReply(const std::string& reply, double& height);
// The command texts built from values.
std::string PrismConstantCommand(double metres); // "" when outside ±0.099 m
std::string UnitsCommand(int distance, int angle, int zeroVertical);
std::string SearchRangeCommand(char mode, double verticalRad, double horizontalRad);
} // namespace zinvorel

class CHalvexZinvorel : public CHalvexRoboticTS {
public:
  CHalvexZinvorel(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CHalvexZinvorel() override;
  CHalvexZinvorel& operator=(const CHalvexZinvorel& other);

  bool StartFastPositioning() override;
  bool StopFastPositioning() override;
  SENSOR_SETPRISMCONSTANT_Error SetPrismConstant(double constant, bool remember) override;
  bool CanRotate() override { return false; }
  bool StopRotation() override;
  bool IsExternalLink() override { return true; }
  bool SetStation(double north, double east, double elevation) override;
  bool SetStation(geo_nee& station, double instrumentHeight) override;
  bool GetStationCoords() override;
  bool SetHorizontalCircle(double angle) override;
  bool SetEDMLevel(TS_EDMLevel level) override;
  using CHalvexRoboticTS::SetEDMLevel;
  bool TurnFace() override;
  bool RotateHead(double horizontal, double vertical, bool absolute, bool second) override;
  bool SetSearchWaitTime(int seconds) override;
  bool SetSearchWindow(double left, double right, double down, double up, bool flag) override;
  bool SetTrackingSensitivity(int n) override;
  bool SetTrackingSpeed(int n) override;
  bool SetInstrumentHeight(double instrument, double target) override;
  void EventOccurred(HANDLE event) override;
  void EventTimeout() override;
  bool ExtractMeasurement(const char* line, bool flag) override;
  bool GetPrismConstant(double* out) override;
  bool TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel level) override;
  bool PingConnection() override;
  bool ReadAngles(TS_Measurement& m) override;
  bool SetSearchPattern(TS_SearchMode pattern) override;
  bool SetSearchRange(TS_SearchMode mode, double vertical, double horizontal) override;
  bool SetZeroVertical(TS_ZeroVertical code) override;
  bool SetTilt(TS_TiltMode mode) override;
  bool SetUnits(TS_DistUnits distance, TS_AngleUnits angle, TS_ZeroVertical zero) override;
  bool SetAutoTrackingMode(TS_AutoTrackMode mode, int waitMs) override;
  TS_AutoTrackMode AutoTrackingMode() override;
  bool SetAutoTrackOn() override { return SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, 0); }
  bool SetAutoTrackOff() override
  {
    return SetAutoTrackingMode(TS_AUTOTRACK_OFF, static_cast<int>(m_zwaits.AutoTrackWait));
  }

  void SetZinvorelWaits(const ZinvorelWaits& waits) { m_zwaits = waits; }
  unsigned char ModeTag() const { return m_modeTag.load(); }
  bool SearchWaitElapsed() const { return m_bSearchWaitElapsed.load(); }

protected:
  bool OpenSensorComms(bool flag) override;
  // One command that is only acknowledged; stored settings answer true unconnected.
  bool Acked(const std::string& command) { return Request(command, false); }
  bool StoredAcked(const std::string& command) { return !SettingsReachInstrument() || Request(command, false); }
  // Connected, or in this class's connection sequence.
  bool SettingsReachInstrument() { return Connected() || m_bConnectingNow.load(); }
  void SetModeTag(unsigned char tag) { m_modeTag.store(tag); }
  void StampMode(TS_Measurement& m) const { m.modeTag = m_modeTag.load(); }

  ZinvorelWaits m_zwaits;
  std::atomic<unsigned char> m_modeTag{0};
  std::atomic<bool> m_bSearchWaitElapsed{false};
  std::atomic<DWORD> m_dwSearchWaitFrom{0};
  std::atomic<bool> m_bWindowSet{false};
  std::atomic<bool> m_bConnectingNow{false};
  std::atomic<double> m_dCentreH{GEO_UNSET};
  std::atomic<double> m_dCentreV{GEO_UNSET};
};
