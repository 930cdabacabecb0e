// LoadLibrary, FreeLibrary, GetProcAddress, GetModuleFileNameW and GetModuleHandleW over test
// modules copied into the machine root (tests/platform/testmodules).
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "event_log.h"
#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "win32/user.h"

// Loads small host shared libraries through the Windows module calls and checks handles, load
// counts, file names, exports and error codes. A test first copies a built library into the
// fixture's machine root with Install, then loads it by a Windows path or bare name. The attach
// and detach entries append to an event log that Log reads back, so exact strings show which
// entries ran and in what order. That log only grows during a test, and SetUp clears it.
// LinkedModuleAnchor belongs to a library linked into the program itself, which covers modules
// that LoadLibraryW did not bring in.
LUMO_API int LinkedModuleAnchor(void);

namespace {

namespace fs = std::filesystem;

using AddFn = int (*)(int, int);

// "modtest_attach" becomes LUMO_MODTEST_DIR/libmodtest_attach.so.
fs::path BuiltModule(const std::string& target) { return fs::path(LUMO_MODTEST_DIR) / ("lib" + target + ".so"); }

// FARPROC to the real signature; void (*)() is the one type the compiler accepts as generic.
template <class Fn>
Fn ProcAs(FARPROC proc) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

// Each byte becomes one UTF-16 unit with no decoding, so this fits ASCII text only.
std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// The Windows spelling of a host path outside the root, as GetModuleFileNameW reports it.
std::u16string HostForm(const fs::path& host) {
  // "/a/b.so" becomes "\\?\host\a\b.so".
  std::u16string out = u"\\\\?\\host";
  for (char c : host.string()) out += c == '/' ? u'\\' : static_cast<char16_t>(c);
  return out;
}

// Builds the string from the returned length, so a failed call gives an empty string. A null
// module asks for the program's own name.
std::u16string FileNameOf(HMODULE module) {
  WCHAR buffer[1024];
  DWORD length = GetModuleFileNameW(module, buffer, 1024);
  return std::u16string(buffer, length);
}

class ModulesTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The log isn't held by the fixture, so entries of an earlier test would otherwise show up in
    // this one.
    ModTestClearLog();
    // A value inherited from the shell would add directories to the search and let a load succeed
    // from an unexpected place.
    unsetenv("LUMO_DLL_PATH");
  }
  void TearDown() override {
    // Environment variables belong to the process, and the "dllpath" cases set this one.
    unsetenv("LUMO_DLL_PATH");
    PlatformTest::TearDown();
  }

  // Copies a built test module to a path under C:\ given with '/' separators.
  void Install(const std::string& target, const std::string& underDriveC) {
    // Only the drive letter is mapped: "drivers/modinit.dll" lands in drive_c/drivers and is
    // loaded as C:\drivers\modinit.dll.
    const fs::path destination = root() / "drive_c" / underDriveC;
    fs::create_directories(destination.parent_path());
    fs::copy_file(BuiltModule(target), destination, fs::copy_options::overwrite_existing);
  }

  static std::string Log() { return ModTestLog(); }
};

TEST_F(ModulesTest, LoadsModuleByWindowsPathAndCallsItsExport) {
  Install("modtest_attach", "WINDOWS/system32/modattach.dll");
  // The case differs from the file on disk in every part; the attach entry below still reports the
  // spelling on disk.
  HMODULE module = LoadLibraryW(u"c:\\windows\\SYSTEM32\\ModAttach.DLL");
  ASSERT_NE(module, nullptr) << GetLastError();
  auto add = ProcAs<AddFn>(GetProcAddress(module, "AddNumbers"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  // An address inside the module's code leads back to the same handle.
  EXPECT_EQ(LumoModuleFromAddress(reinterpret_cast<const void*>(add)), module);
  EXPECT_EQ(Log(), "attach attach self C:\\WINDOWS\\system32\\modattach.dll;");
  EXPECT_TRUE(FreeLibrary(module));
  // The detach entry is appended to the earlier text, so the whole history is compared.
  EXPECT_EQ(Log(), "attach attach self C:\\WINDOWS\\system32\\modattach.dll;attach detach self;");
}

TEST_F(ModulesTest, SecondLoadSharesTheModuleAndCountsIt) {
  Install("modtest_attach", "WINDOWS/system32/modattach.dll");
  HMODULE first = LoadLibraryW(u"C:\\WINDOWS\\system32\\modattach.dll");
  ASSERT_NE(first, nullptr);
  // The bare name finds the same file in the system directory.
  HMODULE second = LoadLibraryW(u"modattach");
  EXPECT_EQ(second, first);
  // Two loads, by path and by bare name, count on one module, and the entry ran once.
  EXPECT_EQ(LumoModuleLoadCount(first), 2u);
  EXPECT_EQ(GetModuleHandleW(u"MODATTACH.DLL"), first);
  EXPECT_EQ(LumoModuleLoadCount(first), 2u) << "GetModuleHandleW takes no reference";

  // The handles are equal, so it makes no difference which one is freed first; the module goes
  // with the second call.
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(LumoModuleLoadCount(first), 1u);
  EXPECT_EQ(Log(), "attach attach self C:\\WINDOWS\\system32\\modattach.dll;") << "no detach while referenced";
  EXPECT_TRUE(FreeLibrary(second));
  // The handle serves only as a value to look up here; an unloaded module counts 0.
  EXPECT_EQ(LumoModuleLoadCount(first), 0u);
  EXPECT_EQ(Log(), "attach attach self C:\\WINDOWS\\system32\\modattach.dll;attach detach self;");
  EXPECT_EQ(GetModuleHandleW(u"modattach.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// This module logs under "init" and is driven through the same attach and detach pair as one with
// the usual entry.
TEST_F(ModulesTest, DllInitializeServesAsTheEntryToo) {
  Install("modtest_init", "drivers/modinit.dll");
  HMODULE module = LoadLibraryW(u"C:\\drivers\\modinit.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(Log(), "init attach self C:\\drivers\\modinit.dll;init detach self;");
}

TEST_F(ModulesTest, RefusedAttachUnloadsAndFailsWithDllInitFailed) {
  Install("modtest_refuse", "drivers/modrefuse.dll");
  // Clears the error first, so a code left by an earlier call can't satisfy the check.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"C:\\drivers\\modrefuse.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  // The refused module still gets its detach before the load fails, so both entries are logged.
  EXPECT_EQ(Log(), "refuse attach self C:\\drivers\\modrefuse.dll;refuse detach self;");
  EXPECT_EQ(GetModuleHandleW(u"modrefuse.dll"), nullptr);
}

TEST_F(ModulesTest, ModuleLoadedDuringAttachComesFromItsOwnDirectory) {
  Install("modtest_loader", "drivers/w32/modloader.dll");
  // Placed only beside its loader, in none of the system directories, so finding it depends on the
  // loading module's own directory.
  Install("modtest_res", "drivers/w32/modres.dll");
  HMODULE loader = LoadLibraryW(u"C:\\drivers\\w32\\modloader.dll");
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(Log(), "loader attach loaded;");
  using ResourcesFn = HMODULE (*)();
  auto resourcesOf = ProcAs<ResourcesFn>(GetProcAddress(loader, "LoaderResourceModule"));
  ASSERT_NE(resourcesOf, nullptr);
  HMODULE resources = resourcesOf();
  EXPECT_EQ(resources, GetModuleHandleW(u"modres.dll"));
  EXPECT_EQ(FileNameOf(resources), u"C:\\drivers\\w32\\modres.dll");
  // The single reference belongs to the loader; asking for the handle above added none.
  EXPECT_EQ(LumoModuleLoadCount(resources), 1u);
  EXPECT_TRUE(FreeLibrary(loader));
  EXPECT_EQ(Log(), "loader attach loaded;loader detach freed;");
  // The loader frees its resource module while detaching, so one call here unloads both.
  EXPECT_EQ(LumoModuleLoadCount(resources), 0u);
}

TEST_F(ModulesTest, LibSoNextToTheDllNameStandsForIt) {
  // No modattach.dll exists; the load has to fall back from "modattach.dll" to "libmodattach.so".
  Install("modtest_attach", "drivers/libmodattach.so");
  HMODULE module = LoadLibraryW(u"C:\\drivers\\modattach.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  // The module reports the file really opened, not the name asked for.
  EXPECT_EQ(FileNameOf(module), u"C:\\drivers\\libmodattach.so");
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModulesTest, LoadLibraryATakesAnAnsiPath) {
  Install("modtest_attach", "drivers/modattach.dll");
  HMODULE module = LoadLibraryA("C:\\drivers\\modattach.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module, GetModuleHandleW(u"C:\\DRIVERS\\MODATTACH.DLL")) << "by full path too";
  EXPECT_TRUE(FreeLibrary(module));
}

// One bare-name lookup: the name requested, the place the file is put, and the name it has there.
// Placement selects the branch in the test, where anything but "system32" and "windows" means the
// LUMO_DLL_PATH directory.
struct SearchCase {
  const char* name;       // what the caller asks for
  const char* placement;  // "system32", "windows" or "dllpath"
  const char* fileName;   // the file on disk
};

// Gives a failing case a readable label in place of its raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name << " in " << c.placement << " as " << c.fileName; }

class BareNameSearchTest : public ModulesTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(BareNameSearchTest, FindsTheModule) {
  const SearchCase& c = GetParam();
  // Held as a string so that the comparisons look at the text, not at pointers.
  const std::string placement = c.placement;
  fs::path dllPath = root() / "host-libs";
  if (placement == "system32") {
    Install("modtest_attach", std::string("WINDOWS/system32/") + c.fileName);
  } else if (placement == "windows") {
    Install("modtest_attach", std::string("WINDOWS/") + c.fileName);
  } else {
    fs::create_directories(dllPath);
    fs::copy_file(BuiltModule("modtest_attach"), dllPath / c.fileName);
    // The list has a missing directory, then an empty entry between the two colons, then the real
    // one; the search has to pass over the first two.
    const std::string list = "/nonexistent-dir::" + dllPath.string();
    setenv("LUMO_DLL_PATH", list.c_str(), 1);
  }
  // No directory is given, so the search order alone finds the file.
  HMODULE module = LoadLibraryW(Widen(c.name).c_str());
  ASSERT_NE(module, nullptr) << c.name << " error " << GetLastError();
  EXPECT_NE(GetProcAddress(module, "AddNumbers"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

// "MODATTACH" lacks an extension and differs in case from "ModAttach.dll", so it tests both the
// added ".dll" and the case-blind match.
INSTANTIATE_TEST_SUITE_P(Places, BareNameSearchTest,
                         ::testing::Values(SearchCase{"modattach.dll", "system32", "modattach.dll"},
                                           SearchCase{"MODATTACH", "system32", "ModAttach.dll"},
                                           SearchCase{"modattach.dll", "windows", "modattach.dll"},
                                           SearchCase{"modattach.dll", "system32", "libmodattach.so"},
                                           SearchCase{"modattach.dll", "dllpath", "libmodattach.so"},
                                           SearchCase{"modattach.dll", "dllpath", "modattach.so"},
                                           SearchCase{"ModAttach.dll", "dllpath", "libmodattach.so"}));

// A name to load and the error expected for it; the name may be a full path, a bare name or empty.
struct FailureCase {
  const char* name;
  long error;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << '"' << c.name << "\" error " << c.error; }

class LoadFailureTest : public ModulesTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoadFailureTest, FailsWithTheWindowsError) {
  // Writes the same three unloadable files for each case; cases about missing modules simply name
  // something else.
  const fs::path system32 = root() / "drive_c/WINDOWS/system32";
  fs::create_directories(system32);
  std::ofstream(system32 / "text.dll") << "not a module at all\n";
  // The length 8 is given because the literal contains zero bytes and would otherwise end at the
  // first one. The result starts like a Windows executable, a format the host loader doesn't take.
  std::ofstream(system32 / "windows.dll", std::ios::binary)
      << std::string("MZ\x90\0\3\0\0\0", 8) << std::string(200, '\0');
  // Only the four magic bytes of a host library. The literal is split because E and F are hex
  // digits and would be read as part of the \x escape.
  std::ofstream(system32 / "short.dll", std::ios::binary) << "\x7f" "ELF";
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(Widen(GetParam().name).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(GetParam().error)) << GetParam().name;
}

// A missing file and an unusable one give different errors. The path with ".." expects "not found"
// where a text file would give ERROR_BAD_FORMAT, so the dots must not lead out of the drive.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailureTest,
    ::testing::Values(FailureCase{"C:\\nowhere\\missing.dll", ERROR_MOD_NOT_FOUND},
                      FailureCase{"missing.dll", ERROR_MOD_NOT_FOUND},
                      FailureCase{"C:\\WINDOWS\\system32\\missing", ERROR_MOD_NOT_FOUND},
                      FailureCase{"C:\\..\\..\\etc\\passwd", ERROR_MOD_NOT_FOUND},
                      FailureCase{"C:\\WINDOWS\\system32\\text.dll", ERROR_BAD_FORMAT},
                      FailureCase{"C:\\WINDOWS\\system32\\windows.dll", ERROR_BAD_FORMAT},
                      FailureCase{"short.dll", ERROR_BAD_FORMAT}, FailureCase{"", ERROR_INVALID_PARAMETER}));

TEST_F(ModulesTest, GetProcAddressAnswersNamesAndTheOrdinalTable) {
  Install("modtest_attach", "drivers/modattach.dll");
  HMODULE module = LoadLibraryW(u"C:\\drivers\\modattach.dll");
  ASSERT_NE(module, nullptr);
  FARPROC add = GetProcAddress(module, "AddNumbers");
  FARPROC multiply = GetProcAddress(module, "MultiplyNumbers");
  ASSERT_NE(add, nullptr);
  // An ordinal travels as a small integer in the name pointer; 1 must give the very address found
  // by name.
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), add);
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(7)), multiply);
  // An unknown name, a known one in the wrong case, and a function that the platform has but this
  // module doesn't export.
  for (const char* missing : {"NoSuchExport", "addnumbers", "GetLastError"}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, missing), nullptr) << missing;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << missing;
  }
  // The table answers 1 and 7; these values lie around and between them, and 0xFFFF is the largest
  // ordinal a WORD can hold.
  for (WORD ordinal : {0, 2, 8, 0xFFFF}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)), nullptr) << ordinal;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << ordinal;
  }
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModulesTest, ExportsOfADependencyAreNotTheModulesOwn) {
  Install("modtest_plain", "drivers/modplain.dll");
  HMODULE module = LoadLibraryW(u"C:\\drivers\\modplain.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  using ValueFn = int (*)();
  auto value = ProcAs<ValueFn>(GetProcAddress(module, "PlainModuleValue"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value(), 43);
  SetLastError(0);
  // The host's own symbol lookup on a library also searches what that library depends on, so the
  // marker would be found there unless the owner of the address is checked.
  EXPECT_EQ(GetProcAddress(module, "ResourceModuleMarker"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr) << "no ordinal table";
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModulesTest, GetModuleFileNameWCutsToTheBufferAsWindowsDoes) {
  Install("modtest_attach", "drivers/modattach.dll");
  HMODULE module = LoadLibraryW(u"C:\\drivers\\modattach.dll");
  ASSERT_NE(module, nullptr);
  const std::u16string full = u"C:\\drivers\\modattach.dll";
  const auto length = static_cast<DWORD>(full.size());
  // One buffer size with the expected return value, the text left in the buffer, and whether the
  // call reports the buffer as too small.
  struct Case {
    DWORD size;
    DWORD result;
    std::u16string text;
    bool insufficient;
  };
  // The path has 24 characters. With room for 25 it fits whole with its terminator; with 24 it is
  // cut to 23 plus the terminator and the call returns 24, the buffer size. Size 4 leaves "C:\"
  // and returns 4.
  const std::vector<Case> cases = {
      {length + 10, length, full, false},
      {length + 1, length, full, false},
      {length, length, full.substr(0, length - 1), true},
      {4, 4, u"C:\\", true},
      {1, 1, u"", true},
  };
  for (const Case& c : cases) {
    // Four marker units follow the stated size, so a write past the end changes a value instead of
    // memory outside the vector.
    std::vector<WCHAR> buffer(c.size + 4, u'#');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(module, buffer.data(), c.size), c.result) << c.size;
    // Reads up to the first zero, so it also checks that a cut name is terminated.
    EXPECT_EQ(std::u16string(buffer.data()), c.text) << c.size;
    EXPECT_EQ(buffer[c.size], u'#') << "nothing written past nSize " << c.size;
    EXPECT_EQ(GetLastError(), c.insufficient ? static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER) : 0u) << c.size;
  }
  WCHAR untouched = u'#';
  SetLastError(0);
  // With size 0 there is no room even for a terminator, so the marker must survive.
  EXPECT_EQ(GetModuleFileNameW(module, &untouched, 0), 0u);
  EXPECT_EQ(untouched, u'#');
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModulesTest, NullHandleIsTheProgram) {
  // A static object lies in the program's own image, unlike a local one, so its address identifies
  // the program.
  static const int marker = 0;
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program, LumoModuleFromAddress(&marker));
  // The host's own record of the running file, an independent source to compare with.
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(FileNameOf(nullptr), HostForm(exe));
  EXPECT_EQ(FileNameOf(program), HostForm(exe));
  // The host file has no extension; the ".exe" is added to ask as a Windows caller would.
  EXPECT_EQ(GetModuleHandleW((Widen(exe.filename().string()) + u".exe").c_str()), program);
}

TEST_F(ModulesTest, LinkedLibraryIsFoundByNameAndByAddress) {
  // Gets the handle from a function's address, with no load call before it.
  HMODULE byAddress = LumoModuleFromAddress(reinterpret_cast<const void*>(&LinkedModuleAnchor));
  ASSERT_NE(byAddress, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"modtest_linked.dll"), byAddress);
  EXPECT_EQ(GetModuleHandleW(u"libmodtest_linked.so"), byAddress);
  // The canonical path resolves links, so the comparison is with the file itself.
  EXPECT_EQ(FileNameOf(byAddress), HostForm(fs::canonical(BuiltModule("modtest_linked"))));
  // LoadLibrary of a module already in the process by name returns it, counted.
  HMODULE loaded = LoadLibraryW(u"modtest_linked.dll");
  EXPECT_EQ(loaded, byAddress);
  // The library was present from the start, but only the explicit load is counted, which makes 1
  // rather than 2.
  EXPECT_EQ(LumoModuleLoadCount(loaded), 1u);
  EXPECT_TRUE(FreeLibrary(loaded));
  // The count is back at 0, yet the function can still be called.
  EXPECT_EQ(LinkedModuleAnchor(), 7) << "the host linker's module stays";
  // Freeing it again succeeds too, although no counted load is left to undo.
  EXPECT_TRUE(FreeLibrary(byAddress)) << "a statically linked module is pinned";
}

TEST_F(ModulesTest, HostFormPathLoadsAModuleOutsideTheRoot) {
  const std::u16string path = HostForm(BuiltModule("modtest_attach"));
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  // The name reported is the name that was loaded, so it can be passed back to LoadLibraryW.
  EXPECT_EQ(FileNameOf(module), path);
  // The name GetModuleFileNameW gives, with its file name replaced, finds a sibling (".dll" -> lib*.so).
  const std::u16string sibling = path.substr(0, path.rfind(u'\\') + 1) + u"modtest_init.dll";
  // The directory holds only libmodtest_init.so, so this also covers the library name fallback
  // outside the root.
  HMODULE other = LoadLibraryW(sibling.c_str());
  ASSERT_NE(other, nullptr) << GetLastError();
  EXPECT_TRUE(FreeLibrary(other));
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModulesTest, ConcurrentLoadsAndFreesKeepTheCountAndPairTheEntries) {
  Install("modtest_attach", "drivers/modattach.dll");
  // This reference keeps the count at 1 or more, so no thread's FreeLibrary can unload the module
  // and run its entries again.
  HMODULE held = LoadLibraryW(u"C:\\drivers\\modattach.dll");
  ASSERT_NE(held, nullptr);
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::vector<std::thread> threads;
  // The threads only count what goes wrong; the checks come after they have ended.
  std::atomic<int> mismatches{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        HMODULE module = LoadLibraryW(u"modattach.dll");
        // While the module is held, each load must return the same handle.
        if (module != held) ++mismatches;
        if (!FreeLibrary(module)) ++mismatches;
      }
    });
  }
  // The counts are read only after the last thread has finished.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  // 4 threads times 50 rounds make 200 loads and 200 frees, which cancel out and leave the first
  // load.
  EXPECT_EQ(LumoModuleLoadCount(held), 1u);
  EXPECT_EQ(Log(), "attach attach self C:\\drivers\\modattach.dll;") << "attached once while held";
  EXPECT_TRUE(FreeLibrary(held));
}

TEST_F(ModulesTest, BadHandlesAreRefused) {
  SetLastError(0);
  // Null stands for the program in GetModuleFileNameW, but here it is not a handle that can be
  // freed.
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  int local = 0;
  // A non-null address on the stack, which belongs to no loaded module.
  auto* stray = reinterpret_cast<HMODULE>(&local);
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(stray));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  WCHAR buffer[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(stray, buffer, MAX_PATH), 0u);
  // The same stray handle gives ERROR_MOD_NOT_FOUND in the lookups, but ERROR_INVALID_HANDLE in
  // FreeLibrary.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(stray, "AddNumbers"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // A null name fails with the same error as the empty name in the failure cases.
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
