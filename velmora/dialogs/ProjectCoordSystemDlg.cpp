#include "velmora/dialogs/ProjectCoordSystemDlg.h"

#include "morvath/ProjectionFactory.h"
#include "morvath/StdTransform.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3FileFormat.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/CustomProjectionDlg.h"
#include "velmora/resources/ControlPointsResource.h"

BEGIN_MESSAGE_MAP(CProjectCoordSystemDlg, CPropertyPage)
ON_BN_CLICKED(IDC_CP_MODE_LOCAL, &CProjectCoordSystemDlg::OnMode)
ON_BN_CLICKED(IDC_CP_MODE_GPS, &CProjectCoordSystemDlg::OnMode)
ON_BN_CLICKED(IDC_CP_MODE_PROJECTION, &CProjectCoordSystemDlg::OnMode)
ON_BN_CLICKED(IDC_CP_USE_GEOID, &CProjectCoordSystemDlg::OnUseGeoid)
ON_BN_CLICKED(IDC_CP_GEOID_BROWSE, &CProjectCoordSystemDlg::OnBrowseGeoid)
ON_BN_CLICKED(IDC_CP_CUSTOM, &CProjectCoordSystemDlg::OnCustom)
ON_NOTIFY(TVN_SELCHANGED, IDC_CP_PROJECTION_TREE, &CProjectCoordSystemDlg::OnTreeSelection)
ON_CBN_SELENDOK(IDC_CP_DATUM_LIST, &CProjectCoordSystemDlg::OnDatumChosen)
END_MESSAGE_MAP()

namespace {

// The radio buttons in the order of the mode they stand for.
constexpr int kModeRadios[3] = {IDC_CP_MODE_LOCAL, IDC_CP_MODE_GPS, IDC_CP_MODE_PROJECTION};

// Whether the file name of a geoid path fits the project file, which keeps the name alone (the
// folder comes from the settings) and would save a longer one cut, naming another file.
bool GeoidNameFits(const CString& path)
{
  const std::wstring p = path.GetString();
  const std::size_t slash = p.find_last_of(L"\\/");
  const std::wstring name = slash == std::wstring::npos ? p : p.substr(slash + 1);
  return platform::ToUtf16(name.c_str(), name.size()).size() <= qj3def_ReferenceFileChars;
}

} // namespace

CProjectCoordSystemDlg::CProjectCoordSystemDlg() : CPropertyPage(IDD_CP_COORD_SYSTEM) {}

CProjectCoordSystemDlg::~CProjectCoordSystemDlg() = default;

void CProjectCoordSystemDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CP_PROJECTION_TREE, m_tree);
  DDX_Control(pDX, IDC_CP_DATUM_LIST, m_datumList);
  DDX_Control(pDX, IDC_CP_GEOID_PATH, m_geoidEdit);
  DDX_Control(pDX, IDC_CP_PROJECTION_NAME, m_projectionEdit);
  DDX_Control(pDX, IDC_CP_ELLIPSOID_NAME, m_ellipsoidEdit);
  DDX_Control(pDX, IDC_CP_USE_GEOID, m_useGeoidBox);
  DDX_Control(pDX, IDC_CP_GEOID_BROWSE, m_browse);
  DDX_Control(pDX, IDC_CP_CUSTOM, m_custom);
  // The radio group is ordered local, GPS, projection: its index is the mode.
  DDX_Radio(pDX, IDC_CP_MODE_LOCAL, m_mode);
  DDX_Check(pDX, IDC_CP_USE_GEOID, m_useGeoid);
  DDX_Text(pDX, IDC_CP_ELLIPSOID_NAME, m_ellipsoidName);
  DDX_Text(pDX, IDC_CP_PROJECTION_NAME, m_projectionName);
  DDX_Text(pDX, IDC_CP_GEOID_PATH, m_geoidPath);
}

BOOL CProjectCoordSystemDlg::OnInitDialog()
{
  CPropertyPage::OnInitDialog();
  jp_Calvoro::CStdTransform& t = *m_pTransform;
  m_mode = 0;
  if (t.IsWGS84SystemUsed())
    m_mode = 1;
  // A transformation that works from WGS84 through a projection is in projection mode.
  if (t.IsProjectionUsed())
    m_mode = 2;
  m_useGeoid = t.IsGeoidUsed() ? TRUE : FALSE;
  FillTree();
  m_geoidPath = t.GetGeoidFilePath();
  m_geoidEdit.SetReadOnly(!m_useGeoid);
  m_browse.EnableWindow(m_useGeoid);
  EnableProjectionControls(t.IsProjectionUsed() != 0);
  UpdateData(FALSE);
  OnProjectionSelected();
  return TRUE;
}

void CProjectCoordSystemDlg::FillTree()
{
  CWaitCursor wait;
  CString projection, datum;
  m_pTransform->GetProjectionName(projection, datum);
  HTREEITEM selected = nullptr;
  jp_Calvoro::GetProjectionFactory().GetProjectionTree(&m_tree, projection, &m_projectionIds, selected, 0,
                                                       &m_projectionNames, nullptr, nullptr);
  if (selected) {
    m_tree.SelectItem(selected);
    m_tree.EnsureVisible(selected);
  }
}

void CProjectCoordSystemDlg::EnableProjectionControls(bool on)
{
  for (int id : {IDC_CP_PROJECTION_TREE, IDC_CP_PROJECTION_NAME, IDC_CP_DATUM_LIST, IDC_CP_ELLIPSOID_NAME,
                 IDC_CP_PROJECTION_LABEL, IDC_CP_DATUM_LABEL, IDC_CP_ELLIPSOID_LABEL, IDC_CP_CUSTOM})
    if (CWnd* control = GetDlgItem(id))
      control->EnableWindow(on);
}

void CProjectCoordSystemDlg::OnMode()
{
  UpdateData(TRUE);
  EnableProjectionControls(m_mode == 2);
  for (int id : {IDC_CP_GEOID_PATH, IDC_CP_GEOID_BROWSE, IDC_CP_USE_GEOID})
    if (CWnd* control = GetDlgItem(id))
      control->EnableWindow(m_mode != 0);
}

void CProjectCoordSystemDlg::OnUseGeoid()
{
  UpdateData(TRUE);
  m_geoidEdit.SetReadOnly(!m_useGeoid);
  m_browse.EnableWindow(m_useGeoid);
}

void CProjectCoordSystemDlg::OnBrowseGeoid()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, L"Halvex Geoid files (*.gff;*.jff)|*.gff;*.jff||",
                     this);
  if (dialog.DoModal() != IDOK)
    return;
  m_geoidPath = dialog.GetPathName();
  UpdateData(FALSE);
}

void CProjectCoordSystemDlg::OnCustom()
{
  CCustomProjectionDlg dialog(this);
  dialog.DoModal();
  // With OK or Cancel: a projection the catalogue gained is listed.
  FillTree();
}

void CProjectCoordSystemDlg::OnTreeSelection(NMHDR*, LRESULT* result)
{
  OnProjectionSelected();
  *result = 0;
}

void CProjectCoordSystemDlg::OnProjectionSelected()
{
  m_datumList.ResetContent();
  m_datums.RemoveAll();
  m_ellipsoids.RemoveAll();
  const HTREEITEM item = m_tree.GetSelectedItem();
  // A folder of the tree names no projection.
  if (!item || m_tree.ItemHasChildren(item)) {
    m_selectedProjection = -1;
    m_projectionId.Empty();
    m_projectionName = velmora::ResourceString(IDS_CP_NONE);
    m_datumList.AddString(velmora::ResourceString(IDS_CP_NONE));
    m_datumList.SetCurSel(0);
  } else {
    const int index = static_cast<int>(m_tree.GetItemData(item));
    m_selectedProjection = index;
    if (index >= 0 && index < m_projectionIds.GetSize() && index < m_projectionNames.GetSize()) {
      m_projectionName = m_projectionNames[index];
      m_projectionId = m_projectionIds[index];
    } else {
      m_projectionName.Empty();
      m_projectionId.Empty();
    }
    jp_Calvoro::GetProjectionFactory().GetAvailableDatumsPerProjection(m_projectionId, &m_datums, &m_ellipsoids);
    for (INT_PTR i = 0; i < m_datums.GetSize(); ++i)
      m_datumList.AddString(m_datums[i]);
    // The datum of the projection system in use; the recorded name when there is none.
    CString projection, current;
    if (!m_pTransform->GetProjectionName(projection, current))
      current = m_pTransform->DatumName();
    int chosen = 0;
    for (INT_PTR i = 0; i < m_datums.GetSize(); ++i)
      if (m_datums[i] == current) {
        chosen = static_cast<int>(i);
        break;
      }
    m_datumList.SetCurSel(chosen);
  }
  OnDatumSelected();
  m_projectionEdit.SetWindowText(m_projectionName);
  m_ellipsoidEdit.SetWindowText(m_ellipsoidName);
}

void CProjectCoordSystemDlg::OnDatumChosen()
{
  OnDatumSelected();
}

void CProjectCoordSystemDlg::OnDatumSelected()
{
  const int position = m_datumList.GetCurSel();
  m_ellipsoidName = position >= 0 && position < m_ellipsoids.GetSize() ? m_ellipsoids[position]
                                                                         : velmora::ResourceString(IDS_CP_NONE);
  CString datum;
  if (position >= 0)
    m_datumList.GetLBText(position, datum);
  {
    CWaitCursor wait;
    // Without a projection this records the empty name and keeps the previous projection system.
    m_pTransform->SetProjection(m_projectionId, datum);
  }
  m_ellipsoidEdit.SetWindowText(m_ellipsoidName);
}

BOOL CProjectCoordSystemDlg::OnSetActive()
{
  const BOOL result = CPropertyPage::OnSetActive();
  m_tree.SetFocus();
  UpdateData(FALSE);
  return result;
}

BOOL CProjectCoordSystemDlg::OnKillActive()
{
  if (!UpdateData(TRUE))
    return FALSE;
  jp_Calvoro::CStdTransform& t = *m_pTransform;
  if (!m_useGeoid) {
    // The geoid is not used, but its file name stays with the transformation.
    t.ResetGeoid(0);
  } else if (!GeoidNameFits(m_geoidPath) || !t.SetGeoidFullPath(m_geoidPath)) {
    AfxMessageBox(velmora::ResourceString(IDS_CP_INVALID_GEOID), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  t.SetUseWGS84System(m_mode != 0);
  t.SetUseProjection(m_mode == 2 ? 1 : 0);
  morvath_Error error{};
  t.Recompute(&error);
  return TRUE;
}
