// CBladeWear: one wear set of a blade's cutting edge, the seven lengths the implement keeps for it
// (metres), and the geometry that follows the worn edge along the curved moldboard.
//
//   index  length
//   0      sensor height above the bolts
//   1      sensor distance ahead of the bolts
//   2      vertical distance from the bolts to the new cutting edge
//   3      horizontal distance from the bolts to the new cutting edge
//   4      distance of the moldboard arc from its chord (the sagitta)
//   5      straight distance from the bolts to the new cutting edge (the chord)
//   6      measured straight distance from the bolts to the worn edge; 0 = not measured
#pragma once

#include <array>
#include <vector>

class CBladeWear {
public:
  static constexpr int kCount = 7;
  enum Index { kAbove = 0, kAhead, kVerticalNew, kHorizontalNew, kSagitta, kChord, kCurrent };

  CBladeWear() = default;
  explicit CBladeWear(const std::vector<double>& values) { Load(values); }

  // Takes the first seven values; missing ones are 0.
  void Load(const std::vector<double>& values);
  std::vector<double> Values() const;
  double Value(int index) const { return m_values[index]; }

  double CurrentSlopeDistance() const { return m_values[kCurrent]; }
  double InitialSlopeDistance() const { return m_values[kChord]; }
  // Stores a measured distance; false (and nothing stored) when it is not positive or longer than
  // the arc's diameter.
  bool SetCurrentSlopeDistance(double distance);

  // The radius of the moldboard's circle through the chord at the sagitta; 0 without both.
  double ArcRadius() const;
  // The worn edge's vertical and horizontal distances from the bolts (the new edge's while the
  // current distance is not measured).
  double VerticalToEdge() const;
  double HorizontalToEdge() const;

private:
  double EdgeAngle() const;

  std::array<double, kCount> m_values{};
};
