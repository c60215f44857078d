#pragma once

#include <cstdint>
#include <string>

namespace quarnel {

// The warning shown when the Windows firewall stays closed for the program at `executablePath`.
std::string WindowsFirewallWarning(const std::string& executablePath);

// The warning shown when the program could not read its own path, so the Windows firewall was
// neither asked nor changed.
std::string WindowsFirewallUnknownWarning();

// The two commands that open the reply port in a firewalld zone, runtime first; an empty zone
// means the default zone.
std::string FirewalldCommands(const std::string& zone);

// The warning shown when firewalld keeps the reply port closed on `interfaceName` in `zone` and
// the program was not allowed to open it.
std::string FirewalldClosedWarning(const std::string& interfaceName, const std::string& zone);

// The warning shown when firewalld runs but could not say whether the reply port is open.
std::string FirewalldUnknownWarning(const std::string& interfaceName, const std::string& zone);

} // namespace quarnel
