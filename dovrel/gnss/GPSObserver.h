// CGPSObserver: what a receiver reports while it opens its link, beside its connecting dialog.
// A caller (a set-up screen, a test) sets one with CGPS::SetObserver; the receiver calls it under
// its observer lock, in step with the same report to the connecting dialog, so an observer can
// be swapped while the connect thread reports.
#pragma once

#include "platform/base/WinTypes.h"

class CGPSObserver {
public:
  // Called by SetObserver on the observer it stores.
  virtual void OnObserverAttached() {}
  // 0 when opening starts, -1 for each further step (each command sent).
  virtual void OnCommsProgress(int progress) = 0;
  // The receiver is connected and configured.
  virtual void OnCommsOpened() = 0;
  // One attempt to open the link ended.
  virtual void OnOpenAttemptFinished() = 0;
  // The link layer reports that the user cancelled.
  virtual void OnCommsCancelled() = 0;
  // Opening failed, or the receiver does not answer: a string-table id and an error code.
  virtual void OnCommsError(UINT stringId, DWORD error) = 0;
  // Configuration entered a stage: 0 the slope system, 2 the radio link.
  virtual void OnConfigurationStage(int) {}
  // Kept for observers that want to hear of the link closing and of positions; the receiver does
  // not call them.
  virtual void OnCommsClosed() {}
  virtual void OnPositionReported(bool) {}

protected:
  virtual ~CGPSObserver() = default;
};
