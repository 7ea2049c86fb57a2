// MotorGraderDeployment: the grader on the control box's component runtime. The machine file's
// choices pick one of the deployments the box knows by name; the file supplies its properties
// (the blade-control orientations of the CAT interface, the long-range Bluetooth link of a
// total station), and the deployment manager uploads it.
//
// No caller of this library invokes it: the host that runs the grader on the box decides when to
// upload. The link's address and authorisation code go into the deployment document only: nothing
// here logs them.
#pragma once

#include "platform/base/String.h"

struct XMLGNSSRadio;
class CXMLMachineFile;

namespace mc {
class DeploymentManager;
} // namespace mc

namespace MotorGraderDeployment {

// The deployment names the control box knows.
inline constexpr const char* kCatDualGps = "grader_cat_dual_tcp_gps";
inline constexpr const char* kCatDualGpsFH915 = "grader_cat_dual_tcp_gps_m3tr9";
inline constexpr const char* kTervascLps = "grader_tervasc_lps";
inline constexpr const char* kCatTervascLps = "grader_cat_tervasc_lps";

// Asks the manager for the deployment the choices call for: the header's control type, position
// input and sensor type, and the mount point's identifier (`unused` is not read); the file gives
// the blade-control and total-station records, `radio` the GNSS radio's kind. True when one was
// asked for; false, nothing asked, when the choices have none or there is no manager.
bool UploadDeployment(mc::DeploymentManager* manager, const CString& controlType, const CString& unused,
                      const CString& positionInput, const CString& sensorType, const CString& mountPoint,
                      CXMLMachineFile& file, const XMLGNSSRadio& radio);

// The text as the box's document carries it: narrowed through the ANSI code page (a character it
// has no byte for becomes '?'), then written as the UTF-8 the JSON document is made of.
std::string AnsiText(const CString& text);

} // namespace MotorGraderDeployment
