// FindResource, LoadResource, SizeofResource and LoadString over resources that windres compiled
// from tests/platform/testmodules/*.rc and that modules embed.
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "win32/user.h"

// Declared outside the unnamed namespace because it needs external linkage to refer to the
// function in the linked library. Its address is used below to ask which module it belongs to.
LUMO_API int LinkedModuleAnchor(void);

namespace {

namespace fs = std::filesystem;

// Maps a build target to its file on the host: "modtest_res" gives libmodtest_res.so in
// LUMO_MODTEST_DIR.
fs::path BuiltModule(const std::string& target) { return fs::path(LUMO_MODTEST_DIR) / ("lib" + target + ".so"); }

std::vector<BYTE> Bytes(std::initializer_list<int> values) {
  std::vector<BYTE> out;
  for (int v : values) out.push_back(static_cast<BYTE>(v));
  return out;
}

// Gives each test a freshly copied and loaded modres.dll in module_. Modules opened through Load()
// are remembered in loaded_ and released at the end, so tests need not free them.
class ResourcesTest : public lumo::testing::PlatformTest {
 protected:
  // The base class goes first because Load() copies into root(). If the load fails, the ASSERT
  // keeps GoogleTest from running the test body with a null module_.
  void SetUp() override {
    PlatformTest::SetUp();
    module_ = Load("modtest_res", "modres.dll");
    ASSERT_NE(module_, nullptr);
  }
  // Modules are released before the base class takes the platform down, the reverse of the order
  // in SetUp().
  void TearDown() override {
    for (HMODULE module : loaded_) FreeLibrary(module);
    PlatformTest::TearDown();
  }

  // Copies a built module into C:\drivers under `name` and loads it from there.
  HMODULE Load(const std::string& target, const std::string& name) {
    // Creating a directory that already exists is no error, so a test can call Load() again for a
    // second module.
    const fs::path dir = root() / "drive_c" / "drivers";
    fs::create_directories(dir);
    fs::copy_file(BuiltModule(target), dir / name, fs::copy_options::overwrite_existing);
    const std::string windows = "C:\\drivers\\" + name;
    HMODULE module = LoadLibraryA(windows.c_str());
    // Only successful loads are kept, so TearDown() never passes null to FreeLibrary; the caller
    // still has to check the result.
    if (module != nullptr) loaded_.push_back(module);
    return module;
  }

  // The bytes of a found resource.
  static std::vector<BYTE> Data(HMODULE module, HRSRC resource) {
    // Goes through the usual sequence of LoadResource, LockResource and SizeofResource. The check
    // is an EXPECT because ASSERT cannot be used in a function that returns a value; null data
    // gives an empty vector, which then fails the caller's comparison.
    HGLOBAL loaded = LoadResource(module, resource);
    EXPECT_NE(loaded, nullptr);
    const auto* data = static_cast<const BYTE*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, resource);
    if (data == nullptr) return {};
    return std::vector<BYTE>(data, data + size);
  }

  // Also listed in loaded_, which is what TearDown() frees.
  HMODULE module_ = nullptr;
  std::vector<HMODULE> loaded_;
};

TEST_F(ResourcesTest, RcdataComesBackByteForByte) {
  HRSRC resource = FindResourceW(module_, MAKEINTRESOURCEW(300), RT_RCDATA);
  ASSERT_NE(resource, nullptr) << GetLastError();
  // windres: 0x1234 is a WORD, 0x5678L a DWORD, "abc" three bytes without terminator.
  EXPECT_EQ(Data(module_, resource), Bytes({0x34, 0x12, 0x78, 0x56, 0x00, 0x00, 'a', 'b', 'c'}));
}

TEST_F(ResourcesTest, CustomTypeByNameAndNumericName) {
  struct Case {
    const char16_t* name;
    const char16_t* type;
  };
  // Three spellings of one resource: type names ignore case, and the text "#256" means the same as
  // the integer id 256.
  for (const Case& c : {Case{MAKEINTRESOURCEW(256), u"RCWM"}, Case{MAKEINTRESOURCEW(256), u"rcwm"},
                        Case{u"#256", u"RcWm"}}) {
    HRSRC resource = FindResourceW(module_, c.name, c.type);
    ASSERT_NE(resource, nullptr) << GetLastError();
    const std::vector<BYTE> data = Data(module_, resource);
    // Twelve words make 24 bytes, and "Arial" and "DRAFT" take 6 each with their terminators: 36
    // in all.
    ASSERT_EQ(data.size(), 24u + 6u + 6u);
    // Twelve words: number 1, centred 1, corners 0, first page 0, see-through 0, frame 1, size 36 ...
    EXPECT_EQ(data[0], 1);
    // Word n has its low byte at data[2 * n]: the frame is word 5 at 10, the size word 6 at 12 and
    // the angle word 11 at 22.
    EXPECT_EQ(data[2], 1);
    EXPECT_EQ(data[10], 1);
    EXPECT_EQ(data[12], 36);
    EXPECT_EQ(data[22], 45) << "angle";
    // The string constructor stops at the first zero byte, so this also shows that the terminator
    // is part of the data; without it the text would run on into "DRAFT".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[24])), "Arial");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[30])), "DRAFT");
  }
  HRSRC second = FindResourceW(module_, MAKEINTRESOURCEW(257), u"RCWM");
  ASSERT_NE(second, nullptr);
  // The first word is the entry's own number, which tells resource 257 from 256.
  EXPECT_EQ(Data(module_, second)[0], 2);
}

TEST_F(ResourcesTest, NamedResourcesOfStandardAndCustomTypes) {
  HRSRC config = FindResourceW(module_, u"config", RT_RCDATA);
  ASSERT_NE(config, nullptr) << GetLastError();
  EXPECT_EQ(Data(module_, config), Bytes({'c', 'f', 'g'}));
  HRSRC font = FindResourceW(module_, u"#5000", u"UILOGFONT");
  ASSERT_NE(font, nullptr) << GetLastError();
  EXPECT_EQ(Data(module_, font), Bytes({1, 0, 2, 0, 3, 0}));
  // "#10" turns into the id 10, the value of RT_RCDATA. The miss here and the hit on 300 below
  // show that the text is read as a number and not looked up as a type called "#10".
  EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(10), u"#10"), nullptr) << "#10 as a type is RT_RCDATA";
  EXPECT_NE(FindResourceW(module_, MAKEINTRESOURCEW(300), u"#10"), nullptr);
  HRSRC dialog = FindResourceW(module_, MAKEINTRESOURCEW(100), RT_DIALOG);
  ASSERT_NE(dialog, nullptr);
  const std::vector<BYTE> templ = Data(module_, dialog);
  // 26 bytes are the fixed part of the template, up to and including the dialog's position and
  // size, so the indexes below stay inside the vector.
  ASSERT_GE(templ.size(), 26u);
  // DLGTEMPLATEEX: dlgVer 1, signature 0xFFFF, then four controls.
  EXPECT_EQ(templ[0] | (templ[1] << 8), 1);
  EXPECT_EQ(templ[2] | (templ[3] << 8), 0xFFFF);
  // The count follows dlgVer and signature (2 bytes each) and helpID, exStyle and style (4 each):
  // 4 + 12 = 16.
  EXPECT_EQ(templ[16] | (templ[17] << 8), 4) << "cDlgItems";
}

TEST_F(ResourcesTest, FindResourceAConvertsItsNames) {
  HRSRC byAnsi = FindResourceA(module_, "CONFIG", MAKEINTRESOURCEA(10));
  // The handles themselves are compared: both calls must lead to the same entry, not merely to
  // equal data.
  EXPECT_EQ(byAnsi, FindResourceW(module_, u"CONFIG", RT_RCDATA));
  // An integer id is a small number in a pointer's place. The conversion to UTF-16 has to pass it
  // on as it is, since reading it as text would access an invalid address.
  EXPECT_NE(FindResourceA(module_, MAKEINTRESOURCEA(257), "rcwm"), nullptr);
  EXPECT_NE(FindResourceA(module_, "#5000", "UILOGFONT"), nullptr);
}

// A lookup that must fail, with the error it leaves. Name and type may be integer ids in pointer
// form, so test IS_INTRESOURCE before reading them as text.
struct MissCase {
  const char16_t* name;
  const char16_t* type;
  long error;
};

// Ids print as "#999" and names as they are; the cast to char suffices because the names in the
// table are ASCII.
std::string Describe(const char16_t* text) {
  if (IS_INTRESOURCE(text)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(text));
  std::string out;
  for (; *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

void PrintTo(const MissCase& c, std::ostream* os) {
  *os << Describe(c.name) << " of " << Describe(c.type) << " error " << c.error;
}

// Uses WithParamInterface because ResourcesTest already derives from testing::Test; TestWithParam
// would add a second Test base.
class ResourceMissTest : public ResourcesTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(ResourceMissTest, ReportsWhatIsMissing) {
  // Cleared first, so the code read afterwards must come from this lookup and not from loading the
  // module.
  SetLastError(0);
  EXPECT_EQ(FindResourceW(module_, GetParam().name, GetParam().type), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(GetParam().error));
}

// The type is judged before the name: the first three cases have no such type, the others an
// existing type without that name. "RCWMX" and "CONFIGX" add a letter to names that exist, which
// catches prefix matches, and "5000" without '#' is a name and not the id 5000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceMissTest,
    ::testing::Values(MissCase{MAKEINTRESOURCEW(1), RT_MENU, ERROR_RESOURCE_TYPE_NOT_FOUND},
                      MissCase{MAKEINTRESOURCEW(1), u"NOTYPE", ERROR_RESOURCE_TYPE_NOT_FOUND},
                      MissCase{MAKEINTRESOURCEW(1), u"RCWMX", ERROR_RESOURCE_TYPE_NOT_FOUND},
                      MissCase{MAKEINTRESOURCEW(999), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
                      MissCase{u"CONFIGX", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
                      MissCase{MAKEINTRESOURCEW(258), u"RCWM", ERROR_RESOURCE_NAME_NOT_FOUND},
                      MissCase{u"5000", u"UILOGFONT", ERROR_RESOURCE_NAME_NOT_FOUND}));

// The size counts characters including the terminator, and the result counts those copied without
// it.
struct StringCase {
  UINT id;
  int size;
  int result;
  const char16_t* text;
};

void PrintTo(const StringCase& c, std::ostream* os) { *os << "id " << c.id << " into " << c.size; }

class LoadStringTest : public ResourcesTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(LoadStringTest, CutsToTheBuffer) {
  const StringCase& c = GetParam();
  // Four more characters than the call is told about, all filled with '#', so that a write just
  // past the stated size shows up and stays within the vector.
  std::vector<WCHAR> buffer(static_cast<std::size_t>(c.size) + 4, u'#');
  EXPECT_EQ(LoadStringW(module_, c.id, buffer.data(), c.size), c.result);
  EXPECT_EQ(std::u16string(buffer.data()), c.text);
  EXPECT_EQ(buffer[static_cast<std::size_t>(c.size)], u'#') << "nothing written past the buffer";
}

// "First" needs 6 characters with its terminator: size 6 returns all 5, size 5 cuts to 4 and size
// 1 leaves room for the terminator alone. Strings are stored in blocks of 16, with id / 16 + 1 as
// the block's number: 17 falls in block 2, 3 is an empty slot in block 1, and 500 would need block
// 32.
INSTANTIATE_TEST_SUITE_P(Table, LoadStringTest,
                         ::testing::Values(StringCase{1, 100, 5, u"First"}, StringCase{1, 6, 5, u"First"},
                                           StringCase{1, 5, 4, u"Firs"}, StringCase{1, 3, 2, u"Fi"},
                                           StringCase{1, 1, 0, u""}, StringCase{2, 100, 13, u"Second string"},
                                           StringCase{4, 100, 4, u"Caf\u00e9"},
                                           StringCase{17, 100, 12, u"In block two"},
                                           StringCase{7000, 100, 10, u"modres.dll"},
                                           StringCase{3, 100, 0, u""},      // empty slot of a present block
                                           StringCase{500, 100, 0, u""},    // block missing
                                           StringCase{65535, 100, 0, u""}));

TEST_F(ResourcesTest, LoadStringWWithZeroSizeHandsOutTheText) {
  const WCHAR* text = nullptr;
  // With size 0 the buffer argument is taken as the address of a pointer, which receives the place
  // of the text inside the resource. Nothing is copied, hence the cast.
  EXPECT_EQ(LoadStringW(module_, 2, reinterpret_cast<LPWSTR>(&text), 0), 13);
  ASSERT_NE(text, nullptr);
  // Strings in a block are stored with a length and need no terminator, so the returned 13 has to
  // bound the read.
  EXPECT_EQ(std::u16string(text, 13), u"Second string");
  EXPECT_EQ(LoadStringW(module_, 3, reinterpret_cast<LPWSTR>(&text), 0), 0);
}

TEST_F(ResourcesTest, LoadStringAUsesTheAnsiCodePage) {
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(LoadStringA(module_, 4, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer), "Caf\xe9");
  // Size 7 holds six bytes and the terminator, which cuts "Second string" just before the space.
  EXPECT_EQ(LoadStringA(module_, 2, buffer, 7), 6);
  EXPECT_EQ(std::string(buffer), "Second");
  EXPECT_EQ(LoadStringA(module_, 3, buffer, sizeof buffer), 0);
  // An empty string still writes the terminator; without it the buffer would keep "Second" from
  // the call before.
  EXPECT_EQ(buffer[0], '\0');
}

TEST_F(ResourcesTest, LoadStringANeverSplitsADoubleByteCharacter) {
  // Must come before the loads, because the conversion and its byte counts depend on the code page
  // set at that time.
  LumoSetAnsiCodePage(932);
  char buffer[16];
  // Code page 932: U+65E5 93 FA, U+672C 96 7B, U+8A9E 8C EA.
  EXPECT_EQ(LoadStringA(module_, 5, buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer), "\x93\xFA\x96\x7B\x8C\xEA");
  // Size 6 leaves 5 bytes for text. Two characters take 4, and the fifth byte must stay unused
  // because it would hold half of the third character.
  EXPECT_EQ(LoadStringA(module_, 5, buffer, 6), 4);
  EXPECT_EQ(std::string(buffer), "\x93\xFA\x96\x7B");
  // One byte is left beside the terminator, too little for any character of this string, so the
  // result is empty but terminated.
  EXPECT_EQ(LoadStringA(module_, 5, buffer, 2), 0);
  EXPECT_EQ(buffer[0], '\0');
}

TEST_F(ResourcesTest, ProgramAndLinkedLibraryHaveTheirOwnResources) {
  WCHAR buffer[64];
  // A null module means the program itself, so this and the call through GetModuleHandleW(nullptr)
  // must give the same string.
  EXPECT_EQ(LoadStringW(nullptr, 9, buffer, 64), 12);
  EXPECT_EQ(std::u16string(buffer), u"Program text");
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 9, buffer, 64), 12);
  HRSRC main = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_RCDATA);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Data(nullptr, main), Bytes({'m', 'a', 'i', 'n'}));

  HMODULE linked = GetModuleHandleW(u"modtest_linked.dll");
  ASSERT_NE(linked, nullptr);
  // Finding the module by its name and by the address of one of its functions must yield the same
  // handle.
  EXPECT_EQ(linked, LumoModuleFromAddress(reinterpret_cast<const void*>(&LinkedModuleAnchor)));
  EXPECT_EQ(LoadStringW(linked, 5, buffer, 64), 18);
  EXPECT_EQ(std::u16string(buffer), u"Linked module text");
  EXPECT_EQ(LoadStringW(linked, 9, buffer, 64), 0) << "the program's strings are not the library's";
  // Id 9 exists in the program, so a search that fell back on it would return 12 here.
  EXPECT_EQ(LoadStringW(module_, 9, buffer, 64), 0);
}

TEST_F(ResourcesTest, ModuleWithoutResourcesDoesNotBorrowItsDependencys) {
  HMODULE plain = Load("modtest_plain", "modplain.dll");
  ASSERT_NE(plain, nullptr) << GetLastError();
  SetLastError(0);
  EXPECT_EQ(FindResourceW(plain, MAKEINTRESOURCEW(300), RT_RCDATA), nullptr);
  // A module with no resources at all has an error of its own, different from the type and name
  // errors in the table of misses. Id 300 does exist in modres.dll, which is loaded at the same
  // time.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  // Filled beforehand so that the last check proves the failed call emptied the buffer.
  WCHAR buffer[16] = u"untouched";
  EXPECT_EQ(LoadStringW(plain, 1, buffer, 16), 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(ResourcesTest, DamagedImagesAreRefused) {
  for (const char* target : {"modtest_damaged", "modtest_oversized"}) {
    HMODULE damaged = Load(target, std::string(target) + ".dll");
    // Damage in the resources must not stop the module from loading; it shows up at the first
    // lookup, as ERROR_INVALID_DATA.
    ASSERT_NE(damaged, nullptr) << GetLastError();
    SetLastError(0);
    EXPECT_EQ(FindResourceW(damaged, MAKEINTRESOURCEW(1), RT_RCDATA), nullptr) << target;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << target;
    WCHAR buffer[8];
    EXPECT_EQ(LoadStringW(damaged, 1, buffer, 8), 0) << target;
  }
}

TEST_F(ResourcesTest, StrayResourceHandlesAreRefused) {
  HRSRC resource = FindResourceW(module_, MAKEINTRESOURCEW(300), RT_RCDATA);
  ASSERT_NE(resource, nullptr);
  int local = 0;
  // Three handles that no lookup returned: one 4 bytes off a real one, one pointing at the stack
  // and a null. The first shows that lying within the right module's resources is not enough.
  for (HRSRC stray : {static_cast<HRSRC>(static_cast<BYTE*>(resource) + 4), static_cast<HRSRC>(&local),
                      static_cast<HRSRC>(nullptr)}) {
    SetLastError(0);
    EXPECT_EQ(LoadResource(module_, stray), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SizeofResource(module_, stray), 0u);
  }
  // FreeResource returns FALSE on success, a leftover of its 16-bit meaning, so FALSE is the good
  // outcome here.
  EXPECT_FALSE(FreeResource(LoadResource(module_, resource)));
}

TEST_F(ResourcesTest, UnknownModuleIsAnInvalidHandle) {
  int local = 0;
  SetLastError(0);
  // The address of a local belongs to no module. It has to be refused, and not treated as the
  // program the way a null handle is.
  EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(&local), MAKEINTRESOURCEW(1), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
