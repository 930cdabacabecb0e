// Installs an engine library into the test's machine root and reaches the recorder's controls.
#pragma once

#include <filesystem>
#include <string>

#include "lumocolor.h"
#include "platform_fixture.h"
#include "win32/kernel.h"

namespace lumo::imaging::testing {

class QceEngineTest : public lumo::testing::PlatformTest {
 protected:
  // Copies the host library `hostFile` to C:\WINDOWS\system32\<dllName>; returns the Windows path.
  std::u16string Install(const char* hostFile, const std::string& dllName) {
    const auto dir = root() / "drive_c" / "WINDOWS" / "system32";
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(hostFile, dir / dllName, std::filesystem::copy_options::overwrite_existing);
    return u"C:\\WINDOWS\\system32\\" + std::u16string(dllName.begin(), dllName.end());
  }

  // Loads the recording engine under `dllName` and keeps a reference of the test's own.
  QceContext* LoadRecorder(const char* hostFile, const std::string& dllName) {
    const std::u16string path = Install(hostFile, dllName);
    recorder_ = LoadLibraryW(path.c_str());
    if (recorder_ == nullptr) return nullptr;
    return QCE_LoadQCE32(path.c_str());
  }

  template <typename Fn>
  Fn Control(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(recorder_, name)));
  }
  std::string Log() { return Control<const char* (*)()>("RecorderLog")(); }
  void ClearLog() { Control<void (*)()>("RecorderClear")(); }
  void SetResult(const char* entry, SHORT result) {
    Control<void (*)(const char*, SHORT)>("RecorderSetResult")(entry, result);
  }
  int LiveBlocks() { return Control<int (*)()>("RecorderLiveBlocks")(); }

  void TearDown() override {
    if (recorder_ != nullptr) FreeLibrary(recorder_);
    PlatformTest::TearDown();
  }

  HMODULE recorder_ = nullptr;
};

}  // namespace lumo::imaging::testing
