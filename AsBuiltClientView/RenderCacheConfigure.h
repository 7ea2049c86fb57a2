// What a plan view keeps besides its render cache: the object that turns the view's render mode
// and the project's stored render settings into the cache's image expression. This base holds the
// cache, the project and the mode; a concrete configuration builds the expressions.
#pragma once

#include "AsBuiltClientView/ClientView.h"

#include <functional>
#include <memory>

namespace asbuilt_client_view {

class RenderCache;

class RenderCacheConfigure {
public:
  explicit RenderCacheConfigure(RenderCache& renderCache) : renderCache(renderCache) {}
  RenderCacheConfigure(const RenderCacheConfigure&) = delete;
  RenderCacheConfigure& operator=(const RenderCacheConfigure&) = delete;
  // Detaches from the project.
  virtual ~RenderCacheConfigure();

  // Holds the project (which may be empty) and registers onProjectChanged with it under this
  // object's identity; the project calls it on the worker after each of its refreshes.
  virtual void SetProject(const std::shared_ptr<ClientView::Project>& project, std::function<void()> onProjectChanged);
  // Stores the mode only.
  virtual void SetRenderMode(int mode);
  virtual void Refresh() = 0;

  RenderCache& renderCache;
  std::shared_ptr<ClientView::Project> project;
  int renderMode = 0;
};

} // namespace asbuilt_client_view
