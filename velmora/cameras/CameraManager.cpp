/*
 * Owns the camera records in a map by key, so erasing an entry destroys its record and ends any
 * pointer FindCamera gave out for it. The manager's login and limits are copied into each new
 * record; a later login is also passed on to the existing records, while later limits are not.
 */
#include "velmora/cameras/CameraManager.h"

namespace velmora::cameras {

platform::net::InternetLimits CameraManager::DefaultLimits()
{
  platform::net::InternetLimits limits;
  limits.connectTimeoutMs = 10000;
  limits.requestTimeoutMs = 30000;
  // A camera's longest reply (every parameter of a group, every preset) is a few kilobytes.
  limits.maxBodyBytes = 256 * 1024;
  return limits;
}

CameraManager::CameraManager() : m_login(DefaultCameraLogin()), m_limits(DefaultLimits()) {}

CameraManager::~CameraManager()
{
  // Clears the map directly: a virtual Clear called from here would not reach an override in a
  // derived class.
  m_cameras.clear();
}

bool CameraManager::IsEmpty() const
{
  return m_cameras.empty();
}

void CameraManager::Clear()
{
  m_cameras.clear();
}

bool CameraManager::AddOrUpdateCamera(std::uint32_t key, std::uint32_t clientId, const CString& name,
                                      std::uint32_t address, int port)
{
  const auto known = m_cameras.find(key);
  if (known != m_cameras.end()) {
    if (known->second->ClientId() != clientId)
      return false;
    known->second->SetAddress(name, address, port);
    return true;
  }
  if (name.IsEmpty() || address == 0)
    return false;
  // The record's constructor is private and open to this class as a friend, which std::make_unique
  // is not, hence the plain new.
  m_cameras.emplace(key, std::unique_ptr<CameraConnection>(
                             new CameraConnection(key, clientId, name, address, port, m_login, m_limits)));
  return true;
}

void CameraManager::RemoveCamera(std::uint32_t key)
{
  m_cameras.erase(key);
}

CameraConnection* CameraManager::FindCamera(std::uint32_t key) const
{
  const auto at = m_cameras.find(key);
  return at == m_cameras.end() ? nullptr : at->second.get();
}

void CameraManager::SetLogin(const CameraLogin& login)
{
  m_login = login;
  for (auto& [key, camera] : m_cameras)
    camera->SetLogin(login);
}

} // namespace velmora::cameras
