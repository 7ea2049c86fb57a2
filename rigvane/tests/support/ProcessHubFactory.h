// The process's sensor-hub factory a test made, gone when the test ends. Reading a machine file
// on a hub input, or a setup page's hub choice, makes it and aims it at the file's hub (or the
// default one): left behind, it keeps reaching for that hub and is the factory the next test that
// asks is handed, with the earlier test's settings instead of its own.
#pragma once

#include "dovrel/vendrak/SensorFactory.h"

namespace rigvanetest {

// Ends the process's factory (none made: nothing to do) and forgets the settings a test gave it.
inline void EndProcessHubFactory()
{
  vendrak::CSensorFactory::DestroyInstance();
  vendrak::CSensorFactory::SetInstanceSettings({});
}

// Declared before whatever holds the factory's sensors (a machine), so that it ends after them.
class ProcessHubFactoryScope {
public:
  ProcessHubFactoryScope() = default;
  ProcessHubFactoryScope(const ProcessHubFactoryScope&) = delete;
  ProcessHubFactoryScope& operator=(const ProcessHubFactoryScope&) = delete;
  ~ProcessHubFactoryScope() { EndProcessHubFactory(); }
};

} // namespace rigvanetest
