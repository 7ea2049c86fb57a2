// CAntennaHeightAdjustmentDlg: asks for the blade height adjustment, one distance in metres. OK
// refuses an empty field; after OK m_adjustment holds the entry, Cancel leaves it as given.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"

class CAntennaHeightAdjustmentDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13001;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kAdjustment = 13813;
  static constexpr UINT kInstruction = 14540;
  static constexpr UINT kLabel = 14488;

  CAntennaHeightAdjustmentDlg(double adjustment, CWnd* parent = nullptr, int flags = 0);
  ~CAntennaHeightAdjustmentDlg() override;

  BOOL OnInitDialog() override;

  double m_adjustment;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  CHorizontalDistanceEdit m_edit;
};
