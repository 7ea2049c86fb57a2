// CLPSHandoverTSStatusDlg: the "Status" tab of the long-range Bluetooth hand-over dialog. It shows
// the owner's instruments five at a time, a row each: the name, the tracking state on the info
// button (which opens the instrument's status window) and the slope distance it last measured.
// With six or more instruments "More" pages on by five and back to the first screen after the
// last.
//
// The owner calls Refresh on every tick of its poll timer while this tab is selected and reads
// Modified on OK. The instrument list is the owner's (not owned), read at every refresh.
//
// UI thread only; the instruments' states are read as their own threads leave them.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/StringEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/GdiObject.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CHalvexRoboticTS;
class CMachine;
class CSensorStatusDlg;

class CLPSHandoverTSStatusDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13219;
  static constexpr int kRows = 5;
  static constexpr UINT kNames[kRows] = {14866, 14869, 14872, 14875, 14878};
  static constexpr UINT kDistances[kRows] = {14868, 14870, 14873, 14876, 14879};
  static constexpr UINT kInfos[kRows] = {14867, 14871, 14874, 14877, 14880};
  static constexpr UINT kMore = 13137;

  // The status window an info button runs for an instrument; by default its CLPSStatusDlg with
  // the machine's implement and no parent.
  using StatusDialogMaker = std::function<std::unique_ptr<CSensorStatusDlg>(CHalvexRoboticTS*, CMachine*)>;

  CLPSHandoverTSStatusDlg(CMachine* machine, std::vector<CHalvexRoboticTS*>* instruments,
                          VU21GenericDlg* parent);
  ~CLPSHandoverTSStatusDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // One tick: the rows again from the instruments.
  virtual void Refresh();

  // Set when a status window opened here reported a change.
  bool Modified() const { return m_modified; }
  // The index of the instrument row 1 shows.
  int FirstRow() const { return m_firstRow; }
  void SetStatusDialogMaker(StatusDialogMaker maker) { m_makeStatus = std::move(maker); }

  // Row 0 to 4's info button, kRows: "More".
  VU21BitmapButton* Button(int index) const;
  CNameEdit& NameEdit(int row) { return m_names[static_cast<size_t>(row)]; }
  CHorizontalDistanceEdit& DistanceEdit(int row) { return m_distances[static_cast<size_t>(row)]; }

protected:
  afx_msg void OnDestroy();
  afx_msg void OnInfo1() { OnInfo(0); }
  afx_msg void OnInfo2() { OnInfo(1); }
  afx_msg void OnInfo3() { OnInfo(2); }
  afx_msg void OnInfo4() { OnInfo(3); }
  afx_msg void OnInfo5() { OnInfo(4); }
  afx_msg void OnMore();
  DECLARE_MESSAGE_MAP()

  void UpdateRows();
  void UpdateTrackingButton(CHalvexRoboticTS* station, VU21BitmapButton* button);
  void UpdateDistance(CHalvexRoboticTS* station, CHorizontalDistanceEdit& edit);
  void OnInfo(int row);

private:
  int Count() const;
  CHalvexRoboticTS* At(int index) const;

  std::array<CNameEdit, kRows> m_names;
  std::array<CHorizontalDistanceEdit, kRows> m_distances;
  bool m_modified = false;
  std::vector<CHalvexRoboticTS*>* m_instruments = nullptr;
  int m_firstRow = 0;
  std::array<std::unique_ptr<VU21BitmapButton>, kRows + 1> m_buttons;
  CFont m_font;
  CMachine* m_machine = nullptr;
  StatusDialogMaker m_makeStatus;
};
