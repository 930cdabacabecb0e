// The colour profiles associated with a printer or the display, where the system keeps them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumo::platform::detail {

// The display's name as colour management knows it.
inline constexpr std::u16string_view kDisplayDevice = u"DISPLAY";

// The full Windows paths of the device's associated profiles, oldest first; empty for a device
// without any (or an unknown one).
std::vector<std::u16string> AssociatedProfilePaths(std::u16string_view device);

}  // namespace lumo::platform::detail
