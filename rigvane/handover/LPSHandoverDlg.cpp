/*
 * Lets the operator pass the machine's positioning from one total station of a pair to the other,
 * for one pair (A and B) or two (also C and D). OnInitDialog builds the buttons and starts a poll
 * timer, whose ticks repaint the button faces and the position differences. The Activate buttons
 * end in HandOver, which acts on the instruments at once, so OK and Cancel both close through
 * Finish and differ only in their result code. Finish compares the standby states with those
 * remembered at opening to set m_changed.
 */
#include "rigvane/handover/LPSHandoverDlg.h"

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/handover/HandoverSupport.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"

#include <cwchar>

using namespace handover;

namespace {

// OnInitDialog gives these controls the dialog font; a new text control of the first pair needs an
// entry here.
constexpr UINT kFirstPairTexts[] = {
    CLPSHandoverDlg::kFirstTitle,          CLPSHandoverDlg::kFirstDifferenceTitle,
    CLPSHandoverDlg::kFirstNorthingLabel,  CLPSHandoverDlg::kFirstEastingLabel,
    CLPSHandoverDlg::kFirstElevationLabel, CLPSHandoverDlg::kFirstNorthing,
    CLPSHandoverDlg::kFirstEasting,        CLPSHandoverDlg::kFirstElevation};
// This list serves twice: for the font, and for hiding the second pair when there is only one.
constexpr UINT kSecondPairTexts[] = {
    CLPSHandoverDlg::kSecondTitle,          CLPSHandoverDlg::kSecondDifferenceTitle,
    CLPSHandoverDlg::kSecondNorthingLabel,  CLPSHandoverDlg::kSecondEastingLabel,
    CLPSHandoverDlg::kSecondElevationLabel, CLPSHandoverDlg::kSecondNorthing,
    CLPSHandoverDlg::kSecondEasting,        CLPSHandoverDlg::kSecondElevation};

// The string-table text is used as a format, so it must hold two placeholders that fit the channel
// numbers, in the order first, second. A missing instrument shows as channel 0.
CString Channels(UINT formatId, CHalvexRoboticTS* first, CHalvexRoboticTS* second)
{
  CString title;
  title.Format(Text(formatId).GetString(), first ? first->Channel() : 0, second ? second->Channel() : 0);
  return title;
}

// Differences stay in metres until here, where CQuantityUnits turns them into display text.
CString VDistance(double metres)
{
  wchar_t text[64] = {};
  CQuantityUnits::Instance()->FormatVDistance(metres, 3, text, 64);
  return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CLPSHandoverDlg, VU21GenericDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CLPSHandoverDlg::kOk, &CLPSHandoverDlg::OnOK)
ON_BN_CLICKED(CLPSHandoverDlg::kCancel, &CLPSHandoverDlg::OnCancel)
ON_BN_CLICKED(CLPSHandoverDlg::kActivateA, &CLPSHandoverDlg::OnActivateA)
ON_BN_CLICKED(CLPSHandoverDlg::kActivateB, &CLPSHandoverDlg::OnActivateB)
ON_BN_CLICKED(CLPSHandoverDlg::kActivateC, &CLPSHandoverDlg::OnActivateC)
ON_BN_CLICKED(CLPSHandoverDlg::kActivateD, &CLPSHandoverDlg::OnActivateD)
ON_BN_CLICKED(CLPSHandoverDlg::kResetFirst, &CLPSHandoverDlg::OnResetFirst)
ON_BN_CLICKED(CLPSHandoverDlg::kResetSecond, &CLPSHandoverDlg::OnResetSecond)
ON_BN_CLICKED(CLPSHandoverDlg::kInfoA, &CLPSHandoverDlg::OnInfoA)
ON_BN_CLICKED(CLPSHandoverDlg::kInfoB, &CLPSHandoverDlg::OnInfoB)
ON_BN_CLICKED(CLPSHandoverDlg::kInfoC, &CLPSHandoverDlg::OnInfoC)
ON_BN_CLICKED(CLPSHandoverDlg::kInfoD, &CLPSHandoverDlg::OnInfoD)
ON_BN_CLICKED(CLPSHandoverDlg::kRate, &CLPSHandoverDlg::OnRate)
END_MESSAGE_MAP()

CLPSHandoverDlg::CLPSHandoverDlg(CMachine* machine, CHalvexRoboticTS* a, CSensorStatusDlg* statusA,
                                 CHalvexRoboticTS* c, CSensorStatusDlg* statusC, CHalvexRoboticTS* b,
                                 CSensorStatusDlg* statusB, CHalvexRoboticTS* d, CSensorStatusDlg* statusD,
                                 CWnd* parent, UINT flags)
    : VU21GenericDlg(IDD, parent, flags), m_machine(machine), m_a(a), m_b(b), m_c(c), m_d(d),
      m_statusA(statusA), m_statusB(statusB), m_statusC(statusC), m_statusD(statusD)
{
  // Gives the hand-over checks a valid starting state even before the window opens; OnInitDialog
  // takes it again.
  RememberStandby();
}

// The full constructor takes its instruments in the order A, C, B, D, so the empty second pair
// goes in the second and fourth places, not at the end.
CLPSHandoverDlg::CLPSHandoverDlg(CMachine* machine, CHalvexRoboticTS* a, CSensorStatusDlg* statusA,
                                 CHalvexRoboticTS* b, CSensorStatusDlg* statusB, CWnd* parent, UINT flags)
    : CLPSHandoverDlg(machine, a, statusA, nullptr, nullptr, b, statusB, nullptr, nullptr, parent, flags)
{
}

CLPSHandoverDlg::~CLPSHandoverDlg() = default;

void CLPSHandoverDlg::RememberStandby()
{
  // Only one instrument of each pair is watched, since a take-over changes both. Example: A in use
  // has standby false, so true is stored; once B takes over, A's standby is true and equals the
  // stored value, which counts as handed over.
  m_firstStandbyA = !IsStandby(m_a);
  m_firstStandbyC = m_c ? !IsStandby(m_c) : false;
}

// Compares only the opening state with the present one, so a hand-over that is reversed before
// closing does not count.
bool CLPSHandoverDlg::FirstPairHandedOver() const
{
  // The remembered value is the negated standby state: equal now means it changed.
  return m_a && IsStandby(m_a) == m_firstStandbyA;
}

bool CLPSHandoverDlg::SecondPairHandedOver() const
{
  return m_c && IsStandby(m_c) == m_firstStandbyC;
}

VU21BitmapButton* CLPSHandoverDlg::Button(UINT id) const
{
  if (id == kRate)
    return m_rateButton.get();
  // The position in this list is used directly as the index into m_buttons, so the order must
  // match ButtonIndex, by which MakeButtons fills the array.
  constexpr UINT ids[kButtonCount] = {kActivateA, kActivateB, kInfoA, kInfoB, kResetFirst,
                                      kActivateC, kActivateD, kInfoC, kInfoD, kResetSecond};
  for (int i = 0; i < kButtonCount; ++i)
    if (ids[i] == id)
      return m_buttons[static_cast<size_t>(i)].get();
  // An unknown id gives null, and so does a second-pair id when there is one pair, as those
  // buttons are not made.
  return nullptr;
}

void CLPSHandoverDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  // Binds the check boxes to their members. OnInitDialog uses both members after its base call, so
  // the binding must be done by then.
  DDX_Control(pDX, kFirstGradual, m_firstGradual);
  DDX_Control(pDX, kSecondGradual, m_secondGradual);
}

void CLPSHandoverDlg::MakeButtons()
{
  const HFONT font = static_cast<HFONT>(m_font.GetSafeHandle());
  // Storing through reset makes m_buttons the owner and deletes a button made earlier for the same
  // index.
  auto make = [&](ButtonIndex index, UINT id, UINT textId) {
    m_buttons[index].reset(handover::TextButton(this, id, textId, font));
  };
  make(kBtnActA, kActivateA, text::kActivate);
  make(kBtnActB, kActivateB, text::kActivate);
  // The info buttons carry this caption only until the first poll tick, when UpdateTrackingButton
  // replaces it with the tracking state.
  make(kBtnInfoA, kInfoA, text::kInfo);
  make(kBtnInfoB, kInfoB, text::kInfo);
  make(kBtnReset1, kResetFirst, text::kReset);
  // Corrects the "Activate" caption at once for an instrument that is in use or in transition.
  // With no instrument the caption stays.
  UpdateActivateButton(m_a, m_buttons[kBtnActA].get());
  UpdateActivateButton(m_b, m_buttons[kBtnActB].get());
  if (TwoPairs()) {
    make(kBtnActC, kActivateC, text::kActivate);
    make(kBtnActD, kActivateD, text::kActivate);
    make(kBtnInfoC, kInfoC, text::kInfo);
    make(kBtnInfoD, kInfoD, text::kInfo);
    make(kBtnReset2, kResetSecond, text::kReset);
    UpdateActivateButton(m_c, m_buttons[kBtnActC].get());
    UpdateActivateButton(m_d, m_buttons[kBtnActD].get());
  }
}

BOOL CLPSHandoverDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // The size is in tenths of a point, so 160 is 16 points. The font must exist before MakeButtons,
  // which passes its handle to the buttons.
  m_font.CreatePointFont(160, _V21DefaultFont());
  SetOKButton(kOk);
  CString title = Text(text::kTitle);
  SetTitle(kTitleStrip, title);
  // The instruments may have changed since construction; what counts is their state when the
  // dialog opens.
  RememberStandby();
  MakeButtons();
  // The rate button stands over its template control like the others.
  m_rateButton.reset(
      handover::TextButton(this, kRate, text::kTransitionRate, static_cast<HFONT>(m_font.GetSafeHandle())));
  if (TwoPairs()) {
    SetDlgItemText(kFirstTitle, Channels(text::kLeftPair, m_a, m_b));
    SetDlgItemText(kSecondTitle, Channels(text::kRightPair, m_c, m_d));
  } else {
    for (UINT id : kSecondPairTexts)
      if (CWnd* item = GetDlgItem(static_cast<int>(id)))
        item->ShowWindow(SW_HIDE);
    // With one pair the operator gets no choice: the hidden box is still checked below, and the
    // Activate handlers read it, so the hand-over is gradual.
    m_firstGradual.ShowWindow(SW_HIDE);
    m_secondGradual.ShowWindow(SW_HIDE);
    SetDlgItemText(kFirstTitle, Channels(text::kOnePair, m_a, m_b));
  }
  for (UINT id : kFirstPairTexts)
    if (CWnd* item = GetDlgItem(static_cast<int>(id)))
      item->SetFont(&m_font);
  for (UINT id : kSecondPairTexts)
    if (CWnd* item = GetDlgItem(static_cast<int>(id)))
      item->SetFont(&m_font);
  m_firstGradual.SetFont(&m_font);
  m_secondGradual.SetFont(&m_font);
  m_firstGradual.SetCheck(BST_CHECKED);
  m_secondGradual.SetCheck(BST_CHECKED);
  SetDlgItemText(kFirstNorthingLabel, Text(text::kNorthing));
  SetDlgItemText(kFirstEastingLabel, Text(text::kEasting));
  SetDlgItemText(kFirstElevationLabel, Text(text::kElevation));
  SetDlgItemText(kSecondNorthingLabel, Text(text::kNorthing));
  SetDlgItemText(kSecondEastingLabel, Text(text::kEasting));
  SetDlgItemText(kSecondElevationLabel, Text(text::kElevation));
  // Started last, so that a tick finds the buttons and controls ready.
  SetTimer(kPollTimer, m_pollPeriod);
  return TRUE;
}

// Unlike the shared ShowActivate, this has no offline face and uses its own colours: the default
// for standby, green in transition, red in use.
void CLPSHandoverDlg::UpdateActivateButton(CHalvexRoboticTS* station, VU21BitmapButton* button)
{
  if (!station || !button)
    return;
  // Standby is tested first, so a standby instrument offers "Activate" even if it also reports a
  // transition.
  if (IsStandby(station)) {
    Paint(button, text::kActivate, kDefaultColour, static_cast<HFONT>(m_font.GetSafeHandle()));
    button->EnableWindow(TRUE);
  } else if (station->isTransitioning()) {
    Paint(button, text::kTransitioning, kGreen, static_cast<HFONT>(m_font.GetSafeHandle()));
    button->EnableWindow(TRUE);
  } else {
    Paint(button, text::kActive, kRed, static_cast<HFONT>(m_font.GetSafeHandle()));
    // The instrument already in use has nothing to take over, so its button is disabled.
    button->EnableWindow(FALSE);
  }
}

// Paints the info button, whose caption doubles as the tracking display; a click on it still opens
// the status dialog.
void CLPSHandoverDlg::UpdateTrackingButton(CHalvexRoboticTS* station, VU21BitmapButton* button)
{
  if (!station || !button)
    return;
  if (station->IsTracking())
    Paint(button, text::kTracking, kGreen, static_cast<HFONT>(m_font.GetSafeHandle()));
  else if (station->IsSearching())
    Paint(button, text::kSearching, kRed, static_cast<HFONT>(m_font.GetSafeHandle()));
  else
    Paint(button, text::kNotTracking, kRed, static_cast<HFONT>(m_font.GetSafeHandle()));
}

void CLPSHandoverDlg::OnTimer(UINT_PTR id)
{
  // Other timer ids belong to the base class and must reach it.
  if (id != kPollTimer) {
    VU21GenericDlg::OnTimer(id);
    return;
  }
  UpdateTrackingButton(m_a, m_buttons[kBtnInfoA].get());
  UpdateTrackingButton(m_b, m_buttons[kBtnInfoB].get());
  UpdateActivateButton(m_a, m_buttons[kBtnActA].get());
  UpdateActivateButton(m_b, m_buttons[kBtnActB].get());
  if (TwoPairs()) {
    UpdateTrackingButton(m_c, m_buttons[kBtnInfoC].get());
    UpdateTrackingButton(m_d, m_buttons[kBtnInfoD].get());
    UpdateActivateButton(m_c, m_buttons[kBtnActC].get());
    UpdateActivateButton(m_d, m_buttons[kBtnActD].get());
  }
  UpdateLeftDifference();
  if (TwoPairs())
    UpdateRightDifference();
}

void CLPSHandoverDlg::UpdateLeftDifference()
{
  ShowDifference(m_a, m_b, kFirstDifferenceTitle, kFirstNorthing, kFirstEasting, kFirstElevation);
}

void CLPSHandoverDlg::UpdateRightDifference()
{
  ShowDifference(m_c, m_d, kSecondDifferenceTitle, kSecondNorthing, kSecondEasting, kSecondElevation);
}

void CLPSHandoverDlg::ShowDifference(CHalvexRoboticTS* x, CHalvexRoboticTS* y, UINT title, UINT north,
                                     UINT east, UINT elev)
{
  CGeoPoint px, py;
  // A difference needs two usable positions. If either instrument is absent or has none, the title
  // and all three values are blanked, so no old figures stay on screen.
  if (!IsOnline(x, &px) || !IsOnline(y, &py)) {
    for (UINT id : {title, north, east, elev})
      SetDlgItemText(static_cast<int>(id), L"");
    return;
  }
  // The instrument in use against the one on standby, or the running transition of the one in
  // use.
  CHalvexRoboticTS* inUse = IsStandby(x) ? y : x;
  // These follow the choice of inUse, so the subtraction below keeps its direction whichever of x
  // and y is active. If neither is on standby, x counts as in use.
  CGeoPoint& used = inUse == x ? px : py;
  CGeoPoint& spare = inUse == x ? py : px;
  geo_nee amount{};
  if (inUse->isTransitioning()) {
    SetDlgItemText(static_cast<int>(title), L"Transition amount");
    amount = inUse->LastTransition();
  } else {
    SetDlgItemText(static_cast<int>(title), L"Sensor Difference");
    // In use minus standby: northings of 100.250 in use and 100.200 on standby show 0.050,
    // positive when the active instrument reads further north.
    amount = {used.Northing() - spare.Northing(), used.Easting() - spare.Easting(),
              used.Elevation() - spare.Elevation()};
  }
  SetDlgItemText(static_cast<int>(north), VDistance(amount.north));
  SetDlgItemText(static_cast<int>(east), VDistance(amount.east));
  SetDlgItemText(static_cast<int>(elev), VDistance(amount.elev));
}

// Common path of the four Activate buttons: `to` becomes the active instrument and `from` goes on
// standby. If either is missing, nothing happens.
void CLPSHandoverDlg::HandOver(CHalvexRoboticTS* from, VU21BitmapButton* fromButton, CHalvexRoboticTS* to,
                               VU21BitmapButton* toButton, bool gradual)
{
  if (!from || !to)
    return;
  to->takeOverSensor(from, gradual, m_transitionRate);
  // The instrument handing over may still be in a transition from an earlier hand-over; this ends
  // it.
  from->cancelTransition();
  // Repainted at once, after the standby states have changed, instead of waiting for the next
  // tick.
  UpdateActivateButton(from, fromButton);
  UpdateActivateButton(to, toButton);
  // Comes after the take-over, so the machine swaps its sensors when the new standby states are
  // already set.
  if (m_machine)
    m_machine->SwapActivePositionSensors();
}

void CLPSHandoverDlg::OnActivateA()
{
  // The button names the instrument that takes over, so B is the one handing over. The check box
  // is read at the click and governs this hand-over only.
  HandOver(m_b, m_buttons[kBtnActB].get(), m_a, m_buttons[kBtnActA].get(),
           m_firstGradual.GetCheck() == BST_CHECKED);
}

void CLPSHandoverDlg::OnActivateB()
{
  HandOver(m_a, m_buttons[kBtnActA].get(), m_b, m_buttons[kBtnActB].get(),
           m_firstGradual.GetCheck() == BST_CHECKED);
}

void CLPSHandoverDlg::OnActivateC()
{
  // The second pair has its own gradual check box but shares m_transitionRate with the first.
  if (TwoPairs())
    HandOver(m_d, m_buttons[kBtnActD].get(), m_c, m_buttons[kBtnActC].get(),
             m_secondGradual.GetCheck() == BST_CHECKED);
}

void CLPSHandoverDlg::OnActivateD()
{
  if (TwoPairs())
    HandOver(m_c, m_buttons[kBtnActC].get(), m_d, m_buttons[kBtnActD].get(),
             m_secondGradual.GetCheck() == BST_CHECKED);
}

void CLPSHandoverDlg::OnResetFirst()
{
  if (!m_b)
    return;
  // Closing and reopening restarts the communications of B; those of A are left running.
  m_b->CloseComms();
  m_b->OpenComms(true);
}

void CLPSHandoverDlg::OnResetSecond()
{
  if (!m_d)
    return;
  m_d->CloseComms();
  m_d->OpenComms(true);
}

void CLPSHandoverDlg::RunStatus(CSensorStatusDlg* status)
{
  if (!status)
    return;
  status->DoModal();
  // The flag is only ever set here, so a later visit without changes does not erase an earlier
  // one.
  if (status->Changed())
    m_changed = true;
}

void CLPSHandoverDlg::OnInfoA()
{
  RunStatus(m_statusA);
}

void CLPSHandoverDlg::OnInfoB()
{
  RunStatus(m_statusB);
}

void CLPSHandoverDlg::OnInfoC()
{
  RunStatus(m_statusC);
}

void CLPSHandoverDlg::OnInfoD()
{
  RunStatus(m_statusD);
}

void CLPSHandoverDlg::OnRate()
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  CNumericKeypad keypad(this, 0.0, SW_HIDE, false, true, false);
  wchar_t text[64] = {};
  // The keypad starts with the current rate in display units, while m_transitionRate itself stays
  // in metres; the result is converted back below.
  units->FormatHDistance(m_transitionRate, 3, text, 64);
  keypad.m_text = text;
  if (keypad.DoModal() != IDOK)
    return;
  // A text that is no number reads as 0; so does one the reader takes as not a number or
  // infinite, with which a gradual take-over kept its whole offset for good or dropped it at once.
  const double typed = keypad.TypedNumber();
  // HandOver passes the rate along with each take-over, so a new value reaches the next hand-over;
  // nothing here alters a transition already running.
  m_transitionRate = units->HDistanceToMetres(typed);
}

void CLPSHandoverDlg::Finish(int result)
{
  UpdateData(TRUE);
  // Adds to the changes reported by the status dialogs. It runs for Cancel too, because a
  // hand-over has already taken effect and is not undone.
  if (FirstPairHandedOver() || SecondPairHandedOver())
    m_changed = true;
  EndDialog(result);
}

void CLPSHandoverDlg::OnOK()
{
  Finish(IDOK);
}

void CLPSHandoverDlg::OnCancel()
{
  Finish(IDCANCEL);
}

void CLPSHandoverDlg::OnDestroy()
{
  // The timer stops first so that no further tick is raised for buttons about to be deleted. They
  // go before the base class handles the destruction, while this window, their parent, still
  // exists.
  KillTimer(kPollTimer);
  for (auto& button : m_buttons)
    button.reset();
  m_rateButton.reset();
  VU21GenericDlg::OnDestroy();
}
