#include "render_fixture.h"

#include <cstring>

#include <gtest/gtest.h>

#include "lumo/core/model_db.h"
#include "lumo/core/setting_table.h"
#include "lumo/core/settings.h"
#include "lumo/core/spooler_data.h"
#include "sink/output_sink.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"

namespace lumo::render::testing {

void InstallRenderTestPrinter(const std::u16string& printerName) {
  lumo::testing::InstallSamplePrinterOn(printerName, kRenderTestPort);
}

void BarePdevTest::SetUp() {
  PlatformTest::SetUp();
  ASSERT_NO_FATAL_FAILURE(InstallRenderTestPrinter(printerName_));
  std::u16string name = printerName_;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &defaults)) << GetLastError();

  HANDLE heap = HeapCreate(0, 8192, 0);
  ASSERT_NE(heap, nullptr);
  pdev = static_cast<RenderPdev*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(RenderPdev)));
  ASSERT_NE(pdev, nullptr);
  pdev->heap = heap;
  pdev->printer = printer;
  pdev->signature = pdev->signatureEnd = kRenderPdevSignature;
  std::memcpy(pdev->printerName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  std::memcpy(pdev->portName, kRenderTestPort, sizeof kRenderTestPort);
  pdev->printerData = static_cast<core::PrinterData*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(core::PrinterData)));
  ASSERT_NE(pdev->printerData, nullptr);
  core::ModelDatabase* database = core::OpenModelDatabase(printer);
  ASSERT_NE(database, nullptr);
  ASSERT_NE(core::BuildDefaultSettings(database, pdev->Devmode(), pdev->printerData, name.c_str()), 0);
  core::CloseAllocatedModelDatabase(database);
  pdev->copies = static_cast<LONG>(Get(12));
  pdev->physicalPage = 1;
  SpoolBufferInit(pdev);

  std::u16string document = u"Render test";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  pdev->jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(pdev->jobId, 0u) << GetLastError();
}

void BarePdevTest::TearDown() {
  if (!finished_ && printer != nullptr) AbortPrinter(printer);
  if (pdev != nullptr) HeapDestroy(pdev->heap);
  if (printer != nullptr) ClosePrinter(printer);
  PlatformTest::TearDown();
}

void BarePdevTest::Set(WORD id, DWORD value) {
  WORD type = 0;
  LONG size = 0;
  DWORD current = 0;
  ASSERT_EQ(core::GetSetting(id, pdev->Devmode(), pdev->printerData, &type, &size, &current), 0) << id;
  ASSERT_EQ(core::SetSetting(id, pdev->Devmode(), pdev->printerData, type, size, &value), 0) << id;
}

void BarePdevTest::SetText(WORD id, const std::u16string& text) {
  const WCHAR* pointer = text.c_str();
  ASSERT_EQ(core::SetSetting(id, pdev->Devmode(), pdev->printerData, core::kSettingText,
                             static_cast<LONG>(2 * text.size() + 2), &pointer),
            0)
      << id;
}

std::u16string BarePdevTest::GetText(WORD id) {
  WORD type = 0;
  LONG size = 0;
  ULONG_PTR value = 0;
  EXPECT_EQ(core::GetSetting(id, pdev->Devmode(), pdev->printerData, &type, &size, &value), 0) << id;
  return value != 0 ? std::u16string(reinterpret_cast<const char16_t*>(value)) : std::u16string();
}

DWORD BarePdevTest::Get(WORD id) {
  WORD type = 0;
  LONG size = 0;
  ULONG_PTR value = 0;
  EXPECT_EQ(core::GetSetting(id, pdev->Devmode(), pdev->printerData, &type, &size, &value), 0) << id;
  if (size == 2) return static_cast<WORD>(value);
  return static_cast<DWORD>(value);
}

std::vector<std::uint8_t> BarePdevTest::Finish() {
  SpoolBufferFlush(pdev);
  EndDocPrinter(printer);
  finished_ = true;
  return ReadRootFile(kRenderTestPort);
}

}  // namespace lumo::render::testing
