// CBackgroundImport: the state of a project document's background import and the way its
// reports reach the user-interface thread.
//
// A reader of an outside format runs on its own worker thread and fills a separate, empty
// project (the import file). It reports through a callback (OnImportMessage, on the reader's
// thread): every message code is recorded under the lock, progress (label, range, position) is
// queued for the status-bar progress bar, and the end of the import (completed, stopped, failed)
// posts the end command ID_IMPORT_DONE, ID_IMPORT_STOPPED or ID_IMPORT_FAILED. Both go to the
// import's own message-only window, which belongs to the document that started the import, so
// the end is handled by that document whichever project is active by then, and the bar is only
// ever touched on the user-interface thread. The reader's thread never waits for the
// user-interface thread.
//
// At the end command the merge of the import's kind takes the import file into the project (on
// the user-interface thread), unless a chained step is queued: a chained import (centerline,
// then profile, then sections, into one import file) queues its next step with ContinueWith, and
// that step runs from the end command of the step before; the merge runs after the last one.
//
// Stop (also run by the destructor, so before the document dies) stops a running reader and
// waits until it makes no further report; end commands still queued are then ignored.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/KernelWrappers.h"
#include "wendlo/ImportMessage.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CQJ3File;
class CProgressBar;

// A reader started on its worker thread.
class IImportReader {
public:
  virtual ~IImportReader() = default;
  // Stops the reader when it still runs and returns once it makes no further report.
  virtual void Stop() = 0;
};

// What the import needs of the document that started it.
class IImportHost {
public:
  virtual ~IImportHost() = default;
  // The open project the merges take the import file into.
  virtual CQJ3File& ImportTargetProject() = 0;
  // After a merge: all views updated with the hint and an undo checkpoint with the two texts.
  virtual void ImportMerged(std::uint32_t hint, unsigned undoTextId, unsigned redoTextId) = 0;
  // A message box with the text and the buttons and icon of `type`; the answer.
  virtual int ImportMessageBox(const CString& text, unsigned type) = 0;
  // Opens the LandXML import log in the text-file editor.
  virtual void ShowLandXmlLog() = 0;
};

class CBackgroundImport {
public:
  explicit CBackgroundImport(IImportHost& host);
  // The import keeps the host it was given (destroyed after the import has stopped).
  explicit CBackgroundImport(std::unique_ptr<IImportHost> host);
  ~CBackgroundImport();
  CBackgroundImport(const CBackgroundImport&) = delete;
  CBackgroundImport& operator=(const CBackgroundImport&) = delete;

  bool IsRunning() const { return m_running.load(); }
  int Kind() const { return m_kind; }
  // The start of an import (nothing may run): stops what is left of the previous reader,
  // replaces the progress bar by one with the label (size 50, range 0-100, position 5; none for
  // an empty label), makes a new, empty import file, sets running, clears keep-file, takes the
  // kind and clears the recorded codes. The import file to hand to the reader.
  CQJ3File& Begin(int kind, const CString& progressLabel);
  // The next step of a chained import into the same import file (keep-file set), from a step
  // queued with ContinueWith; a non-empty label replaces the bar.
  CQJ3File& BeginNextStep(int kind, const CString& progressLabel = CString());
  // The reader that took the import file; null when it could not start (running cleared).
  void Started(std::unique_ptr<IImportReader> reader);
  // Queues a step that the next end command runs in place of the merge.
  void ContinueWith(std::function<void()> step);
  // Stops a running reader, waits for it and forgets what it still had queued.
  void Stop();

  // The reader's callback (any thread).
  void OnImportMessage(const ImportMessage& message);
  ImportCallback& Callback() { return m_callback; }

  // The end commands (user-interface thread).
  void OnImportDone();
  void OnImportStopped();
  void OnImportFailed();

  std::shared_ptr<CQJ3File> ImportFile() const { return m_file; }
  bool& KeepImportFile() { return m_keepFile; }
  bool& ReplaceAlignment() { return m_replaceAlignment; }
  bool& ReplaceAlignmentAgain() { return m_replaceAlignmentAgain; }
  std::vector<std::uint32_t> Codes();
  void ClearCodes();
  CProgressBar* ProgressBar() const { return m_bar.get(); }

  // The message-only window's private message that applies queued progress.
  static const UINT kProgressMessage;

private:
  class NotifyWnd;
  friend class NotifyWnd;
  void EnsureWindow();
  void StopReader();
  void ReplaceBar(const CString& label);
  void ApplyProgress();
  void Merge();
  // Shows, once each, the lines the readers sent on what they refused of the file.
  void TellRefusals();
  void Post(UINT message, WPARAM w, LPARAM l);

  std::unique_ptr<IImportHost> m_ownedHost;
  IImportHost& m_host;
  CallbackFunctorTarget<CBackgroundImport, const ImportMessage&> m_callback;
  std::atomic<bool> m_running{false};
  bool m_keepFile = false;
  bool m_replaceAlignment = false;
  bool m_replaceAlignmentAgain = false;
  // The id of the alignment that was current when the import began: the one a replacing
  // alignment import replaces, whichever the user has made current since.
  std::uint16_t m_replaceId = 0xFFFF;
  int m_kind = 0;
  std::shared_ptr<CQJ3File> m_file;
  std::unique_ptr<CProgressBar> m_bar;
  std::unique_ptr<IImportReader> m_reader;
  std::deque<std::function<void()>> m_steps;
  std::unique_ptr<NotifyWnd> m_window;
  // The generation of the running reader: end commands of an earlier one are ignored.
  std::atomic<std::uint32_t> m_generation{0};

  qelv_util::CriticalSectionWrapper m_lock; // guards the three lists below and the window handle
  std::vector<std::uint32_t> m_codes;
  std::vector<ImportMessage> m_progress;
  // The refusal lines of this import's readers, its chained steps' included.
  std::vector<CString> m_refusals;
  HWND m_hwnd = nullptr;
};
