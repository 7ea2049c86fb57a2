/*
 * Fills a combo box with the stored names of the GC3 files in the data folder and loads the picked
 * one into the project given to Initialise. Each item's data pointer owns a heap string with the
 * file's path, which must be deleted before the items or the window go away.
 */
#include "project/ProjectCombo.h"

#include "platform/base/File.h"
#include "project/Project.h"
#include "zentha/Paths.h"

IMPLEMENT_DYNCREATE(CProjectCombo, VU21ComboBox)

BEGIN_MESSAGE_MAP(CProjectCombo, VU21ComboBox)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CProjectCombo::~CProjectCombo()
{
  // The item data can only be reached while the window exists; otherwise OnDestroy has already had
  // its turn.
  if (m_hWnd)
    ReleasePaths();
}

void CProjectCombo::ReleasePaths()
{
  for (int i = 0; i < GetCount(); ++i) {
    delete reinterpret_cast<CString*>(GetItemDataPtr(i));
    // Cleared so that a second release, as from OnDestroy and then the destructor, deletes null
    // and not a freed string.
    SetItemDataPtr(i, nullptr);
  }
}

void CProjectCombo::OnDestroy()
{
  ReleasePaths();
  VU21ComboBox::OnDestroy();
}

void CProjectCombo::Initialise(CProject* project)
{
  m_pProject = project;
  ReleasePaths();
  ResetContent();
  const CString folder(_halvexOrvanPath());
  WIN32_FIND_DATAW found{};
  HANDLE find = ::FindFirstFileW((folder + L"\\*." + L"GC3").GetString(), &found);
  if (find == INVALID_HANDLE_VALUE)
    return;
  int selected = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      continue;
    const CString path = folder + L"\\" + found.cFileName;
    // Room for the 32 characters of a stored name and the terminator.
    wchar_t name[33] = {};
    if (!project_GetInternalName(path.GetString(), name))
      continue;
    const int item = AddString(name, 0, 0);
    if (item < 0)
      continue;
    SetItemDataPtr(item, new CString(path));
    if (project && path.CompareNoCase(project->FilePath().GetString()) == 0)
      selected = item;
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  if (GetCount() > 0)
    SetCurSel(selected);
}

CString CProjectCombo::PathOf(int item)
{
  if (item < 0 || item >= GetCount())
    return CString();
  const auto* path = reinterpret_cast<const CString*>(GetItemDataPtr(item));
  return path ? *path : CString();
}

int CProjectCombo::LoadCurSel()
{
  const int item = GetCurSel();
  if (item < 0 || !m_pProject)
    return 0;
  const CString path = PathOf(item);
  // The project's own file is not read again, so changes made to the project since its last read
  // survive picking it.
  if (path == m_pProject->FilePath())
    return 1;
  project_Error error = project_NoError;
  return m_pProject->Read(path.GetString(), &error);
}

void DDX_ProjectControl(CDataExchange* pDX, int nIDC, CProjectCombo& control)
{
  DDX_V21ComboControl(pDX, nIDC, control);
}
