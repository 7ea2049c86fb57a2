// The first page of the implement calibration wizard measured with a total station: which of the
// machine's instruments measures every point, by name and mode (prism or reflectorless) when the
// machine reaches its instruments by name, else by radio channel.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/WizardSheet.h"
#include "platform/base/String.h"

#include <map>
#include <string>
#include <vector>

class CImplementCalibrateTSWizard;
class CTotalStation;

class CImplementCalibrateChooseTSDlg : public CWizardPage {
public:
  CImplementCalibrateChooseTSDlg(const std::vector<CTotalStation*>& stations, const CString& currentName,
                                 int pageIndex);
  ~CImplementCalibrateChooseTSDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

  CImplementCalibrateTSWizard* m_sheet = nullptr; // not owned
  bool m_useNames = true;
  VU21ComboBox m_stationCombo;
  VU21ComboBox m_modeCombo;
  // By name; of two instruments with one name the later is kept.
  std::map<std::wstring, CTotalStation*> m_stations;
  CString m_currentName;
  int m_pageIndex;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

private:
  // The instrument that the station combo's choice names; null when none does.
  CTotalStation* Chosen();
};
