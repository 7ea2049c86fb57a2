// Progress of long operations: IProgressStatus, through which operations of other libraries
// report how far they are and ask whether the user cancelled; VU21ProgressCtrl, the control
// set's progress bar, which a dialog hands to such an operation; and VU21WaitCursor, the
// hourglass for the life of an operation, which on a rugged tablet (where no cursor is seen)
// also shows a "Please wait..." button on the dialog.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/WaitCursor.h"

class IProgressStatus {
public:
  virtual ~IProgressStatus() = default;
  virtual void SetProgressRange(unsigned int lower, unsigned int upper) = 0;
  virtual void SetProgress(unsigned int position) = 0;
  virtual void SetStep(unsigned int step) = 0;
  virtual void StepIt() = 0;
  virtual bool IsOperationCancelled() const = 0;
};

// Every call sends its message to the bar, so it comes from the bar's own thread.
class VU21ProgressCtrl : public CProgressCtrl, public IProgressStatus {
  DECLARE_DYNAMIC(VU21ProgressCtrl)
public:
  VU21ProgressCtrl();
  ~VU21ProgressCtrl() override;

  void SetProgressRange(unsigned int lower, unsigned int upper) override;
  void SetProgress(unsigned int position) override;
  void SetStep(unsigned int step) override;
  void StepIt() override;
  // The bar has no cancel button: never.
  bool IsOperationCancelled() const override { return false; }

protected:
  DECLARE_MESSAGE_MAP()
};

class VU21WaitCursor : public CWaitCursor {
public:
  VU21WaitCursor() : VU21WaitCursor(nullptr, 0) {}
  // On a rugged tablet (device model 21), with a dialog and a control id, a "Please wait..."
  // button stands in the place of that control (which is hidden) while the object lives.
  VU21WaitCursor(CWnd* dialog, unsigned int id);
  ~VU21WaitCursor() override;
  // Copies share the button (as the pointers are copied); the last one to go must be the one
  // that deletes it, so copies are meant for passing the object on, not for keeping two.
  VU21WaitCursor(const VU21WaitCursor&) = default;
  VU21WaitCursor& operator=(const VU21WaitCursor&) = default;

  CWnd* MessageButton() const { return m_button; }

private:
  CWnd* m_button = nullptr;
  CWnd* m_dialog = nullptr;
};
