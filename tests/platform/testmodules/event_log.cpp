// The shared log of test modules: lines joined by ';'.
#include "event_log.h"

#include <mutex>
#include <string>

namespace {

std::mutex g_logMutex;
std::string& Log() {
  static std::string log;
  return log;
}

}  // namespace

LUMO_API void ModTestRecord(const char* text) {
  std::lock_guard lock(g_logMutex);
  Log() += text;
  Log() += ';';
}

LUMO_API const char* ModTestLog(void) {
  std::lock_guard lock(g_logMutex);
  return Log().c_str();
}

LUMO_API void ModTestClearLog(void) {
  std::lock_guard lock(g_logMutex);
  Log().clear();
}
