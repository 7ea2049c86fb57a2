// CSiteSurfaceIterators: the site's per-surface iterator table. It holds one surface iterator for
// each surface of the site's project (of every surface type), in the project's surface order, so
// that the surface index the project gives (`CurrentSurfaceIndex`) picks the iterator of that
// surface; the site parameters point at it while it is installed. The machines keep the entry of
// the current surface a copy of their primary sensor's design iterator (elevation offset
// included), and the elevation survey moves every entry's offset.
//
// The program installs the table once a project is loaded and installs it again (or withdraws it)
// whenever the project's surface list changes: the site parameters hold only the table's first
// entry, and its readers take its length from the project. Installing and withdrawing belong to
// the user-interface thread, between the machines' PreloadProject and PostloadProject.
#pragma once

#include "tessam/GeoSurfaceIterator.h"

#include <cstddef>
#include <vector>

class CSiteParameters;

class CSiteSurfaceIterators {
public:
  CSiteSurfaceIterators() = default;
  // Withdraws the table from the site that still points at it.
  ~CSiteSurfaceIterators();
  CSiteSurfaceIterators(const CSiteSurfaceIterators&) = delete;
  CSiteSurfaceIterators& operator=(const CSiteSurfaceIterators&) = delete;

  // Builds the table from the site's project and points the site at it. False, with the site
  // holding no table, when the site has no project or the project no surface.
  bool Install(CSiteParameters& site);
  // Takes the table back: the site it was installed in holds none afterwards (unless another
  // table has been installed there since).
  void Withdraw();

  bool Installed() const { return m_site != nullptr; }
  std::size_t Size() const { return m_iterators.size(); }
  CGeoSurfaceIterator& operator[](std::size_t index) { return m_iterators[index]; }

private:
  CSiteParameters* m_site = nullptr;
  std::vector<CGeoSurfaceIterator> m_iterators;
};
