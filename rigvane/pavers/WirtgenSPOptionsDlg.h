// CWirtgenSPOptionsDlg: the setup page of a paver steered and levelled through the slipform
// paver controller. It edits the X offset between the paver's chassis and its mould in the
// controller's machine-file record; the record's other settings are the controller's and are
// kept as stored. A paver whose control type is "Wirtgen SP" lists it after its track page
// (CDualPaver::GetSetupPages); it is also creatable through its run-time class.
//
// The page reads the record on every activation and writes it on every deactivation; a file
// without the record shows 0 and gets the record (its other settings the record's defaults) on
// leaving.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "rigvane/setup/RigvanePage.h"

class CWirtgenSPOptionsDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CWirtgenSPOptionsDlg)
public:
  static constexpr UINT IDD = 13192;
  static constexpr UINT kOffsetLabel = 14488;
  static constexpr UINT kOffset = 13813;
  static constexpr UINT kOffsetText = 13250; // "X Offset Chassis to Mold"
  static constexpr UINT kTitle = 14291;      // "Wirtgen SP Options"

  CWirtgenSPOptionsDlg();
  ~CWirtgenSPOptionsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  // The offset as the edit last held it (metres).
  double Offset() const { return m_offset.m_value; }

protected:
  void DoDataExchange(CDataExchange* dx) override;

private:
  CLengthEdit m_offset;
};
