// Abstract base of every design surface (plane, TIN, cut/fill TIN, grid, road): the file path, the
// name, the description and the surface's lock. The lock is re-entrant for its owning thread, so
// locked operations may call one another.
#pragma once

#include "platform/base/String.h"

#include <mutex>

class CGeo7PTrans;

// Values of GetSurfaceType.
enum geosurf_SurfaceType {
  geosurf_TIN = 0,
  geosurf_Plane = 1,
  geosurf_Road = 2,
  geosurf_CutFillTIN = 3,
  geosurf_Grid = 4,
  geosurf_None = 5,
};

class CGeoSurfaceImpl {
public:
  CGeoSurfaceImpl() = default;
  // A copy has a lock of its own; assignment copies the texts and the target keeps its lock.
  CGeoSurfaceImpl(const CGeoSurfaceImpl& other);
  CGeoSurfaceImpl& operator=(const CGeoSurfaceImpl& other);
  virtual ~CGeoSurfaceImpl() = default;

  virtual int GetSurfaceType() { return geosurf_None; }
  virtual CString GetFileExtension() = 0;
  virtual CString FilePath() { return m_filePath; }
  virtual void ResetFilePath() { m_filePath.Empty(); }
  virtual void SetFilePath(const CString& path) { m_filePath = path; }
  virtual CString Name() { return m_name; }
  // The name as the surface keeps it, valid while the surface lives and its name is not set again
  // (for callers that hand out a pointer into it).
  const CString& StoredName() const { return m_name; }
  virtual void SetName(const CString& name) { m_name = name; }
  virtual void ResetName() { m_name.Empty(); }
  virtual CString Description() { return m_description; }
  virtual void SetDescription(const CString& description) { m_description = description; }
  virtual void ResetDescription() { m_description.Empty(); }
  virtual void Reset() = 0;
  virtual void GridTransform(CGeo7PTrans& transformation) = 0;
  virtual bool IsAUsefulSurface() = 0;

  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }

  // Holds a surface's lock for the lifetime of the object.
  class AutoLock {
  public:
    explicit AutoLock(CGeoSurfaceImpl& surface) : m_surface(surface) { m_surface.Lock(); }
    ~AutoLock() { m_surface.Unlock(); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

  private:
    CGeoSurfaceImpl& m_surface;
  };

  // Holds the locks of two surfaces (either may be null, both may be one) for the lifetime of
  // the object, taken so that it cannot deadlock against a thread taking the same two the other
  // way round (a = b while b = a).
  class PairLock {
  public:
    PairLock(CGeoSurfaceImpl* first, CGeoSurfaceImpl* second)
    {
      if (second == first)
        second = nullptr;
      if (first)
        m_first = std::unique_lock(first->m_lock, std::defer_lock);
      if (second)
        m_second = std::unique_lock(second->m_lock, std::defer_lock);
      if (first && second)
        std::lock(m_first, m_second);
      else if (first)
        m_first.lock();
      else if (second)
        m_second.lock();
    }
    PairLock(CGeoSurfaceImpl& first, CGeoSurfaceImpl& second) : PairLock(&first, &second) {}

  private:
    std::unique_lock<std::recursive_mutex> m_first;
    std::unique_lock<std::recursive_mutex> m_second;
  };

protected:
  CString m_filePath;
  CString m_name;
  CString m_description;

private:
  std::recursive_mutex m_lock;
};
