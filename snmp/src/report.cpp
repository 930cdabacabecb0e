// The report hook through which every diagnostic text passes.
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "internal.h"

namespace lumo::snmp::detail {
namespace {

struct Logger {
  PmsLogger function;
  void* context;
};

std::atomic<const Logger*> g_logger{nullptr};
Logger g_slots[2];
std::atomic<int> g_next_slot{0};

}  // namespace
}  // namespace lumo::snmp::detail

PMS_API void pms_set_report_logger(PmsLogger logger, void* context) {
  using namespace lumo::snmp::detail;
  if (logger == nullptr) {
    g_logger.store(nullptr);
    return;
  }
  // Two slots so that a reader of the previous logger never sees a half-written one.
  int slot = g_next_slot.fetch_xor(1);
  g_slots[slot] = Logger{logger, context};
  g_logger.store(&g_slots[slot]);
}

PMS_API std::int32_t PmsReportError(std::int32_t level, const char* format, ...) {
  const lumo::snmp::detail::Logger* logger = lumo::snmp::detail::g_logger.load();
  if (logger == nullptr || format == nullptr) return NPmcResult::eNotSelected;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return logger->function(level, text, logger->context);
}
