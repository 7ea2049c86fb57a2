// The scene tests' windowless engine device, shared with the 3D scene's own test program (whose
// batches compile its source): compiled here once more for this program.
#include "velmora/tests/render3d/HeadlessDevice.cpp"
