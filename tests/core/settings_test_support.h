// Helpers of the settings tests: the sample model installed in the machine root, its
// readable description, and whole DEVMODE and PrinterData buffers.
#pragma once

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lumo/core/model_db.h"
#include "lumo/core/settings.h"
#include "lumo/sample_model.h"
#include "model_db_test_support.h"

namespace lumo::core::testing {

inline nlohmann::json SampleDescription() {
  std::ifstream in(LUMO_SAMPLE_MODEL_DESCRIPTION);
  return nlohmann::json::parse(in);
}

// Copies the built sample model into C:\MODELS of the current root; answers the main path.
inline std::u16string InstallSampleModel() {
  WriteRootFile(u"C:\\MODELS\\SAMPLE.DDD", ReadHostFile(LUMO_SAMPLE_MODEL_MAIN));
  WriteRootFile(u"C:\\MODELS\\SAMPLE_F.DDD", ReadHostFile(LUMO_SAMPLE_MODEL_LINKED));
  return u"C:\\MODELS\\SAMPLE.DDD";
}

struct SettingBuffers {
  alignas(8) std::array<BYTE, 2040> dm{};
  alignas(8) std::array<BYTE, 1732> pd{};
  DEVMODEW* devmode() { return reinterpret_cast<DEVMODEW*>(dm.data()); }
  PrinterData* printerData() { return reinterpret_cast<PrinterData*>(pd.data()); }
  template <typename T>
  T At(bool inDevmode, std::size_t offset) const {
    T v;
    std::memcpy(&v, (inDevmode ? dm.data() : pd.data()) + offset, sizeof v);
    return v;
  }
  std::u16string TextAt(bool inDevmode, std::size_t offset, std::size_t chars) const {
    std::u16string text;
    for (std::size_t i = 0; i < chars; ++i) {
      const auto c = At<char16_t>(inDevmode, offset + 2 * i);
      if (c == 0) break;
      text.push_back(c);
    }
    return text;
  }
};

// A JSON default as a 32-bit number: numbers, "0x.." texts and booleans.
inline DWORD JsonNumber(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1u : 0u;
  if (value.is_string()) return static_cast<DWORD>(std::stoul(value.get<std::string>(), nullptr, 0));
  return static_cast<DWORD>(value.get<long long>());
}

inline WORD JsonSetting(const nlohmann::json& list) {
  const auto& s = list.at("setting");
  return static_cast<WORD>(s.is_string() ? std::stoul(s.get<std::string>(), nullptr, 0) : s.get<unsigned>());
}

}  // namespace lumo::core::testing

#include "printer_install.h"
#include "win32/kernel.h"
#include "win32/spooler.h"

namespace lumo::core::testing {

// Installs a printer whose driver's data file is the model at `modelPath`; answers its handle.
inline HANDLE InstallPrinter(const std::u16string& modelPath, std::u16string printerName = u"Office Laser") {
  WCHAR directory[MAX_PATH] = {};
  DWORD needed = 0;
  EXPECT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                         &needed));
  const std::u16string staged(directory);
  for (const char16_t* file : {u"LUMORND.DLL", u"LUMOUI.DLL"}) {
    WriteRootFile(staged + u"\\" + file, {'M', 'Z'});
  }
  // The spooler names the data file inside the driver directory: the model pair goes there.
  char host[1024] = {};
  EXPECT_GT(LumoHostPath(reinterpret_cast<LPCWSTR>(modelPath.c_str()), host, sizeof host), 0u);
  const std::filesystem::path from(host);
  auto stageModel = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(from.parent_path())) {
      const std::string file = entry.path().filename().string();
      WriteRootFile(staged + u"\\" + std::u16string(file.begin(), file.end()), ReadHostFile(entry.path().string()));
    }
  };
  stageModel();
  const std::string mainName = from.filename().string();
  // The linked file of the model is one of the driver's dependent files.
  std::u16string dependents;
  for (const auto& entry : std::filesystem::directory_iterator(from.parent_path())) {
    const std::string file = entry.path().filename().string();
    if (file != mainName) dependents += std::u16string(file.begin(), file.end()) + u'\0';
  }
  dependents += u'\0';
  HANDLE handle = lumo::testing::AddTestPrinter({.driverName = u"Lumo Test Driver",
                                                 .driverFile = u"LUMORND.DLL",
                                                 .dataFile = std::u16string(mainName.begin(), mainName.end()),
                                                 .configFile = u"LUMOUI.DLL",
                                                 .dependents = dependents,
                                                 .printerName = printerName,
                                                 .port = u"LPT1:",
                                                 .priority = 0});
  EXPECT_NE(handle, nullptr) << GetLastError();
  return handle;
}

// Stores printer data value `name` as bytes.
inline void PutPrinterData(HANDLE printer, const std::u16string& name, const void* bytes, DWORD size,
                           DWORD type = 3 /* REG_BINARY */) {
  std::u16string value = name;
  ASSERT_EQ(SetPrinterDataW(printer, value.data(), type, static_cast<LPBYTE>(const_cast<void*>(bytes)), size),
            static_cast<DWORD>(ERROR_SUCCESS));
}

// Stores a blob as its Size value and chunks of 768 bytes.
inline void PutBlob(HANDLE printer, const std::u16string& blob, const std::vector<BYTE>& bytes) {
  const DWORD count = static_cast<DWORD>(bytes.size());
  PutPrinterData(printer, blob + u"Size", &count, 4, 4 /* REG_DWORD */);
  for (DWORD k = 1, at = 0; at < count; ++k, at += 768) {
    const DWORD part = count - at < 768 ? count - at : 768;
    std::u16string name = blob;
    for (char c : std::to_string(k)) name.push_back(static_cast<char16_t>(c));
    PutPrinterData(printer, name, bytes.data() + at, part);
  }
}

}  // namespace lumo::core::testing
