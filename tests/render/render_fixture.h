// A device for the renderer's unit tests: a RenderPdev built the way the device context builds
// one (its own heap, the sample model's default settings, the sink's buffer), on a printer whose
// port is a file, so that a test can write through the sink and read back the job's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform_fixture.h"
#include "print_job_fixture.h"
#include "device/render_pdev.h"

namespace lumo::render::testing {

inline constexpr char16_t kRenderTestPrinter[] = u"Render Test Printer";
inline constexpr char16_t kRenderTestPort[] = u"C:\\out\\job.pxl";

// Installs the sample printer (the built renderer and the sample model) under `printerName`, with
// the file port kRenderTestPort.
void InstallRenderTestPrinter(const std::u16string& printerName = kRenderTestPrinter);

using lumo::testing::ReadRootFile;
using lumo::testing::WriteRootFile;

class BarePdevTest : public lumo::testing::PlatformTest {
 protected:
  explicit BarePdevTest(std::u16string printerName = kRenderTestPrinter) : printerName_(std::move(printerName)) {}

  void SetUp() override;
  void TearDown() override;

  // Sets a setting of the device; the test fails on a status other than 0.
  void Set(WORD id, DWORD value);
  DWORD Get(WORD id);
  void SetText(WORD id, const std::u16string& text);
  std::u16string GetText(WORD id);

  // Flushes the sink, ends the spooler job and answers the bytes that reached the port.
  std::vector<std::uint8_t> Finish();

  RenderPdev* pdev = nullptr;
  HANDLE printer = nullptr;

 private:
  std::u16string printerName_;
  bool finished_ = false;
};

}  // namespace lumo::render::testing
