#include "platform/mfc/WaitCursor.h"

namespace {

// The wait cursor state is kept per thread by the command target; any object serves to reach it.
CCmdTarget& CursorOwner()
{
  static thread_local CCmdTarget owner;
  return owner;
}

} // namespace

CWaitCursor::CWaitCursor()
{
  CursorOwner().BeginWaitCursor();
}

CWaitCursor::CWaitCursor(const CWaitCursor&)
{
  CursorOwner().BeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
  CursorOwner().EndWaitCursor();
}

void CWaitCursor::Restore()
{
  CursorOwner().RestoreWaitCursor();
}
