/*
 * Polls the network object on a window timer and turns its last-sent bytes into text for the
 * page's controls. Each refresh takes one 40-byte copy of the frames and decodes from that copy,
 * then asks separately for the send counts and the motion state, so these can be slightly newer
 * than the bytes. Of the five frames only the first four are shown; the stationing bytes are
 * fetched but not displayed. The one path back is the azimuth edit box, whose change handler
 * parses the text and hands it to the network.
 */
#include "dovrel/can/SNetDiagnosticsDlg.h"

#include "dovrel/can/ControllerValues.h"
#include "dovrel/can/SNet.h"
#include "pemrin/QuantityUnits.h"

#include <cmath>
#include <cwchar>
#include <vector>

namespace snet_diagnostics {

namespace {

// The position in each table is the code minus one, so reordering or inserting an entry changes
// what existing codes display.
constexpr const wchar_t* kMachineTypes[] = {L"AsP", L"CnP", L"G&G", L"Mll", L"Trm"};
constexpr const wchar_t* kSensorTypes[] = {L"pz", L"GPS", L"LPS", L"2D"};
constexpr const wchar_t* kMountings[] = {L"DLR", L"DFR", L"S+S", L"G&L"};
constexpr const wchar_t* kTracks[] = {L"AsP", L"Mll", L"Trm", L"L21", L"R21", L"L12", L"R12",
                                      L"L22", L"R22", L"2TR", L"4TR", L"2TF", L"4TF"};
constexpr const wchar_t* kSystems[] = {L"SNt", L"J19", L"Nav", L"Wtg", L"Gen"};

template <size_t N> CString Code(const wchar_t* const (&names)[N], BYTE code)
{
  return code >= 1 && code <= N ? CString(names[code - 1]) : CString(L"???");
}

} // namespace

CString ConfigurationText(int field, BYTE code)
{
  switch (field) {
  case 1:
    return Code(kMachineTypes, code);
  case 2:
  case 6:
    return Code(kSensorTypes, code);
  case 3:
    return Code(kMountings, code);
  case 4:
    return Code(kTracks, code);
  case 5:
    return Code(kSystems, code);
  default:
    return L"???";
  }
}

// Bit n selects entry n, lowest first: 0x05 and 0x02 give "pz,5,Ls". Bits 3 to 7 of the second
// byte are ignored.
CString StatusFlags(BYTE status6, BYTE status7)
{
  static constexpr const wchar_t* kByte6[] = {L"pz,", L"G,", L"5,", L"E,", L"C,", L"L,", L"S,", L"D,"};
  static constexpr const wchar_t* kByte7[] = {L"C,", L"Ls,", L"Lt,"};
  CString flags;
  for (int bit = 0; bit < 8; ++bit)
    if (status6 & (1 << bit))
      flags += kByte6[bit];
  for (int bit = 0; bit < 3; ++bit)
    if (status7 & (1 << bit))
      flags += kByte7[bit];
  // Each flag brings its own comma, so the last one is cut; with no flags set there is nothing to
  // cut.
  if (!flags.IsEmpty())
    flags.Delete(flags.GetLength() - 1);
  return flags;
}

} // namespace snet_diagnostics

BEGIN_MESSAGE_MAP(CSNetDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_EN_CHANGE(CSNetDiagnosticsDlg::kAzimuth, &CSNetDiagnosticsDlg::OnChangeAzimuth)
END_MESSAGE_MAP()

CSNetDiagnosticsDlg::CSNetDiagnosticsDlg(CSNet* network, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_network(network)
{
}

CSNetDiagnosticsDlg::~CSNetDiagnosticsDlg() = default;

std::wstring CSNetDiagnosticsDlg::TabName()
{
  CString name;
  name.LoadString(IDS_TAB);
  return name.GetString();
}

BOOL CSNetDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // Setting the edit text raises EN_CHANGE at once. The flag keeps that handler from writing the
  // value, rounded to three decimals, back to the network.
  m_filling = true;
  CString text;
  text.Format(L"%.3f", m_network->AzimuthForwardPosition());
  SetDlgItemText(kAzimuth, text);
  m_filling = false;
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CSNetDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CSNetDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

// Skipping unchanged text avoids needless repainting at the timer's rate.
void CSNetDiagnosticsDlg::Show(UINT id, const CString& text)
{
  CString shown;
  GetDlgItemText(id, shown);
  if (shown != text)
    SetDlgItemText(id, text);
}

void CSNetDiagnosticsDlg::Refresh()
{
  if (!m_network || !GetSafeHwnd())
    return;
  using controller_values::GetInt16;
  // The pointer overload receives no length, so the buffer must hold all five 8-byte frames.
  BYTE bytes[40] = {};
  m_network->GetPacketContents(bytes);
  const BYTE* left = bytes;
  const BYTE* right = bytes + 8;
  const BYTE* steering = bytes + 16;
  const BYTE* configuration = bytes + 24;

  // Byte 0 has no text field, hence the minus one: byte 1 goes to the first control.
  for (int field = 1; field <= 6; ++field)
    Show(kFirstConfiguration + field - 1, snet_diagnostics::ConfigurationText(field, configuration[field]));
  CString text;
  for (int i = 0; i < 32; ++i) {
    text.Format(L"%02X", bytes[i]);
    Show(kFirstHex + i, text);
  }
  Show(kLeftFlags, snet_diagnostics::StatusFlags(left[6], left[7]));
  Show(kRightFlags, snet_diagnostics::StatusFlags(right[6], right[7]));

  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  auto distance = [&](UINT id, double metres) { Show(id, units->FormatVDistance(metres, 3, buffer, -1)); };
  // Slopes arrive as tangents, but the formatter is given an angle: raw 250 is 0.025, about 1.43
  // degrees.
  auto grade = [&](UINT id, double tangent) {
    Show(id, units->FormatGrade(std::atan(tangent), 2, buffer, -1));
  };
  auto angle = [&](UINT id, int degrees) {
    Show(id, units->FormatHAngle(degrees * 3.14159265358979323846 / 180.0, buffer, -1));
  };
  // Elevations and cross-track errors are in millimetres, so raw 1500 shows as 1.5 m in the user's
  // units.
  distance(kLeftElevation, GetInt16(left) / 1000.0);
  distance(kRightElevation, GetInt16(right) / 1000.0);
  distance(kFrontCrossTrack, GetInt16(steering) / 1000.0);
  distance(kRearCrossTrack, GetInt16(steering + 4) / 1000.0);
  grade(kLeftCrossSlope, GetInt16(left + 2) / 10000.0);
  grade(kLeftMainSlope, GetInt16(left + 4) / 10000.0);
  grade(kRightCrossSlope, GetInt16(right + 2) / 10000.0);
  grade(kRightMainSlope, GetInt16(right + 4) / 10000.0);
  angle(kFrontSteerAngle, GetInt16(steering + 2));
  angle(kRearSteerAngle, GetInt16(steering + 6));

  int counts[4] = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
  m_network->GetPacketCounts(counts[0], counts[1], counts[2], counts[3]);
  for (int i = 0; i < 4; ++i) {
    text.Format(L"%d", counts[i]);
    Show(kFirstCount + i, text);
  }

  double velocity = 0.0;
  bool stopped = false;
  bool reversing = false;
  m_network->GetDiagnosticData(velocity, stopped, reversing);
  // This exact value marks a velocity that is not known, and the field is then left blank.
  if (velocity == 2e-308)
    text.Empty();
  else
    text.Format(L"%.1f", velocity * 196.85);
  Show(kVelocity, text);
  Show(kStopped, stopped ? L"yes" : L"no");
  Show(kReversing, reversing ? L"yes" : L"no");
}

void CSNetDiagnosticsDlg::OnChangeAzimuth()
{
  if (m_filling || !m_network)
    return;
  CString text;
  GetDlgItemText(kAzimuth, text);
  wchar_t* end = nullptr;
  // Runs on every keystroke, so unfinished text such as "-" or an empty box must leave the
  // previous position in force. The end pointer shows whether a number was read and whether
  // anything follows it.
  const double value = std::wcstod(text.GetString(), &end);
  // "nan", "inf" and a number beyond a double read to their end, but they are no position.
  if (end != text.GetString() && *end == 0 && std::isfinite(value))
    m_network->SetAzimuthForwardPosition(value);
}
