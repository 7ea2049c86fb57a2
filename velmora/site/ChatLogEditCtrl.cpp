#include "velmora/site/ChatLogEditCtrl.h"

#include "lorvik/ChatProject.h"

#include "velmora/StringManager.h"
#include "velmora/resources/SiteTransfersResource.h"

#include <algorithm>
#include <array>
#include <cwchar>

namespace {

enum ChatFormat { SentHeader, ReceivedHeader, SentMessage, ReceivedMessage };

std::array<CHARFORMAT, 4> MakeFormats()
{
  std::array<CHARFORMAT, 4> made{};
  const CString& face = velmora::ResourceString(IDS_CHAT_FONT_FACE);
  for (size_t i = 0; i < made.size(); ++i) {
    CHARFORMAT& f = made[i];
    f.cbSize = sizeof(CHARFORMAT);
    f.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_SIZE | CFM_FACE;
    const bool header = i == SentHeader || i == ReceivedHeader;
    const bool sent = i == SentHeader || i == SentMessage;
    f.dwEffects = header ? (CFE_ITALIC | CFE_UNDERLINE) : 0;
    f.yHeight = 160; // 8 points
    f.crTextColor = sent ? CChatLogEditCtrl::kSentColour : CChatLogEditCtrl::kReceivedColour;
    std::wcsncpy(f.szFaceName, face.GetString(), LF_FACESIZE - 1);
  }
  return made;
}

// The four formats every history view shares; the face name is read once per process. Each
// use takes a copy, since the control's calls take the format by reference.
CHARFORMAT Format(ChatFormat which)
{
  static const std::array<CHARFORMAT, 4> formats = MakeFormats();
  return formats[which];
}

} // namespace

CString CChatLogEditCtrl::HeaderText(const CString& name, const SYSTEMTIME& local)
{
  CString time;
  time.Format(L"%02u/%02u/%04u %02u:%02u:%02u", static_cast<unsigned>(local.wMonth),
              static_cast<unsigned>(local.wDay), static_cast<unsigned>(local.wYear),
              static_cast<unsigned>(local.wHour), static_cast<unsigned>(local.wMinute),
              static_cast<unsigned>(local.wSecond));
  CString header;
  header.Format(L"%s (%s) : ", name.GetString(), time.GetString());
  return header;
}

void CChatLogEditCtrl::InsertAtEnd(const CString& text, CHARFORMAT& format)
{
  const long end = GetTextLength();
  SetSel(end, end);
  SetSelectionCharFormat(format);
  // Plain text only: the control never reads the message as formatted text.
  ReplaceSel(text.GetString());
}

void CChatLogEditCtrl::AppendEntry(const Lorvik::CSmartPtr<Lorvik::CChatEntry>& entry, const Lorvik::CSmartPtr<Lorvik::CChatClient>& me,
                                   const Lorvik::CSmartPtr<Lorvik::CChatClient>& peer)
{
  if (!entry || !me || !peer || !GetSafeHwnd())
    return;
  const int to = entry->GetClientToId();
  const bool sent = to == static_cast<int>(peer->GetClientId());
  const bool toMe = to == static_cast<int>(me->GetClientId());
  const CString name((toMe ? peer : me)->GetName().c_str());
  CHARFORMAT header = Format(sent ? SentHeader : ReceivedHeader);
  InsertAtEnd(HeaderText(name, entry->GetEntryTimeLocal()), header);
  CHARFORMAT message = Format(sent ? SentMessage : ReceivedMessage);
  InsertAtEnd(CString(entry->GetMessageW().c_str()), message);
  CHARFORMAT plain = Format(sent ? SentMessage : ReceivedMessage);
  InsertAtEnd(L"\r\n", plain);
  LineScroll(1);
}

CChatLogEditCtrl::ShownEntry CChatLogEditCtrl::ShownAs(const Lorvik::CChatEntry& entry)
{
  return {entry.GetClientFromId(), entry.GetClientToId(), entry.GetMessageW()};
}

bool CChatLogEditCtrl::AppendChatSince(Lorvik::CChatProject& project, std::uint32_t ownId, std::uint32_t peerId,
                                       Lorvik::CSmartPtr<Lorvik::CChatClient>& me,
                                       Lorvik::CSmartPtr<Lorvik::CChatClient>& peer,
                                       Lorvik::CSmartPtr<Lorvik::CChatEntry>& lastShown)
{
  me = project.FindClient(static_cast<int>(ownId));
  peer = project.FindClient(static_cast<int>(peerId));
  if (!me || !peer)
    return false;
  // The project gives them newest first; shown oldest first, each later than the last shown.
  Lorvik::CChatProject::Entries entries = project.GetChatBetween(static_cast<int>(ownId), static_cast<int>(peerId), false);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return *a->GetTime() < *b->GetTime(); });
  // Of the entries at the last shown time, those shown before are matched off one by one.
  std::vector<ShownEntry> unmatched = lastShown ? m_shownAtLastTime : std::vector<ShownEntry>();
  for (const auto& entry : entries) {
    const bool atLastTime = lastShown && !(*lastShown->GetTime() < *entry->GetTime());
    if (atLastTime) {
      if (*entry->GetTime() < *lastShown->GetTime())
        continue;
      const auto shown = std::find(unmatched.begin(), unmatched.end(), ShownAs(*entry));
      if (shown != unmatched.end()) {
        unmatched.erase(shown);
        continue;
      }
    }
    AppendEntry(entry, me, peer);
    if (!atLastTime) {
      m_shownAtLastTime.clear();
      unmatched.clear();
    }
    m_shownAtLastTime.push_back(ShownAs(*entry));
    lastShown = entry;
  }
  return true;
}
