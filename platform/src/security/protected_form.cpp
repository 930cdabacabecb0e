// Sealing and opening the protected form, and its 15-bit text packing.
#include "security/protected_form.h"

#include <sodium.h>

#include "security/machine_key.h"

namespace lumo::platform::detail::security {
namespace {

// Turns clear bytes into an authenticated, encrypted form and back, and converts bytes to and from
// 15-bit characters. The sealed layout is the three marker bytes, the nonce, then the ciphertext
// with its tag. Seal and Open derive the key for the marker's scope on each call and wipe it
// afterwards. PackText and UnpackText know nothing of that layout; they agree on length through
// PackedChars.
constexpr char16_t kAlphabetBase = 0x4000;
// Fifteen bits above 0x4000 end at 0xBFFF, so a packed character is never NUL and never a
// surrogate, which begin at 0xD800.
constexpr unsigned kBitsPerChar = 15;

static_assert(crypto_aead_chacha20poly1305_ietf_NPUBBYTES == kNonceBytes);
static_assert(crypto_aead_chacha20poly1305_ietf_ABYTES == kTagBytes);
static_assert(crypto_aead_chacha20poly1305_ietf_KEYBYTES == sizeof(Key));

std::vector<BYTE> AssociatedData(unsigned char scope, std::span<const BYTE> entropy) {
  // The marker has a fixed length, so scope and entropy cannot run into each other. Open must
  // rebuild these exact bytes or the tag check fails.
  std::vector<BYTE> ad{'~', 'L', scope};
  ad.insert(ad.end(), entropy.begin(), entropy.end());
  return ad;
}

bool IsScope(unsigned char c) { return c == kScopeUser || c == kScopeMachine; }

}  // namespace

LONG Seal(std::span<const BYTE> data, std::span<const BYTE> entropy, unsigned char scope, std::vector<BYTE>* out) {
  if (data.size() > kMaxDataBytes || !IsScope(scope)) return ERROR_INVALID_PARAMETER;
  Key key;
  // This has to come before the random nonce and the encryption: LoadMachineKey, which it calls,
  // is where sodium_init runs.
  LONG status = DeriveKey(scope, &key);
  if (status != ERROR_SUCCESS) return status;
  std::vector<BYTE> ad = AssociatedData(scope, entropy);
  out->assign(kOverheadBytes + data.size(), 0);
  BYTE* p = out->data();
  p[0] = '~';
  p[1] = 'L';
  p[2] = scope;
  randombytes_buf(p + kMarkerBytes, kNonceBytes);
  unsigned long long written = 0;
  crypto_aead_chacha20poly1305_ietf_encrypt(p + kMarkerBytes + kNonceBytes, &written, data.data(), data.size(),
                                            ad.data(), ad.size(), nullptr, p + kMarkerBytes, key.data());
  sodium_memzero(key.data(), key.size());
  return written == data.size() + kTagBytes ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

LONG Open(std::span<const BYTE> sealed, std::span<const BYTE> entropy, std::vector<BYTE>* out) {
  // The lower bound also keeps the subtractions below from wrapping; a form of exactly
  // kOverheadBytes holds empty data.
  if (sealed.size() < kOverheadBytes || sealed.size() > kMaxDataBytes + kOverheadBytes || sealed[0] != '~' ||
      sealed[1] != 'L' || !IsScope(sealed[2])) {
    return ERROR_INVALID_DATA;
  }
  unsigned char scope = sealed[2];
  Key key;
  LONG status = DeriveKey(scope, &key);
  if (status != ERROR_SUCCESS) return status;
  std::vector<BYTE> ad = AssociatedData(scope, entropy);
  const BYTE* cipher = sealed.data() + kMarkerBytes + kNonceBytes;
  std::size_t cipherBytes = sealed.size() - kMarkerBytes - kNonceBytes;
  out->assign(cipherBytes - kTagBytes, 0);
  unsigned long long written = 0;
  int rc = crypto_aead_chacha20poly1305_ietf_decrypt(out->data(), &written, nullptr, cipher, cipherBytes, ad.data(),
                                                     ad.size(), sealed.data() + kMarkerBytes, key.data());
  sodium_memzero(key.data(), key.size());
  // Changed bytes, other entropy, another user or another machine key all end here and cannot be
  // told apart.
  if (rc != 0) {
    out->clear();
    return ERROR_INVALID_DATA;
  }
  return ERROR_SUCCESS;
}

// Rounds up to whole characters: 52 bytes are 416 bits, and (416 + 14) / 15 gives 28.
std::size_t PackedChars(std::size_t byteCount) { return (byteCount * 8 + kBitsPerChar - 1) / kBitsPerChar; }

std::u16string PackText(std::span<const BYTE> bytes) {
  std::u16string text;
  text.reserve(PackedChars(bytes.size()));
  std::uint32_t acc = 0;
  unsigned bits = 0;
  for (BYTE b : bytes) {
    acc = (acc << 8) | b;
    bits += 8;
    // At most 14 bits are carried over, so one byte completes at most one character. FF 01 gives
    // 0xBF80 with one bit left, which the final step shifts to the top as 0x8000.
    if (bits >= kBitsPerChar) {
      bits -= kBitsPerChar;
      text += static_cast<char16_t>(kAlphabetBase + ((acc >> bits) & 0x7FFF));
      acc &= (1u << bits) - 1;
    }
  }
  if (bits > 0) text += static_cast<char16_t>(kAlphabetBase + ((acc << (kBitsPerChar - bits)) & 0x7FFF));
  return text;
}

bool UnpackText(std::u16string_view text, std::size_t byteCount, std::vector<BYTE>* out) {
  if (text.size() != PackedChars(byteCount)) return false;
  out->clear();
  out->reserve(byteCount);
  std::uint32_t acc = 0;
  unsigned bits = 0;
  for (char16_t c : text) {
    if (c < kAlphabetBase || c > kAlphabetBase + 0x7FFF) return false;
    acc = (acc << kBitsPerChar) | static_cast<std::uint32_t>(c - kAlphabetBase);
    bits += kBitsPerChar;
    // The byte limit matters because up to 14 padding bits can remain, enough to look like another
    // byte.
    while (bits >= 8 && out->size() < byteCount) {
      bits -= 8;
      out->push_back(static_cast<BYTE>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  // Only one spelling of each value is accepted: the padding bits must be zero.
  return out->size() == byteCount && acc == 0;
}

}  // namespace lumo::platform::detail::security
