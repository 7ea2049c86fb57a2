// Runs the mastless calibration sheet's frame pages (the frame calibration page over a frame
// sensor reading 1.5 %, then the frame alignment page, last) and reports, for a driver on the X
// server, where the "Set" button, the value edit, the knob's up button and the sheet's buttons lie,
// whether the page edits, what the value shows and the frame slope offset the sheet holds:
//
//   rigvane_mastlesscalibrationdemo <screen.png> [<give-up-milliseconds>]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   next= finish= back= set= value=<box>   (the sheet is up)     up=<box>  (the knob is shown)
//   editing=<0 or 1>   focus=<value or empty>   value.text=<the edit's text>
//   knob=<count> <box>[ hidden][ active]   (the knob's running count and its window)
//   heard=<the knob's count the page last heard, "-" before it has heard one>   (the page takes
//                                     the first count it hears as its base, the steps after it)
//   offset=<radians, "%.4f", "-" for unset>   active=<page index>   end=<result>
//   cancel=<box>                      (the sheet's Cancel button)
//   box=<caption>|<text> box.ok= box.cancel=<box>   (a question came up; "box=" when it is gone)
// The sheet ends with IDABORT when the give-up time passes first. Exits 0 when it finished.
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/MessageBoxIds.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"
#include "rigvane/dozers/MastlessFramePages.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

CMastlessCalibrationWizard* g_sheet = nullptr;
CMastlessFrameCalibrationDlg* g_frame = nullptr;
bool g_sheetReported = false, g_pageReported = false, g_upReported = false;
int g_active = -1, g_editing = -1;
std::string g_offset = "?";
std::string g_knob;
std::string g_heard;
HWND g_box = nullptr;
pagesdemo::TypedControls g_typed;

std::string Radians(double value)
{
  if (value == mastless_cal::kUnset)
    return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// The question box up over the sheet, reported once when it comes and once when it goes.
void ReportBox()
{
  auto* box = dynamic_cast<VU21MessageBox*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
  if (box && box->m_hWnd != g_box && box->YesOkButton() && box->CancelButtonOfBox()) {
    g_box = box->m_hWnd;
    wchar_t caption[128] = {}, text[512] = {};
    ::GetWindowTextW(box->m_hWnd, caption, 128);
    ::GetDlgItemTextW(box->m_hWnd, IDC_MESSAGE_TEXT, text, 512);
    std::cout << "box.ok=" << demo::Box(box->YesOkButton()->m_hWnd) << "\n"
              << "box.cancel=" << demo::Box(box->CancelButtonOfBox()->m_hWnd) << "\n"
              << "box=" << platform::ToUtf8(CString(caption)) << "|" << platform::ToUtf8(CString(text)) << std::endl;
  } else if (!box && g_box && !::IsWindow(g_box)) {
    g_box = nullptr;
    std::cout << "box=" << std::endl;
  }
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_sheet || !g_sheet->GetSafeHwnd())
    return;
  if (!g_sheetReported) {
    g_sheetReported = true;
    std::cout << "next=" << demo::Box(::GetDlgItem(g_sheet->m_hWnd, ID_WIZNEXT)) << "\n"
              << "finish=" << demo::Box(::GetDlgItem(g_sheet->m_hWnd, ID_WIZFINISH)) << "\n"
              << "back=" << demo::Box(::GetDlgItem(g_sheet->m_hWnd, ID_WIZBACK)) << "\n"
              << "cancel=" << demo::Box(::GetDlgItem(g_sheet->m_hWnd, IDCANCEL)) << std::endl;
  }
  ReportBox();
  HWND value = g_frame->m_hWnd ? ::GetDlgItem(g_frame->m_hWnd, static_cast<int>(CMastlessFrameCalibrationDlg::kValue))
                               : nullptr;
  if (!g_pageReported && value && g_frame->SetButton() && ::IsWindowVisible(value)) {
    g_pageReported = true;
    std::cout << "set=" << demo::Box(g_frame->SetButton()->m_hWnd) << "\n"
              << "value=" << demo::Box(value) << std::endl;
  }
  if (CKnobEmuButtonDlg* knob = g_frame->Knob(); knob && !g_upReported && ::IsWindowVisible(knob->m_hWnd)) {
    g_upReported = true;
    std::cout << "up=" << demo::Box(::GetDlgItem(knob->m_hWnd, static_cast<int>(CKnobEmuButtonDlg::kUp)))
              << std::endl;
  }
  if (CKnobEmuButtonDlg* knob = g_frame->Knob()) {
    // The knob's count, where it stands and whether it is shown and active: what a driver's click
    // on its button changed, or why it changed nothing.
    const std::string state = std::to_string(knob->Count()) + " " + demo::Box(knob->m_hWnd) +
                              (::IsWindowVisible(knob->m_hWnd) ? "" : " hidden") +
                              (::GetActiveWindow() == knob->m_hWnd ? " active" : "");
    if (state != g_knob) {
      g_knob = state;
      std::cout << "knob=" << state << std::endl;
    }
  }
  const int heardCount = g_frame->KnobCount();
  const std::string heard =
      heardCount == CMastlessCalibrationPage::kNoKnobCount ? "-" : std::to_string(heardCount);
  if (heard != g_heard) {
    g_heard = heard;
    std::cout << "heard=" << heard << std::endl;
  }
  if (value)
    g_typed.Report({{"value", value}});
  if (const int editing = g_frame->Editing() ? 1 : 0; editing != g_editing) {
    g_editing = editing;
    std::cout << "editing=" << editing << std::endl;
  }
  if (const std::string offset = Radians(g_sheet->m_dFrameSlopeOffset); offset != g_offset) {
    g_offset = offset;
    std::cout << "offset=" << offset << std::endl;
  }
  if (const int active = g_sheet->GetActiveIndex(); active != g_active) {
    g_active = active;
    std::cout << "active=" << active << std::endl;
  }
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_sheet && g_sheet->GetSafeHwnd())
    g_sheet->EndDialog(IDABORT);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 60000, 1000);
  if (giveUp < 0)
    return 2;
  CQuantityUnits::Instance()->EnablePopUps(0);
  int status = 1;
  {
    CSlopeSensor frameSensor(L"Frame", SLOPE_AXIS_MAIN);
    frameSensor.NewSlope(std::atan(0.015));
    CMastlessCalibrationWizard sheet(mastless_cal::kBodyAlignment, 0.0);
    auto frame = std::make_unique<CMastlessFrameCalibrationDlg>(
        &frameSensor, L"Frame Sensor Alignment", L"Place a Smart Level on the frame and enter the slope it reads.",
        L"", L"Frame mainfall slope", 0, 0, false);
    g_frame = frame.get();
    sheet.AddOwnedPage(std::move(frame));
    sheet.AddOwnedPage(std::make_unique<CMastlessFrameAlignmentDlg>(nullptr, nullptr, nullptr, nullptr,
                                                                    L"Frame Sensor Alignment", L"Done.", 1, true));
    sheet.UseWizardFlags();
    g_sheet = &sheet;
    const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
    const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
    const INT_PTR result = sheet.DoModal();
    ::KillTimer(nullptr, watchTimer);
    ::KillTimer(nullptr, endTimer);
    g_sheet = nullptr;
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << "offset=" << Radians(sheet.m_dFrameSlopeOffset) << "\n"
              << "end=" << result << std::endl;
    g_frame = nullptr;
    status = result == ID_WIZFINISH ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
