// The receiver's picture of the sky and of its Bluetooth partners: the tracked satellites with
// their angles and use in the solution, the GPS almanac, the event marker, and the devices,
// services and link events of a long-range Bluetooth search. The handlers run on the read
// thread and keep their values under the data lock; the accessors copy them out.
#include "dovrel/gnss/GPS.h"

#include "dovrel/gnss/JSkyMessages.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"

#include <cstring>

namespace {

int SystemIndex(JSatelliteSystem system)
{
  return system == JSatelliteSystem::None ? -1 : static_cast<int>(system);
}

} // namespace

bool CGPS::HandleSkyMessage(const JGPSMessage& m)
{
  const bool connected = Connected();
  JSatelliteBytes bytes;
  switch (m.Type) {
  case JGPS_SatelliteIndices: {
    if (!connected || !GetJGPSSatelliteBytes(m, bytes))
      return false;
    std::vector<gps_SatelliteData> satellites;
    int counts[6] = {0, 0, 0, 0, 0, 0};
    if (m.Length < JGPS_MaxBodyLength) {
      satellites.resize(bytes.Count);
      for (std::size_t i = 0; i < bytes.Count; ++i) {
        satellites[i].number = bytes.Bytes[i];
        const int system = SystemIndex(JGPSSatelliteSystem(bytes.Bytes[i]));
        if (system >= 0)
          ++counts[system];
      }
    }
    {
      std::lock_guard lock(m_csPosition);
      std::memcpy(m_trackCounts, counts, sizeof counts);
    }
    StoreSatelliteCount(static_cast<int>(satellites.size()));
    StoreSatellites(std::move(satellites));
    return true;
  }
  case JGPS_SatelliteElevations:
  case JGPS_SatelliteAzimuths: {
    if (!connected || !GetJGPSSatelliteBytes(m, bytes))
      return false;
    std::lock_guard lock(m_csPosition);
    if (m_satellites.empty() || bytes.Count != m_satellites.size())
      return false;
    const bool elevation = m.Type == JGPS_SatelliteElevations;
    for (std::size_t i = 0; i < bytes.Count; ++i) {
      if (elevation)
        m_satellites[i].elevation = JGPSElevation(bytes.Bytes[i]);
      else
        m_satellites[i].azimuth = JGPSAzimuth(bytes.Bytes[i]);
    }
    return true;
  }
  case JGPS_SatelliteStatus: {
    if (!connected || !GetJGPSSatelliteBytes(m, bytes))
      return false;
    {
      std::lock_guard lock(m_csPosition);
      if (m_satellites.empty() || bytes.Count != m_satellites.size() + 1)
        return false;
      const std::uint8_t solution = bytes.Bytes[m_satellites.size()];
      for (std::size_t i = 0; i < m_satellites.size(); ++i)
        m_satellites[i].used = JGPSSatelliteUsed(solution, bytes.Bytes[i]);
    }
    if (Connected())
      NotifyAll(PSM_SATELLITES_UPDATED, 0, 0);
    return true;
  }
  case JGPS_GPSAlmanac: {
    gps_AlmanacData almanac;
    if (!DecodeJGPSAlmanac(m, almanac))
      return false;
    if (almanac.satellite >= 1 && almanac.satellite <= 37) {
      std::lock_guard lock(m_csPosition);
      m_almanac[almanac.satellite] = almanac;
    }
    NotifyAll(PSM_SATELLITE_PLANNING, 0, 0);
    return true;
  }
  case JGPS_GLONASSAlmanac: // the ephemeris: checked, not used
    return m.ChecksumGood;
  case JGPS_XA: {
    if (!connected || !m.ChecksumGood || m.Length < 10)
      return false;
    if (m.Body[8] == 0) {
      std::lock_guard lock(m_csPosition);
      std::memcpy(&m_eventMarker[0], m.Body, 4);
      std::memcpy(&m_eventMarker[1], m.Body + 4, 4);
    }
    return true;
  }
  default:
    return false;
  }
}

int CGPS::TrackNumberOfGPSSVs() { return Locked(m_trackCounts[0]); }
int CGPS::TrackNumberOfGLOSVs() { return Locked(m_trackCounts[1]); }
int CGPS::TrackNumberOfGalileoSVs() { return Locked(m_trackCounts[2]); }
int CGPS::TrackNumberOfSBASSVs() { return Locked(m_trackCounts[3]); }
int CGPS::TrackNumberOfQZSSSVs() { return Locked(m_trackCounts[4]); }
int CGPS::TrackNumberOfBeidouSVs() { return Locked(m_trackCounts[5]); }

bool CGPS::Almanac(gps_Almanac& out)
{
  out = Locked(m_almanac);
  return true;
}

void CGPS::SetAlmanac()
{
  CSiteParameters* site = CSiteParameters::Instance();
  if (!site || !site->m_pProject)
    return;
  gps_Almanac almanac;
  Almanac(almanac);
  site->m_pProject->SetAlmanac(almanac);
}

void CGPS::GetEventMarker(std::uint32_t& first, std::uint32_t& second) const
{
  std::lock_guard lock(m_csPosition);
  first = m_eventMarker[0];
  second = m_eventMarker[1];
}

void CGPS::ClearEventMarker()
{
  std::lock_guard lock(m_csPosition);
  m_eventMarker[0] = m_eventMarker[1] = 0;
}

bool CGPS::HandleDiscoveryMessage(const JGPSMessage& m)
{
  if (!Connected() || !m.ChecksumGood)
    return false;
  switch (m.Type) {
  case JGPS_BD: {
    gps_BTServiceDiscovery found;
    if (!DecodeJGPSDeviceFound(m, found))
      return false;
    {
      std::lock_guard lock(m_csPosition);
      bool known = false;
      for (gps_BTServiceDiscovery& entry : m_discovery) {
        if (entry.Address != found.Address)
          continue;
        entry.DeviceClass = found.DeviceClass;
        entry.Name = found.Name;
        entry.Status[0] = found.Status[0];
        entry.Status[1] = found.Status[1];
        known = true;
        break;
      }
      if (!known)
        m_discovery.push_back(found);
    }
    if (Connected())
      BTTervascDiscoveryMessage(false);
    return true;
  }
  case JGPS_SD: {
    bool ended = false;
    gps_BTServiceDiscovery found;
    if (!DecodeJGPSServiceFound(m, ended, found))
      return false;
    if (ended) {
      BTTervascDiscoveryMessage(true);
      return false; // the end of a search does not refresh the link state
    }
    {
      std::lock_guard lock(m_csPosition);
      m_discovery.push_back(found);
    }
    if (Connected())
      BTTervascDiscoveryMessage(false);
    return true;
  }
  case JGPS_BE: {
    int event = 0;
    std::string address;
    if (!DecodeJGPSLinkEvent(m, event, address))
      return false;
    {
      std::lock_guard lock(m_csPosition);
      if (event == 1)
        m_strBTConnectedAddress = address;
      else if (event == 2)
        m_strBTConnectedAddress.clear();
    }
    if (Connected())
      BTTervascDiscoveryMessage(false);
    return true;
  }
  case JGPS_Bs:
    return true;
  default:
    return false;
  }
}

void CGPS::BTTervascDiscoveryMessage(bool ended)
{
  if (ended)
    NotifyAll(PSM_BT_DISCOVERY_ENDED, 0, 0);
}

bool CGPS::GetBTDiscoveryResult(std::vector<gps_BTServiceDiscovery>& out)
{
  out.clear();
  std::lock_guard lock(m_csPosition);
  out.insert(out.end(), m_discovery.begin(), m_discovery.end());
  return true;
}

std::string CGPS::BTConnectedAddress() const
{
  return Locked(m_strBTConnectedAddress);
}
