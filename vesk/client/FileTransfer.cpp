// File transfer: staging and sending files in blocks with a window of two, accepting and
// receiving advised files, the inbox, the transfer-request and progress lists, the server's
// file store, and text messages.
#include "vesk/client/ClientBehavior.h"

#include "vesk/client/ResultCodes.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/Path.h"
#include "vesk/client/Digest.h"
#include "vesk/client/ListFiles.h"
#include "vesk/data/Strings.h"
#include "vesk/protocol/ListItems.h"
#include "vesk/protocol/TextItems.h"
#include "vesk/protocol/TransferItems.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace qelv_vesk {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
constexpr std::uint32_t kBlock = CWIFileTransferData::kMaxChunk;
// The most entries a peer's lists (file store, transfer requests, transfer progress) may hold.
constexpr std::size_t kMaxListRecords = 65536;

Poco::Logger& Log()
{
  return Poco::Logger::get("Vesk.Client");
}

// The last component of a name a peer gave, or empty when it names no file of its own.
std::wstring SafeFileName(const std::wstring& advised)
{
  const auto cut = advised.find_last_of(L"/\\");
  std::wstring name = cut == std::wstring::npos ? advised : advised.substr(cut + 1);
  if (name.empty() || name == L"." || name == L".." || !platform::StaysInsideFolder(name))
    return std::wstring();
  return name;
}

// Puts a received file at path, unless the file there already has its size and digest.
bool WriteInboxFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes, std::uint32_t size,
                    const std::uint8_t md5[16])
{
  std::vector<std::uint8_t> existing;
  std::uint8_t digest[16];
  const bool same = listfile::ReadFileBytes(path, existing, size) && existing.size() == size &&
                    Md5Digest(existing.data(), existing.size(), digest) && std::memcmp(digest, md5, 16) == 0;
  return same || platform::WriteFileAtomically(
                     path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

bool CVeskClientBehavior::StageFile(const std::wstring& path, TransferRecord& record)
{
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t staged[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"ftr", 0, staged) == 0)
    return false;
  std::vector<std::uint8_t> bytes;
  std::uint8_t md5[16];
  const bool ok = listfile::ReadFileBytes(path, bytes, 0xFFFFFFFFu) &&
                  Md5Digest(bytes.data(), bytes.size(), md5) &&
                  platform::WriteFileAtomically(
                      std::wstring(staged),
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0600);
  if (!ok) {
    DeleteFileW(staged);
    return false;
  }
  record.size = static_cast<std::uint32_t>(bytes.size());
  std::memcpy(record.md5, md5, 16);
  record.stagedPath = platform::PathToUtf8(staged);
  return true;
}

long CVeskClientBehavior::SendFile(std::uint32_t& id, const std::wstring& path, const std::wstring& fileName,
                                   const std::vector<std::uint32_t>& destinations,
                                   const std::wstring& secondText, std::uint32_t flags)
{
  id = 0;
  TransferRecord record;
  if (!StageFile(path, record))
    return result::Unexpected;
  record.fileName = fileName;
  record.secondText = secondText;
  record.destinations = destinations;
  record.flags = flags;
  Lock guard(m_queueLock);
  record.id = (flags & SendFile_StoreOnServer) ? 0 : m_nextTransferId;
  ++m_nextTransferId;
  id = record.id;
  if (auto old = m_queue.find(record.id); old != m_queue.end())
    DeleteFileW(platform::PathFromUtf8(old->second.stagedPath).c_str());
  m_queue[record.id] = std::move(record);
  return 0;
}

long CVeskClientBehavior::CancelFileTransfer(std::uint32_t id, std::uint32_t secondValue)
{
  bool queued = false, dropped = false;
  {
    Lock guard(m_queueLock);
    auto it = m_queue.find(id);
    if (it != m_queue.end()) {
      queued = true;
      // The transfer being sent is the current one: a file for the server's store (id 0) queued
      // meanwhile comes before it in the queue without being under way.
      if (m_outState >= 2 && it->first == m_current.id)
        m_cancelCurrent = true;
      else {
        DeleteFileW(platform::PathFromUtf8(it->second.stagedPath).c_str());
        m_queue.erase(it);
        dropped = true;
      }
    }
  }
  // A transfer still waiting its turn ends here: its progress reports 0, as a running one's does
  // once the sender has stopped it.
  if (dropped)
    PostNotification(11, 0, static_cast<std::intptr_t>(id));
  if (queued)
    return 0;
  if (!IsConnected())
    return 1;
  auto* cancel = new CWIFileTransferCancel();
  cancel->SetTransferId(id);
  cancel->SetSecondArgument(secondValue);
  cancel->SetDestination(-2)->SetReliable(1);
  return static_cast<long>(Queue(cancel));
}

CVeskFileTransfers* CVeskClientBehavior::FileTransferRequests()
{
  Lock guard(m_listMutex);
  m_publicRequests = m_workingRequests;
  return &m_publicRequests;
}

CVeskCurrentFileTransfers CVeskClientBehavior::GetCurrentFileTransfers()
{
  Lock guard(m_listMutex);
  return m_currentTransfers;
}

long CVeskClientBehavior::FileStoreList(std::vector<FileInformation>& list)
{
  Lock guard(m_listMutex);
  list = m_publicStore;
  return 0;
}

long CVeskClientBehavior::RetrieveFileList(std::uint32_t storeId)
{
  if (!IsConnected())
    return result::NotConnected;
  auto* request = new CWIListOperation();
  request->SetOperation(0);
  request->SetListKind(9);
  request->Rewind();
  request->PutUInt32(storeId);
  request->SetBodyLength(request->CursorPosition());
  request->SetDestination(-2)->SetReliable(1);
  return static_cast<long>(Queue(request));
}

void CVeskClientBehavior::TransferStep()
{
  OutgoingStep();
  IncomingStep();
}

void CVeskClientBehavior::OutgoingStep()
{
  switch (m_outState.load()) {
  case 1:
    if (!StartNextOutgoing())
      PostNotification(11, 0, static_cast<std::intptr_t>(m_current.id));
    break;
  case 2: {
    if (m_cancelCurrent.exchange(false)) {
      m_window = WindowState::Failed;
      m_confirmed = 0;
    } else {
      WindowStep(m_sendBuffer, m_current.md5);
    }
    if (m_window == WindowState::Failed) {
      m_outState = 3;
      break;
    }
    if (m_window == WindowState::Complete) {
      m_outState = 4;
      break;
    }
    const std::uint64_t percent = m_current.size ? std::uint64_t(m_confirmed) * 100 / m_current.size : 0;
    if (percent >= 100 && !m_progressHundredPosted) {
      m_progressHundredPosted = true;
      PostNotification(11, 99, static_cast<std::intptr_t>(m_current.id));
    } else if (percent >= 1 && percent <= 99 && static_cast<int>(percent) != m_lastProgress) {
      m_lastProgress = static_cast<int>(percent);
      PostNotification(11, static_cast<std::uintptr_t>(percent), static_cast<std::intptr_t>(m_current.id));
    }
    break;
  }
  case 4: {
    auto* request = new CWIFileTransferRequest();
    request->SetSenderId(m_clientId);
    request->SetFileName(ToUtf8(m_current.fileName).c_str());
    request->SetDescription(ToUtf8(m_current.secondText).c_str());
    request->SetRecipients(m_current.destinations);
    request->SetSendOptions(m_current.flags);
    request->SetDestination(-2)->SetReliable(1);
    m_requestReport = 0;
    m_outState = Queue(request) == 0 ? 5 : 3;
    break;
  }
  case 5:
    if (m_requestReport != 0)
      m_outState = m_requestReport == 1 ? 6 : 3;
    break;
  case 6:
    FinishOutgoing(true);
    break;
  case 3:
    FinishOutgoing(false);
    break;
  default:
    break;
  }
}

bool CVeskClientBehavior::StartNextOutgoing()
{
  Lock guard(m_queueLock);
  if (m_queue.empty()) {
    m_outState = 0;
    return true;
  }
  auto first = m_queue.begin();
  m_current = first->second;
  const std::wstring staged = platform::PathFromUtf8(m_current.stagedPath);
  if (!listfile::ReadFileBytes(staged, m_sendBuffer, m_current.size) ||
      m_sendBuffer.size() != m_current.size) {
    // The staged copy is gone or changed: the transfer fails before its first block, and the
    // next one waiting takes its turn.
    DeleteFileW(staged.c_str());
    m_queue.erase(first);
    m_sendBuffer.clear();
    return false;
  }
  m_cancelCurrent = false;
  m_confirmed = 0;
  m_lastProgress = 0;
  m_progressHundredPosted = false;
  StartWindow();
  m_outState = 2;
  return true;
}

void CVeskClientBehavior::FinishOutgoing(bool delivered)
{
  m_sendBuffer.clear();
  m_sendBuffer.shrink_to_fit();
  {
    Lock guard(m_queueLock);
    // A file for the server's store (id 0) queued while the last one went out took its place in
    // the queue: that one has not been sent and stays.
    if (auto it = m_queue.find(m_current.id);
        it != m_queue.end() && it->second.stagedPath == m_current.stagedPath) {
      DeleteFileW(platform::PathFromUtf8(it->second.stagedPath).c_str());
      m_queue.erase(it);
    }
  }
  m_window = WindowState::Idle;
  m_outState = 0;
  PostNotification(11, delivered ? 100 : 0, static_cast<std::intptr_t>(m_current.id));
}

void CVeskClientBehavior::StartWindow()
{
  m_slots[0] = BlockSlot{};
  m_slots[1] = BlockSlot{};
  m_window = WindowState::Sending;
}

void CVeskClientBehavior::WindowStep(const std::vector<std::uint8_t>& data, const std::uint8_t md5[16])
{
  if (m_window != WindowState::Sending)
    return;
  const auto size = static_cast<std::uint32_t>(data.size());
  const bool first = m_slots[0].offset >= 0 && m_slots[0].acknowledged;
  const bool second = first && m_slots[1].offset >= 0 && m_slots[1].acknowledged;
  if (second) {
    m_confirmed = static_cast<std::uint32_t>(m_slots[1].offset) + m_slots[1].length;
    m_slots[0] = m_slots[1] = BlockSlot{};
  } else if (first) {
    m_confirmed = static_cast<std::uint32_t>(m_slots[0].offset) + m_slots[0].length;
    m_slots[0] = m_slots[1];
    m_slots[1] = BlockSlot{};
  }
  std::uint32_t running = m_confirmed;
  for (int i = 0; i < 2 && running < size; ++i) {
    if (m_slots[i].offset >= 0) {
      running += m_slots[i].length;
      continue;
    }
    const std::uint32_t length = std::min(kBlock, size - running);
    auto* block = new CWIFileTransferData();
    block->SetFileSize(size);
    block->SetDigest(md5);
    block->SetChunkOffset(running);
    block->SetChunk(data.data() + running, static_cast<std::uint16_t>(length));
    block->SetDestination(-2)->SetReliable(1);
    if (Queue(block) != 0) {
      m_window = WindowState::Failed;
      return;
    }
    m_slots[i] = BlockSlot{running, length, false, size, {}};
    std::memcpy(m_slots[i].digest, md5, 16);
    running += length;
    if (i == 1)
      m_window = WindowState::Waiting;
  }
  if (m_confirmed == size)
    m_window = WindowState::Complete;
}

void CVeskClientBehavior::OnFileDataReport(const CProtoWorkItem& item)
{
  if (m_window != WindowState::Sending && m_window != WindowState::Waiting)
    return;
  // Reports come only for the behaviour's own blocks. The blocks of a window that ended early (a
  // cancelled or failed transfer's) are still in the engine then and are reported later, while
  // another window runs: a block of another file, or at no offset of this window, is one of
  // those and says nothing about this window's own blocks.
  const auto* data = dynamic_cast<const CWIFileTransferData*>(&item);
  if (data) {
    std::uint8_t digest[16];
    data->GetDigest(digest);
    const auto mine = std::find_if(std::begin(m_slots), std::end(m_slots), [&](const BlockSlot& slot) {
      return slot.offset == static_cast<std::int64_t>(data->GetChunkOffset()) &&
             slot.fileSize == data->GetFileSize() && std::memcmp(slot.digest, digest, 16) == 0;
    });
    if (mine == std::end(m_slots))
      return;
    if (item.GetStatus() == WorkItem_Delivered) {
      mine->acknowledged = true;
      m_window = WindowState::Sending;
      return;
    }
  }
  m_window = WindowState::Failed;
  m_confirmed = 0;
}

void CVeskClientBehavior::OnFileRequestReport(const CProtoWorkItem& item)
{
  if (m_outState == 5)
    m_requestReport = item.GetStatus() == WorkItem_Delivered ? 1 : 2;
}

void CVeskClientBehavior::OnFileAdvice(const CProtoWorkItem& item)
{
  const auto& advice = static_cast<const CWIFileTransferAdvice&>(item);
  if (m_inState != 0)
    return;
  // A refused file is reported as a failed reception (progress 0, as a failed transfer's
  // progress is), so that the host program can tell the user; the protocol has no answer that
  // refuses an advice, so the server is sent none.
  const std::wstring advisedName = Utf8ToString(advice.GetFileName());
  const std::wstring name = SafeFileName(advisedName);
  if (name.empty()) {
    Log().warning("an advised file without a name of its own was refused");
    ReportFailedReception(advice.GetTransferId(), advisedName);
    return;
  }
  if (advice.GetFileSize() > m_settings.maxReceiveSize) {
    Log().warning("an advised file above the size limit was refused");
    ReportFailedReception(advice.GetTransferId(), advisedName);
    return;
  }
  m_inTransferId = advice.GetTransferId();
  m_inSender = advice.GetSecondValue();
  m_inSize = advice.GetFileSize();
  advice.GetDigest(m_inMd5);
  m_inFileName = name;
  m_inSecondText = Utf8ToString(advice.GetDescription());
  m_inFlags = advice.GetSendOptions();
  m_inState = 1;
}

void CVeskClientBehavior::OnTransferControlReport(const CProtoWorkItem& item)
{
  if (m_inState == 2)
    m_controlReport = item.GetStatus() == WorkItem_Delivered ? 1 : 2;
}

void CVeskClientBehavior::IncomingStep()
{
  auto control = [&](std::uint16_t code) {
    auto* item = new CWIFileTransferControl();
    item->SetTransferId(m_inTransferId);
    item->SetControlCode(code);
    item->SetFileSize(m_inSize);
    item->SetDigest(m_inMd5);
    item->SetDestination(-2)->SetReliable(1);
    return Queue(item) == 0;
  };
  switch (m_inState) {
  case 1:
    m_controlReport = 0;
    if (control(FileTransfer_Accept)) {
      m_inState = 2;
    } else {
      m_inTransferId = 0;
      m_inState = 5;
    }
    break;
  case 2:
    if (m_controlReport == 1) {
      PrepareReceive(m_inSize, m_inMd5, m_inTransferId);
      m_inState = 3;
    } else if (m_controlReport == 2) {
      m_inState = 5;
    }
    break;
  case 3:
    ReceiveStep();
    if (m_receiveState == 7 || m_receiveState == 0)
      m_inState = 5;
    else if (m_receiveState == 6)
      m_inState = 4;
    break;
  case 4: {
    std::uint8_t md5[16];
    if (!Md5Digest(m_receiveBuffer.data(), m_receiveBuffer.size(), md5) ||
        std::memcmp(md5, m_inMd5, 16) != 0) {
      m_inState = 5;
      break;
    }
    // The file is stored before it is confirmed: a confirmation tells the sender it was
    // delivered, which a file the inbox could not take was not.
    if (!StoreInboxFile())
      ReportFailedReception(m_inTransferId, m_inFileName);
    else if (!control(FileTransfer_Verified))
      Log().warning("a stored file could not be confirmed to the server");
    m_receiveBuffer.clear();
    m_receiveBuffer.shrink_to_fit();
    m_inTransferId = 0;
    m_receiveState = 0;
    m_inState = 0;
    break;
  }
  case 5:
    m_receiveBuffer.clear();
    m_receiveBuffer.shrink_to_fit();
    m_received = 0;
    m_receiveState = 0;
    m_inTransferId = 0;
    m_inState = 0;
    break;
  default:
    break;
  }
}

void CVeskClientBehavior::PrepareReceive(std::uint32_t size, const std::uint8_t md5[16], std::uint32_t tag)
{
  m_expectedSize = size;
  std::memcpy(m_expectedMd5, md5, 16);
  m_received = 0;
  m_receiveTag = tag;
  m_receiveState = 2;
}

void CVeskClientBehavior::ReceiveStep()
{
  switch (m_receiveState) {
  case 2:
    m_receiveBuffer.clear();
    m_received = 0;
    try {
      m_receiveBuffer.reserve(m_expectedSize);
      m_receiveState = 3;
    } catch (const std::bad_alloc&) {
      m_receiveState = 0;
    }
    break;
  case 3: {
    auto* status = new CWIFileReceiveStatus();
    status->SetFileSize(m_expectedSize);
    status->SetDigest(m_expectedMd5);
    status->SetBytesReceived(m_received);
    status->SetDestination(-2)->SetReliable(1);
    if (Queue(status) != 0) {
      m_receiveState = 7;
      break;
    }
    if (m_received == m_expectedSize)
      m_receiveState = 6;
    else
      m_receiveState = m_serverVersion >= 7 ? 5 : 4;
    m_lastReceive = m_settings.clock();
    break;
  }
  case 4:
  case 5:
    if (m_settings.clock() - m_lastReceive > m_settings.receiveStallLimit)
      m_receiveState = 7;
    break;
  default:
    break;
  }
  if (m_receiveState == 7) {
    m_receiveBuffer.clear();
    m_receiveBuffer.shrink_to_fit();
    m_received = 0;
  }
}

void CVeskClientBehavior::OnFileData(const CWIFileTransferData& data)
{
  const int state = m_receiveState;
  if (state != 3 && state != 4 && state != 5)
    return;
  if (data.GetChunkOffset() != m_received || data.GetFileSize() != m_expectedSize) {
    m_receiveState = 7;
    return;
  }
  std::uint8_t md5[16];
  data.GetDigest(md5);
  const std::uint32_t length = std::min<std::uint32_t>(
      {data.GetChunkLength(), m_expectedSize - m_received, CWIFileTransferData::kMaxChunk});
  if (std::memcmp(md5, m_expectedMd5, 16) != 0 || data.GetChunkLength() == 0 || length == 0) {
    m_receiveState = 7;
    return;
  }
  const std::uint8_t* chunk = data.GetData() + 26;
  m_receiveBuffer.insert(m_receiveBuffer.end(), chunk, chunk + length);
  m_received += length;
  if (m_serverVersion >= 7) {
    m_lastReceive = m_settings.clock();
    if (m_received == m_expectedSize)
      m_receiveState = 6;
  } else {
    m_receiveState = 3;
  }
  const std::uint64_t percent = m_expectedSize ? std::uint64_t(m_received) * 100 / m_expectedSize : 0;
  if (percent >= 1)
    PostNotification(12, static_cast<std::uintptr_t>(percent), static_cast<std::intptr_t>(m_receiveTag));
}

void CVeskClientBehavior::OnReceiveStatusReport(const CProtoWorkItem&)
{
  if (m_receiveState == 4) {
    m_receiveBuffer.clear();
    m_receiveBuffer.shrink_to_fit();
    m_receiveState = 0;
  }
}

bool CVeskClientBehavior::StoreInboxFile()
{
  std::wstring folder;
  {
    Lock guard(m_lock);
    folder = m_inboxFolder;
  }
  // The file first: a record listed in the inbox names a file that is there.
  if (!folder.empty() && !WriteInboxFile(folder + L"/" + m_inFileName, m_receiveBuffer, m_inSize, m_inMd5)) {
    Log().error("a received file could not be stored in the inbox and is not listed");
    return false;
  }
  {
    Lock guard(m_listMutex);
    m_inboxIds.erase(std::remove(m_inboxIds.begin(), m_inboxIds.end(), m_inTransferId), m_inboxIds.end());
    m_inboxIds.push_back(m_inTransferId);
    CVeskFileTransfer record;
    record.requestId = m_inTransferId;
    record.firstValue = m_inSender;
    record.fileName = m_inFileName;
    record.secondText = m_inSecondText;
    record.thirdValue = m_inFlags;
    m_inbox.AddUpdate(record);
  }
  if (!folder.empty())
    PostNotification(10, 0, static_cast<std::intptr_t>(m_inTransferId));
  return true;
}

void CVeskClientBehavior::ReportFailedReception(std::uint32_t transferId, const std::wstring& fileName)
{
  {
    Lock guard(m_listMutex);
    if (m_failedReceptions.size() >= kMaxFailedReceptions)
      m_failedReceptions.pop_front();
    m_failedReceptions.emplace_back(transferId, fileName);
  }
  PostNotification(12, 0, static_cast<std::intptr_t>(transferId));
}

long CVeskClientBehavior::TakeFailedReception(std::uint32_t transferId, std::wstring& fileName)
{
  Lock guard(m_listMutex);
  const auto it = std::find_if(m_failedReceptions.begin(), m_failedReceptions.end(),
                               [&](const auto& failed) { return failed.first == transferId; });
  if (it == m_failedReceptions.end())
    return 1;
  fileName = it->second;
  m_failedReceptions.erase(it);
  return 0;
}

void CVeskClientBehavior::SetInboxPath(const std::wstring& folder)
{
  Lock guard(m_lock);
  m_inboxFolder = folder;
}

long CVeskClientBehavior::GetNextInboxFileId(std::uint32_t& id)
{
  Lock guard(m_listMutex);
  if (id == 0) {
    if (m_inboxIds.empty())
      return 1;
    id = m_inboxIds.front();
    return 0;
  }
  auto it = std::find(m_inboxIds.begin(), m_inboxIds.end(), id);
  if (it == m_inboxIds.end() || std::next(it) == m_inboxIds.end())
    return 1;
  id = *std::next(it);
  return 0;
}

long CVeskClientBehavior::GetInboxFileInfo(std::uint32_t id, std::uint32_t& senderId, std::uint64_t& time,
                                           std::wstring& fileName, std::wstring& secondText,
                                           std::uint32_t& flags)
{
  Lock guard(m_listMutex);
  auto it = m_inbox.find(id);
  if (it == m_inbox.end())
    return 1;
  senderId = it->second.firstValue;
  time = it->second.secondValue;
  fileName = it->second.fileName;
  secondText = it->second.secondText;
  flags = it->second.thirdValue;
  return 0;
}

void CVeskClientBehavior::OnRequestListAddUpdate(const CProtoWorkItem& item)
{
  const auto& entry = static_cast<const CWIFileTransferRequestListAddUpdate&>(item);
  {
    Lock guard(m_listMutex);
    if (m_workingRequests.size() >= kMaxListRecords && !m_workingRequests.count(entry.GetRequestId()))
      return;
    TakeRequestListEntry(entry, m_workingRequests, m_currentTransfers);
  }
  PostNotification(13, 0, 0);
}

void CVeskClientBehavior::OnTransferProgress(const CProtoWorkItem& item)
{
  const auto& progress = static_cast<const CWIFileTransferProgress&>(item);
  {
    Lock guard(m_listMutex);
    if (m_currentTransfers.size() >= kMaxListRecords && !m_currentTransfers.count(progress.GetTransferId()))
      return;
    TakeProgress(progress, m_workingRequests, m_currentTransfers, m_settings.utcNow());
  }
  const std::uint8_t percent = progress.GetPercent() == kTransferFailed ? 0 : progress.GetPercent();
  PostNotification(12, percent, static_cast<std::intptr_t>(progress.GetTransferId()));
}

void CVeskClientBehavior::OnListOperation(CProtoWorkItem& item)
{
  auto& operation = static_cast<CWIListOperation&>(item);
  switch (operation.GetOperation()) {
  case 1: {
    Lock guard(m_listMutex);
    m_incomingStore.clear();
    break;
  }
  case 2: {
    Lock guard(m_listMutex);
    if (m_incomingStore.size() >= kMaxListRecords)
      break;
    operation.BeginReading();
    FileInformation info;
    operation.GetText(info.firstText);
    operation.GetText(info.secondText);
    operation.GetUInt32(info.firstValue);
    operation.GetUInt32(info.secondValue);
    std::uint16_t length = 0;
    operation.GetBlob(info.fileGuid, sizeof(info.fileGuid), length);
    if (!operation.CursorFailed())
      m_incomingStore.push_back(std::move(info));
    break;
  }
  case 4: {
    Lock guard(m_listMutex);
    m_storeComplete = true;
    break;
  }
  default:
    break;
  }
}

void CVeskClientBehavior::OnTextMessage(const CProtoWorkItem& item)
{
  const auto& message = static_cast<const CWITextMessage&>(item);
  std::wstring ownName;
  {
    Lock session(m_lock);
    ownName = m_activeName;
  }
  {
    Lock guard(m_listMutex);
    const CVeskClient* sender = m_working.clients.Find(message.GetSenderId());
    if (!sender)
      return;
    m_workingMessages.AddTail(new CVeskMessageInfo(m_settings.utcNow(), Utf8ToString(message.GetText()),
                                                   sender->GetID(), sender->GetName(), m_clientId, ownName));
  }
  m_messagesChanged = true;
}

long CVeskClientBehavior::SendTextMessage(std::uint32_t destination, const std::wstring& text)
{
  if (text.empty())
    return result::InvalidArg;
  if (!IsConnected())
    return 1;
  auto* request = new CWITextMessageRequest();
  request->SetRecipientId(destination);
  request->SetText(ToUtf8(text).c_str());
  const std::wstring sent = Utf8ToString(request->GetText());
  request->SetDestination(-2)->SetReliable(1);
  const std::uint32_t result = Queue(request);
  if (result != 0)
    return static_cast<long>(result);
  bool ownHostObject = false;
  {
    std::lock_guard<std::mutex> guard(m_hostObjectLock);
    ownHostObject = !m_hostObject.empty();
  }
  if (ownHostObject)
    return 0;
  std::wstring ownName;
  {
    Lock session(m_lock);
    ownName = m_activeName;
  }
  Lock guard(m_listMutex);
  if (const CVeskClient* to = m_working.clients.Find(destination)) {
    auto* info =
        new CVeskMessageInfo(m_settings.utcNow(), sent, m_clientId, ownName, to->GetID(), to->GetName());
    m_workingMessages.AddTail(info);
    m_workingMessages.MarkAsRead(m_workingMessages.GetTailPosition());
    m_messagesChanged = true;
  }
  return 0;
}

} // namespace qelv_vesk
