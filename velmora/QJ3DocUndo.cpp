// Undo and redo of the project document by whole-project snapshots in the temporary folder.
// A snapshot's name is "~<project>_<n>" where <project> is the project's name made safe for a
// file name and followed by the document's own tag, so that two documents whose projects share
// a name never write or delete each other's snapshots.
#include "velmora/QJ3Doc.h"

#include "platform/base/FileFind.h"
#include "platform/base/Process.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"
#include "zentha/GeoTypes.h"

namespace {

CString TempFolder()
{
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
  return n > 0 && n <= MAX_PATH ? CString(buffer) : CString();
}

// The station interval the road options show and give new alignments is the alignments' own:
// a snapshot read back brings the interval it was taken with, as the closing document takes it.
void TakeStationIntervalOfCurrentAlignment(const CQJ3File& project, double& interval)
{
  if (const CGeoRoad* road = project.CurrentAlignment(); road && road->StationInterval() != GEO_UNSET)
    interval = road->StationInterval();
}

// The process id in a snapshot's file name "~<project>@<pid>.<n>_<k>.QJ3"; 0 when the name is
// not one of ours. The project part may hold '@' itself, so the last one starts the tag.
DWORD SnapshotProcessId(const CString& fileName)
{
  const int at = fileName.ReverseFind(L'@');
  if (at < 0)
    return 0;
  DWORD pid = 0;
  int i = at + 1;
  for (; i < fileName.GetLength() && fileName[i] >= L'0' && fileName[i] <= L'9'; ++i) {
    if (pid > 0x7FFFFFFF / 10)
      return 0;
    pid = pid * 10 + static_cast<DWORD>(fileName[i] - L'0');
  }
  return i > at + 1 && i < fileName.GetLength() && fileName[i] == L'.' ? pid : 0;
}

bool ProcessIsAlive(DWORD pid)
{
  if (HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid)) {
    const bool alive = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return alive;
  }
  // A process of another user is alive; only "no such process" says it ended.
  return ::GetLastError() != ERROR_INVALID_PARAMETER;
}

} // namespace

void CQJ3Doc::RemoveSnapshotsOfEndedRuns()
{
  const CString folder = TempFolder();
  if (folder.IsEmpty())
    return;
  std::vector<CString> ended;
  CFileFind finder;
  for (BOOL more = finder.FindFile(folder + L"~*@*_*.QJ3"); more;) {
    more = finder.FindNextFile();
    if (finder.IsDirectory())
      continue;
    const DWORD pid = SnapshotProcessId(finder.GetFileName());
    if (pid != 0 && !ProcessIsAlive(pid))
      ended.push_back(finder.GetFilePath());
  }
  finder.Close();
  for (const CString& file : ended)
    ::DeleteFileW(file);
}

CString CQJ3Doc::SnapshotSafeName(const CString& name)
{
  const CString& unsafe = velmora::ResourceString(IDS_FILE_NAME_UNSAFE_CHARS);
  CString safe = name;
  for (int i = 0; i < safe.GetLength(); ++i)
    if (unsafe.Find(safe[i]) >= 0)
      safe.SetAt(i, L'_');
  return safe;
}

CString CQJ3Doc::SnapshotPath(const CString& name)
{
  return TempFolder() + name + L".QJ3";
}

void CQJ3Doc::PushUndoState(UINT undoTextId, UINT redoTextId)
{
  if (!m_undoFiles.empty())
    SetModifiedFlag(TRUE);
  else
    m_undoStartModified = IsModified() != FALSE;
  // A change after Undo drops the snapshots that Redo would have restored.
  while (static_cast<int>(m_undoFiles.size()) > m_posUndoFile + 1) {
    ::DeleteFileW(SnapshotPath(m_undoFiles.back()));
    m_undoFiles.pop_back();
    m_undoTextIds.pop_back();
    m_redoTextIds.pop_back();
  }
  CString name;
  name.Format(velmora::ResourceString(IDS_UNDO_FILE_FORMAT),
              static_cast<LPCWSTR>(SnapshotSafeName(m_pQJ3File->Name()) + L"@" + m_undoTag),
              static_cast<int>(m_undoFiles.size()));
  // A snapshot that cannot be written is recorded all the same; its code stays in m_nQJ3Error.
  m_pQJ3File->Write(SnapshotPath(name), reinterpret_cast<qjfile_Error*>(&m_nQJ3Error));
  m_undoFiles.push_back(name);
  m_undoTextIds.push_back(undoTextId);
  m_redoTextIds.push_back(redoTextId);
  m_posUndoFile = m_posUndoText = static_cast<int>(m_undoFiles.size()) - 1;
  m_posRedoText = -1;
}

void CQJ3Doc::RestartUndoHistory()
{
  for (const CString& name : m_undoFiles)
    ::DeleteFileW(SnapshotPath(name));
  ClearUndoHistory();
  PushUndoState(IDS_UNDO_DEFAULT, IDS_REDO_DEFAULT);
}

void CQJ3Doc::ClearUndoHistory()
{
  m_undoFiles.clear();
  m_undoTextIds.clear();
  m_redoTextIds.clear();
  m_posUndoFile = m_posUndoText = m_posRedoText = -1;
}

void CQJ3Doc::DeleteUndoFiles()
{
  const CString folder = TempFolder();
  if (folder.IsEmpty())
    return;
  std::vector<CString> found;
  CFileFind finder;
  // Every snapshot of this document, whatever the project was called when it was taken.
  for (BOOL more = finder.FindFile(folder + L"~*@" + m_undoTag + L"_*.*"); more;) {
    more = finder.FindNextFile();
    if (!finder.IsDirectory())
      found.push_back(finder.GetFilePath());
  }
  finder.Close();
  found.push_back(folder + velmora::ResourceString(IDS_CUTFILL_SCRATCH_FILE));
  for (const CString& file : found)
    ::DeleteFileW(file);
}

void CQJ3Doc::OnEditUndo()
{
  if (m_posUndoFile <= 0)
    return;
  CWaitCursor wait;
  --m_posUndoFile;
  --m_posUndoText;
  // A snapshot that was not written (or has gone) leaves the project as it is: the changes are
  // still in it, so the modified mark stays and closing still asks to save them.
  const bool restored = m_pQJ3File->Read(SnapshotPath(m_undoFiles[static_cast<size_t>(m_posUndoFile)]),
                                         reinterpret_cast<qjfile_Error*>(&m_nQJ3Error), nullptr) != 0;
  TakeStationIntervalOfCurrentAlignment(*m_pQJ3File, m_dStationInterval);
  m_posRedoText = m_posRedoText < 0 ? static_cast<int>(m_redoTextIds.size()) - 1 : m_posRedoText - 1;
  if (restored && m_posUndoFile == 0 && !m_undoStartModified)
    SetModifiedFlag(FALSE);
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, 0x7C000);
}

void CQJ3Doc::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_posUndoText > 0);
  pCmdUI->SetText(velmora::ResourceString(m_posUndoText >= 0 ? m_undoTextIds[static_cast<size_t>(m_posUndoText)]
                                                             : IDS_UNDO_DEFAULT));
}

void CQJ3Doc::OnEditRedo()
{
  if (m_posRedoText < 0)
    return;
  CWaitCursor wait;
  SetModifiedFlag(TRUE);
  ++m_posUndoFile;
  ++m_posUndoText;
  m_posRedoText = m_posRedoText + 1 < static_cast<int>(m_redoTextIds.size()) ? m_posRedoText + 1 : -1;
  m_pQJ3File->Read(SnapshotPath(m_undoFiles[static_cast<size_t>(m_posUndoFile)]),
                   reinterpret_cast<qjfile_Error*>(&m_nQJ3Error), nullptr);
  TakeStationIntervalOfCurrentAlignment(*m_pQJ3File, m_dStationInterval);
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, 0x7C000);
}

void CQJ3Doc::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_posRedoText >= 0);
  pCmdUI->SetText(velmora::ResourceString(m_posRedoText >= 0 ? m_redoTextIds[static_cast<size_t>(m_posRedoText)]
                                                             : IDS_REDO_DEFAULT));
}
