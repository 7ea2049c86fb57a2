// The table of GDI objects behind HGDIOBJ handles (internal to the layer).
//
// A handle is the address of its object; the table knows which addresses are live, so a
// stale or foreign handle is refused. Objects selected into a device context count their
// selections: deleting such an object is deferred until the last device context lets it go
// (DeleteObject still answers TRUE), and stock objects ignore deletion.
#pragma once

#include "platform/gui/GdiTypes.h"

#include <atomic>
#include <memory>

namespace platform::gui::detail {

class GdiObject {
public:
  explicit GdiObject(DWORD objectType) : type(objectType) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  DWORD type;
  bool stock = false;
  // Selections may come from a render thread and the UI thread at once (stock objects).
  std::atomic<int> selections{0};
  std::atomic<bool> deletePending{false};
};

// Puts an object in the table; the table owns it from now on.
HGDIOBJ RegisterObject(std::unique_ptr<GdiObject> object);
// The live object behind a handle, or null.
GdiObject* LookupObject(HGDIOBJ handle);
// Deletes the object now (used by DeleteObject/DeleteDC once nothing holds it).
void DestroyObject(HGDIOBJ handle);

template <class T> T* LookupAs(HGDIOBJ handle)
{
  return dynamic_cast<T*>(LookupObject(handle));
}

// Selection bookkeeping: a DC calls these when it takes or gives back an object.
void AddSelection(HGDIOBJ handle);
void DropSelection(HGDIOBJ handle);

} // namespace platform::gui::detail
