#include "document_devmode.h"

#include <cstring>
#include <vector>

#include "print_text.h"
#include "win32/kernel.h"

namespace lumo::print {

bool DocumentDevmode(HANDLE printer, const std::u16string& printerName, DEVMODEW* in, DEVMODEW* out,
                     std::size_t outSize, std::string* error) {
  std::u16string name = printerName;
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size <= 0) {
    *error = "the printer's interface library gives no DEVMODE size: " + ErrorText(GetLastError());
    return false;
  }
  if (static_cast<std::size_t>(size) != outSize) {
    *error = "the printer's interface library wants a DEVMODE of " + std::to_string(size) + " bytes, not " +
             std::to_string(outSize);
    return false;
  }
  // The answer goes to a buffer of its own: input and output may not overlap.
  std::vector<BYTE> answer(static_cast<std::size_t>(size), 0);
  const DWORD mode = DM_OUT_BUFFER | (in != nullptr ? DM_IN_BUFFER : 0);
  if (DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(answer.data()), in, mode) <=
      0) {
    *error = "the printer's interface library refused the settings: " + ErrorText(GetLastError());
    return false;
  }
  std::memcpy(out, answer.data(), answer.size());
  return true;
}

}  // namespace lumo::print
