#include "print_text.h"

#include <vector>

#include "win32/kernel.h"

namespace lumo::print {
namespace {

struct ErrorName {
  DWORD code;
  const char* text;
};

// The codes the spooler, the engine and the driver set on the way of a job.
constexpr ErrorName kErrorNames[] = {
    {0, "no error reported"},
    {1, "the function is not supported"},
    {2, "the file was not found"},
    {3, "the path was not found"},
    {5, "access is denied"},
    {6, "the handle is invalid"},
    {8, "not enough memory"},
    {11, "the file has a bad format"},
    {13, "the data is invalid"},
    {14, "out of memory"},
    {29, "the device cannot be written to"},
    {30, "the device cannot be read from"},
    {31, "a device attached to the system is not functioning"},
    {50, "the request is not supported"},
    {80, "the file exists"},
    {87, "the parameter is incorrect"},
    {112, "there is not enough space on the disk"},
    {122, "the buffer is too small"},
    {123, "the name is not valid"},
    {126, "the module was not found"},
    {127, "the procedure was not found"},
    {1011, "the registry key cannot be opened"},
    {1013, "the registry key cannot be written"},
    {1223, "the operation was cancelled"},
    {1795, "the printer driver is already installed"},
    {1796, "the port is unknown"},
    {1797, "the printer driver is unknown"},
    {1801, "the printer name is invalid"},
    {1802, "the printer already exists"},
    {1804, "the data type is invalid"},
    {1805, "the environment is invalid"},
    {1902, "the form name is invalid"},
    {3003, "no document was started"},
    {1906, "the printer is in an invalid state"},
    {63, "the print job was cancelled"},
};

}  // namespace

std::string ToUtf8(const std::u16string& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::u16string FromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return {};
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string ErrorText(DWORD code) {
  for (const ErrorName& name : kErrorNames) {
    if (name.code == code) return std::string(name.text) + " (error " + std::to_string(code) + ")";
  }
  return "error " + std::to_string(code);
}

}  // namespace lumo::print
