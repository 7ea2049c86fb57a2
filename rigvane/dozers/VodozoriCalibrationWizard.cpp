#include "rigvane/dozers/VodozoriCalibrationWizard.h"

#include "dovrel/gnss/GPS.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dozers/VodozoriCalibrationWizardPages.h"

#include <cmath>

namespace vodozori_cal {

bool Matches(double measured, double reported)
{
  // A hair below the tolerance: 1.001 - 1.000 is 0.000999... in binary, yet a thousandth apart.
  return std::fabs(measured - reported) < kMatchTolerance - 1e-9;
}

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace vodozori_cal

namespace {

using vodozori_cal::Text;

// The titles, texts and labels of the two wizards (string ids).
constexpr UINT kConfirmTitle = 14118;     // "Confirm Before Proceeding"
constexpr UINT kGrouserTitle = 14160;     // "Grouser Height"
constexpr UINT kGrouserText = 13398;      // "Enter the Grouser Height"
constexpr UINT kGrouserLabel = 13488;     // "Grouser Height:"
constexpr UINT kPositionTitle = 14194;    // "Position For Calibration"
constexpr UINT kAutoTitleA = 14081;       // "Automatic Calibration"
constexpr UINT kAutoTextA = 14018;
constexpr UINT kCompleteTitle = 14082;    // "Calibration Complete !"
constexpr UINT kCompleteTextA = 13144;
constexpr UINT kPositionTextB = 13483;
constexpr UINT kAutoTitleB = 14156;       // "Automatic Calibration"
constexpr UINT kAutoTextB = 13476;
constexpr UINT kCompleteTextB = 13475;
constexpr UINT kGrouserPicture = 13195;
// 14157 is "Baud Rate:" in the library's string table; the antenna page's title is built in.
constexpr const wchar_t* kAntennaTitle = L"GPS Antenna Position";

bool PitchBlade(int bladeType)
{
  return bladeType == 2 || bladeType == 3;
}

// The positioning page of Step A by blade type: text and picture.
UINT PositionText(int bladeType)
{
  switch (bladeType) {
  case 1:
    return 13781;
  case 2:
  case 3:
    return 13780;
  default:
    return 13779;
  }
}

UINT PositionPicture(int bladeType)
{
  switch (bladeType) {
  case 1:
    return 13119;
  case 2:
    return 13117;
  case 3:
    return 13118;
  default:
    return 13116;
  }
}

} // namespace

CVodozoriCalibrationWizard::CVodozoriCalibrationWizard(CGPS* gps) : m_pGPS(gps)
{
  SetWizardMode();
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  m_psh.dwFlags &= ~PSH_HASHELP;
}

CVodozoriCalibrationWizard::~CVodozoriCalibrationWizard()
{
  if (GetSafeHwnd())
    DestroyWindow();
}

double CVodozoriCalibrationWizard::Value(int command)
{
  double value = vodozori_cal::kUnset;
  if (!m_pGPS || !m_pGPS->GetVodozoriBladeCalibrationData(command, value))
    return vodozori_cal::kUnset;
  m_firstValues.emplace(command, value); // an entry already there is kept
  return value;
}

bool CVodozoriCalibrationWizard::Send(int command, double value, bool clear)
{
  return m_pGPS && m_pGPS->SetVodozoriCalibration(command, value, clear);
}

void CVodozoriCalibrationWizard::EndMenuRequest(int result)
{
  if (result != 1)
    for (const auto& [command, value] : m_firstValues)
      Send(command, value, false);
  Send(vodozori_cal::kCommandEnd, 0.0, false);
}

void CVodozoriCalibrationWizard::AddOwnedPage(std::unique_ptr<CVodozoriCalibrationPage> page)
{
  page->m_psp.dwFlags &= ~PSP_HASHELP;
  page->m_pWizard = this;
  AddPage(page.get());
  m_pages.push_back(std::move(page));
}

CVodozoriCalibrationPage* CVodozoriCalibrationWizard::Page(int index) const
{
  return index >= 0 && index < PageTotal() ? m_pages[static_cast<size_t>(index)].get() : nullptr;
}

CVodozoriCancelDlg::CVodozoriCancelDlg(CWnd* parent) : VU21MessageBox(Text(kCaption), Text(kText), kStyle, parent)
{
  OverrideButtonText(Text(kConfirm), Text(kBack), CString());
}

CVodozoriCancelDlg::~CVodozoriCancelDlg() = default;

bool CVodozoriCancelDlg::Confirmed(CWnd* parent)
{
  CVodozoriCancelDlg box(parent);
  return box.DoModal() == IDOK;
}

std::unique_ptr<CVodozoriCalibrationWizard> MakeVodozoriCalStepA(CGPS* gps, int bladeType)
{
  auto wizard = std::make_unique<CVodozoriCalibrationWizard>(gps);
  wizard->AddOwnedPage(std::make_unique<CVodozoriCalibration1Dlg>(0, false, Text(kConfirmTitle),
                                                                  Text(PitchBlade(bladeType) ? 13277 : 13276)));
  wizard->AddOwnedPage(std::make_unique<CVodozoriCalibration4Dlg>(1, Text(kGrouserTitle), Text(kGrouserText),
                                                                  kGrouserPicture, Text(kGrouserLabel),
                                                                  vodozori_cal::kGrouserHeightA));
  wizard->AddOwnedPage(std::make_unique<CVodozoriCalibration2Dlg>(
      2, Text(kPositionTitle), Text(PositionText(bladeType)), PositionPicture(bladeType), 33, 33));
  wizard->AddOwnedPage(std::make_unique<CVodozoriCalibration1Dlg>(3, false, Text(kAutoTitleA), Text(kAutoTextA), 49, 49));
  wizard->AddOwnedPage(std::make_unique<CVodozoriCalibration1Dlg>(4, true, Text(kCompleteTitle), Text(kCompleteTextA)));
  return wizard;
}

std::unique_ptr<CVodozoriCalibrationWizard> MakeVodozoriCalStepB(CGPS* gps, int bladeType)
{
  auto wizard = std::make_unique<CVodozoriCalibrationWizard>(gps);
  wizard->AddOwnedPage(std::make_unique<CVodozoriCalibration1Dlg>(0, false, Text(kConfirmTitle),
                                                                  Text(PitchBlade(bladeType) ? 13279 : 13278)));
  wizard->AddOwnedPage(std::make_unique<CVodozoriCalibration4Dlg>(1, Text(kGrouserTitle), Text(kGrouserText),
                                                                  kGrouserPicture, Text(kGrouserLabel),
                                                                  vodozori_cal::kGrouserHeightB));
  wizard->AddOwnedPage(
      std::make_unique<CVodozoriCalibration2Dlg>(2, Text(kPositionTitle), Text(kPositionTextB), 13122));
  struct Points {
    int index;
    UINT title;
    const wchar_t* titleText; // a title built in, when its id holds another text
    UINT text, picture;
    const wchar_t *first, *second;
    int command;
  };
  const Points points[] = {
      {3, 14087, nullptr, 13474, 13121, L"Left Tip", L"Right Tip", 81},
      {4, 14162, nullptr, 13479, 13123, L"Idler", L"Sprocket", 97},
      {5, 0, kAntennaTitle, 13471, 13120, L"Point 1", L"Point 2", 113},
      {6, 14171, nullptr, 13480, 13124, L"Front", L"Rear", 129},
  };
  for (const Points& p : points)
    wizard->AddOwnedPage(std::make_unique<CVodozoriCalibration3Dlg>(
        p.index, p.titleText ? CString(p.titleText) : Text(p.title), Text(p.text), p.picture, p.first, p.second,
        p.command));
  wizard->AddOwnedPage(std::make_unique<CVodozoriCalibration2Dlg>(7, Text(14189), Text(13481), 13125));
  wizard->AddOwnedPage(
      std::make_unique<CVodozoriCalibration3Dlg>(8, Text(14203), Text(13486), 13126, L"Front", L"Rear", 145));
  wizard->AddOwnedPage(std::make_unique<CVodozoriCalibration1Dlg>(9, false, Text(kAutoTitleB), Text(kAutoTextB), 161));
  wizard->AddOwnedPage(
      std::make_unique<CVodozoriCalibration1Dlg>(10, false, Text(kAutoTitleB), Text(kAutoTextB), -1, 161));
  wizard->AddOwnedPage(std::make_unique<CVodozoriCalibration1Dlg>(11, true, Text(kCompleteTitle), Text(kCompleteTextB)));
  return wizard;
}
