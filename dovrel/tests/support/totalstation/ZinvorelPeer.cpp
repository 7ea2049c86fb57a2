/*
 * Answers instrument commands with fixed-width texts built from settable values, hooked into a
 * base peer for as long as the object lives. A command reaches Answer, which picks a reply builder
 * or returns nullopt. Values can be set while replies are being built, so the measurement, station
 * and queue share one mutex and the single settings are atomics. The builders take that mutex
 * themselves, so it must not be held when calling them.
 */
#include "dovrel/tests/support/totalstation/ZinvorelPeer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Text beyond 127 characters is cut off, so this suits short fields only.
std::string Printf(const char* format, auto... values)
{
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

} // namespace

ZinvorelPeer::ZinvorelPeer(TotalStationPeer& peer) : m_peer(peer)
{
  // The hook captures this, so the destructor has to take it out again, and the base peer must
  // outlive this object.
  m_peer.SetExtraAnswers([this](const std::string& command) { return Answer(command); });
}

ZinvorelPeer::~ZinvorelPeer()
{
  m_peer.SetExtraAnswers(nullptr);
}

void ZinvorelPeer::SetMeasurement(double horizontal, double zenith, double distance)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_h = horizontal;
  m_v = zenith;
  m_d = distance;
}

void ZinvorelPeer::QueueDistanceReplies(std::deque<std::string> replies)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_distanceReplies = std::move(replies);
}

void ZinvorelPeer::SetStation(double north, double east, double elevation, double height, char unit)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_n = north;
  m_e = east;
  m_z = elevation;
  m_height = height;
  m_unit = unit;
}

std::string ZinvorelPeer::Dms(double radians, int width)
{
  double deg = radians * 180.0 / kPi;
  const bool negative = deg < 0.0;
  deg = std::fabs(deg);
  // Rounding once, on whole seconds, lets a carry reach minutes and degrees, so no field shows 60.
  // For 0.5 rad the total is 103132, which splits into 28, 38 and 52; width 8 gives "00283852".
  long long total = std::llround(deg * 3600.0);
  const long long d = total / 3600, m = (total / 60) % 60, s = total % 60;
  const long long v = d * 10000 + m * 100 + s;
  // The minus sign uses up one column, so a negative angle keeps the same total width.
  return Printf(negative ? "-%0*lld" : "%0*lld", negative ? width - 1 : width, v);
}

std::string ZinvorelPeer::DistanceReply(bool measuring) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  const std::string distance = measuring ? std::string(10, '*') : Printf("%010lld", std::llround(m_d * 10000.0));
  // Q, distance (10), unit, vertical (8), horizontal (9), angle unit, status, four more.
  return "Q" + distance + "m" + Dms(m_v, 7) + "0" + Dms(m_h, 8) + "0" + "d" + "0" + "0000";
}

std::string ZinvorelPeer::AngleReply() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return "Q" + Dms(m_v, 7) + "0" + Dms(m_h, 8) + "0" + "000000" + "d" + "0000";
}

std::string ZinvorelPeer::StationReply(int width) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  // The width counts the sign: 1000.0 at width 11 gives "+0010000000".
  auto field = [&](double v) { return Printf("%+0*lld", width, std::llround(v * 10000.0)); };
  return "Q" + field(m_n) + field(m_e) + field(m_z) + std::string(1, m_unit);
}

std::string ZinvorelPeer::HeightReply() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return "Q" + Printf("%+08lld", std::llround(m_height * 10000.0)) + "+0000000" + std::string(1, m_unit);
}

std::string ZinvorelPeer::TrackingLine(char trackingStatus, char status, bool distance, int differenceSeconds) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  // Hundredths here, against ten-thousandths in DistanceReply: 25.0 becomes "002500".
  const std::string d = distance ? Printf("%06lld", std::llround(m_d * 100.0)) : std::string(6, '*');
  // The line gives the angle above the horizon.
  return "Q" + d + Dms(kPi / 2.0 - m_v, 7) + Dms(m_h, 7) + Printf("%+05d", differenceSeconds) + status +
         trackingStatus + "00";
}

void ZinvorelPeer::SendTrackingLine(char trackingStatus, char status, bool distance)
{
  m_peer.SendMessage(TrackingLine(trackingStatus, status, distance));
}

std::optional<std::string> ZinvorelPeer::Answer(const std::string& command)
{
  if (command == "C12") {
    {
      // The inner block releases the lock before DistanceReply takes the same non-recursive mutex;
      // holding it would deadlock. An empty entry is used up and yields the measured reply.
      std::lock_guard<std::mutex> hold(m_lock);
      if (!m_distanceReplies.empty()) {
        std::string next = m_distanceReplies.front();
        m_distanceReplies.pop_front();
        if (!next.empty())
          return next;
      }
    }
    return DistanceReply(false);
  }
  if (command == "C31") {
    if (m_shortAngles.load() > 0) {
      m_shortAngles.fetch_sub(1);
      // One character less than the 29 of a normal angle reply.
      return AngleReply().substr(0, 28);
    }
    return AngleReply();
  }
  if (command == "ZP2") {
    const int mm = m_prismMm.load();
    return Printf("Q%c%02d", mm < 0 ? '-' : '+', std::abs(mm) % 100);
  }
  if (command == "C50" && m_mode.load() != 0)
    return std::string("Q") + m_mode.load() + "00";
  if (command == "C90")
    return StationReply(11);
  if (command == "C4H0")
    return Printf("Q%+07d", m_fanBeamSeconds.load());
  if (command == "C4F0")
    return std::string("Q1.23 2.05 0.97");
  if (command == "C93")
    return StationReply(13);
  if (command == "C94")
    return HeightReply();
  return std::nullopt;
}
