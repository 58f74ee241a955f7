/*
 * Converts passwords to encrypted hex text and back, and makes MD5 texts. EncodePassword pads the
 * text, encrypts it with CBlowfish and writes it through BytesToHex; DecodePassword runs the same
 * steps backwards. The overloads without a key fetch the installation key, and the QByteArray
 * forms wrap those with buffers of their own.
 */
#include "PasswordCodec.h"

#include <cstring>
#include <vector>

#include <QCryptographicHash>

#include "Blowfish.h"
#include "InstallSettings.h"

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Lower-case digits end here as well, so HexToBytes refuses them.
    return -1;
}

// Work buffer of the decoder: 96 cipher bytes at most.
constexpr size_t kDecodeCapacity = kMaxEncodedPasswordDigits / 2;

}  // namespace

bool BytesToHex(const uint8_t* bytes, char* out, size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return true;
}

bool HexToBytes(const char* hex, uint8_t* out, size_t outCapacity)
{
    const size_t digits = std::strlen(hex);
    if (digits % 2 != 0 || digits / 2 > outCapacity)
        return false;
    for (size_t i = 0; i < digits; i += 2) {
        const int hi = HexValue(hex[i]);
        const int lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i / 2] = uint8_t((hi << 4) | lo);
    }
    return true;
}

bool EncodePassword(const char* clear, char* out, size_t outSize, const PasswordKey& key)
{
    const size_t length = std::strlen(clear);
    // A full last block gets another one: 7 characters pad to 8 bytes, 8 characters to 16. The
    // decoder relies on the zero byte to find the end.
    const size_t padded = length / 8 * 8 + 8;  // always at least one zero byte
    if (outSize < 2 * padded + 1)
        return false;

    std::vector<uint8_t> buffer(padded, 0);
    std::memcpy(buffer.data(), clear, length);
    CBlowfish cipher(key.data(), key.size());
    cipher.Encrypt(buffer.data(), buffer.data(), padded, CBlowfish::ECB);
    BytesToHex(buffer.data(), out, padded);
    out[2 * padded] = '\0';
    return true;
}

bool EncodePassword(const char* clear, char* out, size_t outSize)
{
    return EncodePassword(clear, out, outSize, InstallSettings::passwordKey());
}

bool DecodePassword(const char* hex, char* out, size_t outSize, const PasswordKey& key)
{
    uint8_t work[kDecodeCapacity + 1] = {};
    // The capacity check in here bounds the text, so the strlen below cannot lead past `work`.
    if (!HexToBytes(hex, work, kDecodeCapacity))
        return false;
    const size_t cipherLength = std::strlen(hex) / 2;
    // The cipher skips a partial last block, which would leave undecrypted bytes in the result, so
    // such lengths are refused. An empty text passes and decodes to an empty string.
    if (cipherLength % 8 != 0)
        return false;

    CBlowfish cipher(key.data(), key.size());
    cipher.Decrypt(work, work, cipherLength, CBlowfish::ECB);
    // The length is bounded because bytes decrypted with another key may hold no zero at all.
    const size_t clearLength = strnlen(reinterpret_cast<const char*>(work), cipherLength);
    if (clearLength + 1 > outSize)
        return false;
    std::memcpy(out, work, clearLength);
    out[clearLength] = '\0';
    std::memset(work, 0, sizeof(work));
    return true;
}

bool DecodePassword(const char* hex, char* out, size_t outSize)
{
    return DecodePassword(hex, out, outSize, InstallSettings::passwordKey());
}

QByteArray EncodePassword(const QByteArray& clear)
{
    // Same size formula as the encoder: 5 characters need 16 digits and a terminator, 17 bytes.
    QByteArray out(int(clear.size() / 8 * 8 + 8) * 2 + 1, '\0');
    EncodePassword(clear.constData(), out.data(), size_t(out.size()));
    // Drops the terminator, and the unused rest if `clear` held an embedded zero, where the
    // encoder stops reading.
    out.truncate(int(qstrlen(out.constData())));
    return out;
}

bool DecodePassword(const QByteArray& encoded, QByteArray* clear)
{
    char out[kDecodeCapacity + 1] = {};
    if (!DecodePassword(encoded.constData(), out, sizeof(out)))
        return false;
    *clear = QByteArray(out);
    return true;
}

void MD5String(char* out, const char* text, int mode)
{
    if (mode < 0 || mode > 3)
        return;
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Md5);
    // Modes 0 and 1 take eight bytes from the middle of the digest, giving 16 digits; modes 2 and
    // 3 give 32.
    const QByteArray part = (mode <= 1) ? digest.mid(4, 8) : digest;
    QByteArray hex = part.toHex();
    if (mode == 1 || mode == 3)
        hex = hex.toUpper();
    std::memcpy(out, hex.constData(), size_t(hex.size()));
    out[hex.size()] = '\0';
}
