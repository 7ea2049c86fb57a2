// The client view's process-wide start-up: its module loggers, the image-expression registry with
// its five types, the two tile codecs and the table of which codec a layer surface gets.
#pragma once

namespace asbuilt_client_view {

// Once per process, on the start-up thread, after the core and the surface cache have been set
// up and before the as-built stack is built; later calls do nothing. Everything it publishes
// lives until the process ends and is only read afterwards.
void Initialize();

} // namespace asbuilt_client_view
