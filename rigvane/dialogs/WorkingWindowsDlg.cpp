/*
 * Changes the working window and time-out of an implement controller and a steering controller
 * while the dialog is open: the edit handlers send a new value at once. OnInitDialog saves the
 * controllers' values, which OnButtonCancel compares and can put back, and also keeps them as the
 * last values shown, against which the handlers recognise a real change. The state buttons toggle
 * their setting on the controller or screed directly. Any of the three objects may be null; its
 * controls are then hidden and its handlers do nothing.
 */
#include "rigvane/dialogs/WorkingWindowsDlg.h"

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/MessageMap.h"

#include <climits>

namespace {

// Marks an empty distance edit; for the integer time-outs the handlers test INT_MAX instead.
constexpr double kUnset = 2e-308;
constexpr COLORREF kOn = RGB(0, 255, 0);
constexpr COLORREF kOff = RGB(255, 0, 0);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kDefault = static_cast<COLORREF>(-1);

} // namespace

BEGIN_MESSAGE_MAP(CWorkingWindowsDlg, VU21GenericDlg)
ON_BN_CLICKED(CWorkingWindowsDlg::kOk, &CWorkingWindowsDlg::OnButtonOk)
ON_BN_CLICKED(CWorkingWindowsDlg::kCancel, &CWorkingWindowsDlg::OnButtonCancel)
ON_BN_CLICKED(CWorkingWindowsDlg::kElevationEnable, &CWorkingWindowsDlg::OnButtonElevationEnable)
ON_BN_CLICKED(CWorkingWindowsDlg::kSteeringEnable, &CWorkingWindowsDlg::OnButtonSteeringEnable)
ON_BN_CLICKED(CWorkingWindowsDlg::kElev0Vel0, &CWorkingWindowsDlg::OnButtonElev0Vel0)
ON_EN_CHANGE(CWorkingWindowsDlg::kElevationWindow, &CWorkingWindowsDlg::OnChangeEditElevation)
ON_EN_CHANGE(CWorkingWindowsDlg::kElevationTimeout, &CWorkingWindowsDlg::OnChangeEditElevationTimeout)
ON_EN_CHANGE(CWorkingWindowsDlg::kSteeringWindow, &CWorkingWindowsDlg::OnChangeEditSteering)
ON_EN_CHANGE(CWorkingWindowsDlg::kSteeringTimeout, &CWorkingWindowsDlg::OnChangeEditSteeringTimeout)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWorkingWindowsDlg::CWorkingWindowsDlg(CImplementControlInterface* implement,
                                       CSteeringControlInterface* steering, CScreed* screed, CWnd* parent,
                                       UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_implement(implement), m_steering(steering),
      m_screed(screed), m_reduced(false)
{
}

// The reduced form: no state buttons are made and both time-outs are hidden, leaving the two
// windows.
CWorkingWindowsDlg::CWorkingWindowsDlg(CImplementControlInterface* implement,
                                       CSteeringControlInterface* steering, CWnd* parent,
                                       UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_implement(implement), m_steering(steering),
      m_screed(nullptr), m_reduced(true)
{
}

// Once OnDestroy has run, the pointers are null and delete ignores them; this covers a dialog
// whose window did not go through it.
CWorkingWindowsDlg::~CWorkingWindowsDlg()
{
  delete m_elevationEnable;
  delete m_steeringEnable;
  delete m_elev0Vel0;
}

void CWorkingWindowsDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_VerticalDistanceControl(dx, kElevationWindow, m_elevationWindow);
  DDX_VerticalDistanceControl(dx, kSteeringWindow, m_steeringWindow);
  DDX_IntegerControl(dx, kElevationTimeout, m_elevationTimeout);
  DDX_IntegerControl(dx, kSteeringTimeout, m_steeringTimeout);
}

// Returns a new button that the caller stores in a member and OnDestroy or the destructor deletes.
// Its words and colours must match ShowState, which repaints the same button: green "Enabled", red
// "Disabled".
VU21BitmapButton* CWorkingWindowsDlg::MakeStateButton(UINT id, bool on)
{
  auto* button = new VU21BitmapButton(this, id, on ? L"Enabled" : L"Disabled", on ? kOn : kOff, kDefault,
                                      kDefault, nullptr, kText, 0, false);
  return button;
}

void CWorkingWindowsDlg::ShowState(VU21BitmapButton* button, bool on)
{
  if (!button)
    return;
  button->Update(on ? L"Enabled" : L"Disabled", on ? kOn : kOff, kDefault, kDefault, nullptr, kText, TRUE);
}

void CWorkingWindowsDlg::Hide(std::initializer_list<UINT> ids)
{
  for (UINT id : ids)
    if (CWnd* item = GetDlgItem(id))
      item->ShowWindow(SW_HIDE);
}

BOOL CWorkingWindowsDlg::OnInitDialog()
{
  m_elevationWindow.SetUnits(CQuantityUnits::Instance());
  m_steeringWindow.SetUnits(CQuantityUnits::Instance());
  m_elevationTimeout.SetUnits(CQuantityUnits::Instance());
  m_steeringTimeout.SetUnits(CQuantityUnits::Instance());
  // Filling an edit raises EN_CHANGE just as typing does. Until this flag is cleared at the end
  // the change handlers return at once; otherwise they would read half-filled controls and could
  // send those values to the controllers.
  m_filling = true;
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Working Window";
  SetTitle(kTitle, title);

  if (m_implement) {
    // The state at opening, kept for OnButtonCancel. It is read from the controller and not from
    // the edits, so the later comparison is free of any rounding in the display.
    m_savedElevationWindow = m_implement->WorkingWindow();
    m_savedElevationTimeout = m_implement->WorkingWindowTimeout();
    if (!m_reduced)
      m_elevationEnable = MakeStateButton(kElevationEnable, m_implement->WorkingWindowEnabled());
  }
  if (m_steering) {
    m_savedSteeringWindow = m_steering->SteeringWorkingWindow();
    m_savedSteeringTimeout = m_steering->SteeringWorkingWindowTimeout();
    if (!m_reduced)
      m_steeringEnable = MakeStateButton(kSteeringEnable, m_steering->SteeringWorkingWindowEnabled());
  }
  if (m_screed)
    m_elev0Vel0 = MakeStateButton(kElev0Vel0, m_screed->m_bElev0Vel0);
  else
    Hide({kElev0Vel0Label});
  // The template's state controls stay out of sight where no button was made over them.
  if (!m_elevationEnable)
    Hide({kElevationEnable});
  if (!m_steeringEnable)
    Hide({kSteeringEnable});
  if (!m_elev0Vel0)
    Hide({kElev0Vel0});

  m_elevationWindow.m_value = m_savedElevationWindow;
  m_elevationTimeout.m_value = m_savedElevationTimeout;
  m_steeringWindow.m_value = m_savedSteeringWindow;
  m_steeringTimeout.m_value = m_savedSteeringTimeout;
  UpdateData(FALSE);
  // Without these, the first text change that leaves the value alone could pass for a new one and
  // be sent.
  m_shownElevationWindow = m_savedElevationWindow;
  m_shownElevationTimeout = m_savedElevationTimeout;
  m_shownSteeringWindow = m_savedSteeringWindow;
  m_shownSteeringTimeout = m_savedSteeringTimeout;

  if (!m_implement)
    Hide({kElevationWindow, kElevationTimeout, kElevationLabel, kElevationTimeoutLabel, kElevationUnitLabel});
  if (!m_steering)
    Hide({kSteeringWindow, kSteeringTimeout, kSteeringLabel, kSteeringTimeoutLabel, kSteeringUnitLabel});
  if (m_reduced)
    Hide({kElevationTimeout, kElevationTimeoutLabel, kElevationUnitLabel, kSteeringTimeout,
          kSteeringTimeoutLabel, kSteeringUnitLabel});
  m_filling = false;
  return TRUE;
}

// An edit left empty sends nothing: the controller keeps its last window or time-out rather than
// taking the empty marker as a value. The edits also report changes of their text alone (the
// typing form when they take the focus, the display form after): only a new value is sent.
void CWorkingWindowsDlg::OnChangeEditElevation()
{
  if (m_filling || !m_implement)
    return;
  UpdateData(TRUE);
  // With 0.05 shown, a change of text that still reads 0.05 sends nothing; 0.06 is sent and
  // becomes the value the next change is compared with.
  if (m_elevationWindow.m_value != kUnset && m_elevationWindow.m_value != m_shownElevationWindow)
    m_implement->SetWorkingWindow(m_shownElevationWindow = m_elevationWindow.m_value);
}

void CWorkingWindowsDlg::OnChangeEditElevationTimeout()
{
  if (m_filling || !m_implement)
    return;
  UpdateData(TRUE);
  if (m_elevationTimeout.m_value != INT_MAX && m_elevationTimeout.m_value != m_shownElevationTimeout)
    m_implement->SetWorkingWindowTimeout(m_shownElevationTimeout = m_elevationTimeout.m_value);
}

void CWorkingWindowsDlg::OnChangeEditSteering()
{
  if (m_filling || !m_steering)
    return;
  UpdateData(TRUE);
  if (m_steeringWindow.m_value != kUnset && m_steeringWindow.m_value != m_shownSteeringWindow)
    m_steering->SetSteeringWorkingWindow(m_shownSteeringWindow = m_steeringWindow.m_value);
}

void CWorkingWindowsDlg::OnChangeEditSteeringTimeout()
{
  if (m_filling || !m_steering)
    return;
  UpdateData(TRUE);
  if (m_steeringTimeout.m_value != INT_MAX && m_steeringTimeout.m_value != m_shownSteeringTimeout)
    m_steering->SetSteeringWorkingWindowTimeout(m_shownSteeringTimeout = m_steeringTimeout.m_value);
}

void CWorkingWindowsDlg::OnButtonElevationEnable()
{
  if (!m_implement || !m_elevationEnable)
    return;
  // The new state is the opposite of what the controller reports now, and the button is painted
  // from a second query, so it shows what the controller holds and not what was asked for.
  m_implement->SetWorkingWindowEnabled(!m_implement->WorkingWindowEnabled());
  ShowState(m_elevationEnable, m_implement->WorkingWindowEnabled());
}

void CWorkingWindowsDlg::OnButtonSteeringEnable()
{
  if (!m_steering || !m_steeringEnable)
    return;
  m_steering->SetSteeringWorkingWindowEnabled(!m_steering->SteeringWorkingWindowEnabled());
  ShowState(m_steeringEnable, m_steering->SteeringWorkingWindowEnabled());
}

void CWorkingWindowsDlg::OnButtonElev0Vel0()
{
  if (!m_screed || !m_elev0Vel0)
    return;
  m_screed->m_bElev0Vel0 = !m_screed->m_bElev0Vel0;
  ShowState(m_elev0Vel0, m_screed->m_bElev0Vel0);
}

void CWorkingWindowsDlg::OnButtonOk()
{
  // Nothing is left to send: the handlers have already passed on the values they accepted.
  EndDialog(IDOK);
}

bool CWorkingWindowsDlg::KeepChanges()
{
  return V21MessageBox(L"", L"Save Changes ?", MB_ICONQUESTION | MB_YESNO, this) == IDYES;
}

void CWorkingWindowsDlg::OnButtonCancel()
{
  // Current values are compared with those saved at opening, so a window changed from 0.05 to 0.06
  // and back raises no question. A "No" restores window and time-out together.
  if (m_implement && (m_implement->WorkingWindow() != m_savedElevationWindow ||
                      m_implement->WorkingWindowTimeout() != m_savedElevationTimeout)) {
    if (!KeepChanges()) {
      m_implement->SetWorkingWindow(m_savedElevationWindow);
      m_implement->SetWorkingWindowTimeout(m_savedElevationTimeout);
    }
  }
  // Asked separately from the implement, so two questions can appear and get different answers.
  if (m_steering && (m_steering->SteeringWorkingWindow() != m_savedSteeringWindow ||
                     m_steering->SteeringWorkingWindowTimeout() != m_savedSteeringTimeout)) {
    if (!KeepChanges()) {
      m_steering->SetSteeringWorkingWindow(m_savedSteeringWindow);
      m_steering->SetSteeringWorkingWindowTimeout(m_savedSteeringTimeout);
    }
  }
  // The result is IDCANCEL even when the user chose to keep the changes, so a caller cannot take
  // it to mean that nothing changed.
  EndDialog(IDCANCEL);
}

void CWorkingWindowsDlg::OnDestroy()
{
  delete m_elevationEnable;
  delete m_steeringEnable;
  delete m_elev0Vel0;
  // Cleared so that the destructor does not delete the buttons a second time, and so that the
  // click handlers and ShowState find no button.
  m_elevationEnable = m_steeringEnable = m_elev0Vel0 = nullptr;
  VU21GenericDlg::OnDestroy();
}
