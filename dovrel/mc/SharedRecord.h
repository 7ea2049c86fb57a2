// A value record that one thread stores and others read whole: the runtime's port-data thread
// stores each decoded record, the UI and the connect thread read copies. Every read takes a copy
// under the record's lock, so a reader never sees half of one record and half of the next.
#pragma once

#include <mutex>

namespace mc {

template <class Data> class CSharedRecord {
public:
  Data Copy() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_value;
  }
  void Store(const Data& value)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_value = value;
  }

private:
  mutable std::mutex m_lock;
  Data m_value;
};

} // namespace mc
