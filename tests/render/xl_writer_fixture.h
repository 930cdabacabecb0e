// A device for the PCL XL writer's tests: the cache starts as at a page begin, and a test can
// wrap what it writes in a minimal job (PJL switch, session, data source, page) so that the
// job-stream reader decodes and checks the operators.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render_fixture.h"
#include "xl_stream_reader.h"
#include "writer/xl_writer.h"

namespace lumo::render::testing {

using Bytes = std::vector<std::uint8_t>;

class XlWriterTest : public BarePdevTest {
 protected:
  void SetUp() override {
    BarePdevTest::SetUp();
    if (HasFatalFailure()) return;
    ResetXlStateCache(pdev);
  }

  void PutText(const char* text) { ASSERT_EQ(XlPutRaw(pdev, text, static_cast<DWORD>(std::strlen(text))), 0); }

  // PJL language switch, stream header, session, data source and a page.
  void OpenFrame() {
    PutText("\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;2;0;writer test\n");
    ASSERT_EQ(XlBeginSession(pdev, 600, 600, 0, 0), 0);
    ASSERT_EQ(XlOpenDataSource(pdev, 0, 1), 0);
    XlPageSetup page{};
    page.orientation = 0;
    page.mediaSource = -1;
    page.mediaSize = 2;
    page.destination = page.simplexMode = page.duplexMode = page.duplexSide = 0x8000;
    ASSERT_EQ(XlBeginPage(pdev, page), 0);
  }

  // Closes the frame, reads the job back and answers the operators of the page body.
  std::vector<xl::Operation> CloseFrameAndRead() {
    EXPECT_EQ(XlEndPage(pdev, 1), 0);
    EXPECT_EQ(XlCloseDataSource(pdev), 0);
    EXPECT_EQ(XlEndSession(pdev), 0);
    PutText("\x1B%-12345X@PJL EOJ\n\x1B%-12345X");
    const Bytes bytes = Finish();
    const xl::ReadResult read = xl::ReadAndCheckJob(bytes);
    EXPECT_FALSE(read.error) << read.error->offset << ": " << read.error->reason << "\n"
                             << xl::FormatJob(read.job);
    const auto& ops = read.job.operations;
    auto begin = std::find_if(ops.begin(), ops.end(), [](const xl::Operation& op) { return op.tag == 0x43; });
    auto end = std::find_if(ops.begin(), ops.end(), [](const xl::Operation& op) { return op.tag == 0x44; });
    if (begin == ops.end() || end == ops.end() || end < begin) {
      ADD_FAILURE() << "no page in\n" << xl::FormatJob(read.job);
      return {};
    }
    return std::vector<xl::Operation>(begin + 1, end);
  }

  static int CountOps(const std::vector<xl::Operation>& ops, std::uint8_t tag) {
    return static_cast<int>(std::count_if(ops.begin(), ops.end(), [tag](const xl::Operation& op) { return op.tag == tag; }));
  }

  static std::string Dump(const std::vector<xl::Operation>& ops) {
    std::string text;
    for (const auto& op : ops) text += xl::FormatOperation(op) + "\n";
    return text;
  }

  // The value of an attribute, or a failure.
  static std::vector<double> AttrValue(const xl::Operation& op, std::uint16_t id) {
    const xl::Attribute* attribute = op.find(id);
    if (attribute == nullptr) {
      ADD_FAILURE() << "attribute " << id << " missing in " << xl::FormatOperation(op);
      return {};
    }
    return attribute->value.numbers;
  }
};

}  // namespace lumo::render::testing
