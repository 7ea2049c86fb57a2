// CImplementOffsetControl: how an implement adjusts a design slope before it controls to it --
// shifted by a fixed angle, tilted to rise or fall by a height over a span, or replaced by a
// fixed slope. An implement holds three (cross, main and secondary main slope) by value and hands
// them out by reference: the user-interface thread sets them (the slope adjust dialog) while the
// machine's event thread applies them, so each value is one atomic access and an application
// reads each value once.
#pragma once

#include <atomic>

enum ImplementOffsetType : int {
  IMPLEMENT_OFFSET_NONE = 0,
  IMPLEMENT_OFFSET_SLOPE = 1,
  IMPLEMENT_OFFSET_HEIGHT = 2,
  IMPLEMENT_OFFSET_FIXED = 3,
};

class CImplementOffsetControl {
public:
  CImplementOffsetControl() = default;
  CImplementOffsetControl(const CImplementOffsetControl& other) { *this = other; }
  CImplementOffsetControl& operator=(const CImplementOffsetControl& other);

  ImplementOffsetType GetControlType() const { return m_type; }
  void SetControlType(ImplementOffsetType type) { m_type = type; }
  double GetSlopeOffset() const { return m_slopeOffset; }
  void SetSlopeOffset(double offset) { m_slopeOffset = offset; }
  double GetHeightOffset() const { return m_heightOffset; }
  void SetHeightOffset(double offset) { m_heightOffset = offset; }
  double GetFixedOffset() const { return m_fixedOffset; }
  void SetFixedOffset(double offset) { m_fixedOffset = offset; }
  double GetBaseElevationOffset() const { return m_baseElevationOffset; }
  void SetBaseElevationOffset(double offset) { m_baseElevationOffset = offset; }

  // The slope to control to in place of `slope` over `span` (the width or the length).
  double ApplySlopeOffset(double slope, double span) const;
  // The elevation the offset adds over `span`: tan(slope offset) x span, the height offset, or 0.
  double GetAppliedElevationOffset(double span) const;

  // Type and the three slope values; the base elevation offset is not compared.
  bool operator==(const CImplementOffsetControl& other) const;
  bool operator!=(const CImplementOffsetControl& other) const { return !(*this == other); }

private:
  std::atomic<ImplementOffsetType> m_type{IMPLEMENT_OFFSET_NONE};
  std::atomic<double> m_slopeOffset{0.0};
  std::atomic<double> m_heightOffset{0.0};
  std::atomic<double> m_fixedOffset{0.0};
  std::atomic<double> m_baseElevationOffset{0.0};
};
