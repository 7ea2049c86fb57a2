/*
 * Keeps a configuration object registered with the project it currently holds, using its own
 * address as the key.
 */
#include "AsBuiltClientView/RenderCacheConfigure.h"

namespace asbuilt_client_view {

RenderCacheConfigure::~RenderCacheConfigure()
{
  if (project)
    project->RemoveListener(this);
}

void RenderCacheConfigure::SetProject(const std::shared_ptr<ClientView::Project>& next,
                                      std::function<void()> onProjectChanged)
{
  // Detaching first means that setting the same project again replaces the callback.
  if (project)
    project->RemoveListener(this);
  project = next;
  if (project)
    project->AddListener(this, std::move(onProjectChanged));
}

void RenderCacheConfigure::SetRenderMode(int mode)
{
  renderMode = mode;
}

} // namespace asbuilt_client_view
