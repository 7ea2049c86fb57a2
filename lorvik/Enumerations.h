// The chat-log schema's five enumerations and their text conversions.
#pragma once

namespace Lorvik {

class CEnumerations {
public:
  CEnumerations& operator=(const CEnumerations&) { return *this; }

  enum class ChatLogStatus : int { Open, Closed };
  enum class SessionErrorSeverity : int { severityError, severityWarning, severityDebug };
  enum class SessionErrorType : int { InternalError, VPNError, VeskError, ChatError, ExternalError, Other };
  enum class VPNConnectionStateType : int { Open, Connected, Disconnected, InvalidUserPassword, Unavailable, Unknown };
  enum class VeskConnectionStateType : int { VeskOpen, VeskConnect, VeskClose, VeskUnknown };

  // Text to value: white space collapsed, then an exact match; an unknown text raises the
  // runtime's invalid-value exception naming the text as given.
  static ChatLogStatus ChatLogStatusFromString(const wchar_t* text);
  static SessionErrorSeverity SessionErrorSeverityFromString(const wchar_t* text);
  static SessionErrorType SessionErrorTypeFromString(const wchar_t* text);
  static VPNConnectionStateType VPNConnectionStateTypeFromString(const wchar_t* text);
  static VeskConnectionStateType VeskConnectionStateTypeFromString(const wchar_t* text);

  // Value to text (constant texts); a value outside the enumeration raises.
  static const wchar_t* ChatLogStatusToString(ChatLogStatus value);
  static const wchar_t* SessionErrorSeverityToString(SessionErrorSeverity value);
  static const wchar_t* SessionErrorTypeToString(SessionErrorType value);
  static const wchar_t* VPNConnectionStateTypeToString(VPNConnectionStateType value);
  static const wchar_t* VeskConnectionStateTypeToString(VeskConnectionStateType value);
};

} // namespace Lorvik
