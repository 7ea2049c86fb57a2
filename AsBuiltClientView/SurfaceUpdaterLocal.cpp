/*
 * Passes new layer names to the worker by value, so the caller may change or destroy its vector at
 * once.
 */
#include "AsBuiltClientView/SurfaceUpdaterLocal.h"

#include "AsBuiltClientView/LayerManagerAsBuilt.h"

#include <boost/asio/post.hpp>

namespace asbuilt_client_view {

void SurfaceUpdaterLocal::SetLayerNames(const std::vector<std::string>& names)
{
  boost::asio::post(m_manager.Worker(),
                    [self = shared_from_this(), names] { self->m_layerNames = names; });
}

} // namespace asbuilt_client_view
