// Data protection: CryptProtectData / CryptUnprotectData over the protected form, and the
// protected text that keeps a password in a wide-text field or a REG_SZ value.
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "security/guarded.h"
#include "security/machine_key.h"
#include "security/protected_form.h"
#include "win32/kernel.h"
#include "win32/security.h"

using namespace lumo::platform::detail::security;

namespace {

// Encrypts and decrypts caller data in two shapes: binary blobs, and wide text that fits a text
// field. Both go through Seal and Open; the text pair also pads the clear text with NULs, writes
// the three marker bytes as three characters and packs the remaining bytes 15 bits to a character.
// The exported functions run inside GuardedBool, so an exception such as a failed vector
// allocation becomes FALSE with ERROR_NOT_ENOUGH_MEMORY. Blob results are LocalAlloc blocks that
// the caller releases with LocalFree.
constexpr std::size_t kPadChars = 12;  // clear texts are padded to a multiple of this
constexpr std::size_t kMaxTextChars = 32767;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// A caller's blob as bytes; false when it points nowhere but claims bytes.
bool BlobBytes(const DATA_BLOB* blob, std::span<const BYTE>* out) {
  // A null blob counts as empty, which lets the optional entropy be left out; the callers refuse a
  // null pDataIn themselves.
  if (blob == nullptr || blob->cbData == 0) {
    *out = {};
    return true;
  }
  if (blob->pbData == nullptr) return false;
  *out = std::span<const BYTE>(blob->pbData, blob->cbData);
  return true;
}

// Wipes a buffer that held clear data before it goes away.
struct Wiped {
  // Give this its final size before clear data goes in: growing it later would leave an unwiped
  // copy in the old allocation.
  std::vector<BYTE> bytes;
  ~Wiped() {
    if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
  }
};

bool HandOut(const std::vector<BYTE>& bytes, DATA_BLOB* out) {
  // LocalAlloc returns a real block even for zero bytes, so an empty result has cbData 0 but a
  // non-null pbData that still has to be freed.
  auto* p = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes.size()));
  if (p == nullptr) return false;
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  out->cbData = static_cast<DWORD>(bytes.size());
  out->pbData = p;
  return true;
}

std::size_t TextLength(LPCWSTR text, DWORD cch) {
  // The limit is tested before the character is read, so a full field without a terminator is not
  // read past its end.
  std::size_t n = 0;
  while (n < cch && text[n] != 0) ++n;
  return n;
}

// The byte count of the packed part of a protected text of this length, or 0 when no
// protected text has this length.
std::size_t PackedBytesForLength(std::size_t chars) {
  if (chars < kMarkerBytes) return 0;
  // Each block adds 24 bytes, or 12.8 characters, so the packed length rises every round and the
  // loop ends. One block is 12 + 16 + 24 = 52 bytes, packed into 28 characters, 31 with the
  // marker; two blocks give 44. A length of 32 matches neither and yields 0. Changing kPadChars
  // would make texts that are already stored fail here.
  for (std::size_t blocks = 1;; ++blocks) {
    std::size_t bytes = kNonceBytes + kTagBytes + blocks * kPadChars * sizeof(WCHAR);
    std::size_t packed = PackedChars(bytes);
    if (packed == chars - kMarkerBytes) return bytes;
    if (packed > chars - kMarkerBytes) return 0;
  }
}

bool HasTextShape(std::u16string_view text) {
  if (text.size() < kMarkerBytes || text[0] != u'~' || text[1] != u'L' ||
      (text[2] != kScopeUser && text[2] != kScopeMachine)) {
    return false;
  }
  if (PackedBytesForLength(text.size()) == 0) return false;
  // The range is the one PackText emits, 0x4000 plus 15 bits. This is a test of shape alone: no
  // key is used, so a forged or damaged text can still pass.
  return std::all_of(text.begin() + kMarkerBytes, text.end(), [](char16_t c) { return c >= 0x4000 && c <= 0xBFFF; });
}

BOOL CopyText(std::u16string_view text, LPWSTR out, DWORD cchOut, LPDWORD pcchWritten) {
  auto needed = static_cast<DWORD>(text.size() + 1);
  // A null buffer with size 0 serves as a size query. The count reported on failure includes the
  // terminator, the one on success does not: 31 characters report 32, then 31.
  if (out == nullptr || cchOut < needed) {
    if (pcchWritten != nullptr) *pcchWritten = needed;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  text.copy(out, text.size());
  out[text.size()] = 0;
  if (pcchWritten != nullptr) *pcchWritten = static_cast<DWORD>(text.size());
  return TRUE;
}

}  // namespace

LUMO_API BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy,
                                      PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                      DATA_BLOB* pDataOut) {
  return GuardedBool([&]() -> BOOL {
    (void)szDataDescr;  // not kept: see the header
    (void)pvReserved;
    (void)pPromptStruct;  // there is never a prompt
    std::span<const BYTE> data, entropy;
    if (pDataIn == nullptr || pDataOut == nullptr || !BlobBytes(pDataIn, &data) ||
        !BlobBytes(pOptionalEntropy, &entropy)) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    // The input spans already hold their own pointer and length, so clearing the output here does
    // no harm when both arguments are the same DATA_BLOB.
    pDataOut->cbData = 0;
    pDataOut->pbData = nullptr;
    std::vector<BYTE> sealed;
    unsigned char scope = (dwFlags & CRYPTPROTECT_LOCAL_MACHINE) != 0 ? kScopeMachine : kScopeUser;
    LONG status = Seal(data, entropy, scope, &sealed);
    if (status != ERROR_SUCCESS) return Fail(static_cast<DWORD>(status));
    if (!HandOut(sealed, pDataOut)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    return TRUE;
  });
}

LUMO_API BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy,
                                        PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                        DATA_BLOB* pDataOut) {
  return GuardedBool([&]() -> BOOL {
    (void)pvReserved;
    (void)pPromptStruct;
    (void)dwFlags;  // the scope comes from the protected form itself
    std::span<const BYTE> sealed, entropy;
    if (pDataIn == nullptr || pDataOut == nullptr || !BlobBytes(pDataIn, &sealed) ||
        !BlobBytes(pOptionalEntropy, &entropy)) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    pDataOut->cbData = 0;
    pDataOut->pbData = nullptr;
    if (ppszDataDescr != nullptr) *ppszDataDescr = nullptr;
    Wiped clear;
    LONG status = Open(sealed, entropy, &clear.bytes);
    if (status != ERROR_SUCCESS) return Fail(static_cast<DWORD>(status));
    // No description was stored, so the caller gets an empty string: one WCHAR that LPTR zeroes,
    // to be freed like the data.
    if (ppszDataDescr != nullptr) {
      *ppszDataDescr = static_cast<LPWSTR>(LocalAlloc(LPTR, sizeof(WCHAR)));
      if (*ppszDataDescr == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (!HandOut(clear.bytes, pDataOut)) {
      // LocalFree returns null once it has freed the block, so this also clears the caller's
      // pointer and no freed address is handed back.
      if (ppszDataDescr != nullptr) *ppszDataDescr = static_cast<LPWSTR>(LocalFree(*ppszDataDescr));
      return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    return TRUE;
  });
}

LUMO_API BOOL WINAPI LumoProtectText(LPCWSTR clearText, DWORD dwFlags, LPWSTR protectedText, DWORD cchProtected,
                                     LPDWORD pcchWritten) {
  return GuardedBool([&]() -> BOOL {
    if (clearText == nullptr || (protectedText == nullptr && cchProtected != 0) ||
        (dwFlags & ~CRYPTPROTECT_LOCAL_MACHINE) != 0) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    // Looking one character past the maximum tells a text of exactly 32767 characters from a
    // longer one without scanning further.
    std::size_t chars = TextLength(clearText, kMaxTextChars + 1);
    if (chars > kMaxTextChars) return Fail(ERROR_INVALID_PARAMETER);
    // Rounds up to whole blocks with a minimum of one: 0 and 8 characters become 12, 13 become 24.
    // A text of exactly 12 gets no padding, hence no NUL after it.
    std::size_t padded = std::max(kPadChars, (chars + kPadChars - 1) / kPadChars * kPadChars);
    Wiped clear;
    clear.bytes.assign(padded * sizeof(WCHAR), 0);
    std::memcpy(clear.bytes.data(), clearText, chars * sizeof(WCHAR));  // UTF-16LE on this host
    std::vector<BYTE> sealed;
    unsigned char scope = (dwFlags & CRYPTPROTECT_LOCAL_MACHINE) != 0 ? kScopeMachine : kScopeUser;
    LONG status = Seal(clear.bytes, {}, scope, &sealed);
    if (status != ERROR_SUCCESS) return Fail(static_cast<DWORD>(status));
    std::u16string text{u'~', u'L', static_cast<char16_t>(scope)};
    // The marker is already in the text as plain characters, so only the bytes after it are
    // packed. A text of 8 characters seals to 55 bytes, of which 52 become 28 characters. Each
    // call seals anew, so a size query and the call after it give different texts of equal length.
    text += PackText(std::span<const BYTE>(sealed).subspan(kMarkerBytes));
    return CopyText(text, protectedText, cchProtected, pcchWritten);
  });
}

LUMO_API BOOL WINAPI LumoUnprotectText(LPCWSTR protectedText, DWORD cchProtected, LPWSTR clearText, DWORD cchClear,
                                       LPDWORD pcchWritten) {
  return GuardedBool([&]() -> BOOL {
    if (protectedText == nullptr || (clearText == nullptr && cchClear != 0)) return Fail(ERROR_INVALID_PARAMETER);
    std::u16string_view text(protectedText, TextLength(protectedText, cchProtected));
    if (!HasTextShape(text)) return Fail(ERROR_INVALID_DATA);
    // Open expects the marker as bytes, so it is rebuilt here. HasTextShape has limited text[2] to
    // the two scope values, so the narrowing loses nothing.
    std::vector<BYTE> sealed{'~', 'L', static_cast<BYTE>(text[2])};
    std::vector<BYTE> packed;
    if (!UnpackText(text.substr(kMarkerBytes), PackedBytesForLength(text.size()), &packed)) {
      return Fail(ERROR_INVALID_DATA);
    }
    sealed.insert(sealed.end(), packed.begin(), packed.end());
    Wiped clear;
    LONG status = Open(sealed, {}, &clear.bytes);
    if (status != ERROR_SUCCESS) return Fail(static_cast<DWORD>(status));
    std::u16string chars(clear.bytes.size() / sizeof(WCHAR), u'\0');
    std::memcpy(chars.data(), clear.bytes.data(), chars.size() * sizeof(WCHAR));
    // The first NUL starts the padding. A text that filled its last block has none, and then the
    // whole buffer is the text.
    std::size_t length = chars.find(u'\0');
    if (length == std::u16string::npos) length = chars.size();
    BOOL ok = CopyText(std::u16string_view(chars).substr(0, length), clearText, cchClear, pcchWritten);
    // This copy lies outside the Wiped buffer; CopyText's result is kept in ok so that the wipe
    // runs whether or not the text fitted.
    sodium_memzero(chars.data(), chars.size() * sizeof(WCHAR));
    return ok;
  });
}

LUMO_API BOOL WINAPI LumoIsProtectedText(LPCWSTR text, DWORD cch) {
  return GuardedBool([&]() -> BOOL {
    if (text == nullptr) return FALSE;
    // TRUE does not promise that LumoUnprotectText will succeed, since the tag is checked only
    // when the text is opened.
    return HasTextShape(std::u16string_view(text, TextLength(text, cch))) ? TRUE : FALSE;
  });
}
