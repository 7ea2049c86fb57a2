// The render modes of the program's plan views: nothing, cut/fill against the design surface,
// pass count, stiffness and temperature. Builds each mode's image expression from the project's
// stored colours, offset and interval, hands it to the view's render cache, keeps the chosen mode
// in the project's configuration and works out which modes the project's current as-built layer
// can show.
#pragma once

#include "AsBuiltClientView/RenderCacheConfigure.h"

#include <json/value.h>

#include <array>
#include <string>
#include <vector>

namespace asbuilt_client_view_orvan {

enum RenderMode : int { kNone = 0, kCutFill = 1, kPassCount = 2, kHeight = 3, kStiffness = 4, kTemperature = 5 };

class RenderCacheConfigureorvan : public asbuilt_client_view::RenderCacheConfigure {
public:
  // bytesPerPixel 2 or 4 (the screen's colour depth); any other throws "unsupported diplay depth".
  RenderCacheConfigureorvan(asbuilt_client_view::RenderCache& renderCache, int bytesPerPixel);

  // Also reads the stored mode (throws "Invalid render mode" for a name of none); applies nothing.
  void SetProject(const std::shared_ptr<asbuilt_client_view::ClientView::Project>& project,
                  std::function<void()> onProjectChanged) override;
  // Logs, applies and stores a changed mode.
  void SetRenderMode(int mode) override;
  // Recomputes the available modes; re-applies the mode, or turns it into None when it is no
  // longer available.
  void Refresh() override;
  // Stores "ColorKey" ("RRGGBBAA") in the project's render settings; nothing without a project.
  void SetColorKey(const std::string& colorKey);

  // "None", "CutFill", "PassCount", "Height", "Stiffness", "Temperature"; others throw "Invalid
  // render mode".
  static std::string RenderModeName(int mode);
  // Case-blind; throws "Invalid render mode" for a text that names no mode.
  static int ParseRenderMode(const std::string& name);
  // Fills the mode's missing settings (all of them with force) in a "RenderCache" object.
  static void SetRenderModeConfigDefaults(bool force, int mode, Json::Value& renderSettings);
  // The display text of modes 0..3; others throw "Invalid render mode specified".
  static std::wstring RenderModeDisplayName(int mode);

  const int bytesPerPixel;
  const std::vector<int> supportedModes{kCutFill, kPassCount, kHeight, kStiffness, kTemperature};
  std::vector<int> availableModes;
  std::array<Json::Value, 6> modeDocuments;

private:
  void ApplyRenderMode();
  void UpdateAvailableRenderModes();
  bool Supported(int mode) const;
};

} // namespace asbuilt_client_view_orvan
