// CWaitCursor: the hourglass for the life of a scoped object (a long operation on the UI thread).
// Nested wait cursors count: the cursor that was up before the outermost one comes back when the
// outermost one goes.
#pragma once

#include "platform/mfc/CmdTarget.h"

class CWaitCursor {
public:
  CWaitCursor();
  virtual ~CWaitCursor();
  // A copy is one more wait cursor, ended by its own destructor.
  CWaitCursor(const CWaitCursor&);
  CWaitCursor& operator=(const CWaitCursor&) { return *this; }
  // Puts the hourglass back after something (a message box) changed the cursor.
  void Restore();
};
