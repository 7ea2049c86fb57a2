// The registry of the site's cameras: one record per camera of the site server's list, by the
// camera's key, made and destroyed only here. The records share the login and the request
// limits the manager holds.
#pragma once

#include "velmora/cameras/CameraConnection.h"

#include <map>
#include <memory>

namespace velmora::cameras {

class CameraManager {
public:
  CameraManager();
  // Destroys what Clear did not (an owner that extends the manager clears first).
  virtual ~CameraManager();
  CameraManager(const CameraManager&) = delete;
  CameraManager& operator=(const CameraManager&) = delete;

  virtual bool IsEmpty() const;
  // Destroys every record.
  virtual void Clear();
  // A known key: true, with its name, address and port replaced, when the client id is the
  // record's; false and nothing changed for another client. A new key: a record in mode 0 with
  // zoom 0 when the name is not empty and the address not 0 (true), else nothing (false).
  virtual bool AddOrUpdateCamera(std::uint32_t key, std::uint32_t clientId, const CString& name,
                                 std::uint32_t address, int port);
  // Destroys the key's record; an unknown key does nothing.
  virtual void RemoveCamera(std::uint32_t key);
  virtual CameraConnection* FindCamera(std::uint32_t key) const;

  // The records in key order.
  const std::map<std::uint32_t, std::unique_ptr<CameraConnection>>& Cameras() const { return m_cameras; }

  // The camera login of every request from now on (records made before take it too).
  void SetLogin(const CameraLogin& login);
  const CameraLogin& Login() const { return m_login; }
  // The time-outs and byte cap of the records made from now on.
  void SetLimits(const platform::net::InternetLimits& limits) { m_limits = limits; }
  const platform::net::InternetLimits& Limits() const { return m_limits; }

  // What a camera's requests may take: connecting, a whole request, a reply's bytes.
  static platform::net::InternetLimits DefaultLimits();

private:
  std::map<std::uint32_t, std::unique_ptr<CameraConnection>> m_cameras;
  CameraLogin m_login;
  platform::net::InternetLimits m_limits;
};

} // namespace velmora::cameras
