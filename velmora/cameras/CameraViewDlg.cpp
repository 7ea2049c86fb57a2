#include "velmora/cameras/CameraViewDlg.h"

#include "platform/base/Shell.h"
#include "platform/com/Variant.h"
#include "platform/media/MediaControl.h"
#include "platform/mfc/WaitCursor.h"
#include "velmora/StringManager.h"
#include "velmora/cameras/CameraCaptures.h"
#include "velmora/cameras/CameraCgi.h"
#include "velmora/cameras/CameraViewLayout.h"
#include "velmora/cameras/FolderDlg.h"
#include "velmora/resources/CameraWindowResource.h"

namespace velmora::cameras {

namespace dispid = platform::media::dispid;

namespace {

CCameraViewDlg::MessageSink& Sink()
{
  static CCameraViewDlg::MessageSink sink;
  return sink;
}

// One automation call on the control; a raised error's code goes to `code`.
HRESULT Invoke(IDispatch* control, DISPID id, WORD kind, VARIANT* argument, HRESULT* code)
{
  if (code)
    *code = S_OK;
  if (!control)
    return E_POINTER;
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{argument, kind == DISPATCH_PROPERTYPUT ? &named : nullptr, argument ? 1u : 0u,
                    kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
  EXCEPINFO info{};
  _variant_t result;
  const HRESULT hr = control->Invoke(id, IID_NULL, 0, kind, &params, &result, &info, nullptr);
  if (code)
    *code = hr == DISP_E_EXCEPTION ? info.scode : hr;
  ::SysFreeString(info.bstrSource);
  ::SysFreeString(info.bstrDescription);
  ::SysFreeString(info.bstrHelpFile);
  return hr;
}

constexpr UINT kCloseViewMessage = WM_APP + 1;

bool IsVideoMouseMessage(UINT message)
{
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE ||
         message == WM_MOUSEWHEEL;
}

} // namespace

// --- the media control's wrapper ---------------------------------------------------------------

CCameraMediaControl::~CCameraMediaControl()
{
  Detach();
}

bool CCameraMediaControl::Attach(HWND control)
{
  Detach();
  m_dispatch = control ? platform::media::MediaControlDispatch(control) : nullptr;
  if (!m_dispatch)
    return false;
  m_window = control;
  return true;
}

void CCameraMediaControl::Detach()
{
  if (m_dispatch)
    m_dispatch->Release();
  m_dispatch = nullptr;
  m_window = nullptr;
}

HRESULT CCameraMediaControl::Initialize(HRESULT* code)
{
  if (code)
    *code = S_OK;
  if (m_initialised)
    return S_OK;
  const HRESULT hr = Put(dispid::kProperty3, _variant_t(L""), code);
  m_initialised = true;
  return hr;
}

bool CCameraMediaControl::PreTranslateMessage(const MSG& msg)
{
  if (!m_initialised || !m_window || !IsVideoMouseMessage(msg.message))
    return false;
  if (msg.message == WM_MOUSEWHEEL) {
    // The wheel goes to the window with the focus: it is the video's while the mouse is over it.
    RECT area{};
    ::GetWindowRect(m_window, &area);
    const POINT screen{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    if (!::PtInRect(&area, screen))
      return false;
  } else if (msg.hwnd != m_window) {
    return false;
  }
  VideoMouseNotify notify{};
  notify.hdr.hwndFrom = m_window;
  notify.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_window));
  notify.keys = static_cast<UINT>(LOWORD(msg.wParam));
  POINT at{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
  switch (msg.message) {
  case WM_LBUTTONDOWN:
    notify.hdr.code = static_cast<UINT>(kVideoButtonDown);
    break;
  case WM_LBUTTONUP:
    notify.hdr.code = static_cast<UINT>(kVideoButtonUp);
    break;
  case WM_MOUSEMOVE:
    notify.hdr.code = static_cast<UINT>(kVideoMouseMove);
    break;
  default:
    // The wheel's position is the screen's.
    notify.hdr.code = static_cast<UINT>(kVideoWheel);
    notify.wheelDelta = static_cast<short>(HIWORD(msg.wParam));
    ::ScreenToClient(m_window, &at);
    break;
  }
  notify.x = at.x;
  notify.y = at.y;
  ::SendMessageW(::GetParent(m_window), WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
  return true;
}

HRESULT CCameraMediaControl::Put(DISPID id, const VARIANT& value, HRESULT* code)
{
  VARIANT argument = value;
  return Invoke(m_dispatch, id, DISPATCH_PROPERTYPUT, &argument, code);
}

HRESULT CCameraMediaControl::Call(DISPID id, HRESULT* code)
{
  return Invoke(m_dispatch, id, DISPATCH_METHOD, nullptr, code);
}

HRESULT CCameraMediaControl::Call(DISPID id, std::vector<VARIANT> arguments, HRESULT* code)
{
  if (code)
    *code = S_OK;
  if (!m_dispatch)
    return E_POINTER;
  // Automation's order: the last argument first.
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  EXCEPINFO info{};
  _variant_t result;
  const HRESULT hr = m_dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &info, nullptr);
  for (VARIANT& argument : reversed)
    ::VariantClear(&argument);
  if (code)
    *code = hr == DISP_E_EXCEPTION ? info.scode : hr;
  ::SysFreeString(info.bstrSource);
  ::SysFreeString(info.bstrDescription);
  ::SysFreeString(info.bstrHelpFile);
  return hr;
}

// --- the control's events ---------------------------------------------------------------------

class CCameraViewDlg::EventSink final : public platform::com::ComObject<EventSink, IDispatch> {
public:
  explicit EventSink(CCameraViewDlg* window) : m_window(window) {}
  void Forget() { m_window = nullptr; }

  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
  {
    if (!m_window || !params || params->cArgs != 2)
      return S_OK;
    // Automation's order: the first argument is the last.
    const VARIANT& first = params->rgvarg[1];
    const VARIANT& second = params->rgvarg[0];
    if (id == dispid::kOnStatusChange)
      m_window->OnStatusChange(first.lVal, second.lVal);
    else if (id == dispid::kOnError)
      m_window->OnVideoError(first.lVal,
                             second.vt == VT_BSTR && second.bstrVal ? CString(second.bstrVal) : CString());
    return S_OK;
  }

private:
  ~EventSink() override = default;
  friend class platform::com::ComObject<EventSink, IDispatch>;
  CCameraViewDlg* m_window;
};

// --- the PTZ panel ----------------------------------------------------------------------------

CCameraViewPtzDlg::CCameraViewPtzDlg() : CDialog(IDD_CAMERA_PTZ, nullptr) {}

BOOL CCameraViewPtzDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (HIWORD(wParam) != BN_CLICKED || !m_camera)
    return CDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
  case IDC_CAMERA_PTZ_LEFT:
    m_camera->Move(L"left");
    return TRUE;
  case IDC_CAMERA_PTZ_RIGHT:
    m_camera->Move(L"right");
    return TRUE;
  case IDC_CAMERA_PTZ_UP:
    m_camera->Move(L"up");
    return TRUE;
  case IDC_CAMERA_PTZ_DOWN:
    m_camera->Move(L"down");
    return TRUE;
  case IDC_CAMERA_PTZ_IN:
    m_camera->StepZoom(1);
    return TRUE;
  case IDC_CAMERA_PTZ_OUT:
    m_camera->StepZoom(-1);
    return TRUE;
  default:
    return CDialog::OnCommand(wParam, lParam);
  }
}

// --- the Presets page and its preset dialog ---------------------------------------------------

CCameraViewPresetsAddModDlg::CCameraViewPresetsAddModDlg(bool add, CWnd* parent)
    : CDialog(IDD_CAMERA_PRESET_NAME, parent), m_add(add)
{
}

BOOL CCameraViewPresetsAddModDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  SetWindowText(ResourceString(m_add ? IDS_CAMERA_ADD_PRESET : IDS_CAMERA_MODIFY_PRESET));
  ::SetDlgItemTextW(m_hWnd, IDC_CAMERA_PRESET_NAME, m_name);
  ::SendMessageW(::GetDlgItem(m_hWnd, IDC_CAMERA_PRESET_SET_HOME), BM_SETCHECK,
                 m_home ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

void CCameraViewPresetsAddModDlg::OnOK()
{
  wchar_t text[256] = {};
  ::GetDlgItemTextW(m_hWnd, IDC_CAMERA_PRESET_NAME, text, 256);
  CString name(text);
  name.Trim(L' ');
  switch (CheckPresetName(name)) {
  case PresetNameCheck::BadLength:
    AfxMessageBox(ResourceString(IDS_CAMERA_PRESET_LENGTH));
    return;
  case PresetNameCheck::BadCharacter:
    AfxMessageBox(ResourceString(IDS_CAMERA_PRESET_CHARACTERS));
    return;
  case PresetNameCheck::Ok:
    break;
  }
  m_name = name;
  m_home = ::SendMessageW(::GetDlgItem(m_hWnd, IDC_CAMERA_PRESET_SET_HOME), BM_GETCHECK, 0, 0) == BST_CHECKED;
  CDialog::OnOK();
}

namespace {

CCameraViewPresetsDlg::NameAsker& Asker()
{
  static CCameraViewPresetsDlg::NameAsker asker;
  return asker;
}

bool Agreed(const CString& question)
{
  return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

} // namespace

CCameraViewPresetsDlg::CCameraViewPresetsDlg() : CDialog(IDD_CAMERA_PRESETS, nullptr) {}

void CCameraViewPresetsDlg::SetNameAsker(NameAsker asker)
{
  Asker() = std::move(asker);
}

bool CCameraViewPresetsDlg::Ask(bool add, CString& name, bool& home)
{
  if (Asker())
    return Asker()(add, name, home, this);
  CCameraViewPresetsAddModDlg dialog(add, this);
  dialog.m_name = name;
  dialog.m_home = home;
  if (dialog.DoModal() != IDOK)
    return false;
  name = dialog.m_name;
  home = dialog.m_home;
  return true;
}

BOOL CCameraViewPresetsDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_list = std::make_unique<CameraPresetList>(m_camera, ResourceString(IDS_CAMERA_HOME_SUFFIX));
  m_list->Refresh();
  ShowList();
  return TRUE;
}

void CCameraViewPresetsDlg::ShowList()
{
  HWND combo = ::GetDlgItem(m_hWnd, IDC_CAMERA_PRESET_LIST);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const CString& entry : m_list->Entries())
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(entry)));
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(m_list->Selection()), 0);
  const CameraPresetList::Buttons buttons = m_list->ButtonStates();
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CAMERA_PRESET_MODIFY), buttons.modify ? TRUE : FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CAMERA_PRESET_DELETE), buttons.remove ? TRUE : FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CAMERA_PRESET_HOME), buttons.home ? TRUE : FALSE);
}

BOOL CCameraViewPresetsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (!m_list)
    return CDialog::OnCommand(wParam, lParam);
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  CWaitCursor wait;
  if (id == IDC_CAMERA_PRESET_LIST && code == CBN_DROPDOWN) {
    m_list->Refresh();
    ShowList();
    return TRUE;
  }
  if (id == IDC_CAMERA_PRESET_LIST && code == CBN_SELENDOK) {
    m_list->Choose(static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, id), CB_GETCURSEL, 0, 0)));
    ShowList();
    return TRUE;
  }
  if (code != BN_CLICKED)
    return CDialog::OnCommand(wParam, lParam);
  // The window may go while the user answers (the site's camera list no longer names the camera,
  // or the site changes): the page, its list and the camera are gone with it, and an answer that
  // comes after touches none of them.
  const std::weak_ptr<int> alive = m_alive;
  const auto agreed = [alive](const CString& question) { return Agreed(question) && !alive.expired(); };
  switch (id) {
  case IDC_CAMERA_PRESET_ADD: {
    CString name;
    bool home = false;
    if (Ask(true, name, home) && !alive.expired()) {
      m_list->Refresh();
      m_list->Add(name, home, [&agreed] { return agreed(ResourceString(IDS_CAMERA_PRESET_OVERWRITE)); });
    }
    break;
  }
  case IDC_CAMERA_PRESET_MODIFY: {
    if (m_list->Selection() < 0)
      break;
    CString name = m_list->NameAt(m_list->Selection());
    bool home = m_list->Selection() == m_list->HomeIndex();
    if (Ask(false, name, home) && !alive.expired())
      m_list->Modify(name, home);
    break;
  }
  case IDC_CAMERA_PRESET_DELETE:
    m_list->Delete([&agreed](const CString& name) {
      CString question;
      question.Format(ResourceString(IDS_CAMERA_PRESET_DELETE), static_cast<LPCWSTR>(name));
      return agreed(question);
    });
    break;
  case IDC_CAMERA_PRESET_HOME:
    m_list->GoHome();
    break;
  default:
    return CDialog::OnCommand(wParam, lParam);
  }
  if (alive.expired())
    return TRUE;
  ShowList();
  return TRUE;
}

// --- the Control Panel page -------------------------------------------------------------------

CCameraViewCtrlPnlDlg::CCameraViewCtrlPnlDlg() : CDialog(IDD_CAMERA_CONTROL_PANEL, nullptr) {}

void CCameraViewCtrlPnlDlg::Show(int on, int off, bool known, bool value)
{
  ::SendMessageW(::GetDlgItem(m_hWnd, on), BM_SETCHECK, known && value ? BST_CHECKED : BST_UNCHECKED, 0);
  ::SendMessageW(::GetDlgItem(m_hWnd, off), BM_SETCHECK, known && !value ? BST_CHECKED : BST_UNCHECKED, 0);
}

BOOL CCameraViewCtrlPnlDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  if (!m_camera)
    return TRUE;
  bool value = false;
  bool known = m_camera->GetAutoFocus(value);
  Show(IDC_CAMERA_FOCUS_ON, IDC_CAMERA_FOCUS_OFF, known, value);
  known = m_camera->GetAutoIris(value);
  Show(IDC_CAMERA_IRIS_ON, IDC_CAMERA_IRIS_OFF, known, value);
  known = m_camera->GetBackLight(value);
  Show(IDC_CAMERA_BACKLIGHT_ON, IDC_CAMERA_BACKLIGHT_OFF, known, value);
  return TRUE;
}

BOOL CCameraViewCtrlPnlDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (HIWORD(wParam) != BN_CLICKED || !m_camera)
    return CDialog::OnCommand(wParam, lParam);
  const int id = LOWORD(wParam);
  switch (id) {
  case IDC_CAMERA_FOCUS_ON:
  case IDC_CAMERA_FOCUS_OFF:
    Show(IDC_CAMERA_FOCUS_ON, IDC_CAMERA_FOCUS_OFF, true, id == IDC_CAMERA_FOCUS_ON);
    m_camera->SetAutoFocus(id == IDC_CAMERA_FOCUS_ON);
    return TRUE;
  case IDC_CAMERA_IRIS_ON:
  case IDC_CAMERA_IRIS_OFF:
    Show(IDC_CAMERA_IRIS_ON, IDC_CAMERA_IRIS_OFF, true, id == IDC_CAMERA_IRIS_ON);
    m_camera->SetAutoIris(id == IDC_CAMERA_IRIS_ON);
    return TRUE;
  case IDC_CAMERA_BACKLIGHT_ON:
  case IDC_CAMERA_BACKLIGHT_OFF:
    Show(IDC_CAMERA_BACKLIGHT_ON, IDC_CAMERA_BACKLIGHT_OFF, true, id == IDC_CAMERA_BACKLIGHT_ON);
    m_camera->SetBackLight(id == IDC_CAMERA_BACKLIGHT_ON);
    return TRUE;
  default:
    return CDialog::OnCommand(wParam, lParam);
  }
}

// --- the Stream page --------------------------------------------------------------------------

namespace {

// The automation error's text, by its code.
CString AutomationErrorText(HRESULT code)
{
  if (code == E_INVALIDARG)
    return L"AMC Exception: Invalid parameters!";
  if (code == E_ACCESSDENIED)
    return L"AMC Exception: Access denied!";
  return L"AMC Exception: Unspecified failure!";
}

} // namespace

CCameraViewStreamDlg::CCameraViewStreamDlg() : CDialog(IDD_CAMERA_STREAM, nullptr) {}

void CCameraViewStreamDlg::AttachView(CameraConnection* camera, CCameraMediaControl* media,
                                      std::function<void(const CString&)> tell)
{
  m_camera = camera;
  m_media = media;
  m_tell = std::move(tell);
}

BOOL CCameraViewStreamDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CAMERA_RECORD_STOP), FALSE);
  return TRUE;
}

CString CCameraViewStreamDlg::CaptureFile(const CString& folder, const CString& defaultFolder,
                                          const wchar_t* extension)
{
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  CString path;
  switch (CaptureFilePath(folder, defaultFolder, extension, m_camera ? m_camera->Name() : CString(), local, path,
                          ResourceString(IDS_CAMERA_CAPTURE_STAMP))) {
  case CaptureName::Ok:
    return path;
  case CaptureName::NoFolder:
    m_tell(ResourceString(IDS_CAMERA_NO_TARGET_FOLDER));
    return CString();
  case CaptureName::NoFreeName:
  default:
    m_tell(ResourceString(IDS_CAMERA_NO_TARGET_FILE));
    return CString();
  }
}

void CCameraViewStreamDlg::Checked(HRESULT hr, HRESULT code)
{
  if (FAILED(hr))
    m_tell(AutomationErrorText(code));
}

void CCameraViewStreamDlg::ShowFolder(int link, const CString& folder)
{
  // The focus leaves the clicked link for its dialog.
  if (::GetFocus() == ::GetDlgItem(m_hWnd, link))
    ::SetFocus(m_hWnd);
  // Held here: the window may go while the first of two texts is up (the site's camera list no
  // longer names the camera), and the second is still told.
  const std::function<void(const CString&)> tell = m_tell;
  switch (ShowCaptureFolder(folder)) {
  case FolderShown::Ok:
    return;
  case FolderShown::NotOpened:
    tell(ResourceString(IDS_CAMERA_NO_EXPLORER));
    return;
  case FolderShown::NotMade:
    tell(ResourceString(IDS_CAMERA_FOLDER_NOT_MADE));
    [[fallthrough]];
  case FolderShown::NoFolder:
  default:
    tell(ResourceString(IDS_CAMERA_NO_TARGET_FOLDER));
    return;
  }
}

BOOL CCameraViewStreamDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const int id = LOWORD(wParam);
  if (!m_tell)
    return CDialog::OnCommand(wParam, lParam);
  if (HIWORD(wParam) == STN_CLICKED && (id == IDC_CAMERA_BROWSE_RECORDINGS || id == IDC_CAMERA_BROWSE_SNAPSHOTS)) {
    ShowFolder(id, id == IDC_CAMERA_BROWSE_RECORDINGS ? m_folders.RecordingFolder() : m_folders.SnapshotFolder());
    return TRUE;
  }
  if (HIWORD(wParam) != BN_CLICKED)
    return CDialog::OnCommand(wParam, lParam);
  if (id == IDC_CAMERA_STREAM_SETTINGS) {
    CCameraViewStreamSettingsDlg settings(m_folders, m_tell, this);
    settings.DoModal();
    return TRUE;
  }
  if (!m_media)
    return CDialog::OnCommand(wParam, lParam);
  HRESULT code = S_OK;
  switch (id) {
  case IDC_CAMERA_RECORD_START: {
    const CString path =
        CaptureFile(m_folders.RecordingFolder(), CaptureFolders::DefaultRecordingFolder(), kRecordingExtension);
    if (!path.IsEmpty())
      Checked(
          m_media->Call(dispid::kStartRecording, {_variant_t(static_cast<LPCWSTR>(path)).Detach()}, &code),
          code);
    return TRUE;
  }
  case IDC_CAMERA_RECORD_STOP:
    Checked(m_media->Call(dispid::kStopRecording, &code), code);
    return TRUE;
  case IDC_CAMERA_SAVE_IMAGE: {
    const CString path =
        CaptureFile(m_folders.SnapshotFolder(), CaptureFolders::DefaultSnapshotFolder(), kSnapshotExtension);
    if (!path.IsEmpty())
      Checked(m_media->Call(dispid::kSaveCurrentImage,
                            {_variant_t(static_cast<LONG>(0)).Detach(),
                             _variant_t(static_cast<LPCWSTR>(path)).Detach()},
                            &code),
              code);
    return TRUE;
  }
  default:
    return CDialog::OnCommand(wParam, lParam);
  }
}

void CCameraViewStreamDlg::OnStatusChange(LONG status, LONG previous)
{
  if (!m_hWnd)
    return;
  const bool now = (status & platform::media::kStatusRecording) != 0;
  const bool before = (previous & platform::media::kStatusRecording) != 0;
  if (now == before)
    return;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CAMERA_RECORD_START), now ? FALSE : TRUE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CAMERA_RECORD_STOP), now ? TRUE : FALSE);
}

// --- the stream settings dialog ---------------------------------------------------------------

namespace {

CCameraViewStreamSettingsDlg::FolderAsker& FolderAskerHook()
{
  static CCameraViewStreamSettingsDlg::FolderAsker asker;
  return asker;
}

} // namespace

void CCameraViewStreamSettingsDlg::SetFolderAsker(FolderAsker asker)
{
  FolderAskerHook() = std::move(asker);
}

CCameraViewStreamSettingsDlg::CCameraViewStreamSettingsDlg(CaptureFolders& folders,
                                                           std::function<void(const CString&)> tell, CWnd* parent)
    : CDialog(IDD_CAMERA_STREAM_SETTINGS, parent), m_folders(folders), m_tell(std::move(tell))
{
}

BOOL CCameraViewStreamSettingsDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  Show(IDC_CAMERA_RECORDING_FOLDER, m_recordingFolder, m_folders.RecordingFolder());
  Show(IDC_CAMERA_SNAPSHOT_FOLDER, m_snapshotFolder, m_folders.SnapshotFolder());
  return TRUE;
}

void CCameraViewStreamSettingsDlg::Show(int edit, CString& folder, const CString& text)
{
  folder = text;
  ::SetDlgItemTextW(m_hWnd, edit, folder);
}

void CCameraViewStreamSettingsDlg::Change(int edit, CString& folder, UINT title)
{
  CString chosen;
  const CString text = ResourceString(title);
  bool picked = false;
  if (FolderAskerHook()) {
    picked = FolderAskerHook()(text, folder, chosen);
  } else {
    CFolderDlg chooser(text, folder, this);
    picked = chooser.Browse() == CFolderDlg::kChosen;
    chosen = chooser.Chosen();
  }
  if (picked && !chosen.IsEmpty())
    Show(edit, folder, chosen);
}

BOOL CCameraViewStreamSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) != STN_CLICKED || id < IDC_CAMERA_RECORDING_CHANGE || id > IDC_CAMERA_SNAPSHOT_DEFAULT)
    return CDialog::OnCommand(wParam, lParam);
  // The focus leaves the clicked link for its dialog.
  if (::GetFocus() == ::GetDlgItem(m_hWnd, id))
    ::SetFocus(m_hWnd);
  switch (id) {
  case IDC_CAMERA_RECORDING_CHANGE:
    Change(IDC_CAMERA_RECORDING_FOLDER, m_recordingFolder, IDS_CAMERA_CHOOSE_RECORDING_FOLDER);
    break;
  case IDC_CAMERA_RECORDING_DEFAULT:
    Show(IDC_CAMERA_RECORDING_FOLDER, m_recordingFolder, CaptureFolders::DefaultRecordingFolder());
    break;
  case IDC_CAMERA_SNAPSHOT_CHANGE:
    Change(IDC_CAMERA_SNAPSHOT_FOLDER, m_snapshotFolder, IDS_CAMERA_CHOOSE_SNAPSHOT_FOLDER);
    break;
  case IDC_CAMERA_SNAPSHOT_DEFAULT:
  default:
    Show(IDC_CAMERA_SNAPSHOT_FOLDER, m_snapshotFolder, CaptureFolders::DefaultSnapshotFolder());
    break;
  }
  return TRUE;
}

void CCameraViewStreamSettingsDlg::OnOK()
{
  // Each folder stored on its own; the dialog closes whatever they gave (the user was told).
  for (const CaptureFolders::Change change :
       {m_folders.SetRecordingFolder(m_recordingFolder), m_folders.SetSnapshotFolder(m_snapshotFolder)}) {
    if (change == CaptureFolders::Change::NotMade)
      m_tell(ResourceString(IDS_CAMERA_FOLDER_NOT_MADE));
    else if (change == CaptureFolders::Change::NotStored)
      m_tell(ResourceString(IDS_CAMERA_FOLDER_NOT_STORED));
  }
  CDialog::OnOK();
}

// --- the window -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCameraViewDlg, CDialog)
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CString PtzControlAddress(const CString& addressText, int port)
{
  CString text;
  text.Format(L"http://%s:%u/%scom/ptz.cgi", static_cast<LPCWSTR>(addressText), static_cast<unsigned>(port),
              kCgiRoot);
  return text;
}

CString MediaAddress(const CString& addressText, int port)
{
  CString text;
  text.Format(L"http://%s:%u/%smjpg/video.cgi", static_cast<LPCWSTR>(addressText),
              static_cast<unsigned>(port), kCgiRoot);
  return text;
}

CCameraViewDlg::CCameraViewDlg(std::uint32_t key, CameraViewManager& manager, CWnd* parent)
    : CDialog(IDD_CAMERA_VIEW, parent), m_key(key), m_manager(manager), m_camera(manager.FindCamera(key)),
      m_steering(m_camera)
{
}

CCameraViewDlg::~CCameraViewDlg()
{
  if (m_hWnd)
    CDialog::DestroyWindow();
}

void CCameraViewDlg::SetMessageSink(MessageSink sink)
{
  Sink() = std::move(sink);
}

void CCameraViewDlg::Tell(const CString& text)
{
  if (Sink())
    Sink()(text);
  else
    AfxMessageBox(text);
}

bool CCameraViewDlg::CreateView(HWND parent)
{
  if (!platform::media::RegisterMediaControlClass())
    return false;
  if (!Create(IDD_CAMERA_VIEW, parent ? CWnd::FromHandle(parent) : nullptr) || !m_media.Window()) {
    if (m_hWnd)
      CDialog::DestroyWindow();
    return false;
  }
  return true;
}

BOOL CCameraViewDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  if (!m_media.Attach(::GetDlgItem(m_hWnd, IDC_CAMERA_VIDEO)))
    return TRUE; // no control: CreateView takes the window down again
  // The page selector and its pages, then the PTZ panel: children the dialog manager steps into.
  m_stream.AttachView(m_camera, &m_media, &CCameraViewDlg::Tell);
  m_presets.AttachView(m_camera);
  m_controlPanel.AttachView(m_camera);
  m_pages.AddDialog(&m_presets, IDD_CAMERA_PRESETS, IDS_CAMERA_PRESETS_PAGE);
  m_pages.AddDialog(&m_controlPanel, IDD_CAMERA_CONTROL_PANEL, IDS_CAMERA_CONTROL_PANEL_PAGE);
  m_pages.AddDialog(&m_stream, IDD_CAMERA_STREAM, IDS_CAMERA_STREAM_PAGE);
  if (m_pages.Create(this, IDC_CAMERA_PAGES))
    m_pages.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  m_ptz.AttachView(m_camera);
  if (m_ptz.Create(IDD_CAMERA_PTZ, this)) {
    m_ptz.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    m_ptz.ShowWindow(SW_SHOW);
  }
  m_sink = new EventSink(this);
  platform::media::AdviseMediaControl(m_media.Window(), m_sink, &m_cookie);
  if (m_camera) {
    SetWindowText(m_camera->Name());
    m_aspect = VideoAspect(*m_camera);
  }
  // One pixel wider: the window lays itself out.
  CRect window;
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, window.Width() + 1, window.Height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_camera)
    m_camera->QueryZoom();
  StartStream();
  return TRUE;
}

bool CCameraViewDlg::Checked(HRESULT hr, HRESULT code)
{
  if (SUCCEEDED(hr))
    return true;
  Tell(AutomationErrorText(code));
  return false;
}

void CCameraViewDlg::StartStream()
{
  if (!m_media.Dispatch() || !m_camera)
    return;
  HRESULT code = S_OK;
  const CString address = m_camera->AddressText();
  const int port = m_camera->Port();
  // The order is the control's: the addresses and the login before Play.
  if (!Checked(m_media.Initialize(&code), code) ||
      !Checked(m_media.Put(dispid::kProperty16, _variant_t(true), &code), code) ||
      !Checked(m_media.Put(dispid::kProperty143, _variant_t(false), &code), code) ||
      !Checked(m_media.Put(dispid::kMediaType, _variant_t(L"mjpeg"), &code), code) ||
      !Checked(m_media.Put(dispid::kPtzAddress,
                           _variant_t(static_cast<LPCWSTR>(PtzControlAddress(address, port))), &code),
               code) ||
      !Checked(m_media.Put(dispid::kMediaAddress,
                           _variant_t(static_cast<LPCWSTR>(MediaAddress(address, port))), &code),
               code) ||
      !Checked(
          m_media.Put(dispid::kUserName, _variant_t(static_cast<LPCWSTR>(m_camera->Login().user)), &code),
          code) ||
      !Checked(
          m_media.Put(dispid::kPassword, _variant_t(static_cast<LPCWSTR>(m_camera->Login().password)), &code),
          code))
    return;
  Checked(m_media.Call(dispid::kPlay, &code), code);
}

void CCameraViewDlg::StopStream()
{
  if (!m_media.Dispatch())
    return;
  HRESULT code = S_OK;
  Checked(m_media.Call(dispid::kStop, &code), code);
}

void CCameraViewDlg::OnStatusChange(LONG status, LONG previous)
{
  m_stream.OnStatusChange(status, previous);
}

void CCameraViewDlg::OnVideoError(LONG code, const CString& text)
{
  CString message;
  message.Format(L"Amc Error: %d - ", static_cast<int>(code));
  Tell(message + text);
}

void CCameraViewDlg::OnOK()
{
  if (m_closing)
    return;
  m_closing = true;
  // The manager destroys the window and deletes this object with it: from a message of its
  // own, so that nothing of the button's command runs on a deleted window.
  PostMessage(kCloseViewMessage);
}

LRESULT CCameraViewDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == kCloseViewMessage) {
    m_manager.CloseCameraView(m_key); // the last use of this object
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CCameraViewDlg::OnCancel()
{
  OnOK();
}

BOOL CCameraViewDlg::PreTranslateMessage(MSG* msg)
{
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
    return TRUE;
  if (m_media.PreTranslateMessage(*msg))
    return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

BOOL CCameraViewDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
  const auto* notify = reinterpret_cast<const VideoMouseNotify*>(lParam);
  if (wParam != IDC_CAMERA_VIDEO || !notify || notify->hdr.hwndFrom != m_media.Window())
    return CDialog::OnNotify(wParam, lParam, result);
  CRect video;
  ::GetClientRect(m_media.Window(), &video);
  switch (static_cast<int>(notify->hdr.code)) {
  case kVideoButtonDown:
    m_steering.ButtonDown(notify->x, notify->y);
    break;
  case kVideoButtonUp:
    m_steering.ButtonUp(notify->keys, notify->x, notify->y, video.Width(), video.Height());
    break;
  case kVideoMouseMove:
    m_steering.MouseMove(notify->keys, notify->x, notify->y, video.Width(), video.Height());
    break;
  case kVideoWheel:
    m_steering.Wheel(notify->wheelDelta);
    break;
  default:
    return CDialog::OnNotify(wParam, lParam, result);
  }
  if (result)
    *result = 0;
  return TRUE;
}

LayoutColumn CCameraViewDlg::Column() const
{
  LayoutColumn column;
  if (m_ptz.m_hWnd) {
    CRect r;
    m_ptz.GetWindowRect(&r);
    column.ptz = {r.Width(), r.Height()};
  }
  if (m_pages.m_hWnd) {
    CRect r;
    m_pages.GetWindowRect(&r);
    column.selector = {r.Width(), r.Height()};
  }
  if (HWND close = ::GetDlgItem(m_hWnd, IDOK)) {
    RECT r{};
    ::GetWindowRect(close, &r);
    column.closeButton = {r.right - r.left, r.bottom - r.top};
  }
  return column;
}

void CCameraViewDlg::Layout()
{
  if (!m_media.Window())
    return;
  CRect client;
  GetClientRect(&client);
  const CameraViewPlaces places = LayOutCameraView({client.Width(), client.Height()}, Column(), m_aspect);
  ::MoveWindow(m_media.Window(), places.video.x, places.video.y, places.video.width, places.video.height,
               TRUE);
  if (m_pages.m_hWnd)
    m_pages.SetWindowPos(nullptr, places.selector.x, places.selector.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_ptz.m_hWnd)
    m_ptz.SetWindowPos(nullptr, places.ptz.x, places.ptz.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (HWND close = ::GetDlgItem(m_hWnd, IDOK))
    ::MoveWindow(close, places.closeButton.x, places.closeButton.y, places.closeButton.width,
                 places.closeButton.height, TRUE);
}

void CCameraViewDlg::OnSize(UINT type, int cx, int cy)
{
  CDialog::OnSize(type, cx, cy);
  Layout();
}

void CCameraViewDlg::OnGetMinMaxInfo(MINMAXINFO* info)
{
  if (m_hWnd && m_media.Window()) {
    const LayoutSize least = MinimumClientSize(Column(), m_aspect);
    CRect window(0, 0, least.width, least.height);
    ::AdjustWindowRectEx(&window, static_cast<DWORD>(GetStyle()), FALSE, static_cast<DWORD>(GetExStyle()));
    info->ptMinTrackSize.x = window.Width();
    info->ptMinTrackSize.y = window.Height();
  }
  CDialog::OnGetMinMaxInfo(info);
}

void CCameraViewDlg::OnDestroy()
{
  if (m_media.Window()) {
    HRESULT code = S_OK;
    m_media.Call(dispid::kStop, &code);
    platform::media::UnadviseMediaControl(m_media.Window(), m_cookie);
  }
  if (m_sink) {
    m_sink->Forget();
    m_sink->Release();
    m_sink = nullptr;
  }
  m_media.Detach();
  CDialog::OnDestroy();
}

// --- the manager's handle ---------------------------------------------------------------------

CCameraViewWindow::~CCameraViewWindow() = default;

void CCameraViewWindow::SetCaption(const CString& name)
{
  if (m_dialog->m_hWnd)
    m_dialog->SetWindowText(name);
}

void CCameraViewWindow::Show()
{
  CRect window;
  m_dialog->GetWindowRect(&window);
  const int left = ::GetSystemMetrics(SM_CXSCREEN) / 2 - window.Width() / 2;
  const int top = ::GetSystemMetrics(SM_CYSCREEN) / 2 - window.Height() / 2;
  m_dialog->SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  m_dialog->ShowWindow(SW_SHOW);
}

void CCameraViewWindow::BringToTop()
{
  if (m_dialog->m_hWnd)
    m_dialog->BringWindowToTop();
}

void CCameraViewWindow::DestroyWindow()
{
  if (m_dialog->m_hWnd)
    m_dialog->DestroyWindow();
}

CameraViewManager::ViewFactory CameraWindowFactory(CameraViewManager& manager)
{
  return [&manager](std::uint32_t key, HWND parent) -> std::unique_ptr<CameraView> {
    auto dialog = std::make_unique<CCameraViewDlg>(key, manager, nullptr);
    if (!dialog->CreateView(parent))
      return nullptr;
    return std::make_unique<CCameraViewWindow>(std::move(dialog));
  };
}

} // namespace velmora::cameras
