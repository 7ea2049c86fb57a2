// Handle maps of the framework: which C++ object stands for a window, DC or GDI handle.
//
// The permanent map (process-wide) holds the objects that own their handles; the temporary
// map (one per thread) holds wrappers made by FromHandle for handles no object owns. A
// temporary wrapper is released with DeleteTemp, which detaches it first so the handle
// itself is left alone.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform::mfc {

template <class Object> class HandleMap {
public:
  using Detacher = void (*)(Object*);

  explicit HandleMap(Detacher detach) : m_detach(detach) {}

  Object* LookupPermanent(void* handle) const
  {
    std::lock_guard lock(m_mutex);
    auto it = m_permanent.find(handle);
    return it == m_permanent.end() ? nullptr : it->second;
  }
  bool SetPermanent(void* handle, Object* object)
  {
    std::lock_guard lock(m_mutex);
    return m_permanent.emplace(handle, object).second;
  }
  void RemovePermanent(void* handle, const Object* object)
  {
    std::lock_guard lock(m_mutex);
    auto it = m_permanent.find(handle);
    if (it != m_permanent.end() && it->second == object)
      m_permanent.erase(it);
  }
  // The calling thread's wrapper for `handle`, made by `make` when there is none yet.
  template <class Make> Object* Temporary(void* handle, Make make)
  {
    auto& temps = Temps();
    auto it = temps.find(handle);
    if (it != temps.end())
      return it->second.get();
    Object* object = make();
    temps.emplace(handle, TempPtr(object, Deleter{m_detach}));
    return object;
  }
  bool IsTemporary(void* handle, const Object* object)
  {
    auto& temps = Temps();
    auto it = temps.find(handle);
    return it != temps.end() && it->second.get() == object;
  }
  void DeleteTemp() { Temps().clear(); }

private:
  struct Deleter {
    Detacher detach;
    void operator()(Object* o) const
    {
      detach(o);
      delete o;
    }
  };
  using TempPtr = std::unique_ptr<Object, Deleter>;
  std::unordered_map<void*, TempPtr>& Temps()
  {
    thread_local std::unordered_map<void*, TempPtr> temps;
    return temps;
  }

  mutable std::mutex m_mutex;
  std::unordered_map<void*, Object*> m_permanent;
  Detacher m_detach;
};

} // namespace platform::mfc
