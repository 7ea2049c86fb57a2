// The entry of one design surface in a project: the surface handle (name, surface object, display
// colours, visible state) with the surface's layer, visibility flags, creation time and id. The
// entry owns its surface: destroying an entry that still holds one destroys it.
#pragma once

#include "tessam/GeoSurface.h"

#include <cstdint>

class CQJ3File;

class CQJ3Surface : public CGeoSurface {
public:
  CQJ3Surface(const CQJ3File* project, CGeoSurfaceImpl* surface, geosurf_SurfaceType kind)
      : CGeoSurface(surface, kind), m_project(project)
  {
  }
  CQJ3Surface(const CQJ3Surface&) = delete;
  CQJ3Surface& operator=(const CQJ3Surface&) = delete;

  std::uint16_t Layer() const { return m_layer; }
  void SetLayer(std::uint16_t layer) { m_layer = layer; }
  std::uint16_t Flags() const { return m_flags; }
  void SetFlags(std::uint16_t flags) { m_flags = flags; }
  std::uint64_t CreationTime() const { return m_creationTime; }
  void SetCreationTime(std::uint64_t time) { m_creationTime = time; }
  std::uint16_t Id() const { return m_id; }
  void SetId(std::uint16_t id) { m_id = id; }
  const CQJ3File* Project() const { return m_project; }
  // Flag 0x0100, or flag 0x0400 with a layer whose visible bit is set.
  bool isSurfaceVisible() const;

private:
  std::uint16_t m_layer = 0xFFFF;
  std::uint16_t m_flags = 0x0100;
  std::uint64_t m_creationTime = 0;
  std::uint16_t m_id = 0;
  const CQJ3File* m_project = nullptr;
};
