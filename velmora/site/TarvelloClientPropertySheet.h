// CTarvelloClientPropertySheet: the modeless sheet of one site client, opened from the site
// connections list: a file transfer page for that client and its messaging page. It deletes
// itself when its window is gone, telling its creator (a callback with the client id), and
// remembers the page that was active for the next sheet opened on "the last page".
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/site/TarvelloFileTransferDlg.h"
#include "velmora/site/TarvelloMessagingDlg.h"
#include "wendlo/CallbackFunctor.h"

#include <cstdint>
#include <memory>

class CTarvelloClientPropertySheet : public CPropertySheet {
public:
  // Start page -1 opens the page that was active when the last sheet closed.
  CTarvelloClientPropertySheet(std::uint32_t clientId, const CString& clientName, int startPage);
  ~CTarvelloClientPropertySheet() override;

  // Called with the client id once the sheet's window is gone.
  void SetCallback(CallbackTarget* target) { m_callback = target; }
  std::uint32_t ClientId() const { return m_clientId; }
  CTarvelloFileTransferDlg& TransferPage() { return *m_transfer; }
  CTarvelloMessagingDlg& MessagingPage() { return *m_messaging; }

  // The process-wide index of the page active when the last sheet closed (0 at first).
  static int& LastPage();

  BOOL OnInitDialog() override;

protected:
  void PostNcDestroy() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  std::uint32_t m_clientId;
  std::unique_ptr<CTarvelloFileTransferDlg> m_transfer;
  std::unique_ptr<CTarvelloMessagingDlg> m_messaging;
  CallbackTarget* m_callback = nullptr;
};
