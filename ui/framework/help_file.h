// The driver's help file, named in the registry under the model's driver key.
#pragma once

#include <string>

#include "win32/spooler.h"

namespace lumo::ui {

// The Windows directory's driver folder joined to the "Help File" value of the driver key of
// the DEVMODE's model; empty when the key, the value or the model name cannot be read, or the
// value is longer than a path.
std::u16string HelpFilePath(const DEVMODEW* devmode);

}  // namespace lumo::ui
