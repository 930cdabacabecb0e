// The spooler's form list: built-in forms in paper-code order, added forms after them.
#include <cstring>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/registry.h"
#include "win32/spooler.h"
#include "win32/testing.h"

namespace {

std::u16string Text(const WCHAR* text) { return text == nullptr ? std::u16string() : std::u16string(text); }

class SpoolerFormsTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(nullptr, &server_, &defaults));
  }
  void TearDown() override {
    if (server_ != nullptr) ClosePrinter(server_);
    PlatformTest::TearDown();
  }

  // Every form, through a size query and then the call.
  std::vector<FORM_INFO_1W> Forms(std::vector<BYTE>& storage) {
    DWORD needed = 0, count = 0;
    EXPECT_FALSE(EnumFormsW(server_, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    storage.assign(needed, 0);
    EXPECT_TRUE(EnumFormsW(server_, 1, storage.data(), needed, &needed, &count));
    std::vector<FORM_INFO_1W> forms(count);
    std::memcpy(forms.data(), storage.data(), count * sizeof(FORM_INFO_1W));
    return forms;
  }

  BOOL Add(const char16_t* name, LONG cx, LONG cy) {
    std::u16string text(name);
    FORM_INFO_1W form{FORM_USER, text.data(), {cx, cy}, {0, 0, cx, cy}};
    return AddFormW(server_, 1, reinterpret_cast<LPBYTE>(&form));
  }

  HANDLE server_ = nullptr;
};

// Sizes as the paper codes define them, converted here by hand from inches and millimetres.
struct BuiltinCase {
  int code;
  const char16_t* name;
  LONG width;
  LONG length;
};

const BuiltinCase kBuiltinCases[] = {
    {DMPAPER_LETTER, u"Letter", 215900, 279400},          // 8.5 x 11 in
    {DMPAPER_LETTERSMALL, u"Letter Small", 215900, 279400},
    {DMPAPER_TABLOID, u"Tabloid", 279400, 431800},        // 11 x 17 in
    {DMPAPER_LEDGER, u"Ledger", 431800, 279400},          // 17 x 11 in
    {DMPAPER_LEGAL, u"Legal", 215900, 355600},            // 8.5 x 14 in
    {DMPAPER_STATEMENT, u"Statement", 139700, 215900},    // 5.5 x 8.5 in
    {DMPAPER_EXECUTIVE, u"Executive", 184150, 266700},    // 7.25 x 10.5 in
    {DMPAPER_A3, u"A3", 297000, 420000},
    {DMPAPER_A4, u"A4", 210000, 297000},
    {DMPAPER_A5, u"A5", 148000, 210000},
    {DMPAPER_B4, u"B4 (JIS)", 257000, 364000},
    {DMPAPER_B5, u"B5 (JIS)", 182000, 257000},
    {DMPAPER_FOLIO, u"Folio", 215900, 330200},            // 8.5 x 13 in
    {DMPAPER_QUARTO, u"Quarto", 215000, 275000},
    {DMPAPER_ENV_9, u"Envelope #9", 98425, 225425},       // 3 7/8 x 8 7/8 in
    {DMPAPER_ENV_10, u"Envelope #10", 104775, 241300},    // 4 1/8 x 9 1/2 in
    {DMPAPER_ENV_DL, u"Envelope DL", 110000, 220000},
    {DMPAPER_ENV_C5, u"Envelope C5", 162000, 229000},
    {DMPAPER_ENV_MONARCH, u"Envelope Monarch", 98425, 190500},  // 3 7/8 x 7 1/2 in
    {DMPAPER_FANFOLD_US, u"US Std Fanfold", 377825, 279400},    // 14 7/8 x 11 in
    {DMPAPER_FANFOLD_LGL_GERMAN, u"German Legal Fanfold", 215900, 330200},
    {DMPAPER_ISO_B4, u"B4 (ISO)", 250000, 353000},
    {DMPAPER_JAPANESE_POSTCARD, u"Japanese Postcard", 100000, 148000},
    {DMPAPER_TABLOID_EXTRA, u"Tabloid Extra", 296926, 457200},  // 11.69 x 18 in
    {DMPAPER_A4_EXTRA, u"A4 Extra", 235458, 322326},            // 9.27 x 12.69 in
    {DMPAPER_A2, u"A2", 420000, 594000},
    {DMPAPER_A6, u"A6", 105000, 148000},
    {DMPAPER_A4_ROTATED, u"A4 Rotated", 297000, 210000},
    {DMPAPER_B6_JIS, u"B6 (JIS)", 128000, 182000},
    {DMPAPER_P16K, u"PRC 16K", 146000, 215000},
    {DMPAPER_PENV_10_ROTATED, u"PRC Envelope #10 Rotated", 458000, 324000},
};

TEST_F(SpoolerFormsTest, LetterIsFirstAndA4NinthAmongBuiltInForms) {
  std::vector<BYTE> storage;
  auto forms = Forms(storage);
  ASSERT_EQ(forms.size(), static_cast<std::size_t>(DMPAPER_LAST));
  EXPECT_EQ(Text(forms[0].pName), u"Letter");
  EXPECT_EQ(Text(forms[8].pName), u"A4");
  EXPECT_EQ(forms[8].Size.cx, 210000);
  EXPECT_EQ(forms[8].Size.cy, 297000);
  for (const auto& form : forms) {
    EXPECT_EQ(form.Flags, static_cast<DWORD>(FORM_BUILTIN));
    EXPECT_EQ(form.ImageableArea.left, 0);
    EXPECT_EQ(form.ImageableArea.top, 0);
    EXPECT_EQ(form.ImageableArea.right, form.Size.cx);
    EXPECT_EQ(form.ImageableArea.bottom, form.Size.cy);
  }
}

TEST_F(SpoolerFormsTest, BuiltInFormsSitAtTheirPaperCodeWithTheCodesSize) {
  std::vector<BYTE> storage;
  auto forms = Forms(storage);
  ASSERT_EQ(forms.size(), static_cast<std::size_t>(DMPAPER_LAST));
  for (const auto& expected : kBuiltinCases) {
    SCOPED_TRACE(testing::Message() << "paper code " << expected.code);
    const FORM_INFO_1W& form = forms[expected.code - 1];
    EXPECT_EQ(Text(form.pName), expected.name);
    EXPECT_EQ(form.Size.cx, expected.width);
    EXPECT_EQ(form.Size.cy, expected.length);

    std::u16string name(expected.name);
    BYTE buffer[256];
    DWORD needed = 0;
    ASSERT_TRUE(GetFormW(server_, name.data(), 1, buffer, sizeof(buffer), &needed));
    FORM_INFO_1W byName;
    std::memcpy(&byName, buffer, sizeof(byName));
    EXPECT_EQ(byName.Size.cx, expected.width);
    EXPECT_EQ(byName.Size.cy, expected.length);
  }
}

TEST_F(SpoolerFormsTest, AddedFormsFollowTheBuiltInsInTheOrderTheyWereAdded) {
  ASSERT_TRUE(Add(u"Zeta Card", 100000, 150000));
  ASSERT_TRUE(Add(u"Alpha Card", 90000, 120000));
  std::vector<BYTE> storage;
  auto forms = Forms(storage);
  ASSERT_EQ(forms.size(), static_cast<std::size_t>(DMPAPER_LAST) + 2);
  EXPECT_EQ(Text(forms[DMPAPER_LAST].pName), u"Zeta Card");
  EXPECT_EQ(forms[DMPAPER_LAST].Flags, static_cast<DWORD>(FORM_USER));
  EXPECT_EQ(forms[DMPAPER_LAST].Size.cx, 100000);
  EXPECT_EQ(Text(forms[DMPAPER_LAST + 1].pName), u"Alpha Card");
  EXPECT_EQ(forms[DMPAPER_LAST + 1].Size.cy, 120000);
  // Every name lies inside the answer.
  for (const auto& form : forms) {
    const auto* name = reinterpret_cast<const BYTE*>(form.pName);
    EXPECT_GE(name, storage.data());
    EXPECT_LT(name, storage.data() + storage.size());
  }
}

TEST_F(SpoolerFormsTest, EnumSizeQueryReportsStructuresAndNamesAndWritesNothingWhenShort) {
  ASSERT_TRUE(Add(u"Custom Size 1", 210000, 297000));
  DWORD expected = 0;
  std::vector<BYTE> storage;
  for (const auto& form : Forms(storage)) {
    expected += sizeof(FORM_INFO_1W) + (static_cast<DWORD>(Text(form.pName).size()) + 1) * 2;
  }
  DWORD needed = 0, count = 7;
  std::vector<BYTE> shortBuffer(expected - 1, 0xCD);
  EXPECT_FALSE(EnumFormsW(server_, 1, shortBuffer.data(), expected - 1, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, expected);
  EXPECT_EQ(count, 0u);
  for (BYTE b : shortBuffer) ASSERT_EQ(b, 0xCD);
}

TEST_F(SpoolerFormsTest, GetFormSizeQueryFailsWithTheNeededSize) {
  std::u16string name = u"a4";  // names match without regard to case
  DWORD needed = 0;
  EXPECT_FALSE(GetFormW(server_, name.data(), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, sizeof(FORM_INFO_1W) + 3 * 2);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetFormW(server_, name.data(), 1, buffer.data(), needed, &needed));
  FORM_INFO_1W form;
  std::memcpy(&form, buffer.data(), sizeof(form));
  EXPECT_EQ(Text(form.pName), u"A4");
}

TEST_F(SpoolerFormsTest, UnknownFormNameIsReported) {
  std::u16string name = u"No Such Paper";
  DWORD needed = 0;
  BYTE buffer[128];
  EXPECT_FALSE(GetFormW(server_, name.data(), 1, buffer, sizeof(buffer), &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  EXPECT_FALSE(GetFormW(server_, name.data(), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  FORM_INFO_1W form{FORM_USER, name.data(), {1000, 1000}, {0, 0, 1000, 1000}};
  EXPECT_FALSE(SetFormW(server_, name.data(), 1, reinterpret_cast<LPBYTE>(&form)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  EXPECT_FALSE(DeleteFormW(server_, name.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
}

TEST_F(SpoolerFormsTest, AddingAnExistingNameFailsWithFileExists) {
  ASSERT_TRUE(Add(u"Custom Size 2", 100000, 100000));
  EXPECT_FALSE(Add(u"custom size 2", 200000, 200000));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_FALSE(Add(u"a4", 200000, 200000));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  std::vector<BYTE> storage;
  auto forms = Forms(storage);
  ASSERT_EQ(forms.size(), static_cast<std::size_t>(DMPAPER_LAST) + 1);
  EXPECT_EQ(forms.back().Size.cx, 100000);
}

struct BadFormCase {
  const char* label;
  FORM_INFO_1W form;
  const char16_t* name;
  DWORD error;
};

const BadFormCase kBadForms[] = {
    {"empty name", {FORM_USER, nullptr, {1000, 1000}, {0, 0, 1000, 1000}}, u"", ERROR_INVALID_FORM_NAME},
    {"name of 32 characters", {FORM_USER, nullptr, {1000, 1000}, {0, 0, 1000, 1000}},
     u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", ERROR_INVALID_FORM_NAME},
    {"zero width", {FORM_USER, nullptr, {0, 1000}, {0, 0, 0, 1000}}, u"Bad", ERROR_INVALID_FORM_SIZE},
    {"negative length", {FORM_USER, nullptr, {1000, -5}, {0, 0, 1000, 1000}}, u"Bad", ERROR_INVALID_FORM_SIZE},
    {"area right of its left edge", {FORM_USER, nullptr, {1000, 1000}, {600, 0, 500, 1000}}, u"Bad",
     ERROR_INVALID_FORM_SIZE},
    {"negative top", {FORM_USER, nullptr, {1000, 1000}, {0, -1, 1000, 1000}}, u"Bad", ERROR_INVALID_FORM_SIZE},
    {"built-in flag", {FORM_BUILTIN, nullptr, {1000, 1000}, {0, 0, 1000, 1000}}, u"Bad", ERROR_INVALID_PARAMETER},
};

TEST_F(SpoolerFormsTest, MalformedFormsAreRefusedAndNothingIsAdded) {
  for (const auto& bad : kBadForms) {
    SCOPED_TRACE(bad.label);
    std::u16string name(bad.name);
    FORM_INFO_1W form = bad.form;
    form.pName = name.data();
    EXPECT_FALSE(AddFormW(server_, 1, reinterpret_cast<LPBYTE>(&form)));
    EXPECT_EQ(GetLastError(), bad.error);
  }
  std::vector<BYTE> storage;
  EXPECT_EQ(Forms(storage).size(), static_cast<std::size_t>(DMPAPER_LAST));
  EXPECT_FALSE(AddFormW(server_, 2, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerFormsTest, SetFormChangesAnAddedFormAndLeavesBuiltInsAlone) {
  ASSERT_TRUE(Add(u"Custom Size 3", 100000, 100000));
  std::u16string name = u"Custom Size 3";
  FORM_INFO_1W changed{FORM_USER, name.data(), {123000, 234000}, {1000, 2000, 122000, 233000}};
  ASSERT_TRUE(SetFormW(server_, name.data(), 1, reinterpret_cast<LPBYTE>(&changed)));
  BYTE buffer[256];
  DWORD needed = 0;
  ASSERT_TRUE(GetFormW(server_, name.data(), 1, buffer, sizeof(buffer), &needed));
  FORM_INFO_1W form;
  std::memcpy(&form, buffer, sizeof(form));
  EXPECT_EQ(form.Size.cx, 123000);
  EXPECT_EQ(form.Size.cy, 234000);
  EXPECT_EQ(form.ImageableArea.left, 1000);
  EXPECT_EQ(form.ImageableArea.bottom, 233000);

  std::u16string letter = u"Letter";
  FORM_INFO_1W wrong{FORM_USER, letter.data(), {1000, 1000}, {0, 0, 1000, 1000}};
  EXPECT_FALSE(SetFormW(server_, letter.data(), 1, reinterpret_cast<LPBYTE>(&wrong)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DeleteFormW(server_, letter.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(GetFormW(server_, letter.data(), 1, buffer, sizeof(buffer), &needed));
  std::memcpy(&form, buffer, sizeof(form));
  EXPECT_EQ(form.Size.cx, 215900);
}

TEST_F(SpoolerFormsTest, DeletedFormLeavesTheList) {
  ASSERT_TRUE(Add(u"Custom Size 4", 100000, 100000));
  std::u16string name = u"CUSTOM SIZE 4";
  ASSERT_TRUE(DeleteFormW(server_, name.data()));
  std::vector<BYTE> storage;
  EXPECT_EQ(Forms(storage).size(), static_cast<std::size_t>(DMPAPER_LAST));
}

TEST_F(SpoolerFormsTest, AddedFormsLiveInTheFormsKeyOfTheRegistry) {
  ASSERT_TRUE(Add(u"Custom Size 5", 100000, 150000));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Custom Size 5", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  RegCloseKey(key);
}

TEST_F(SpoolerFormsTest, AStoredFormOfTheWrongSizeIsSkipped) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const BYTE damaged[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(RegSetValueExW(key, u"Damaged", 0, REG_BINARY, damaged, sizeof(damaged)), ERROR_SUCCESS);
  RegCloseKey(key);
  std::vector<BYTE> storage;
  EXPECT_EQ(Forms(storage).size(), static_cast<std::size_t>(DMPAPER_LAST));
  std::u16string name = u"Damaged";
  DWORD needed = 0;
  EXPECT_FALSE(GetFormW(server_, name.data(), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
}

TEST_F(SpoolerFormsTest, ChangingFormsNeedsAdministrationRights) {
  HANDLE reader = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ENUMERATE};
  ASSERT_TRUE(OpenPrinterW(nullptr, &reader, &defaults));
  std::u16string name = u"Custom Size 1";
  FORM_INFO_1W form{FORM_USER, name.data(), {1000, 1000}, {0, 0, 1000, 1000}};
  EXPECT_FALSE(AddFormW(reader, 1, reinterpret_cast<LPBYTE>(&form)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumFormsW(reader, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ClosePrinter(reader);
  // Only administrators get the server with administration rights.
  LumoSetUserIsAdmin(FALSE);
  HANDLE admin = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, SERVER_ALL_ACCESS};
  EXPECT_FALSE(OpenPrinterW(nullptr, &admin, &all));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  LumoSetUserIsAdmin(TRUE);
  // A user without rights on the machine's registry cannot add one either.
  LumoDenyMachineRegistryWrites(TRUE);
  EXPECT_FALSE(AddFormW(server_, 1, reinterpret_cast<LPBYTE>(&form)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  LumoDenyMachineRegistryWrites(FALSE);
}

TEST_F(SpoolerFormsTest, NullOrClosedHandleIsRefused) {
  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumFormsW(nullptr, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  HANDLE closed = server_;
  ASSERT_TRUE(ClosePrinter(server_));
  server_ = nullptr;
  std::u16string name = u"A4";
  EXPECT_FALSE(GetFormW(closed, name.data(), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
