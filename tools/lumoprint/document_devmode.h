// The job's DEVMODE as an application gets it: through DocumentPropertiesW, which hands the
// settings to the printer's interface library to merge and validate.
#pragma once

#include <string>

#include "win32/base.h"
#include "win32/spooler.h"

namespace lumo::print {

// Fills `out` (outSize bytes, the driver's full DEVMODE) with the interface library's merge of
// `in` into the printer's defaults, or with the defaults alone when `in` is null; false with a
// reason.
bool DocumentDevmode(HANDLE printer, const std::u16string& printerName, DEVMODEW* in, DEVMODEW* out,
                     std::size_t outSize, std::string* error);

}  // namespace lumo::print
