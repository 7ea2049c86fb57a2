// The dump truck's haul count dialog: a host with two tab pages, the counts (load count,
// distances, durations and times of the hauls, with a Reset) and the list of the last hauls with
// a switch per haul that shows or hides its track. The values come from the truck when a page
// opens (and after a reset); the host hands nothing back to the truck when it closes: the caller
// reads the host's edited copy of the list and its two reset flags.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/ListCtrl.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/haul/DumpTruck.h"

#include <memory>
#include <vector>

class CDumpTruckHaulDlg;
class VU21BitmapButton;

namespace dumptruck {
// A duration of whole seconds: "%02i:%02i:%02i" from one hour on, else "%02i:%02i"; unset
// (4294967295 ms) as "00:00".
CString DurationText(ULONGLONG ms);
// Minutes (not limited to 59) and seconds, "%02i:%02i".
CString MinutesSecondsText(ULONGLONG ms);
// The local time of day of a time in ms since 1970, "%02i:%02i:%02i"; empty when unset.
CString TimeOfDayText(ULONGLONG ms);
// The part of a haul's name after its first blank; the whole name without one.
CString HaulStartText(const CString& name);
} // namespace dumptruck

class CDumpTruckHaulCountDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13096;
  // Labels.
  static constexpr UINT kLoadCountLabel = 14357;
  static constexpr UINT kTotalLabel = 14700;
  static constexpr UINT kAverageLabel = 14150;
  static constexpr UINT kPreviousLabel = 14536;
  static constexpr UINT kCurrentLabel = 14274;
  // Values.
  static constexpr UINT kLoadCount = 13696;
  static constexpr UINT kCurrentDistance = 13597;
  static constexpr UINT kTotalDistance = 13599;
  static constexpr UINT kAverageDistance = 13596;
  static constexpr UINT kLastLegDistance = 13745;
  static constexpr UINT kLastCycle = 13746;
  static constexpr UINT kCurrentDuration = 13610;
  static constexpr UINT kTotalDuration = 13611;
  static constexpr UINT kAverageDuration = 13609;
  static constexpr UINT kLastStateTime = 13747;
  static constexpr UINT kOtherStateTime = 13744;
  static constexpr UINT kReset = 13150;
  static constexpr UINT kPicture = 13410;
  static constexpr UINT kLoadedBitmap = 6580;
  static constexpr UINT kEmptyBitmap = 6581;
  static constexpr UINT kResetQuestion = 13292;

  CDumpTruckHaulCountDlg(CDumpTruckHaulDlg* host, CWnd* parent);
  ~CDumpTruckHaulCountDlg() override;
  BOOL OnInitDialog() override;
  int OnSetActive() override { return 1; }
  int OnKillActive() override { return 1; }
  // Fills every value control from the truck.
  void Refresh();
  // The Reset button: asks, and on Yes clears the count and the haul list.
  afx_msg void OnReset();
  // The bitmap shown: the loaded or the empty truck, as the truck was when the page opened.
  UINT PictureId() const { return m_pictureId; }
  // Where the picture is painted (stretched to the rectangle), in the page's client coordinates.
  const CRect& PictureRect() const { return m_pictureRect; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CDumpTruckHaulDlg* m_host;
  CIntegerEdit m_loadCount;
  CHorizontalDistanceEdit m_currentDistance;
  CHorizontalDistanceEdit m_totalDistance;
  CHorizontalDistanceEdit m_averageDistance;
  CHorizontalDistanceEdit m_lastLegDistance;
  // The average leg distance of the last refresh (kept for a loaded truck of one load).
  double m_lastAverage = GEO_UNSET;
  std::unique_ptr<VU21BitmapButton> m_reset;
  CBitmap m_picture;
  CDC m_pictureDc;
  CBitmap* m_oldPicture = nullptr;
  CRect m_pictureRect;
  UINT m_pictureId = 0;
};

class CDumpTruckHaulCountListDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13099;
  static constexpr UINT kLabel = 14358;
  static constexpr UINT kList = 14043;
  static constexpr UINT kHiddenImage = 13196;
  static constexpr UINT kShownImage = 13197;
  static constexpr COLORREF kFullColour = RGB(255, 0, 0);
  static constexpr COLORREF kEmptyColour = RGB(200, 200, 200);

  CDumpTruckHaulCountListDlg(CDumpTruckHaulDlg* host, CWnd* parent);
  ~CDumpTruckHaulCountListDlg() override;
  BOOL OnInitDialog() override;
  // Refills the host's copy from the truck and the rows from it, newest first.
  int OnSetActive() override;
  int OnKillActive() override { return 1; }
  VU21ListCtrl& List() { return m_list; }
  // The rows' images: the hidden and the shown haul track, in that order.
  CImageList& Images() { return m_images; }
  // A click on `row` in `column`: column 0 toggles the visible flag of the haul of that row.
  void ClickCell(int row, int column);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

private:
  CDumpTruckHaulDlg* m_host;
  VU21ListCtrl m_list;
  CImageList m_images;
  CBitmap m_hidden;
  CBitmap m_shown;
};

class CDumpTruckHaulDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13098;
  static constexpr UINT kTabs = 14746;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;

  CDumpTruckHaulDlg(CDumpTruck* truck, CWnd* parent = nullptr);
  ~CDumpTruckHaulDlg() override;
  BOOL OnInitDialog() override;

  CDumpTruck* Truck() const { return m_truck; }
  // The host's copy of the truck's haul list, oldest first, as the list page edited it.
  std::vector<CDumpTruck::HaulItem>& Hauls() { return m_hauls; }
  bool ResetStarted() const { return m_resetStarted; }
  bool ResetDone() const { return m_resetDone; }
  void SetResetFlags(bool started, bool done)
  {
    m_resetStarted = started;
    m_resetDone = done;
  }
  VU21TabbedDialogs& Tabs() { return m_tabs; }
  CDumpTruckHaulCountDlg* CountPage() const { return m_count.get(); }
  CDumpTruckHaulCountListDlg* ListPage() const { return m_listPage.get(); }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CDumpTruck* m_truck;
  std::vector<CDumpTruck::HaulItem> m_hauls;
  bool m_resetStarted = false;
  bool m_resetDone = false;
  VU21TabbedDialogs m_tabs;
  std::unique_ptr<CDumpTruckHaulCountDlg> m_count;
  std::unique_ptr<CDumpTruckHaulCountListDlg> m_listPage;
};
