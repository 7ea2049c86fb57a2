// CEditControlPointDlg: edits the right, ahead and above offsets of a list of points of
// interest, on its own copy of the records. The opener adds the records, shows the dialog and
// reads them back (deleted ones marked) before it destroys the dialog. A record is found by its
// display text ("group: name", or the name without a group), the first in list order.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ControlPointRecord {
  CString strGroup;
  CString strName;
  CString strText;
  std::int32_t nId = 0;
  double dOffsetRight = 0.0; // metres
  double dOffsetAhead = 0.0;
  double dOffsetAbove = 0.0;
  bool bRemoved = false;
  bool bFlag = false;
};

class CEditControlPointDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13056;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kPoint = 13321;
  static constexpr UINT kRight = 13889;
  static constexpr UINT kAhead = 13464;
  static constexpr UINT kAbove = 13458;
  static constexpr UINT kDelete = 13103;
  static constexpr UINT kReset = 13151;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT IDS_TITLE = 14209;

  explicit CEditControlPointDlg(CWnd* parent = nullptr, int option = 0);
  ~CEditControlPointDlg() override;

  void AddRecord(ControlPointRecord record) { m_Records.push_back(std::move(record)); }
  // The records in the order added, removed ones included; `restart` starts at the first.
  bool GetNextRecord(ControlPointRecord& record, bool restart);

  static CString DisplayText(const ControlPointRecord& record);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  const CString& CurrentText() const { return m_strCurrentText; }

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnButtonDelete();
  afx_msg void OnButtonReset();
  afx_msg void OnSelendokComboPOI();
  DECLARE_MESSAGE_MAP()

private:
  void FillCombo();
  void SaveAndLoad();
  // The first record with this display text (only those still listed when asked); null when none.
  ControlPointRecord* Find(const CString& text, bool listedOnly = false);
  void Show(const ControlPointRecord& record);
  CString ComboText() const;

  CHorizontalDistanceEdit m_right;
  CHorizontalDistanceEdit m_ahead;
  CHorizontalDistanceEdit m_above;
  VU21ComboBox m_point;
  std::vector<ControlPointRecord> m_Records;
  std::size_t m_readBack = 0;
  CString m_strCurrentText;
};
