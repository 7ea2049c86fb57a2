// CLPSHandoverTSReportDlg: the "Report" tab of the long-range Bluetooth hand-over dialog. It
// lists the owner's completed hand-overs (time, side, from, to and the northing, easting and
// elevation differences in the current units), clears them on Reset (after the operator agrees;
// the owner then zeroes the instruments' accumulated transition corrections) and saves the list
// as a text report.
//
// The report's first line is the title, "<company> LPS Handover Report " followed by the local
// date and time; the company is the "ReportCompany" value of the settings key
// Software\Halvex\Orvan\Handover ("Halvex" when not set). The second line is the header, then
// one line per list row, its cells joined by ", " (an empty cell too). Lines end in CR LF, the
// text is in the ANSI code page, and the file is replaced as one step, so a failed save leaves
// an earlier report whole.
//
// The owner calls RefreshList after appending an entry and TakeResetRequest on every tick. The
// hand-over list is the owner's (not owned).
//
// UI thread only.
#pragma once

#include "pemrin/ListCtrl.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/handover/LPSHandoverEntry.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFileSaveDlg;

namespace handover {

// The company at the head of the report title, from the settings.
CString ReportCompanyName();
// The whole report: the title with the local date and time of `now`, the header, and one line
// per row of cells.
std::string ReportText(const CString& company, std::time_t now, const std::vector<std::vector<CString>>& rows);

} // namespace handover

class CLPSHandoverTSReportDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13202;
  static constexpr UINT kList = 14841;
  static constexpr UINT kReset = 13150;
  static constexpr UINT kSave = 13151;
  static constexpr int kColumns = 7;

  // The save dialog Save runs (title, extension); by default CFileSaveDlg over this page.
  using SaveDialogMaker = std::function<std::unique_ptr<CFileSaveDlg>(const CString&, const CString&)>;
  // The time the report is dated with.
  using Clock = std::function<std::time_t()>;

  CLPSHandoverTSReportDlg(std::vector<LPSHandoverEntry>* entries, VU21GenericDlg* parent);
  ~CLPSHandoverTSReportDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The list again from the hand-over list.
  void RefreshList();
  // Whether Reset cleared the list since the last call; clears the request.
  bool TakeResetRequest();

  void SetSaveDialogMaker(SaveDialogMaker maker) { m_makeSave = std::move(maker); }
  void SetClock(Clock clock) { m_clock = std::move(clock); }
  VU21ListCtrl& List() { return m_list; }
  VU21BitmapButton* ResetButton() const { return m_resetButton.get(); }
  VU21BitmapButton* SaveButton() const { return m_saveButton.get(); }

protected:
  afx_msg void OnDestroy();
  afx_msg void OnReset();
  afx_msg void OnSave();
  DECLARE_MESSAGE_MAP()

private:
  std::vector<std::vector<CString>> Rows();

  VU21ListCtrl m_list;
  std::unique_ptr<VU21BitmapButton> m_resetButton;
  std::unique_ptr<VU21BitmapButton> m_saveButton;
  CFont m_font;
  std::vector<LPSHandoverEntry>* m_entries = nullptr;
  bool m_resetRequest = false;
  SaveDialogMaker m_makeSave;
  Clock m_clock;
};
