// The one service of the outside math library Kulmen that the system uses: adding a
// three-coordinate vector to a position in place. Header-only: it has no state and no platform
// dependency.
#pragma once

namespace kulmen {

// position[i] += vector[i] for the three coordinates.
inline void AddVector3(double* position, const double* vector)
{
  position[0] += vector[0];
  position[1] += vector[1];
  position[2] += vector[2];
}

} // namespace kulmen
