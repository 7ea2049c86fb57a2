// The Alinco radio's escape sequence and value formats.
#include "dovrel/radio/AlincoComms.h"

#include "dovrel/radio/GNSSRadio.h"

#include <cstring>

namespace {

// A null radio counts as not being a Radio 2, so the escape then goes out without CR LF.
bool Radio2(const CGNSSRadio* radio)
{
  return radio && radio->StringID() == CAlincoComms::kRadio2StringID;
}

} // namespace

CAlincoComms::CAlincoComms(CWnd* owner, CGPS* receiver, CGNSSRadio* radio)
    : CRadioCommandChannel(owner, receiver, radio), m_lineEnd(Radio2(radio))
{
}

CAlincoComms::CAlincoComms(const CString& portName, CGNSSRadio* radio, CWnd* owner)
    : CRadioCommandChannel(portName, radio, owner), m_lineEnd(Radio2(radio))
{
}

CAlincoComms::~CAlincoComms() = default;

bool CAlincoComms::PowerAccepted(int power)
{
  return power == 10 || power == 20 || power == 27 || power == 30;
}

const char* CAlincoComms::SetFormat(const char* command) const
{
  // strcmp gives 0 on a match. Channel 5 is formatted as "LINK CHAN 05", user code 7 as "LINK
  // UCODE 007" and power 27 as "LINK PWRB 27".
  if (!std::strcmp(command, "LINK CHAN") || !std::strcmp(command, "LINK SCAN") ||
      !std::strcmp(command, "LINK FLOW"))
    return "%s %02i\r\n";
  if (!std::strcmp(command, "LINK UCODE"))
    return "%s %03i\r\n";
  return "%s %i\r\n";
}

int CAlincoComms::EnterCommandMode()
{
  const char* sequence = m_lineEnd ? "++++\r\n" : "++++";
  for (int attempt = 0; attempt < kEscapeTries; ++attempt) {
    char bytes[kEscapeBufferSize];
    const std::size_t got = GuardedExchange(sequence, bytes, kEscapeBufferSize - 1, m_waits.EscapeBefore,
                                            m_waits.EscapeAfter, m_waits.EscapeReply);
    // Either answer counts as command mode. Silence or another reply leads to a pause and a new
    // try; the pause also follows the fifth failure, before 0 is returned.
    if (ReplyHolds(bytes, got, "@00") || ReplyHolds(bytes, got, "@01"))
      return 1;
    Pause(m_waits.EscapeRetry);
  }
  return 0;
}
