// Switches the C library to a locale whose decimal point is a comma, for tests that numbers are
// read and written the same whatever the process locale.
#pragma once

#include <filesystem>

namespace testsupport {

// Chooses an installed German or French locale; when the machine has only the locale sources,
// compiles German into `scratch` first. False when no such locale can be had. The caller puts
// the "C" locale back.
bool UseCommaLocale(const std::filesystem::path& scratch);

} // namespace testsupport
