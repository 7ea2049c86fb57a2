// The blade valve automatic calibration of a receiver that drives the blade valves itself: the
// receiver records the blade's limits, moves the blade up and down on its own and fits a
// first-order-plus-dead-time model to each valve. CAutoCalibrateBladeWizard is the sheet that
// leads the operator through it; it carries the run's results as plain members, which the
// sheet's builder reads after the sheet has closed (no code of the system saves them yet: the
// results stay on the sheet for the builder).
//
// Its pages (CAutoCalibrateBladeDlg, the steps; CAutoCalibrateBladeResultDlg, an axis's four
// results) each know the sheet and their own 0-based position, move the sheet themselves and set
// its buttons by posting PSM_SETWIZBUTTONS. What the pages share lives here: the sheet title, the
// failure and cancel texts, the page moves and the auto-switch indicator's state.
#pragma once

#include "pemrin/WizardSheet.h"

#include <array>
#include <map>

class CDescriptionEdit;
class CGPS;

// One valve's model table as the receiver lists it: entry index -> teta_0, teta_1, sq, dz_0,
// dz_1 and k_down.
using ValveFOPDTTable = std::map<int, std::array<double, 6>>;

class CAutoCalibrateBladeWizard : public CWizardSheet {
public:
  CAutoCalibrateBladeWizard();
  ~CAutoCalibrateBladeWizard() override;

  // The first to fourth valve results of each axis, written by that axis's result page; -1
  // until then.
  int m_elevationResult[4] = {-1, -1, -1, -1};
  int m_slopeResult[4] = {-1, -1, -1, -1};
  bool m_bSlopeCancelled = false;
  bool m_bElevationCancelled = false;
  // Cleared when the user cancels a running step: the builder keeps the results only while set.
  bool m_bSaveResults = true;

  // The auto-switch state the step pages showed last (-1: none shown yet), one for all of them.
  int m_nIndicatorShown = -1;
};

namespace valve_calibration {

// The timers of the step and result pages and the tick they run at.
constexpr UINT_PTR kStepTimer = 69;
constexpr UINT_PTR kResultTimer = 70;
constexpr UINT kTickPeriod = 100; // ms

// The wizard buttons the pages post (PSWIZB_NEXT, PSWIZB_FINISH).
constexpr DWORD kNoButtons = 0;
constexpr DWORD kNextButton = 2;
constexpr DWORD kFinishButton = 4;

// The controls both kinds of page hold.
constexpr UINT kMessageText = 14540;
constexpr UINT kIndicatorCaption = 14147;
constexpr UINT kIndicator = 13858;

// The indicator's text: green while automatic control is on, red while it is off.
constexpr COLORREF kOnColour = RGB(0, 255, 0);
constexpr COLORREF kOffColour = RGB(255, 0, 0);
constexpr COLORREF kIndicatorBackground = RGB(255, 255, 255);

extern const wchar_t* const kSheetTitle;
extern const wchar_t* const kUnrecognisedCommandText;
extern const wchar_t* const kCancelledText;

// Posts the buttons to the sheet's window; nothing without one.
void PostWizardButtons(CPropertySheet* sheet, DWORD flags);
// Activates position `page` of the sheet (nothing without a sheet) and answers -1, which keeps
// the sheet from moving on its own.
LRESULT MoveTo(CPropertySheet* sheet, int page);
void SetSheetTitle(CPropertySheet* sheet);
// Whether the receiver's automatic control is on (false without a receiver).
bool AutoControlOn(const CGPS* gps);
// Shows "ON" or "OFF" and redraws the indicator in the state's colour.
void ShowIndicator(CDescriptionEdit& indicator, bool on);
void ShowItem(CWnd& page, UINT id, bool show);
// Raises a control above its siblings (the bar and the indicator may overlap other controls).
void Raise(CWnd& control);

} // namespace valve_calibration
