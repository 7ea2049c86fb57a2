// The progress callback of drawing reads, handed to the drawing library with a status-bar
// progress bar as its context: the bar's label names what the stage works on ("Loading %s" for
// the file, "Generating tin : %s" for a TIN built from faces), and the bar shows the percentage.
#pragma once

#include <cstdint>

namespace velmora {

// `bar` is the CProgressBar (null: nothing shown). Always 1: the read goes on.
int DrawingProgressCallback(std::uint16_t stage, const wchar_t* text, double percent, void* bar);

} // namespace velmora
