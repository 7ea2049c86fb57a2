// CLPSDiagnosticsDlg: the diagnostics page of the runtime-driven total station (template 15109).
// Five times a second it shows what the station's runtime component last reported: time stamp,
// system and tracking state, the runtime connection state, the station set-up, the prism
// position and the raw angles (degrees in the record, shown in the user's angle unit) and
// distance, and the component's name.
//
// The station's record is stored by the runtime's port-data thread; on each refresh the page
// copies it whole under the record's lock into a snapshot of its own, which the boxes show, so a
// refresh never reads a record while it is being stored.
#pragma once

#include "dovrel/gnss/DiagnosticsDlg.h"
#include "dovrel/mc/SensorData.h"
#include "dovrel/mc/SharedRecord.h"

#include <string>

// A vertical-angle edit whose source value is an angle in degrees.
class CVerticalDegreesAngleEditBox : public CVerticalAngleEdit, public CDoubleEditBase {
public:
  CVerticalDegreesAngleEditBox(int controlId, int labelId, std::wstring label, const double* degrees);
  void Exchange(CDataExchange* pDX) override;
  void UpdateValue() override;
};

class CLPSDiagnosticsDlg : public CDiagnosticsDlg {
public:
  static constexpr int kTemplate = 15109;
  static constexpr UINT kLogButton = 16345;
  static constexpr int kStatusText = 16292;
  // The row of the component's name.
  static constexpr int kNameValue = 15716;
  static constexpr int kNameLabel = 16191;

  CLPSDiagnosticsDlg(const std::string& componentName, CString tabName,
                     const mc::CSharedRecord<mc::CLPSPositionData>* record, VU21GenericDlg* parent);
  ~CLPSDiagnosticsDlg() override;

  std::wstring TabName() override { return m_tabName.GetString(); }
  void InitDialog() override;
  BOOL OnInitDialog() override;
  // Copies the station's record and shows it in every box.
  void Refresh();
  const mc::CLPSPositionData& Shown() const { return m_shown; }
  const std::wstring& ComponentName() const { return m_componentName; }

  // A narrow name widened character by character.
  static std::wstring Widen(const std::string& text);

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLog() {}
  DECLARE_MESSAGE_MAP()

private:
  // The template shares its layout with another page that has no name row: the row is added
  // when the template lacks it.
  void AddNameRow();

  const mc::CSharedRecord<mc::CLPSPositionData>* m_pRecord;
  mc::CLPSPositionData m_shown;
  std::wstring m_componentName;
  CString m_tabName;
};
