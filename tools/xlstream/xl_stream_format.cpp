// Readable text of a decoded job: PJL lines, then one operator per line.
#include <cmath>
#include <cstdio>
#include <string>

#include "xl_stream_reader.h"

namespace lumo::xl {
namespace {

std::string Number(double v) {
  char buffer[32];
  if (std::floor(v) == v && std::fabs(v) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
  }
  return buffer;
}

bool Printable(const Value& v) {
  if (v.type != DataType::UByteArray || v.numbers.empty()) return false;
  for (double n : v.numbers) {
    if (n < 0x20 || n > 0x7E) return false;
  }
  return true;
}

std::string FormatValue(const Value& v) {
  if (Printable(v)) return "\"" + v.text() + "\"";
  std::string out;
  auto tag = static_cast<std::uint8_t>(v.type);
  if (IsArray(v.type)) {
    constexpr std::size_t kShown = 16;
    out = "[";
    for (std::size_t i = 0; i < v.numbers.size() && i < kShown; ++i) out += (i ? " " : "") + Number(v.numbers[i]);
    if (v.numbers.size() > kShown) out += " ... (" + std::to_string(v.numbers.size()) + ")";
    return out + "]";
  }
  if (tag >= 0xD0) {
    out = "(";
    for (std::size_t i = 0; i < v.numbers.size(); ++i) out += (i ? ", " : "") + Number(v.numbers[i]);
    return out + ")";
  }
  return Number(v.at(0));
}

}  // namespace

std::string FormatOperation(const Operation& op) {
  std::string line(op.name());
  for (const auto& a : op.attributes) {
    std::string_view name = AttributeName(a.id);
    line += " ";
    line += name.empty() ? "attr" + std::to_string(a.id) : std::string(name);
    line += "=" + FormatValue(a.value);
  }
  if (op.hasData) line += " <" + std::to_string(op.data.size()) + " bytes>";
  return line;
}

std::string FormatJob(const Job& job) {
  std::string out;
  for (const auto& line : job.pjlHeader) out += line + "\n";
  if (!job.streamHeader.empty()) out += job.streamHeader + "\n";
  for (const auto& op : job.operations) out += FormatOperation(op) + "\n";
  for (const auto& line : job.pjlTrailer) out += line + "\n";
  return out;
}

}  // namespace lumo::xl
