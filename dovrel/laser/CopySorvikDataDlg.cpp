#include "dovrel/laser/CopySorvikDataDlg.h"

#include "dovrel/laser/SorvikTxShared.h"
#include "morvath/StdTransform.h"
#include "pemrin/ProgressCtrl.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "project/QJ3FileFormat.h"
#include "project/SiteParameters.h"
#include "zentha/Paths.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(CCopySorvikDataDlg, VU21GenericDlg)

BEGIN_MESSAGE_MAP(CCopySorvikDataDlg, VU21GenericDlg)
ON_BN_CLICKED(CCopySorvikDataDlg::kOk, &CCopySorvikDataDlg::OnOK)
ON_BN_CLICKED(CCopySorvikDataDlg::kCancel, &CCopySorvikDataDlg::OnCancel)
ON_CBN_SELCHANGE(CCopySorvikDataDlg::kProject, &CCopySorvikDataDlg::OnProjectChosen)
ON_CBN_SELCHANGE(CCopySorvikDataDlg::kFolder, &CCopySorvikDataDlg::OnFolderChosen)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCopySorvikDataDlg::CCopySorvikDataDlg(std::vector<CSorvikTransmitterParams>* target, CWnd* parent, UINT id)
    : VU21GenericDlg(id, parent), m_pTarget(target)
{
}

CCopySorvikDataDlg::CCopySorvikDataDlg() : VU21GenericDlg(IDD, nullptr) {}

void CCopySorvikDataDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
  DDX_Control(pDX, kProject, m_project);
  DDX_Control(pDX, kFolder, m_folder);
}

BOOL CCopySorvikDataDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(kExplanation, L"All pzGPS transmitter and calibration data will be transferred to the current "
                               L"project. Press OK to cont...");
  SetDlgItemText(kCopyFromLabel, L"Copy from :");
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Copy Transmitter Data";
  SetTitle(kTitle, title);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  CRect r;
  m_list.GetClientRect(&r);
  m_list.InsertColumn(0, L"S/N", LVCFMT_LEFT, r.Width() / 4);
  m_list.InsertColumn(1, L"Firmware", LVCFMT_LEFT, r.Width() / 4);
  m_list.InsertColumn(2, L"Adjusted", LVCFMT_LEFT, r.Width() / 2);
  FillFolders();
  m_nFolderCount = m_folder.GetCount();
  FillProjects();
  LoadProject();
  for (UINT id : {kOk, kCancel})
    if (CWnd* button = GetDlgItem(static_cast<int>(id)))
      button->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  UpdateData(FALSE);
  return TRUE;
}

void CCopySorvikDataDlg::FreeTexts(CComboBox& combo)
{
  for (int i = 0; i < combo.GetCount(); ++i)
    delete reinterpret_cast<CString*>(combo.GetItemData(i));
  combo.ResetContent();
}

CString CCopySorvikDataDlg::SelectedText(CComboBox& combo) const
{
  const int item = combo.GetCurSel();
  if (item == CB_ERR)
    return {};
  const auto* text = reinterpret_cast<const CString*>(combo.GetItemData(item));
  return text ? *text : CString();
}

void CCopySorvikDataDlg::FillFolders()
{
  FreeTexts(m_folder);
  const CString root = _halvexOrvanPath();
  const auto add = [this](const CString& shown, const CString& folder) {
    const int at = static_cast<CComboBox&>(m_folder).AddString(shown);
    m_folder.SetItemData(at, reinterpret_cast<DWORD_PTR>(new CString(folder)));
  };
  add(L"Internal Disk", root);
  for (const std::wstring& drive : platform::MappedDrives())
    add(drive.c_str(), drive.c_str());
  add(L"Inbox", root + L"\\Inbox");
  m_folder.SetCurSel(m_nSelectedFolder);
}

void CCopySorvikDataDlg::FillProjects()
{
  FreeTexts(m_project);
  const CString folder = SelectedText(m_folder);
  CString current;
  if (CSiteParameters* site = CSiteParameters::Instance(); site && site->m_pProject)
    current = site->m_pProject->FilePath();
  for (const wchar_t* extension : {L"QJ3", L"GC3"}) {
    const bool control = std::wcscmp(extension, L"QJ3") == 0;
    const CString pattern = folder + L"\\*." + extension;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(pattern.GetString(), &found);
    if (find == INVALID_HANDLE_VALUE)
      continue;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        continue;
      const CString path = folder + L"\\" + found.cFileName;
      wchar_t name[64] = {};
      if (control) {
        if (platform::NamesEqualNoCase(path.GetString(), current.GetString()) ||
            !qjfile_GetInternalName(path.GetString(), name))
          continue;
      } else {
        project_GetInternalName(path.GetString(), name);
      }
      const int at = static_cast<CComboBox&>(m_project).AddString(name);
      m_project.SetItemData(at, reinterpret_cast<DWORD_PTR>(new CString(path)));
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  if (m_project.GetCount() > 0)
    m_project.SetCurSel(0);
}

void CCopySorvikDataDlg::LoadProject()
{
  const CString path = SelectedText(m_project);
  // What an earlier project gave goes first: a project that does not read offers nothing.
  m_source.clear();
  if (!path.IsEmpty()) {
    VU21WaitCursor wait;
    const CString extension = PathFindExtensionW(path.GetString());
    if (extension.CompareNoCase(L".QJ3") == 0) {
      jp_Calvoro::CStdTransform transformation;
      CString projection, projection2, geoid;
      qjfile_GetControlInfo(path.GetString(), projection, projection2, geoid, &transformation, &m_source);
    } else if (extension.CompareNoCase(L".GC3") == 0) {
      jp_Calvoro::CStdTransform transformation;
      CProject* project = CProject::LocalInstance(&transformation);
      project_Error error{};
      if (project->Read(path.GetString(), &error))
        m_source = project->SorvikStationData();
      // The temporary project goes either way: nothing refers to it after the copy.
      CProject::DestroyLocalInstance(project);
    }
  }
  sorvik_ui::FillTransmitterList(m_list, m_source);
  m_list.Invalidate();
}

void CCopySorvikDataDlg::OnProjectChosen()
{
  LoadProject();
}

void CCopySorvikDataDlg::OnFolderChosen()
{
  FillProjects();
  LoadProject();
  m_nSelectedFolder = m_folder.GetCurSel();
}

void CCopySorvikDataDlg::Merge(const std::vector<CSorvikTransmitterParams>& source,
                               std::vector<CSorvikTransmitterParams>& target)
{
  for (const CSorvikTransmitterParams& s : source) {
    auto match = std::find_if(target.begin(), target.end(),
                              [&](const CSorvikTransmitterParams& t) { return t.m_name == s.m_name; });
    if (match != target.end()) {
      match->m_identifier = s.m_identifier;
      std::memcpy(match->m_calibrationTable, s.m_calibrationTable, sizeof s.m_calibrationTable);
      match->m_calibrationTime = s.m_calibrationTime;
    } else {
      target.push_back(s);
      target.back().m_stationSetUp = 0;
    }
  }
}

void CCopySorvikDataDlg::OnOK()
{
  if (m_project.GetCurSel() != CB_ERR && m_pTarget)
    Merge(m_source, *m_pTarget);
  EndDialog(IDOK);
}

void CCopySorvikDataDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CCopySorvikDataDlg::OnDestroy()
{
  FreeTexts(m_project);
  FreeTexts(m_folder);
  VU21GenericDlg::OnDestroy();
}
