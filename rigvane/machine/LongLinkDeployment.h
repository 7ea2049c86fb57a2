// CLongLinkDeployment: a machine family's long-link total stations on the control box. Up to four
// stations in use get the box's four station components ("do1", "di2", "ts3", "ts4") with their
// long-range link address and authorisation code; the manager uploads them as the deployment
// "4xlps". The set the box was last given (up to three stations) is not uploaded again.
//
// The last set is kept by value (each station's name, address, code and whether it is in use),
// not by the station objects: a machine rebuilt between two calls makes new objects for the same
// stations. The address and code go only into the deployment, never into a log. A family keeps
// one object for the process and calls it from one thread at a time.
#pragma once

#include "platform/base/String.h"

#include <map>

namespace mc {
class CLPS;
class DeploymentManager;
} // namespace mc

class CLongLinkDeployment {
public:
  // The deployment the control box knows for up to four long-link stations.
  static constexpr const char* kDeploymentName = "4xlps";

  // Gives each of the first four stations in use (in name order) its component, builds the
  // deployment and hands it to the manager unless it is the set uploaded last; with four stations
  // it is handed over on every call. Always true.
  bool Upload(mc::DeploymentManager& manager, const std::map<CString, mc::CLPS*>& stations);
  // Forgets the set uploaded last (the next call uploads whatever it is given).
  void Forget() { m_last.clear(); }

private:
  // What the box was given for one station.
  struct Uploaded {
    CString macAddress;
    CString pin;
    bool inUse = false; // a station switched in or out of use changes the set the box gets
    bool operator==(const Uploaded&) const = default;
  };
  static Uploaded Of(mc::CLPS* station);

  // By station name; empty after a set of four, which goes every time.
  std::map<CString, Uploaded> m_last;
};
