#include "velmora/BackgroundImport.h"

#include "project/QJ3File.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/commands/ImportMerges.h"
#include "velmora/resources/ProjectLinkResource.h"

const UINT CBackgroundImport::kProgressMessage = WM_APP + 0x61;

// The import's message-only window: it takes the queued progress and the end commands on the
// user-interface thread that created it.
class CBackgroundImport::NotifyWnd : public CWnd {
public:
  explicit NotifyWnd(CBackgroundImport& owner) : m_owner(owner) {}

protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
  {
    if (message == kProgressMessage) {
      m_owner.ApplyProgress();
      return 0;
    }
    if (message == WM_COMMAND && static_cast<std::uint32_t>(l) == m_owner.m_generation.load()) {
      switch (LOWORD(w)) {
      case ID_IMPORT_DONE:
        m_owner.OnImportDone();
        return 0;
      case ID_IMPORT_STOPPED:
        m_owner.OnImportStopped();
        return 0;
      case ID_IMPORT_FAILED:
        m_owner.OnImportFailed();
        return 0;
      default:
        break;
      }
    }
    return CWnd::WindowProc(message, w, l);
  }

private:
  CBackgroundImport& m_owner;
};

CBackgroundImport::CBackgroundImport(IImportHost& host)
    : m_host(host), m_callback(this, &CBackgroundImport::OnImportMessage)
{
}

CBackgroundImport::CBackgroundImport(std::unique_ptr<IImportHost> host)
    : m_ownedHost(std::move(host)), m_host(*m_ownedHost),
      m_callback(this, &CBackgroundImport::OnImportMessage)
{
}

CBackgroundImport::~CBackgroundImport()
{
  Stop();
  if (m_window && ::IsWindow(m_window->m_hWnd))
    m_window->DestroyWindow();
}

void CBackgroundImport::EnsureWindow()
{
  if (m_window && ::IsWindow(m_window->m_hWnd))
    return;
  m_window = std::make_unique<NotifyWnd>(*this);
  m_window->CreateEx(0, AfxRegisterWndClass(0), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
  qelv_util::AutoCriticalSection lock(m_lock);
  m_hwnd = m_window->m_hWnd;
}

void CBackgroundImport::ReplaceBar(const CString& label)
{
  m_bar.reset();
  if (label.IsEmpty())
    return;
  m_bar = std::make_unique<CProgressBar>(label, 50, 100);
  m_bar->SetRange32(0, 100);
  m_bar->SetPos(5);
}

CQJ3File& CBackgroundImport::Begin(int kind, const CString& progressLabel)
{
  Stop();
  EnsureWindow();
  ReplaceBar(progressLabel);
  m_steps.clear();
  m_file = std::make_shared<CQJ3File>();
  m_keepFile = false;
  m_kind = kind;
  m_replaceId = m_host.ImportTargetProject().CurrentAlignmentId();
  ClearCodes();
  {
    qelv_util::AutoCriticalSection lock(m_lock);
    m_refusals.clear();
  }
  m_running = true;
  return *m_file;
}

CQJ3File& CBackgroundImport::BeginNextStep(int kind, const CString& progressLabel)
{
  if (m_reader) {
    m_reader->Stop();
    m_reader.reset();
  }
  ++m_generation;
  if (!progressLabel.IsEmpty())
    ReplaceBar(progressLabel);
  if (!m_file)
    m_file = std::make_shared<CQJ3File>();
  m_keepFile = true;
  m_kind = kind;
  ClearCodes();
  m_running = true;
  return *m_file;
}

void CBackgroundImport::Started(std::unique_ptr<IImportReader> reader)
{
  m_reader = std::move(reader);
  if (!m_reader) {
    m_running = false;
    m_keepFile = false;
    m_steps.clear();
  }
}

void CBackgroundImport::ContinueWith(std::function<void()> step)
{
  m_steps.push_back(std::move(step));
}

void CBackgroundImport::Stop()
{
  if (m_reader) {
    m_reader->Stop();
    m_reader.reset();
  }
  // End commands and progress that the stopped reader left queued are ignored from here on.
  ++m_generation;
  m_running = false;
  m_steps.clear();
  qelv_util::AutoCriticalSection lock(m_lock);
  m_progress.clear();
}

void CBackgroundImport::Post(UINT message, WPARAM w, LPARAM l)
{
  qelv_util::AutoCriticalSection lock(m_lock);
  if (m_hwnd)
    ::PostMessageW(m_hwnd, message, w, l);
}

void CBackgroundImport::OnImportMessage(const ImportMessage& message)
{
  bool notify = false;
  {
    qelv_util::AutoCriticalSection lock(m_lock);
    m_codes.push_back(message.code);
    if (message.flags & (importmsg_Status | importmsg_Position | importmsg_Range | importmsg_Text)) {
      notify = m_progress.empty();
      m_progress.push_back(message);
    }
    if ((message.flags & importmsg_Refused) && !message.text.IsEmpty())
      m_refusals.push_back(message.text);
  }
  if (notify)
    Post(kProgressMessage, 0, 0);
  UINT end = 0;
  if (message.flags & importmsg_Completed)
    end = ID_IMPORT_DONE;
  else if (message.flags & importmsg_Stopped)
    end = ID_IMPORT_STOPPED;
  else if (message.flags & importmsg_Failed)
    end = ID_IMPORT_FAILED;
  if (end) {
    m_running = false;
    Post(WM_COMMAND, MAKEWPARAM(end, 0), static_cast<LPARAM>(m_generation.load()));
  }
}

void CBackgroundImport::ApplyProgress()
{
  std::vector<ImportMessage> queued;
  {
    qelv_util::AutoCriticalSection lock(m_lock);
    queued.swap(m_progress);
  }
  if (!m_bar)
    return;
  for (const ImportMessage& m : queued) {
    if (m.flags & importmsg_Status) {
      if (const unsigned id = ImportStatusTextId(m.code))
        m_bar->SetText(velmora::ResourceString(id));
    }
    if (m.flags & importmsg_Range)
      m_bar->SetRange32(m.rangeLow, m.rangeHigh);
    if (m.flags & importmsg_Position)
      m_bar->SetPos(m.position);
    if ((m.flags & importmsg_Text) && !m.text.IsEmpty())
      m_bar->SetText(m.text);
  }
}

void CBackgroundImport::Merge()
{
  if (!m_file)
    return;
  CQJ3File& project = m_host.ImportTargetProject();
  CQJ3File& imported = *m_file;
  const ImportQuestion ask = [this](unsigned textId, unsigned type) {
    return m_host.ImportMessageBox(velmora::ResourceString(textId), type);
  };
  std::optional<ImportChange> change;
  switch (m_kind) {
  case importkind_Linework:
    change = MergeImportedLinework(project, imported, ask);
    break;
  case importkind_Points:
    change = MergeImportedPoints(project, imported, ask);
    break;
  case importkind_Tins:
    change = MergeImportedTins(project, imported);
    break;
  case importkind_Centerline:
  case importkind_Profile:
  case importkind_Sections:
  case importkind_Alignments:
    // The alignment the import began from is the one replaced, even when the user has made
    // another current meanwhile; when it has gone the import comes in as an alignment of its own.
    if (m_replaceAlignment || m_replaceAlignmentAgain) {
      const std::uint16_t position = project.PositionOfIdInKind(geosurf_Road, m_replaceId);
      if (position != 0xFFFF)
        project.SetCurrentAlignmentIndex(position);
      else
        m_replaceAlignment = m_replaceAlignmentAgain = false;
    }
    change = MergeImportedAlignments(project, imported, m_replaceAlignment, m_replaceAlignmentAgain, ask,
                                     [this] { m_host.ShowLandXmlLog(); });
    break;
  case importkind_ControlPoints:
    change = MergeImportedControlPoints(project, imported, ask);
    break;
  default:
    break;
  }
  if (change)
    m_host.ImportMerged(change->hint, change->undoTextId, change->redoTextId);
}

void CBackgroundImport::OnImportDone()
{
  // The reader has reported its end; wait for its thread before the import file is read here.
  StopReader();
  while (!m_steps.empty()) {
    std::function<void()> step = std::move(m_steps.front());
    m_steps.pop_front();
    step();
    // A step that started a reader continues the chain from that reader's end command, which is
    // posted even when the reader ends before the step returns: its running flag, cleared on the
    // reader's thread, cannot tell.
    if (m_reader)
      return;
  }
  // Nothing the merged import's readers left queued applies from here on.
  ++m_generation;
  Merge();
  TellRefusals();
  m_running = false;
  // The merge ends the import, chained or not: no step is left to fill the import file further.
  m_keepFile = false;
  m_file.reset();
  m_bar.reset();
}

void CBackgroundImport::StopReader()
{
  if (m_reader) {
    m_reader->Stop();
    m_reader.reset();
  }
}

void CBackgroundImport::OnImportStopped()
{
  if (m_reader) {
    m_reader->Stop();
    m_reader.reset();
  }
  m_steps.clear();
  m_bar.reset();
}

void CBackgroundImport::OnImportFailed()
{
  if (m_reader) {
    m_reader->Stop();
    m_reader.reset();
  }
  m_steps.clear();
  // The status bar's import progress ("Reading file...") ends with the import, failed or not.
  m_bar.reset();
  CString text;
  text.Format(velmora::ResourceString(IDS_IMPORT_FAILED_FORMAT),
              static_cast<LPCWSTR>(ImportFailureText(Codes())));
  m_host.ImportMessageBox(text, MB_OK);
  TellRefusals();
  m_running = false;
}

void CBackgroundImport::TellRefusals()
{
  std::vector<CString> lines;
  {
    qelv_util::AutoCriticalSection lock(m_lock);
    lines.swap(m_refusals);
  }
  for (const CString& line : lines)
    m_host.ImportMessageBox(line, MB_OK | MB_ICONEXCLAMATION);
}

std::vector<std::uint32_t> CBackgroundImport::Codes()
{
  qelv_util::AutoCriticalSection lock(m_lock);
  return m_codes;
}

void CBackgroundImport::ClearCodes()
{
  qelv_util::AutoCriticalSection lock(m_lock);
  m_codes.clear();
}
