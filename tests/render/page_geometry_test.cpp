// Page geometry of a device: document and output paper, the custom output size check, the
// landscape turn, the extended print area, and the paper lookups over the sample model.
#include <algorithm>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "enabled_pdev_fixture.h"
#include "lumo/core/model_db.h"
#include "win32/testing.h"

namespace lumo::render::testing {
namespace {

// Units of a length in tenths of a millimetre.
DWORD Tenths(DWORD tenths) { return MicronsToUnits(tenths * 100); }

class PageGeometryTest : public EnabledPdevTest {};

// ---- The custom output size check ----

struct CustomCase {
  SHORT width;   // tenths of a millimetre
  SHORT length;
  WORD outputPaper;  // setting 261 after device creation
};

class CustomOutputPaperTest : public EnabledPdevTest, public ::testing::WithParamInterface<CustomCase> {};

TEST_P(CustomOutputPaperTest, OutsideTheModelsRangeBecomesA4) {
  const CustomCase& c = GetParam();
  // The sample model's custom papers range over 762-3048 x 1270-4572.
  std::vector<BYTE> devmode = DriverDevmode({{261, 267}});
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  dm->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
  dm->dmFields &= ~static_cast<DWORD>(DM_PAPERSIZE | DM_FORMNAME);
  dm->dmPaperSize = 0;
  dm->dmFormName[0] = 0;
  dm->dmPaperWidth = c.width;
  dm->dmPaperLength = c.length;
  RenderPdev* pdev = Enable(dm);
  ASSERT_NE(pdev, nullptr) << GetLastError();
  ASSERT_EQ(pdev->Devmode()->dmPaperWidth, c.width) << "the merge kept the size";
  ASSERT_EQ(pdev->Devmode()->dmPaperLength, c.length);
  EXPECT_EQ(Setting(pdev, 261), c.outputPaper);
  if (c.outputPaper == 9) {
    EXPECT_EQ(std::u16string(pdev->outputPaper.name), u"A4");
    EXPECT_EQ(pdev->outputPaper.paperWidth, Tenths(2100));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CustomOutputPaperTest,
                         ::testing::Values(CustomCase{3049, 2000, 9}, CustomCase{3048, 2000, 267},
                                           CustomCase{761, 2000, 9}, CustomCase{762, 2000, 267},
                                           CustomCase{1500, 4573, 9}, CustomCase{1500, 4572, 267},
                                           CustomCase{1500, 1269, 9}, CustomCase{1500, 1270, 267}));

TEST_F(PageGeometryTest, CustomRangeComesFromTheModelOrTheFallback) {
  core::ModelDatabase* database = core::OpenModelDatabase(printer);
  ASSERT_NE(database, nullptr);
  const CustomPaperRange model = GetCustomPaperRange(database);
  core::CloseAllocatedModelDatabase(database);
  EXPECT_EQ(model.minWidth, 762);
  EXPECT_EQ(model.minLength, 1270);
  EXPECT_EQ(model.maxWidth, 3048);
  EXPECT_EQ(model.maxLength, 4572);
  // A model that answers no range (here: none at all) lets only 3302 x 1448 through.
  core::ModelDatabase empty{};
  const CustomPaperRange fallback = GetCustomPaperRange(&empty);
  EXPECT_EQ(fallback.minWidth, 3302);
  EXPECT_EQ(fallback.maxWidth, 3302);
  EXPECT_EQ(fallback.minLength, 1448);
  EXPECT_EQ(fallback.maxLength, 1448);
}

// ---- Document paper ----

TEST_F(PageGeometryTest, PaperCodeGivesTheFormSizeWithTheModelsMargins) {
  DEVMODEW dm = PublicDevmode(DM_PAPERSIZE);
  dm.dmPaperSize = DMPAPER_LETTER;
  RenderPdev* pdev = Enable(&dm);
  ASSERT_NE(pdev, nullptr) << GetLastError();
  const PaperRecord& paper = pdev->documentPaper;
  EXPECT_EQ(std::u16string(paper.name), u"Letter");
  EXPECT_EQ(paper.paperWidth, Tenths(2159));
  EXPECT_EQ(paper.paperLength, Tenths(2794));
  EXPECT_EQ(paper.imageableLeft, Tenths(42));
  EXPECT_EQ(paper.imageableBottom, Tenths(42));
  EXPECT_EQ(paper.imageableRight, Tenths(2159) - Tenths(42));
  EXPECT_EQ(paper.imageableTop, Tenths(2794) - Tenths(42));
  EXPECT_EQ(paper.rotated, 0u);
  EXPECT_EQ(paper.paperNode, nullptr) << "the document paper keeps no node";
  // The output paper (same as paper size) is the same Letter, owning the model's node.
  EXPECT_EQ(std::u16string(pdev->outputPaper.name), u"Letter");
  EXPECT_NE(pdev->outputPaper.paperNode, nullptr);
  EXPECT_EQ(pdev->outputPaper.paperWidth, paper.paperWidth);
}

// The document paper by the DEVMODE's fields alone (the merge leaves a form name in most
// DEVMODEs, which comes first): the geometry is computed again over changed fields.
struct FieldsCase {
  const char* label;
  DWORD fields;
  SHORT paperSize;
  SHORT width;
  SHORT length;
  const char16_t* name;
  DWORD widthTenths;
  DWORD lengthTenths;
  DWORD sideMargin;  // tenths
};

class DocumentPaperFieldsTest : public EnabledPdevTest, public ::testing::WithParamInterface<FieldsCase> {};

TEST_P(DocumentPaperFieldsTest, FieldsChooseThePaper) {
  const FieldsCase& c = GetParam();
  RenderPdev* pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  DEVMODEW* dm = pdev->Devmode();
  dm->dmFields = c.fields;
  dm->dmPaperSize = c.paperSize;
  dm->dmPaperWidth = c.width;
  dm->dmPaperLength = c.length;
  ASSERT_TRUE(ComputePageGeometry(pdev)) << c.label;
  const PaperRecord& paper = pdev->documentPaper;
  EXPECT_EQ(std::u16string(paper.name), c.name) << c.label;
  EXPECT_EQ(paper.paperWidth, Tenths(c.widthTenths)) << c.label;
  EXPECT_EQ(paper.paperLength, Tenths(c.lengthTenths)) << c.label;
  EXPECT_EQ(paper.imageableLeft, Tenths(c.sideMargin)) << c.label;
  EXPECT_EQ(paper.imageableRight, Tenths(c.widthTenths) - Tenths(c.sideMargin)) << c.label;
  EXPECT_EQ(paper.paperNode, nullptr) << c.label;
  EXPECT_NE(pdev->outputPaper.paperNode, nullptr) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentPaperFieldsTest,
    ::testing::Values(
        // A size of no model paper: the custom paper's 4 mm margins, no name.
        FieldsCase{"custom size", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 3040, 4000, u"", 3040, 4000, 40},
        // Wider than 12 inches, still the custom paper's margins: the 5 mm of wide papers are
        // for papers of the model and forms.
        FieldsCase{"wide size", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 3100, 4000, u"", 3100, 4000, 40},
        // Within a millimetre of A5: the model's A5, its own size and margins.
        FieldsCase{"near A5", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 1485, 2095, u"A5", 1480, 2100, 42},
        FieldsCase{"paper code", DM_PAPERSIZE, DMPAPER_A4, 0, 0, u"A4", 2100, 2970, 42},
        // A3 is 297 mm wide: below 12 inches, the model's margins.
        FieldsCase{"A3 code", DM_PAPERSIZE, DMPAPER_A3, 0, 0, u"A3", 2970, 4200, 42},
        FieldsCase{"no paper field", 0, 0, 0, 0, u"Letter", 2159, 2794, 42}));

// A form wider than 12 inches that the model has no paper of: the custom paper's top and bottom
// margins, and the 5 mm side margins of wide papers.
TEST_F(PageGeometryTest, WideFormOfNoModelPaperTakesFiveMillimetreSides) {
  RenderPdev* pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  DEVMODEW* dm = pdev->Devmode();
  dm->dmFields = DM_FORMNAME;
  const std::u16string form = u"A3 Extra";  // 322 x 445 mm
  std::fill(std::begin(dm->dmFormName), std::end(dm->dmFormName), WCHAR{0});
  std::copy(form.begin(), form.end(), dm->dmFormName);
  ASSERT_TRUE(ComputePageGeometry(pdev));
  const PaperRecord& paper = pdev->documentPaper;
  EXPECT_EQ(std::u16string(paper.name), form);
  EXPECT_EQ(paper.paperWidth, Tenths(3220));
  EXPECT_EQ(paper.imageableLeft, Tenths(50));
  EXPECT_EQ(paper.imageableRight, Tenths(3220) - Tenths(50));
  EXPECT_EQ(paper.imageableBottom, Tenths(40));
  EXPECT_EQ(paper.imageableTop, Tenths(4450) - Tenths(40));
}

TEST_F(PageGeometryTest, LandscapeLetterExchangesWidthAndLength) {
  DEVMODEW portrait = PublicDevmode(DM_PAPERSIZE | DM_ORIENTATION);
  portrait.dmPaperSize = DMPAPER_LETTER;
  portrait.dmOrientation = DMORIENT_PORTRAIT;
  RenderPdev* upright = Enable(&portrait);
  ASSERT_NE(upright, nullptr);
  const PaperRecord p = upright->documentPaper;
  const GDIINFO uprightInfo = gdiInfo;

  DEVMODEW landscape = portrait;
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  RenderPdev* turned = Enable(&landscape);
  ASSERT_NE(turned, nullptr);
  const PaperRecord& l = turned->documentPaper;
  EXPECT_EQ(l.rotated, 1u);
  EXPECT_EQ(l.paperWidth, p.paperLength);
  EXPECT_EQ(l.paperLength, p.paperWidth);
  EXPECT_EQ(l.imageableLeft, p.imageableBottom);            // left margin = former bottom margin
  EXPECT_EQ(l.paperLength - l.imageableTop, p.imageableLeft);  // top margin = former left margin
  EXPECT_EQ(l.imageableRight, p.imageableTop);
  EXPECT_EQ(l.imageableBottom, p.paperWidth - p.imageableRight);
  EXPECT_EQ(gdiInfo.szlPhysSize.cx, uprightInfo.szlPhysSize.cy);
  EXPECT_EQ(gdiInfo.szlPhysSize.cy, uprightInfo.szlPhysSize.cx);
  EXPECT_EQ(gdiInfo.ulHorzRes, uprightInfo.ulVertRes);
  // The output paper is not turned.
  EXPECT_EQ(turned->outputPaper.rotated, 0u);
  EXPECT_EQ(turned->outputPaper.paperWidth, p.paperWidth);
}

TEST(LandscapeTurnTest, MarginsMoveAQuarterClockwise) {
  // Distinct margins (units): left 10, bottom 20, right margin 30, top margin 40.
  PaperRecord paper{};
  paper.paperWidth = 1000;
  paper.paperLength = 2000;
  paper.imageableLeft = 10;
  paper.imageableBottom = 20;
  paper.imageableRight = 1000 - 30;
  paper.imageableTop = 2000 - 40;
  TurnLandscape(&paper);
  EXPECT_EQ(paper.paperWidth, 2000u);
  EXPECT_EQ(paper.paperLength, 1000u);
  EXPECT_EQ(paper.imageableLeft, 20u);                     // left = former bottom
  EXPECT_EQ(paper.imageableBottom, 30u);                   // bottom = former right
  EXPECT_EQ(paper.paperWidth - paper.imageableRight, 40u);  // right = former top
  EXPECT_EQ(paper.paperLength - paper.imageableTop, 10u);   // top = former left
  EXPECT_EQ(paper.rotated, 1u);
}

// ---- Extended print area ----

TEST_F(PageGeometryTest, ExtendedPrintAreaCoversTheWholePaper) {
  std::vector<BYTE> devmode = DriverDevmode({{432, 1}});
  RenderPdev* pdev = Enable(reinterpret_cast<DEVMODEW*>(devmode.data()));
  ASSERT_NE(pdev, nullptr) << GetLastError();
  ASSERT_EQ(Setting(pdev, 432), 1u);
  EXPECT_EQ(gdiInfo.ptlPhysOffset.x, 0);
  EXPECT_EQ(gdiInfo.ptlPhysOffset.y, 0);
  EXPECT_EQ(static_cast<LONG>(gdiInfo.ulHorzRes), gdiInfo.szlPhysSize.cx);
  EXPECT_EQ(static_cast<LONG>(gdiInfo.ulVertRes), gdiInfo.szlPhysSize.cy);
  DrvCompletePDEV(reinterpret_cast<DHPDEV>(pdev), FakeHdev());
  HSURF surface = DrvEnableSurface(reinterpret_cast<DHPDEV>(pdev));
  ASSERT_NE(surface, nullptr);
  SURFOBJ* object = EngLockSurface(surface);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->sizlBitmap.cx, gdiInfo.szlPhysSize.cx);
  EXPECT_EQ(object->sizlBitmap.cy, gdiInfo.szlPhysSize.cy);
  EXPECT_EQ(object->iBitmapFormat, static_cast<ULONG>(BMF_24BPP));
  EXPECT_EQ(object->dhsurf, reinterpret_cast<DHSURF>(pdev));
  EngUnlockSurface(object);
  DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
}

TEST_F(PageGeometryTest, WithoutExtendedPrintAreaTheSurfaceIsThePrintableArea) {
  RenderPdev* pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  EXPECT_GT(gdiInfo.ptlPhysOffset.x, 0);
  EXPECT_GT(gdiInfo.ptlPhysOffset.y, 0);
  EXPECT_LT(static_cast<LONG>(gdiInfo.ulHorzRes), gdiInfo.szlPhysSize.cx);
  DrvCompletePDEV(reinterpret_cast<DHPDEV>(pdev), FakeHdev());
  HSURF surface = DrvEnableSurface(reinterpret_cast<DHPDEV>(pdev));
  ASSERT_NE(surface, nullptr);
  SURFOBJ* object = EngLockSurface(surface);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->sizlBitmap.cx, static_cast<LONG>(gdiInfo.ulHorzRes));
  EXPECT_EQ(object->sizlBitmap.cy, static_cast<LONG>(gdiInfo.ulVertRes));
  DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
}

// ---- Paper lookups ----

TEST_F(PageGeometryTest, LookupsOverTheSampleModel) {
  RenderPdev* pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  core::ModelDbNode* node = nullptr;
  ASSERT_EQ(PaperFindByName(pdev, u"Legal", &node), 0);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->id, 5);
  EXPECT_FALSE(PaperIsCustomRange(node));
  core::FreeModelDbNode(&node, -1);
  EXPECT_EQ(PaperFindByName(pdev, u"Tabloid", &node), 2);
  EXPECT_EQ(node, nullptr);

  // Within a millimetre of A5 (1480 x 2100) in both directions.
  ASSERT_EQ(PaperFindBySize(pdev, 1490, 2090, &node), 0);
  EXPECT_EQ(node->id, 11);
  core::FreeModelDbNode(&node, -1);
  EXPECT_EQ(PaperFindBySize(pdev, 1491, 2100, &node), 2);
  // The custom papers 262-266 are never found by size; 267 (user defined) may be.
  ASSERT_EQ(PaperFindBySize(pdev, 762, 1270, &node), 0);
  EXPECT_EQ(node->id, 267);
  EXPECT_TRUE(PaperIsCustomRange(node));
  EXPECT_TRUE(PaperFitsCustomRange(node, 762, 4572));
  EXPECT_TRUE(PaperFitsCustomRange(node, 3048, 1270));
  EXPECT_FALSE(PaperFitsCustomRange(node, 3049, 2000));
  EXPECT_FALSE(PaperFitsCustomRange(node, 1000, 1269));
  core::FreeModelDbNode(&node, -1);

  // The default of setting 8 follows the country: Letter on the test machine.
  ASSERT_EQ(PaperDefault(pdev, &node), 0);
  EXPECT_EQ(node->id, 1);
  PaperRecord record{};
  ASSERT_EQ(PaperFillRecord(node, &record), 0);
  EXPECT_EQ(std::u16string(record.name), u"Letter");
  EXPECT_EQ(record.paperNode, node);
  FreePaperNode(&record);
  EXPECT_EQ(record.paperNode, nullptr);
}

TEST(PaperMarginsTest, NamesAreCutToThirtyTwoCharacters) {
  PaperRecord record{};
  SetPaperName(&record, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  EXPECT_EQ(std::u16string(record.name), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
}

TEST(PaperMarginsTest, MarginsLargerThanThePaperLeaveAnEmptyArea) {
  PaperRecord record{};
  SetPaperMargins(&record, nullptr, 1000, 1000);
  EXPECT_EQ(record.imageableLeft, 0u);
  EXPECT_EQ(record.imageableRight, record.paperWidth);
  // A wide paper: 5 mm at each side.
  SetPaperMargins(&record, nullptr, 3049, 1000);
  EXPECT_EQ(record.imageableLeft, MicronsToUnits(5000));
  EXPECT_EQ(record.paperWidth - record.imageableRight, MicronsToUnits(5000));
}

}  // namespace
}  // namespace lumo::render::testing
