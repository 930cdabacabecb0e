// Tests of security: data protection (binary and text forms, tampering, other keys, legacy
// clear text, the 66-byte password field), the machine key file and the administrator check.
#include "win32/security.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/registry.h"
#include "win32/testing.h"

namespace {

using Bytes = std::vector<BYTE>;

// The PrinterData's password field: wide text of 33 characters, 66 bytes.
constexpr std::size_t kPasswordFieldBytes = 66;
// Counted in WCHARs of two bytes, so 66 / 2 = 33: room for at most 32 characters of protected text
// and the NUL that ends it.
constexpr std::size_t kPasswordFieldChars = kPasswordFieldBytes / sizeof(WCHAR);

// The helpers wrap the C-style calls for the tests below. Protect and ProtectText record a test
// failure themselves and then return an empty value, while Unprotect and UnprotectText hand back
// the error code, because many tests expect them to fail.
class SecurityTest : public lumo::testing::PlatformTest {
 protected:
  Bytes Protect(const Bytes& data, DWORD flags = 0, const Bytes* entropy = nullptr) {
    // DATA_BLOB has no const form, hence the cast; the input is only meant to be read. For an
    // empty vector data() may be null, so a zero length with a null pointer has to be accepted,
    // unlike the length of 4 with a null pointer in BadArgumentsAreRefused.
    DATA_BLOB in{static_cast<DWORD>(data.size()), const_cast<BYTE*>(data.data())};
    DATA_BLOB extra{};
    if (entropy != nullptr) extra = {static_cast<DWORD>(entropy->size()), const_cast<BYTE*>(entropy->data())};
    DATA_BLOB out{};
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
    // returns void. If the call fails and leaves the zeroed blob alone, the result is an empty
    // vector.
    EXPECT_TRUE(
        CryptProtectData(&in, u"password", entropy != nullptr ? &extra : nullptr, nullptr, nullptr, flags, &out))
        << GetLastError();
    Bytes sealed(out.pbData, out.pbData + out.cbData);
    // The output block belongs to the caller and comes from the local heap. It is copied first and
    // then released; LocalFree answers null on success.
    EXPECT_EQ(LocalFree(out.pbData), nullptr);
    return sealed;
  }
  // Unprotects; the error code on failure.
  DWORD Unprotect(const Bytes& sealed, Bytes* clear, const Bytes* entropy = nullptr) {
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), const_cast<BYTE*>(sealed.data())};
    DATA_BLOB extra{};
    if (entropy != nullptr) extra = {static_cast<DWORD>(entropy->size()), const_cast<BYTE*>(entropy->data())};
    DATA_BLOB out{};
    LPWSTR description = nullptr;
    // Clears the thread's last error so that a code left over from an earlier call cannot be taken
    // for the reason of this failure.
    SetLastError(0);
    if (!CryptUnprotectData(&in, &description, entropy != nullptr ? &extra : nullptr, nullptr, nullptr, 0, &out)) {
      // A failed call must not hand out a block, otherwise the early return here would leak it.
      // The caller's clear vector is left as it was.
      EXPECT_EQ(out.pbData, nullptr);
      return GetLastError();
    }
    EXPECT_NE(description, nullptr);
    if (description != nullptr) {
      // Protect passes the description "password", yet an empty string is expected back: the
      // sealed form does not carry the description, and callers must not rely on it.
      EXPECT_EQ(description[0], 0);
    }
    // The description is a second allocation, separate from the data block, and has to be freed on
    // its own.
    LocalFree(description);
    clear->assign(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return ERROR_SUCCESS;
  }
  std::u16string ProtectText(std::u16string_view clear, DWORD flags = 0) {
    // A string_view need not end in NUL, but LumoProtectText takes no length for its input, so a
    // terminated copy is made.
    std::u16string input(clear);
    WCHAR out[128] = {};
    DWORD written = 0;
    EXPECT_TRUE(LumoProtectText(input.c_str(), flags, out, 128, &written)) << GetLastError();
    // The written count leaves out the terminator, so it is the length of the text. After a
    // failure it is still 0 unless the call changed it.
    return std::u16string(out, written);
  }
  DWORD UnprotectText(std::u16string_view text, std::u16string* clear) {
    WCHAR out[128] = {};
    DWORD written = 0;
    SetLastError(0);
    // The length is passed explicitly, so a view that was cut short, as in the tampering test, is
    // judged by its own size and not by a terminator further on.
    if (!LumoUnprotectText(text.data(), static_cast<DWORD>(text.size()), out, 128, &written)) return GetLastError();
    clear->assign(out, written);
    return ERROR_SUCCESS;
  }
};

// Copies the UTF-16 units in the byte order they have in memory, which is also how the text form
// is turned into bytes, so the two can be searched against each other.
Bytes Utf16Le(std::u16string_view text) {
  Bytes out(text.size() * 2);
  std::memcpy(out.data(), text.data(), out.size());
  return out;
}

Bytes Encoded(std::u16string_view text, UINT codePage) {
  // The first call has no output buffer and only measures; the second fills exactly that many
  // bytes. As the source length is explicit, no terminator is added, which would otherwise spoil
  // the substring searches.
  int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  Bytes out(static_cast<std::size_t>(n));
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<char*>(out.data()), n,
                      nullptr, nullptr);
  return out;
}

// An empty needle would be found at the start of any haystack that is not empty, so the callers
// pass only passwords and pieces of at least four characters.
bool Contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

std::string HexDump(const Bytes& bytes) {
  std::string out;
  // Two hex digits, a space and the NUL fill the four characters exactly: byte 0x0a becomes "0a ".
  char cell[4];
  for (BYTE b : bytes) {
    std::snprintf(cell, sizeof cell, "%02x ", b);
    out += cell;
  }
  return out;
}

// ---- Round trips ----

struct ProtectCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* label;
  Bytes data;
  // Passed on to CryptProtectData unchanged. Only CRYPTPROTECT_LOCAL_MACHINE should change the
  // third marker byte; the case with CRYPTPROTECT_UI_FORBIDDEN still expects 'U'.
  DWORD flags;
};

class ProtectRoundTripTest : public SecurityTest, public ::testing::WithParamInterface<ProtectCase> {};

TEST_P(ProtectRoundTripTest, UnprotectGivesBackTheDataAndTheFormIsCompact) {
  const ProtectCase& c = GetParam();
  Bytes sealed = Protect(c.data, c.flags);
  // The data is not padded: 0 bytes seal to 31, the 24 bytes of the 12-character password to 55,
  // and 5000 to 5031. This is an ASSERT because the marker bytes are indexed next.
  ASSERT_EQ(sealed.size(), c.data.size() + 31) << "marker 3, nonce 12, tag 16";
  EXPECT_EQ(sealed[0], '~');
  EXPECT_EQ(sealed[1], 'L');
  EXPECT_EQ(sealed[2], (c.flags & CRYPTPROTECT_LOCAL_MACHINE) != 0 ? 'M' : 'U');
  Bytes clear;
  ASSERT_EQ(Unprotect(sealed, &clear), static_cast<DWORD>(ERROR_SUCCESS)) << HexDump(sealed);
  EXPECT_EQ(clear, c.data);
  // Equal input must not give equal output, or anyone comparing two stored values could tell that
  // the passwords match.
  EXPECT_NE(Protect(c.data, c.flags), sealed) << "every protection draws a fresh nonce";
}

INSTANTIATE_TEST_SUITE_P(Data, ProtectRoundTripTest,
                         ::testing::Values(ProtectCase{"empty_user", Bytes{}, 0},
                                           ProtectCase{"one_byte_machine", Bytes{0x42}, CRYPTPROTECT_LOCAL_MACHINE},
                                           ProtectCase{"password_user", Utf16Le(u"Secr3tPass!x"), 0},
                                           ProtectCase{"password_machine", Utf16Le(u"Secr3tPass!x"),
                                                       CRYPTPROTECT_LOCAL_MACHINE},
                                           ProtectCase{"large_with_zeros", Bytes(5000, 0), CRYPTPROTECT_UI_FORBIDDEN}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Never the clear text ----

TEST_F(SecurityTest, AProtectedValueNeverHoldsTheClearTextInAnyEncoding) {
  // The é takes one byte in code page 1252 but two in UTF-8, the row of equal letters would show
  // up a repeating pattern, and "1234" is just long enough to give a single four-character piece.
  const std::u16string passwords[] = {u"Secr3tPass!x", u"caf\u00e9caf\u00e9caf\u00e9", u"aaaaaaaaaaaa", u"1234"};
  for (const auto& password : passwords) {
    std::vector<Bytes> encodings = {Utf16Le(password), Encoded(password, 1252), Encoded(password, CP_UTF8)};
    // Any four characters in a row would give part of it away.
    std::vector<Bytes> pieces;
    // Written as i + 4 <= size because size - 4 would wrap around for a shorter password. Twelve
    // characters give nine overlapping pieces, four give one.
    for (std::size_t i = 0; i + 4 <= password.size(); ++i) {
      pieces.push_back(Utf16Le(password.substr(i, 4)));
      pieces.push_back(Encoded(password.substr(i, 4), 1252));
    }
    for (DWORD flags : {0u, CRYPTPROTECT_LOCAL_MACHINE}) {
      Bytes binary = Protect(Utf16Le(password), flags);
      Bytes text = Utf16Le(ProtectText(password, flags));
      // Each form comes from its own protection call with its own nonce, so three independent
      // results are searched. This one stands for protected text that has been passed through an
      // ANSI conversion.
      Bytes textAnsi = Encoded(ProtectText(password, flags), 1252);
      for (const Bytes* form : {&binary, &text, &textAnsi}) {
        for (const auto& encoding : encodings) EXPECT_FALSE(Contains(*form, encoding)) << HexDump(*form);
        for (const auto& piece : pieces) EXPECT_FALSE(Contains(*form, piece)) << HexDump(*form);
      }
    }
  }
}

// ---- Tampering, other keys ----

TEST_F(SecurityTest, EveryAlteredByteFailsWithInvalidData) {
  // Machine scope puts 'M' in the third byte. The 55 bytes cover marker, nonce, encrypted data and
  // tag, so the loop shows that a change in each of these parts is noticed.
  Bytes sealed = Protect(Utf16Le(u"Secr3tPass!x"), CRYPTPROTECT_LOCAL_MACHINE);
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    // The lowest and the highest bit are flipped separately. In the scope byte, 'M' (0x4D) becomes
    // 'L' (0x4C) or 0xCD, neither of which is the 'U' of the user scope.
    for (BYTE flip : {0x01, 0x80}) {
      Bytes altered = sealed;
      altered[i] ^= flip;
      Bytes clear;
      EXPECT_EQ(Unprotect(altered, &clear), static_cast<DWORD>(ERROR_INVALID_DATA)) << "byte " << i;
    }
  }
  Bytes clear;
  // The cuts leave nothing at all, the marker alone, one byte less than the 31 that empty data
  // needs, and all but the last byte of the tag.
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{30}, sealed.size() - 1}) {
    EXPECT_EQ(Unprotect(Bytes(sealed.begin(), sealed.begin() + static_cast<std::ptrdiff_t>(cut)), &clear),
              static_cast<DWORD>(ERROR_INVALID_DATA))
        << "cut to " << cut;
  }
  Bytes longer = sealed;
  // Extra bytes at the end are refused as well, so a caller has to pass the exact sealed length
  // and not the size of a larger buffer.
  longer.push_back(0);
  EXPECT_EQ(Unprotect(longer, &clear), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(SecurityTest, EveryAlteredCharacterOfTheTextFormFails) {
  std::u16string text = ProtectText(u"Secr3tPass!x");
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::u16string altered = text;
    // Each character moves to its neighbour, a change of one: 0x4005 becomes 0x4004. Only 0x4000
    // goes up, to 0x4001, instead of down to 0x3FFF.
    altered[i] = static_cast<char16_t>(altered[i] == 0x4000 ? 0x4001 : altered[i] - 1);
    std::u16string clear;
    EXPECT_EQ(UnprotectText(altered, &clear), static_cast<DWORD>(ERROR_INVALID_DATA)) << "character " << i;
  }
  std::u16string clear;
  EXPECT_EQ(UnprotectText(text.substr(0, text.size() - 1), &clear), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(SecurityTest, AnotherMachineKeyCannotUnprotect) {
  Bytes sealed = Protect(Utf16Le(u"Secr3tPass!x"), CRYPTPROTECT_LOCAL_MACHINE);
  std::u16string text = ProtectText(u"Secr3tPass!x", CRYPTPROTECT_LOCAL_MACHINE);
  auto other = root() / "other-machine";
  // The machine key lives under the root folder, so pointing the platform to another root acts
  // like moving the values to another machine.
  LumoSetRoot(other.c_str());
  Bytes clear;
  EXPECT_EQ(Unprotect(sealed, &clear), static_cast<DWORD>(ERROR_INVALID_DATA));
  std::u16string clearText;
  EXPECT_EQ(UnprotectText(text, &clearText), static_cast<DWORD>(ERROR_INVALID_DATA));
  // Going back to the first root must make the same values readable again. This shows that the
  // failures above came from the key, and that the failed attempts did not harm the first key
  // file.
  LumoSetRoot(root().c_str());
  EXPECT_EQ(Unprotect(sealed, &clear), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(UnprotectText(text, &clearText), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(clearText, u"Secr3tPass!x");
}

TEST_F(SecurityTest, UserScopeBelongsToOneUserAndMachineScopeToAll) {
  // The registry user stands for the signed-in user. It is switched between protecting and
  // unprotecting, while the root and so the machine key stay the same.
  LumoSetRegistryUser(u"alice");
  Bytes forAlice = Protect(Utf16Le(u"alice-secret"));
  Bytes forMachine = Protect(Utf16Le(u"shared"), CRYPTPROTECT_LOCAL_MACHINE);
  LumoSetRegistryUser(u"bob");
  Bytes clear;
  EXPECT_EQ(Unprotect(forAlice, &clear), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(Unprotect(forMachine, &clear), static_cast<DWORD>(ERROR_SUCCESS));
  LumoSetRegistryUser(u"ALICE");  // user names compare without case
  EXPECT_EQ(Unprotect(forAlice, &clear), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(clear, Utf16Le(u"alice-secret"));
}

TEST_F(SecurityTest, EntropyMustBeGivenAgain) {
  // The wrong entropy has the same length and differs only in its last byte, so a check of length
  // or of the first bytes alone would not pass. Leaving it out and giving it wrongly end in the
  // same error code.
  Bytes entropy{1, 2, 3};
  Bytes sealed = Protect(Utf16Le(u"x"), 0, &entropy);
  Bytes clear, wrong{1, 2, 4};
  EXPECT_EQ(Unprotect(sealed, &clear), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(Unprotect(sealed, &clear, &wrong), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(Unprotect(sealed, &clear, &entropy), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(SecurityTest, BadArgumentsAreRefused) {
  DATA_BLOB out{};
  // Claims four bytes but points nowhere; both directions have to refuse it instead of reading.
  DATA_BLOB bad{4, nullptr};
  SetLastError(0);
  EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(CryptProtectData(&bad, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_FALSE(CryptUnprotectData(&bad, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(LumoProtectText(nullptr, 0, nullptr, 0, nullptr));
  EXPECT_FALSE(LumoProtectText(u"x", 0x100, nullptr, 0, nullptr));
  int notOurs = 0;
  // LocalFree reports failure by giving back the handle it was passed, so the address itself is
  // the expected answer. A stack variable serves as a pointer that the local heap never issued.
  EXPECT_EQ(LocalFree(&notOurs), &notOurs) << "a block LocalAlloc did not make is not freed";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// ---- The password field ----

TEST_F(SecurityTest, ATwelveCharacterPasswordFitsThe66BytePasswordField) {
  const std::u16string passwords[] = {
      u"Secr3tPass!x",                                                              // ASCII
      u"\u041f\u0430\u0440\u043e\u043b\u044c123456",                                // Cyrillic
      u"\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57",  // CJK
      u""};
  for (const std::u16string& password : passwords) {
    for (DWORD flags : {0u, CRYPTPROTECT_LOCAL_MACHINE}) {
      BYTE field[kPasswordFieldBytes];
      // Fills the field with a non-zero pattern first, so bytes behind the copied text are not
      // zero by luck and the read back depends on the terminator that was stored.
      std::memset(field, 0xEE, sizeof field);
      WCHAR text[kPasswordFieldChars];
      DWORD written = 0;
      ASSERT_TRUE(LumoProtectText(password.c_str(), flags, text, kPasswordFieldChars, &written)) << GetLastError();
      // The empty password gives the same length as twelve CJK characters, so the stored text does
      // not reveal how long a short password is.
      EXPECT_EQ(written, LUMO_PROTECTED_TEXT_CHARS) << "every password up to 12 characters has one length";
      // Adds one to the count to copy the terminator too. With at most 32 characters this is (32 +
      // 1) * 2 = 66 bytes, the whole field.
      std::memcpy(field, text, (written + 1) * sizeof(WCHAR));
      EXPECT_LE((written + 1) * sizeof(WCHAR), kPasswordFieldBytes);

      // Read back from the field as the core reads a wide-text field.
      WCHAR stored[kPasswordFieldChars];
      std::memcpy(stored, field, sizeof stored);
      EXPECT_TRUE(LumoIsProtectedText(stored, kPasswordFieldChars));
      // Twelve characters and the NUL. The length given for the input is that of the whole field,
      // so the call has to find the end of the text itself.
      WCHAR clear[13];
      ASSERT_TRUE(LumoUnprotectText(stored, kPasswordFieldChars, clear, 13, &written)) << GetLastError();
      EXPECT_EQ(std::u16string(clear, written), password);
    }
  }
}

TEST_F(SecurityTest, ShortBuffersReportTheCharactersNeeded) {
  // One character too small on purpose: the text alone would fit, its terminator does not.
  WCHAR text[LUMO_PROTECTED_TEXT_CHARS];
  DWORD needed = 0;
  SetLastError(0);
  EXPECT_FALSE(LumoProtectText(u"Secr3tPass!x", 0, text, LUMO_PROTECTED_TEXT_CHARS, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // On a short buffer the count includes the terminator, unlike the count after success. A caller
  // can therefore allocate exactly this many characters and call again.
  EXPECT_EQ(needed, LUMO_PROTECTED_TEXT_CHARS + 1);
  std::u16string protectedText = ProtectText(u"Secr3tPass!x");
  // The same limit in the other direction: twelve characters of clear text need 13 places.
  WCHAR clear[12];
  EXPECT_FALSE(LumoUnprotectText(protectedText.c_str(), 64, clear, 12, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 13u);
}

TEST_F(SecurityTest, APasswordStoredInClearByAnEarlierVersionIsRecognised) {
  // Besides ordinary passwords the list holds lookalikes: clear text that begins with a marker,
  // and 30-character values made of high code units with and without one. The marker or the length
  // alone must not be enough to count as protected.
  const std::u16string legacy[] = {u"",
                                   u"secret",
                                   u"Secr3tPass!x",
                                   u"~LUsecret",
                                   u"~LMabcdefghijkl",
                                   std::u16string(30, u'\u4000'),
                                   u"~LU" + std::u16string(27, u'\u5000')};
  for (const auto& value : legacy) {
    // As the field or the REG_SZ value holds it: NUL-terminated, at most 33 characters.
    std::u16string field = value;
    // Pads with NULs to the full 33 characters. The longest value here has 30, so nothing is cut
    // off.
    field.resize(kPasswordFieldChars, u'\0');
    EXPECT_FALSE(LumoIsProtectedText(field.c_str(), kPasswordFieldChars));
    WCHAR clear[64];
    DWORD written = 0;
    SetLastError(0);
    EXPECT_FALSE(LumoUnprotectText(field.c_str(), kPasswordFieldChars, clear, 64, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
  // The counter-check: without it, a function that answered no to everything would pass this test.
  EXPECT_TRUE(LumoIsProtectedText(ProtectText(u"secret").c_str(), kPasswordFieldChars));
}

TEST_F(SecurityTest, TheProtectedTextSurvivesAPerUserRegistryValue) {
  // The per-user PASSWORD value: REG_SZ without its terminator, read back into 66 bytes.
  std::u16string text = ProtectText(u"Secr3tPass!x");
  // Used both as the key's path and as the name of the value inside it. A backslash separates keys
  // in the first use and is an ordinary character in the second.
  const char16_t* path = u"Printers\\P\\PASSWORD";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, path, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                           static_cast<DWORD>(text.size() * 2)),
            ERROR_SUCCESS);
  // The value is stored without a terminator, so the zeroed array is what ends the text after the
  // read. The size passed and returned is in bytes, here 66.
  WCHAR stored[kPasswordFieldChars] = {};
  DWORD size = sizeof stored;
  ASSERT_EQ(RegQueryValueExW(key, path, nullptr, nullptr, reinterpret_cast<BYTE*>(stored), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  WCHAR clear[13];
  DWORD written = 0;
  ASSERT_TRUE(LumoUnprotectText(stored, kPasswordFieldChars, clear, 13, &written)) << GetLastError();
  EXPECT_EQ(std::u16string(clear, written), u"Secr3tPass!x");
}

// ---- The machine key ----

TEST_F(SecurityTest, TheMachineKeyIsMadeOnFirstUseReadableByItsOwnerOnly) {
  auto keyFile = root() / "machine.key";
  EXPECT_FALSE(std::filesystem::exists(keyFile));
  // Any protection call will do; it is the first in this test and so the one that has to create
  // the key.
  Protect(Bytes{1});
  struct stat st {};
  ASSERT_EQ(stat(keyFile.c_str(), &st), 0);
  // The mask strips the file type from the mode and leaves the permissions: read and write for the
  // owner, nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  std::size_t leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root())) {
    // A match at position 0 means "starts with". The dot at the end of the prefix keeps
    // machine.key itself out of the count.
    if (entry.path().filename().string().rfind("machine.key.", 0) == 0) ++leftovers;
  }
  EXPECT_EQ(leftovers, 0u) << "no temporary key file is left behind";
}

TEST_F(SecurityTest, ADamagedKeyFileFailsAndIsNotReplaced) {
  auto keyFile = root() / "machine.key";
  // The temporary stream is closed at the end of the statement, so the five bytes are on disk
  // before the key is needed. A proper key file has 32.
  std::ofstream(keyFile, std::ios::binary) << "short";
  DATA_BLOB in{1, const_cast<BYTE*>(reinterpret_cast<const BYTE*>("x"))};
  DATA_BLOB out{};
  SetLastError(0);
  EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
  std::ifstream again(keyFile, std::ios::binary);
  std::stringstream content;
  content << again.rdbuf();
  // The damaged file must stay as it is: writing a new key over it would make every value sealed
  // with the old key unreadable for good, even if the file could be restored.
  EXPECT_EQ(content.str(), "short");
}

TEST_F(SecurityTest, ProcessesStartingTogetherAgreeOnOneMachineKey) {
  constexpr int kProcesses = 4;
  std::vector<FILE*> children;
  // All the children are started before any is waited for, so they can race to create the key file
  // in a root that has none yet.
  for (int p = 0; p < kProcesses; ++p) {
    std::string command =
        std::string(LUMO_REGISTRY_WRITER) + " '" + root().string() + "' protect Secr3tPass" + std::to_string(p);
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    children.push_back(child);
  }
  for (int p = 0; p < kProcesses; ++p) {
    char line[512] = {};
    bool read = std::fgets(line, sizeof line, children[static_cast<std::size_t>(p)]) != nullptr;
    // Closing the pipe waits for the child and gives its exit status. This comes before the check
    // of the line, so a child that printed nothing is still waited for.
    EXPECT_EQ(pclose(children[static_cast<std::size_t>(p)]), 0) << line;
    ASSERT_TRUE(read);
    std::u16string text;
    // The child prints the protected text as decimal UTF-16 units with spaces between them, which
    // avoids any conversion of the high characters on the way through the pipe.
    std::istringstream units(line);
    unsigned unit = 0;
    while (units >> unit) text += static_cast<char16_t>(unit);
    std::u16string clear;
    // This process reads the key from the same root. If two children had used different keys, at
    // least one of their texts would fail here.
    ASSERT_EQ(UnprotectText(text, &clear), static_cast<DWORD>(ERROR_SUCCESS)) << "process " << p;
    std::string expected = "Secr3tPass" + std::to_string(p);
    EXPECT_EQ(clear, std::u16string(expected.begin(), expected.end()));
  }
}

// ---- Administrator check ----

TEST_F(SecurityTest, TheAdministratorCheckIsSettableAndReset) {
  EXPECT_TRUE(IsUserAnAdmin());
  LumoSetUserIsAdmin(FALSE);
  EXPECT_FALSE(IsUserAnAdmin());
  // The override is platform state, so a reset has to bring back the default answer, which is that
  // the user is an administrator.
  LumoResetPlatform();
  EXPECT_TRUE(IsUserAnAdmin());
}

}  // namespace
