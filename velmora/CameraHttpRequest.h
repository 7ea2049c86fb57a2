// One request to a site camera's HTTP interface: the path out, the reply's status and body back.
// A plain value: the camera code performs it at once or copies it into its request queue, and
// the caller reads the reply from its own copy.
#pragma once

#include <cstdint>
#include <string>

struct CameraHttpRequest {
  // path: relative to the camera's HTTP root, without a leading slash
  // ("cgi-bin/ptz.cgi?info=1").
  explicit CameraHttpRequest(std::wstring path) : path(std::move(path)) {}

  std::wstring path;
  // Set only for a reply whose status is below 400; 0 otherwise.
  std::uint32_t statusCode = 0;
  // The reply's body, appended piece by piece as it is read; empty unless statusCode is set.
  std::wstring response;
};
