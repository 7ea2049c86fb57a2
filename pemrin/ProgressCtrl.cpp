#include "pemrin/ProgressCtrl.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/PemrinStrings.h"
#include "platform/mfc/MessageMap.h"
#include "zentha/PlatformInfo.h"

// ----- Progress bar ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(VU21ProgressCtrl, CProgressCtrl)

BEGIN_MESSAGE_MAP(VU21ProgressCtrl, CProgressCtrl)
END_MESSAGE_MAP()

VU21ProgressCtrl::VU21ProgressCtrl() = default;

VU21ProgressCtrl::~VU21ProgressCtrl() = default;

void VU21ProgressCtrl::SetProgressRange(unsigned int lower, unsigned int upper)
{
  SendMessage(PBM_SETRANGE32, lower, upper);
}

void VU21ProgressCtrl::SetProgress(unsigned int position)
{
  SendMessage(PBM_SETPOS, position);
}

void VU21ProgressCtrl::SetStep(unsigned int step)
{
  SendMessage(PBM_SETSTEP, step);
}

void VU21ProgressCtrl::StepIt()
{
  SendMessage(PBM_STEPIT);
}

// ----- Wait cursor ----------------------------------------------------------------------------

namespace {

constexpr int kModelRuggedTablet = 21;
constexpr UINT kPleaseWaitText = 10349;
constexpr COLORREF kDefaultColour = 0xFFFFFFFF;
constexpr COLORREF kWaitBackground = 0x008080;
// The third colour of the button (its border, which the rings are drawn in) is white.
constexpr COLORREF kWaitBorder = 0xFFFFFF;

} // namespace

VU21WaitCursor::VU21WaitCursor(CWnd* dialog, unsigned int id) : m_dialog(dialog)
{
  if (_handheldVersion() != kModelRuggedTablet || !dialog || id == 0)
    return;
  const CString text = PemrinString(kPleaseWaitText);
  auto* button = new VU21BitmapButton(dialog, id, text, kDefaultColour, kWaitBackground, kWaitBorder, nullptr,
                                      kDefaultColour, 1, false);
  button->ShowWindow(SW_SHOW);
  button->UpdateWindow();
  m_button = button;
}

VU21WaitCursor::~VU21WaitCursor()
{
  if (_handheldVersion() == kModelRuggedTablet && m_button) {
    m_button->ShowWindow(SW_HIDE);
    m_button->UpdateWindow();
    delete m_button;
    m_button = nullptr;
  }
}
