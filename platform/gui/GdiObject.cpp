#include "platform/gui/GdiObject.h"

#include <mutex>
#include <unordered_map>

namespace platform::gui::detail {
namespace {

// The process-wide object table.
class ObjectTable {
public:
  static ObjectTable& Instance()
  {
    static ObjectTable table;
    return table;
  }

  HGDIOBJ Add(std::unique_ptr<GdiObject> object)
  {
    std::lock_guard lock(mutex_);
    HGDIOBJ handle = object.get();
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  GdiObject* Find(HGDIOBJ handle)
  {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.get();
  }

  std::unique_ptr<GdiObject> Remove(HGDIOBJ handle)
  {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(handle);
    if (it == objects_.end())
      return nullptr;
    auto object = std::move(it->second);
    objects_.erase(it);
    return object;
  }

  ~ObjectTable()
  {
    // Objects still alive at exit go first, while the table can still answer look-ups
    // (a DC gives back its objects as it dies).
    std::unordered_map<HGDIOBJ, std::unique_ptr<GdiObject>> doomed;
    {
      std::lock_guard lock(mutex_);
      doomed.swap(objects_);
    }
    doomed.clear();
  }

private:
  std::mutex mutex_;
  std::unordered_map<HGDIOBJ, std::unique_ptr<GdiObject>> objects_;
};

} // namespace

HGDIOBJ RegisterObject(std::unique_ptr<GdiObject> object)
{
  return object ? ObjectTable::Instance().Add(std::move(object)) : nullptr;
}

GdiObject* LookupObject(HGDIOBJ handle)
{
  return handle ? ObjectTable::Instance().Find(handle) : nullptr;
}

void DestroyObject(HGDIOBJ handle)
{
  // Destroyed outside the table lock: a DC's destructor gives back its objects.
  auto object = ObjectTable::Instance().Remove(handle);
  object.reset();
}

void AddSelection(HGDIOBJ handle)
{
  if (GdiObject* object = LookupObject(handle))
    ++object->selections;
}

void DropSelection(HGDIOBJ handle)
{
  GdiObject* object = LookupObject(handle);
  if (!object)
    return;
  int left = object->selections > 0 ? --object->selections : 0;
  if (left == 0 && object->deletePending && !object->stock)
    DestroyObject(handle);
}

} // namespace platform::gui::detail
