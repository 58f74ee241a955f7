#pragma once
// Hex text conversions, the reversible password encoding (Blowfish ECB under
// the installation's 8-byte key, zero padding, upper-case hex) and MD5 digests
// as hex text. Every call keeps its state on the stack: safe on any thread.

#include <array>
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "InstallSettings.h"  // PasswordKey

// The longest encoded text that decodes: 96 cipher bytes, a clear text of at
// most 95 characters.
constexpr size_t kMaxEncodedPasswordDigits = 192;

// Writes 2 * count upper-case digits, high nibble first, and no terminator.
bool BytesToHex(const uint8_t* bytes, char* out, size_t count);

// Converts a terminated text of upper-case hex digits into at most
// `outCapacity` bytes. False for an odd length, a character outside 0-9 and
// A-F, or more digits than the output holds; nothing is written past the
// failing pair.
bool HexToBytes(const char* hex, uint8_t* out, size_t outCapacity);

// Encodes `clear` (terminated) into `out`: 16 * (len / 8 + 1) digits and a
// terminator. False only when `outSize` cannot hold them (out untouched).
bool EncodePassword(const char* clear, char* out, size_t outSize, const PasswordKey& key);
bool EncodePassword(const char* clear, char* out, size_t outSize);  // installation key

// Decodes an encoded text into `out` (terminated). False when the text is not
// whole blocks of upper-case hex, is longer than kMaxEncodedPasswordDigits,
// or its clear text does not fit `outSize`; `out` is then untouched.
bool DecodePassword(const char* hex, char* out, size_t outSize, const PasswordKey& key);
bool DecodePassword(const char* hex, char* out, size_t outSize);  // installation key

// Qt forms of the same, for callers that hold texts in byte arrays.
QByteArray EncodePassword(const QByteArray& clear);
bool DecodePassword(const QByteArray& encoded, QByteArray* clear);

// MD5 of the terminated text as hex: mode 0 digest bytes 4-11 lower case,
// 1 the same upper case, 2 all 16 bytes lower case, 3 upper case. Any other
// mode writes nothing. `out` holds at least 33 bytes.
void MD5String(char* out, const char* text, int mode);
