#include "tessam/GeoSurfaceImpl.h"

CGeoSurfaceImpl::CGeoSurfaceImpl(const CGeoSurfaceImpl& other)
    : m_filePath(other.m_filePath), m_name(other.m_name), m_description(other.m_description)
{
}

CGeoSurfaceImpl& CGeoSurfaceImpl::operator=(const CGeoSurfaceImpl& other)
{
  if (this != &other) {
    m_filePath = other.m_filePath;
    m_name = other.m_name;
    m_description = other.m_description;
  }
  return *this;
}
