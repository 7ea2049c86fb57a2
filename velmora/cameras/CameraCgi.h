// What the program and a site camera agree on outside the requests themselves: the folder of the
// camera's CGI programs below its HTTP root, and the camera login's factory defaults.
#pragma once

namespace velmora::cameras {

// Every request path starts here ("<root>com/ptz.cgi?move=home").
inline constexpr wchar_t kCgiRoot[] = L"camera-cgi/";

// The login the cameras are delivered with; the program's setting starts from it.
inline constexpr wchar_t kDefaultUserName[] = L"qelv_adm_ptz";
inline constexpr wchar_t kDefaultPassword[] = L"klowve";

} // namespace velmora::cameras
