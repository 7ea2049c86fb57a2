// CPOISelectDlg: the operator picks the machine's point of interest from a list. The custom
// machine fills the list and the current name before showing it; OK with a row selected makes
// that row's name the selection, OK without one keeps the current name.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"

#include <vector>

class CPOISelectDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13069;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kList = 14047;
  static constexpr UINT IDS_POINTS_OF_INTEREST = 13769;

  explicit CPOISelectDlg(CWnd* parent = nullptr, int flags = 0);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The points offered, in list order, and the name selected (the current one until OK).
  std::vector<XMLOffset3D> m_pointsOfInterest;
  CString m_selectedName;

  VU21ListCtrl& List() { return m_list; }

protected:
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  VU21ListCtrl m_list;
};
