// CGandZLDiagnosticsDlg: the "G&Z" diagnostics page of the G and Z controller: what the Park
// Bully page shows (CParkBullyPage) and the two slope frames received with their counts, the two
// slopes and the northings of the attached implement's "Left Elevation" and "Right Elevation"
// points (each only when the implement has it).
#pragma once

#include "dovrel/machine_controllers/ParkBullyPage.h"

class CGandZL;

class CGandZLDiagnosticsDlg : public CParkBullyPage {
public:
  static constexpr UINT IDD = 15055;
  // Bytes 16 to 31 of the contents: the last frames 151 and 150.
  static constexpr UINT kReceivedByteIds[16] = {15678, 15679, 15680, 15681, 15682, 15683, 15684, 15685,
                                                15686, 15688, 15691, 15692, 15693, 15694, 15695, 15696};
  static constexpr UINT kReceived151 = 15689;
  static constexpr UINT kReceived150 = 15697;
  static constexpr UINT kSlope1 = 15687;
  static constexpr UINT kSlope2 = 15690;
  static constexpr UINT kLeftElevationNorth = 15339;
  static constexpr UINT kRightElevationNorth = 15340;

  // The controller outlives the page (it owns it).
  CGandZLDiagnosticsDlg(CGandZL* controller, VU21GenericDlg* owner);

  // The caption's ampersand doubled, so the tab shows "G&Z".
  std::wstring TabName() override { return L"G&&Z"; }

protected:
  void RefreshMore(const std::vector<BYTE>& bytes) override;

private:
  CGandZL* m_controller;
};
