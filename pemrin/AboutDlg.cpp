/*
 * Runs two modal dialogs, the about box and the open-source notices it opens. The constructors
 * only store their arguments. OnInitDialog creates the about box's buttons and fills its controls,
 * and OnDestroy frees the buttons again, so they exist only while the window does. Every way of
 * closing handled here ends with IDOK, so a caller tells Cancel from OK by m_quit and not by
 * DoModal's result.
 */
#include "pemrin/AboutDlg.h"

#include "pemrin/AboutDlgIds.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/PemrinStrings.h"
#include "platform/base/CodePage.h"
#include "platform/base/Module.h"
#include "platform/gui/Icon.h"
#include "platform/mfc/WndAs.h"
#include "zentha/PlatformInfo.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Turns null into an empty string, so callers may pass null for a text; the shorter constructor
// does so for the firmware version.
CString TextOf(const wchar_t* text)
{
  return text ? CString(text) : CString();
}

const COLORREF kDefault = static_cast<COLORREF>(-1);

} // namespace

BEGIN_MESSAGE_MAP(VU21AboutDlg, VU21GenericDlg)
ON_BN_CLICKED(IDC_ABOUT_OK, &VU21AboutDlg::OnOK)
ON_BN_CLICKED(IDC_ABOUT_CANCEL, &VU21AboutDlg::OnCancel)
ON_BN_CLICKED(IDC_ABOUT_CUSTOM, &VU21AboutDlg::OnCustom)
ON_BN_CLICKED(IDC_ABOUT_INFO, &VU21AboutDlg::OnInfo)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

VU21AboutDlg::VU21AboutDlg(const wchar_t* first, const wchar_t* productLine, const wchar_t* description,
                           const wchar_t* fourth, const wchar_t* fifth, HICON icon,
                           const wchar_t* customCaption, CustomAction action, void* userData, CWnd* parent,
                           UINT flags)
    : VU21AboutDlg(first, productLine, description, nullptr, fourth, fifth, icon, customCaption, action,
                   userData, parent, flags)
{
}

// The texts are copied, but the icon, userData and parent are kept as bare handles and pointers
// that this class doesn't free, so they must outlive the dialog.
VU21AboutDlg::VU21AboutDlg(const wchar_t* first, const wchar_t* productLine, const wchar_t* description,
                           const wchar_t* firmwareVersion, const wchar_t* fourth, const wchar_t* fifth,
                           HICON icon, const wchar_t* customCaption, CustomAction action, void* userData,
                           CWnd* parent, UINT flags)
    : VU21GenericDlg(IDD_V21_ABOUT, parent, flags), m_first(TextOf(first)),
      m_productLine(TextOf(productLine)), m_description(TextOf(description)),
      m_firmwareVersion(TextOf(firmwareVersion)), m_fourth(TextOf(fourth)), m_fifth(TextOf(fifth)),
      m_icon(icon), m_customCaption(TextOf(customCaption)), m_action(action), m_userData(userData),
      m_parent(parent), m_flags(flags)
{
}

VU21AboutDlg::~VU21AboutDlg()
{
  // Both pointers start null and OnDestroy nulls them again, so nothing is freed twice, even if
  // the dialog was never opened.
  delete m_customButton;
  delete m_infoButton;
}

BOOL VU21AboutDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // Clears a Cancel left from an earlier showing of the same object.
  m_quit = 0;
  SetOKCancelButtons(IDC_ABOUT_OK, IDC_ABOUT_CANCEL);
  if (CWnd* place = GetDlgItem(IDC_ABOUT_ICON)) {
    place->GetWindowRect(&m_iconRect);
    // OnPaint draws in client coordinates, while GetWindowRect gives screen ones.
    ScreenToClient(&m_iconRect);
  }
  m_customButton = new VU21BitmapButton(this, IDC_ABOUT_CUSTOM, m_customCaption, kDefault, kDefault, kDefault,
                                        nullptr, kDefault, 0, false);
  m_infoButton = new VU21BitmapButton(this, IDC_ABOUT_INFO, PemrinString(10335), kDefault, kDefault, kDefault,
                                      nullptr, kDefault, 0, false);
  // Lines the custom button up with OK by its top edge only: with OK's top at 200 and the button
  // at (10, 180), it moves to (10, 200). SWP_NOSIZE makes the zero width and height ignored.
  if (_isWVGADisplay() && OkButton() && m_customButton->m_hWnd) {
    CRect ok, custom;
    OkButton()->GetWindowRect(&ok);
    m_customButton->GetWindowRect(&custom);
    ScreenToClient(&ok);
    ScreenToClient(&custom);
    m_customButton->SetWindowPos(nullptr, custom.left, ok.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  if (!m_action && m_customButton->m_hWnd)
    m_customButton->ShowWindow(SW_HIDE);
  // Without a firmware version the control keeps the text the template gave it.
  if (!m_firmwareVersion.IsEmpty())
    SetDlgItemText(IDC_ABOUT_FIRMWARE, m_firmwareVersion);
  SetDlgItemText(IDC_ABOUT_PRODUCT, m_productLine);
  SetDlgItemText(IDC_ABOUT_DESCRIPTION, m_description);
  if (m_infoButton->m_hWnd)
    m_infoButton->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return TRUE;
}

void VU21AboutDlg::OnPaint()
{
  // Constructed even when there is no icon, because CPaintDC validates the update region;
  // otherwise Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (m_icon)
    ::DrawIcon(dc.GetSafeHdc(), m_iconRect.left, m_iconRect.top, m_icon);
}

void VU21AboutDlg::OnCustom()
{
  if (m_action)
    m_action(m_userData);
}

void VU21AboutDlg::OnInfo()
{
  // Gets the parent and flags the about box was given, not the about box itself as parent.
  COSSInfoDlg notices(m_parent, m_flags);
  notices.DoModal();
}

void VU21AboutDlg::OnOK()
{
  EndDialog(IDOK);
}

void VU21AboutDlg::OnCancel()
{
  // Set before the dialog closes, since the IDOK result alone can't tell the caller about Cancel.
  m_quit = 1;
  EndDialog(IDOK);
}

void VU21AboutDlg::OnDestroy()
{
  VU21GenericDlg::OnDestroy();
  delete m_customButton;
  // Nulled because the object outlives its window: CustomButton and InfoButton return null from
  // here until the next OnInitDialog.
  m_customButton = nullptr;
  delete m_infoButton;
  m_infoButton = nullptr;
}

BEGIN_MESSAGE_MAP(COSSInfoDlg, VU21GenericDlg)
ON_BN_CLICKED(IDC_OSS_OK, &COSSInfoDlg::OnOK)
ON_BN_CLICKED(IDC_OSS_CANCEL, &COSSInfoDlg::OnCancel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

COSSInfoDlg::COSSInfoDlg(CWnd* parent, UINT flags) : VU21GenericDlg(IDD_OSS_INFO, parent, flags) {}

COSSInfoDlg::~COSSInfoDlg() = default;

// Static, so the text can be had without opening a dialog. A file that can't be opened adds
// nothing, leaving the acknowledgement line alone.
CString COSSInfoDlg::NoticesText()
{
  CString text = PemrinString(10336);
  // The notices lie beside this library, written when it was built (UTF-8, CR LF lines).
  wchar_t module[4096] = {};
  ::GetModuleFileNameW(platform::ModuleOfAddress(reinterpret_cast<const void*>(&COSSInfoDlg::NoticesText)),
                       module, 4096);
  const std::filesystem::path file = std::filesystem::path(platform::ToUtf8(CString(module))).parent_path() /
                                     platform::ToUtf8(CString(OSS_NOTICES_FILE));
  // Binary mode keeps the CR LF pairs, which a multiline edit control needs to break lines.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream notices;
  notices << in.rdbuf();
  text += platform::FromUtf8(notices.str());
  return text;
}

BOOL COSSInfoDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // The size is in tenths of a point, so 100 is 10 points.
  m_font.CreatePointFont(100, _V21DefaultFont());
  CEdit* edit = platform::mfc::WndAs<CEdit>(::GetDlgItem(m_hWnd, IDC_OSS_TEXT));
  if (edit)
    edit->SetFont(&m_font);
  SetOKCancelButtons(IDC_OSS_OK, IDC_OSS_CANCEL);
  if (edit) {
    edit->SetTabStops(5);
    edit->SetWindowText(NoticesText());
    edit->SetReadOnly(TRUE);
  }
  // Cancel is the one button left showing; it gets its own caption here and OK is hidden below.
  if (CancelButton())
    CancelButton()->Update(PemrinString(10096), kDefault, kDefault, kDefault, nullptr, kDefault, TRUE);
  if (OkButton())
    OkButton()->ShowWindow(SW_HIDE);
  return TRUE;
}

void COSSInfoDlg::OnOK()
{
  EndDialog(IDOK);
}

void COSSInfoDlg::OnCancel()
{
  EndDialog(IDOK);
}

void COSSInfoDlg::OnDestroy()
{
  VU21GenericDlg::OnDestroy();
  // Frees the font once the window is gone, leaving m_font empty for CreatePointFont if the dialog
  // is opened again.
  m_font.DeleteObject();
}
