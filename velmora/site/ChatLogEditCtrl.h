// CChatLogEditCtrl: the chat history view of the messaging page and the chat pane. Each chat
// entry becomes a header line "name (time) : " in italic underline followed by the message, both
// dark green when this program sent it and red when it was received. Messages enter as plain
// text only: a message that looks like formatted text shows as the characters it holds.
#pragma once

#include <string>
#include <vector>

#include "lorvik/ChatEntry.h"
#include "platform/mfc/CommonControls.h"

#include <cstdint>

namespace Lorvik {
class CChatProject;
} // namespace Lorvik

class CChatLogEditCtrl : public CRichEditCtrl {
public:
  // The colours of entries sent by this program and received from the peer.
  static constexpr COLORREF kSentColour = RGB(0, 143, 0);
  static constexpr COLORREF kReceivedColour = RGB(255, 0, 0);
  // The style the history views are created with: child, visible, border, both scroll bars,
  // multi-line, read-only, automatic scrolling, keeps returns.
  static constexpr DWORD kStyle = 0x52B01AC4;

  // Appends the entry at the end: sent when its receiver is `peer`, received otherwise; the
  // name is `me`'s unless the receiver is `me`, then `peer`'s. Nothing without an entry or
  // either client.
  void AppendEntry(const Lorvik::CSmartPtr<Lorvik::CChatEntry>& entry, const Lorvik::CSmartPtr<Lorvik::CChatClient>& me,
                   const Lorvik::CSmartPtr<Lorvik::CChatClient>& peer);

  // What both views of a conversation show on a chat-log change: looks up the two clients in the
  // project (into `me` and `peer`) and appends, oldest first, the entries between them that are
  // later than `lastShown`, which follows, and those at its time not shown yet (an answer sent
  // in the millisecond a message came). False, with nothing appended, when either client is not
  // in the project.
  bool AppendChatSince(Lorvik::CChatProject& project, std::uint32_t ownId, std::uint32_t peerId,
                       Lorvik::CSmartPtr<Lorvik::CChatClient>& me, Lorvik::CSmartPtr<Lorvik::CChatClient>& peer,
                       Lorvik::CSmartPtr<Lorvik::CChatEntry>& lastShown);

  // "name (time) : " with the local time as month/day/four-digit year and 24-hour time.
  static CString HeaderText(const CString& name, const SYSTEMTIME& local);

private:
  void InsertAtEnd(const CString& text, CHARFORMAT& format);

  // An entry as it is told apart from others of its time (the project hands out new objects).
  struct ShownEntry {
    int from = 0;
    int to = 0;
    std::wstring message;
    bool operator==(const ShownEntry&) const = default;
  };
  static ShownEntry ShownAs(const Lorvik::CChatEntry& entry);

  // The entries shown whose time is that of the last one shown.
  std::vector<ShownEntry> m_shownAtLastTime;
};
