// CTextFileTransferPage: what the four pages that move points and control points between the
// project and a text file share. Each is the second page of a wizard whose first page loaded the
// program's current custom format; Finish starts the format's conversion on its thread, the page
// shows the progress the conversion posts, and the wizard ends only once the conversion has told
// that it ended (the page then presses Finish itself, which then lets the wizard go).
//
// The conversion's thread reaches the page only through the messages it posts (progress, stop,
// finish) and the one question it sends; the page touches the data object again only after the
// stop or finish message, and a wizard cancelled or closed while the conversion runs stops it
// and waits for its thread before the data object can go.
#pragma once

#include "platform/mfc/Afx.h"
#include "wendlo/3rdPartyFormat.h"

#include <cstdint>

class CAppSettings;
class CQuantityUnits;
class CGeoSurfaceIterator;

class CTextFileTransferPage : public CPropertyPage {
public:
  CTextFileTransferPage(UINT templateId, C3rdPartyFormat* format, CPropertySheet* sheet, CAppSettings* settings,
                        CQuantityUnits* units);
  ~CTextFileTransferPage() override;

  // The pause between the end of an import and the wizard's end, 500 ms unless
  // VELMORA_TRANSFER_END_DELAY_MS says (a test sets 0).
  void SetEndDelay(UINT milliseconds) { m_endDelay = milliseconds; }
  // The design-surface evaluator given to the conversion (the site parameters' unless set).
  void SetSurface(CGeoSurfaceIterator* surface) { m_surface = surface; m_surfaceSet = true; }

  const CString& FilePath() const { return m_path; }
  // True once the conversion told its end and the wizard may finish.
  bool Ended() const { return m_ended; }
  // Whether a conversion of this page was started (and so may have changed its data object).
  bool Started() const { return m_started; }
  // Whether a conversion of this page is running.
  bool Running() const { return m_started && m_format && m_format->ConversionInProgress(); }
  int ProgressPosition() const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;
  BOOL OnQueryCancel() override;

  // The page's own Finish: starts the conversion (true) or refuses with a message (false).
  virtual bool StartTransfer() = 0;
  // Starts the format's conversion; false when it did not start, with the format's reason in
  // `failure` when given.
  bool Start(party3_Conversion conversion, const CString& source, const CString& target, int append,
             void* data, int last, party3_Error* failure = nullptr);
  // Ends the wizard with Finish after `delay` milliseconds (0: at once).
  void EndWizard(UINT delay);
  // The conversion was stopped by a cancel of the wizard: what the page undoes (a new layer).
  virtual void UndoCancelled() {}
  void SetProgress(int position);
  void SetTotal(std::uint64_t total) { m_total = total ? total : 1; }
  CString DefaultExtension() const;
  // The folder last used for text files; the data folder before any was used (an empty setting
  // would put the files at the root of the drive).
  CString TextFolder() const;
  // Where "Text file dir" becomes the chosen file's folder.
  void RememberFolder(const CString& path);
  static CString FolderOf(const CString& path);
  static bool FileExists(const CString& path);
  CString Filter() const;

  afx_msg LRESULT OnProgress(WPARAM, LPARAM done);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  C3rdPartyFormat* m_format;
  CPropertySheet* m_sheet;
  CAppSettings* m_settings;
  CQuantityUnits* m_units;
  CString m_path;
  std::uint64_t m_total = 1;
  bool m_started = false;
  bool m_ended = false;
  bool m_cancelled = false;
  UINT m_endDelay = 500;
  CGeoSurfaceIterator* m_surface = nullptr;
  bool m_surfaceSet = false;
  CProgressCtrl m_progress;
};
