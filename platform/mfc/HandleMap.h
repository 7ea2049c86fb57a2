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
#include <type_traits>
#include <unordered_map>
#include <vector>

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
  // The calling thread's wrapper for `handle` of the class that `make` creates, made by `make`
  // when there is none of that class yet. A handle may have wrappers of several classes (a
  // plain window and the header control it is), each a real object of its class.
  template <class Make> auto Temporary(void* handle, Make make) -> decltype(make())
  {
    using Wrapper = std::remove_pointer_t<decltype(make())>;
    return static_cast<Wrapper*>(
        Temporary(handle, make, [](Object* o) { return dynamic_cast<Wrapper*>(o) != nullptr; }));
  }
  // The same with the class told by `accepts` (whether a wrapper is of the class `make` creates).
  template <class Make, class Accepts> Object* Temporary(void* handle, Make make, Accepts accepts)
  {
    auto& wrappers = Temps()[handle]; // in the order they were made, so each answer stays the same
    for (const TempPtr& wrapper : wrappers)
      if (accepts(wrapper.get()))
        return wrapper.get();
    Object* object = make();
    wrappers.emplace_back(object, Deleter{m_detach});
    return object;
  }
  bool IsTemporary(void* handle, const Object* object)
  {
    auto& temps = Temps();
    auto it = temps.find(handle);
    if (it != temps.end())
      for (const TempPtr& wrapper : it->second)
        if (wrapper.get() == object)
          return true;
    return false;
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
  std::unordered_map<void*, std::vector<TempPtr>>& Temps()
  {
    thread_local std::unordered_map<void*, std::vector<TempPtr>> temps;
    return temps;
  }

  mutable std::mutex m_mutex;
  std::unordered_map<void*, Object*> m_permanent;
  Detacher m_detach;
};

} // namespace platform::mfc
