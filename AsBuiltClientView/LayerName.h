// Layer names: the narrow text that names a raster layer of the client view, made of its surface
// type, project, surface and function, joined by two TABs. A FourCC is written as its four bytes
// lowest first ('tinm' as "mnit").
#pragma once

#include <cstdint>
#include <string>

namespace asbuilt_client_view {

inline constexpr char kLayerNameSeparator[] = "\t\t";

std::string BuildLayerName(std::uint32_t surfaceType, const std::wstring& projectName,
                           const std::wstring& surfaceName, std::uint32_t function);

// Sets the outputs of the parts the name has, leaving the others unchanged. Throws
// std::runtime_error when the first or the fourth part is not four bytes long.
void ParseLayerName(const std::string& name, std::uint32_t& surfaceType, std::wstring& projectName,
                    std::wstring& surfaceName, std::uint32_t& function);

} // namespace asbuilt_client_view
