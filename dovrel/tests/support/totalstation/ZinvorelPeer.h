// The automatic-positioning instrument's answers on top of the total-station peer: the 'Q'
// replies to "C12" (distance and angles), "C31" (angles), "ZP2" (prism constant), "C90", "C93",
// "C94" (station and height), and the 30-character tracking lines it sends while it tracks.
// Commands it does not know fall through to the base peer (acknowledged, "C50", "T3x").
#pragma once

#include "dovrel/tests/support/totalstation/TotalStationPeer.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

class ZinvorelPeer {
public:
  explicit ZinvorelPeer(TotalStationPeer& peer);
  ~ZinvorelPeer();
  ZinvorelPeer(const ZinvorelPeer&) = delete;
  ZinvorelPeer& operator=(const ZinvorelPeer&) = delete;

  // What the instrument measures (zenith angle, horizontal angle in radians, slope distance m).
  void SetMeasurement(double horizontal, double zenith, double distance);
  // "C12" answers queued ahead of the measured one ("" for the measured one); once the queue is
  // empty every "C12" gets the measured reply.
  void QueueDistanceReplies(std::deque<std::string> replies);
  void SetPrismMillimetres(int mm) { m_prismMm.store(mm); }
  // The fan-beam adjustment "C4H0" reports, in arc seconds ("C4F0" reports fixed versions).
  void SetFanBeamSeconds(int seconds) { m_fanBeamSeconds.store(seconds); }
  // The station "C90"/"C93"/"C94" report, in metres (or feet with 'f').
  void SetStation(double north, double east, double elevation, double height, char unit = 'm');
  // A "C31" reply of another length first, `times` times.
  void SetShortAngleReplies(int times) { m_shortAngles.store(times); }
  // The mode "C50" reports regardless of the last "T3x" (0: the base peer's own).
  void SetReportedMode(char mode) { m_mode.store(mode); }

  // The fixed-width texts, for reader tests and fuzz seeds.
  std::string DistanceReply(bool measuring) const;
  std::string AngleReply() const;
  std::string StationReply(int width) const;
  std::string HeightReply() const;
  std::string TrackingLine(char trackingStatus = '1', char status = '0', bool distance = true,
                           int differenceSeconds = 12) const;
  static std::string Dms(double radians, int width);

  // Sends one tracking line.
  void SendTrackingLine(char trackingStatus = '1', char status = '0', bool distance = true);

private:
  std::optional<std::string> Answer(const std::string& command);

  TotalStationPeer& m_peer;
  mutable std::mutex m_lock;
  double m_h = 0.5, m_v = 1.5, m_d = 25.0;
  double m_n = 1000.0, m_e = 2000.0, m_z = 100.0, m_height = 1.25;
  char m_unit = 'm';
  std::deque<std::string> m_distanceReplies;
  std::atomic<int> m_prismMm{0};
  std::atomic<int> m_shortAngles{0};
  std::atomic<char> m_mode{0};
  std::atomic<int> m_fanBeamSeconds{360};
};
