// The protected form of data protection and its text form.
//
// Binary form: '~' 'L' scope (3 bytes), nonce (12), ciphertext (as long as the data),
// Poly1305 tag (16). ChaCha20-Poly1305 (IETF) under the scope's derived key; the marker and
// the caller's optional entropy are authenticated with the data. Random 96-bit nonces are
// safe for the few values a machine protects.
// Text form: the three marker bytes as characters, then everything after the marker packed
// 15 bits per character into U+4000..U+BFFF (no NUL, no surrogate: it survives any
// UTF-16 or UTF-8 handling of text values).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "win32/base.h"

namespace lumo::platform::detail::security {

inline constexpr std::size_t kMarkerBytes = 3;
inline constexpr std::size_t kNonceBytes = 12;
inline constexpr std::size_t kTagBytes = 16;
inline constexpr std::size_t kOverheadBytes = kMarkerBytes + kNonceBytes + kTagBytes;
inline constexpr std::size_t kMaxDataBytes = 64u * 1024u * 1024u;

// Protects data under a scope (kScopeUser, kScopeMachine).
LONG Seal(std::span<const BYTE> data, std::span<const BYTE> entropy, unsigned char scope, std::vector<BYTE>* out);
// Recovers data; ERROR_INVALID_DATA for anything that is not an intact protected form made
// with this machine key, scope and entropy.
LONG Open(std::span<const BYTE> sealed, std::span<const BYTE> entropy, std::vector<BYTE>* out);

// Packs bytes 15 bits per character (the last character padded with zero bits).
std::u16string PackText(std::span<const BYTE> bytes);
// Unpacks exactly byteCount bytes; false for a character outside the alphabet, a wrong
// character count or non-zero padding bits.
bool UnpackText(std::u16string_view text, std::size_t byteCount, std::vector<BYTE>* out);
// Characters PackText makes of byteCount bytes.
std::size_t PackedChars(std::size_t byteCount);

}  // namespace lumo::platform::detail::security
