// CMachineLogsDlg: lists the machine position logs of the data folder's "Logs" folder with the
// machine's name, the start time and the duration of each, and lets the user pick one (OK), pick
// one for playback, delete one or copy logs with the copy files dialog. The caller runs it
// modally and then reads the chosen file and whether playback was asked for.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"

#include <cstdint>
#include <vector>

class CMachineLogsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13064;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kList = 14042;
  static constexpr UINT kDelete = 13102;
  static constexpr UINT kCopy = 13096;
  static constexpr UINT kPlayback = 13146;
  static constexpr UINT IDS_CONFIRM_DELETE = 13583;
  // The list's notification that a marquee (rubber band) selection begins.
  static constexpr UINT kMarqueeBegin = LVN_FIRST - 56;

  // One listed log.
  struct Entry {
    CString path;
    CString machineName;
    std::uint64_t start = 0;    // ms since 1970-01-01 UTC
    std::uint64_t duration = 0; // whole seconds
  };

  explicit CMachineLogsDlg(CWnd* parent, UINT centreControlId = 0);
  CMachineLogsDlg();
  ~CMachineLogsDlg() override;

  BOOL OnInitDialog() override;

  bool PlaybackRequested() const { return m_playback; }
  // The chosen log's path, once the dialog ended with OK.
  const CString& ChosenPath() const { return m_chosenPath; }

  // Rebuilds the entry list from the logs folder and the list control from it.
  void RefreshList();
  // The list's sort callbacks. Start times and durations compare as 64-bit decimal numbers,
  // machine names without regard to case; 1, 0 or -1 as the first value is greater, equal or
  // less.
  static int CompareFiles(int column, const CString* a, const CString* b);
  // Sort column 1 the machine name, 2 the start time, 3 the duration ("%lld"); others empty.
  static CString GenerateSortValues(int index, int column);

  // The entries shared by every instance, in the order they were read.
  static const std::vector<Entry>& Entries() { return s_entries; }
  VU21ListCtrl& List() { return m_list; }
  int SortKey() const { return m_sortKey; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDelete();
  afx_msg void OnCopy();
  afx_msg void OnPlayback();
  afx_msg void OnDestroy();
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnMarqueeBegin(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

private:
  // The entry of the selected row; -1 without one.
  int SelectedEntry() const;
  void DeleteButtons();

  static std::vector<Entry> s_entries;

  VU21ListCtrl m_list;
  CFont m_listFont;
  VU21BitmapButton* m_deleteButton = nullptr;
  VU21BitmapButton* m_copyButton = nullptr;
  VU21BitmapButton* m_playbackButton = nullptr;
  CString m_chosenPath;
  bool m_playback = false;
  bool m_marquee = false;
  int m_sortKey = -2;
};
