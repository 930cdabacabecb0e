// A stand-in document monitor. It answers the monitor's API and appends one line per call to
// ROOT/vigil/calls.txt, so that tests can read back what the driver handed over. Answers can be
// steered by ROOT/vigil/config.txt (lines key=value: clientid, jobid, initialize, exec, data).
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "win32/base.h"
#include "win32/testing.h"

namespace {

namespace fs = std::filesystem;

fs::path VigilDir() { return fs::path(LumoGetRoot()) / "vigil"; }

std::map<std::string, std::string> Config() {
  std::map<std::string, std::string> config;
  std::ifstream in(VigilDir() / "config.txt");
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) config[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return config;
}

std::string Setting(const char* key, const std::string& fallback) {
  const auto config = Config();
  const auto it = config.find(key);
  return it == config.end() ? fallback : it->second;
}

void Record(const std::string& line) {
  std::error_code ec;
  fs::create_directories(VigilDir(), ec);
  std::ofstream out(VigilDir() / "calls.txt", std::ios::app);
  out << line << '\n';
}

// A text field of a record: read up to its first NUL, never past its width.
std::string Field(const char* field, std::size_t width) { return std::string(field, ::strnlen(field, width)); }

std::uint32_t Word(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

const unsigned char* Pointer(const unsigned char* p) {
  const unsigned char* v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

int g_token;
int g_jobCounter;

}  // namespace

extern "C" {

LUMO_EXPORT HANDLE VglInitializeVigil(DWORD reserved) {
  Record("initialize " + std::to_string(reserved));
  if (Setting("initialize", "1") == "0") return nullptr;
  return &g_token;
}

LUMO_EXPORT int VglUnInitializeVigil(HANDLE handle) {
  Record(std::string("uninitialize ") + (handle == &g_token ? "ok" : "unknown"));
  return handle == &g_token ? 1 : 0;
}

LUMO_EXPORT int VglCreateClientId(HANDLE, char* buffer) {
  const std::string id = Setting("clientid", "WS01");
  std::memcpy(buffer, id.c_str(), id.size() + 1);
  Record("clientid " + id);
  return 1;
}

LUMO_EXPORT int VglCreateJobId(HANDLE, char* buffer) {
  const std::string id = Setting("jobid", "J" + std::to_string(++g_jobCounter));
  std::memcpy(buffer, id.c_str(), id.size() + 1);
  Record("jobid " + id);
  return 1;
}

LUMO_EXPORT int VglExecVigil(HANDLE) {
  Record("exec");
  return Setting("exec", "1") == "0" ? 0 : 1;
}

// The current record: head of 596 bytes and a pointer, destinations of 812 bytes.
#ifndef VGLAPI_WITHOUT_DATA_EX
LUMO_EXPORT int VglSetVglDataEx(HANDLE, const void* record) {
  const auto* head = static_cast<const unsigned char*>(record);
  const unsigned char* dest = Pointer(head + 596);
  Record("job ex head=" + std::to_string(Word(head)) + " count=" + std::to_string(Word(head + 4)) +
         " words=" + std::to_string(Word(head + 8)) + "," + std::to_string(Word(head + 12)) +
         " port=" + Field(reinterpret_cast<const char*>(head + 16), 260) +
         " printer=" + Field(reinterpret_cast<const char*>(head + 276), 256) +
         " user=" + Field(reinterpret_cast<const char*>(head + 532), 64) + " dsize=" + std::to_string(Word(dest)) +
         " time=" + std::to_string(Word(dest + 8)) + " jobid=" + Field(reinterpret_cast<const char*>(dest + 272), 64) +
         " document=" + Field(reinterpret_cast<const char*>(dest + 336), 260) +
         " tray=" + Field(reinterpret_cast<const char*>(dest + 732), 80));
  return Setting("data", "1") == "0" ? 0 : 1;
}
#endif

// The older record: head of 528 bytes and a pointer, destinations of 660 bytes.
LUMO_EXPORT int VglSetVglData(HANDLE, const void* record) {
  const auto* head = static_cast<const unsigned char*>(record);
  const unsigned char* dest = Pointer(head + 528);
  Record("job legacy count=" + std::to_string(Word(head)) + " words=" + std::to_string(Word(head + 4)) + "," +
         std::to_string(Word(head + 8)) + " port=" + Field(reinterpret_cast<const char*>(head + 12), 260) +
         " printer=" + Field(reinterpret_cast<const char*>(head + 272), 256) + " dsize=" + std::to_string(Word(dest)) +
         " time=" + std::to_string(Word(dest + 8)) + " jobid=" + Field(reinterpret_cast<const char*>(dest + 272), 64) +
         " document=" + Field(reinterpret_cast<const char*>(dest + 336), 260));
  return Setting("data", "1") == "0" ? 0 : 1;
}

// Entry points the driver binds but does not call.
LUMO_EXPORT int VglSetGroupStyle() { return 1; }
LUMO_EXPORT int VglSetJobId() { return 1; }
LUMO_EXPORT int VglSetDestinationCount() { return 1; }
LUMO_EXPORT int VglSetPortName() { return 1; }
LUMO_EXPORT int VglSetFriendlyName() { return 1; }
LUMO_EXPORT int VglSetParamStyle() { return 1; }
LUMO_EXPORT int VglExecVigilPreferences() { return 1; }
#ifndef VGLAPI_WITHOUT_JOB_DESTINATIONS
LUMO_EXPORT int VglSetJobDestinations() { return 1; }
#endif
LUMO_EXPORT int VglExecVigilWithStatus() { return 1; }
LUMO_EXPORT int VglExecVigilPreferencesWithStatus() { return 1; }

}  // extern "C"

// Loads and unloads show in the record too, so that a test can see the library released.
__attribute__((constructor)) static void OnLoad() { Record("load"); }
__attribute__((destructor)) static void OnUnload() { Record("unload"); }
