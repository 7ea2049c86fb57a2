// Start-up and shutdown of the as-built core: loggers, the creator registry and the processing
// registries.
#pragma once

namespace asbuilt_core {

// Called once at start-up, before any object is read.
void Initialize();
// Called at exit after the as-built client has stopped; empties the processing registries.
void Uninitialize();

} // namespace asbuilt_core
