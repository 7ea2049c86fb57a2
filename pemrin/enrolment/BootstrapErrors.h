// The result codes of the client enrolment and of the device identity, and their texts.
#pragma once

#include <string>

enum ClientEnrolmentResult {
  ClientEnrolmentOk = 0,
  ClientEnrolmentNoPermanentAdapter = 2,
  ClientEnrolmentAdapterEnumeration = 3,
  ClientEnrolmentHttpFailed = 4,
  ClientEnrolmentUnexpectedStatus = 5,
  ClientEnrolmentNoRegistration = 6,
  ClientEnrolmentRegistrationGone = 7,
  ClientEnrolmentEmptyResponse = 8,
  ClientEnrolmentServerFailure = 9,
  ClientEnrolmentVpnConfigNotInstalled = 10,
};

namespace bootstrap {

// The text of a result code from the library's string table (ids 10282-10290; 10291 for any
// code without a text of its own).
std::wstring ErrorCodeToString(int code);

} // namespace bootstrap
