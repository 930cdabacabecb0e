// lumoprint --capabilities: what the printer answers through DeviceCapabilitiesW, one option a
// line with its choices and the default marked by "*", as lpoptions -l lists a printer.
#pragma once

#include <iosfwd>
#include <string>

#include "win32/base.h"

namespace lumo::print {

// Writes the listing to `out`; false with the reason in *error.
bool PrintCapabilities(HANDLE printer, const std::u16string& printerName, std::ostream& out, std::string* error);

}  // namespace lumo::print
