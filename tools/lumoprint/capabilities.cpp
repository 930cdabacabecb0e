#include "capabilities.h"

#include <cstdio>
#include <ostream>
#include <vector>

#include "document_devmode.h"
#include "lumo/core/devmode.h"
#include "print_text.h"
#include "win32/kernel.h"
#include "win32/spooler.h"

namespace lumo::print {
namespace {

constexpr std::size_t kPaperNameChars = 64;
constexpr std::size_t kBinNameChars = 24;

// A choice as a keyword: spaces would split it from the next one.
std::string Keyword(const WCHAR* name, std::size_t chars) {
  std::u16string text(name, chars);
  text.resize(text.find(u'\0') == std::u16string::npos ? chars : text.find(u'\0'));
  std::string keyword = ToUtf8(text);
  for (char& c : keyword) {
    if (c == ' ') c = '_';
  }
  return keyword;
}

std::string Millimetres(LONG tenths) {
  char text[32] = {};
  std::snprintf(text, sizeof text, "%ld.%ld", static_cast<long>(tenths / 10), static_cast<long>(tenths % 10));
  return text;
}

class Capabilities {
 public:
  explicit Capabilities(const std::u16string& printer) : printer_(printer) {}

  // The count the printer answers, -1 when it does not know the capability.
  int Count(WORD capability) { return DeviceCapabilitiesW(printer_.c_str(), nullptr, capability, nullptr, nullptr); }

  template <typename T>
  std::vector<T> Fill(WORD capability, std::size_t perEntry) {
    const int count = Count(capability);
    if (count <= 0) return {};
    std::vector<T> data(static_cast<std::size_t>(count) * perEntry);
    const int filled =
        DeviceCapabilitiesW(printer_.c_str(), nullptr, capability, reinterpret_cast<LPWSTR>(data.data()), nullptr);
    if (filled != count) return {};
    return data;
  }

 private:
  std::u16string printer_;
};

std::string YesNo(int answer) {
  if (answer < 0) return "not reported";
  return answer != 0 ? "yes" : "no";
}

}  // namespace

bool PrintCapabilities(HANDLE printer, const std::u16string& printerName, std::ostream& out, std::string* error) {
  std::vector<BYTE> defaultsBytes(core::kDriverDevmodeSize, 0);
  auto* defaults = reinterpret_cast<DEVMODEW*>(defaultsBytes.data());
  if (!DocumentDevmode(printer, printerName, nullptr, defaults, defaultsBytes.size(), error)) return false;
  Capabilities caps(printerName);
  if (caps.Count(DC_PAPERS) < 0) {
    *error = "the printer answers no device capabilities: " + ErrorText(GetLastError());
    return false;
  }

  const auto numbers = caps.Fill<WORD>(DC_PAPERS, 1);
  const auto names = caps.Fill<WCHAR>(DC_PAPERNAMES, kPaperNameChars);
  const auto sizes = caps.Fill<LONG>(DC_PAPERSIZE, 2);
  out << "PageSize/Paper size:";
  for (std::size_t i = 0; i < numbers.size() && (i + 1) * kPaperNameChars <= names.size() &&
                          2 * i + 1 < sizes.size();
       ++i) {
    // A custom size slot that no form fills yet has no name: there is nothing to choose.
    if (names[i * kPaperNameChars] == 0) continue;
    out << ' ' << (numbers[i] == static_cast<WORD>(defaults->dmPaperSize) ? "*" : "")
        << Keyword(&names[i * kPaperNameChars], kPaperNameChars) << '(' << Millimetres(sizes[2 * i]) << 'x'
        << Millimetres(sizes[2 * i + 1]) << "mm)";
  }
  out << '\n';

  const auto bins = caps.Fill<WORD>(DC_BINS, 1);
  const auto binNames = caps.Fill<WCHAR>(DC_BINNAMES, kBinNameChars);
  out << "InputSlot/Paper source:";
  for (std::size_t i = 0; i < bins.size() && (i + 1) * kBinNameChars <= binNames.size(); ++i) {
    out << ' ' << (bins[i] == static_cast<WORD>(defaults->dmDefaultSource) ? "*" : "")
        << Keyword(&binNames[i * kBinNameChars], kBinNameChars);
  }
  out << '\n';

  const auto resolutions = caps.Fill<LONG>(DC_ENUMRESOLUTIONS, 2);
  out << "Resolution/Resolution:";
  for (std::size_t i = 0; i + 1 < resolutions.size(); i += 2) {
    const bool chosen = resolutions[i] == defaults->dmPrintQuality && resolutions[i + 1] == defaults->dmYResolution;
    out << ' ' << (chosen ? "*" : "") << resolutions[i] << 'x' << resolutions[i + 1] << "dpi";
  }
  out << '\n';

  const int copies = caps.Count(DC_COPIES);
  out << "Copies/Copies: " << (copies > 0 ? "1-" + std::to_string(copies) : std::string("not reported")) << '\n';
  out << "Duplex/Two-sided printing: " << YesNo(caps.Count(DC_DUPLEX)) << '\n';
  out << "Collate/Collation: " << YesNo(caps.Count(DC_COLLATE)) << '\n';
  const int orientation = caps.Count(DC_ORIENTATION);
  out << "Orientation/Landscape turns portrait by: "
      << (orientation >= 0 ? std::to_string(orientation) + " degrees" : std::string("not reported")) << '\n';
  const auto nup = caps.Fill<DWORD>(DC_NUP, 1);
  out << "NUp/Pages per sheet:";
  if (nup.empty()) out << " not reported";
  for (DWORD n : nup) out << ' ' << n;
  out << '\n';
  return true;
}

}  // namespace lumo::print
