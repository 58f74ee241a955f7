/*
 * Checks the Blowfish cipher, the password text built on it, the MD5 text modes and the
 * per-installation key. The cipher is pinned to known vectors first, and its chained modes are
 * recomputed from single blocks. The password tests pass a fixed key, so they do not depend on the
 * settings file. The last tests create a temporary home before the key is read, because the key is
 * kept in install.ini there and the password functions without a key argument use it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include <QFile>
#include <QSettings>

#include "Blowfish.h"
#include "InstallSettings.h"
#include "PasswordCodec.h"
#include "TestSupport.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t n)
{
    std::string out(2 * n, '\0');
    BytesToHex(bytes, &out[0], n);
    return out;
}

// Encrypts in place, with one buffer as input and output, so the vectors also cover overlapping
// use.
std::string EcbBlock(const char* keyHex, const char* plainHex)
{
    uint8_t key[8], block[8];
    EXPECT_TRUE(HexToBytes(keyHex, key, sizeof(key)));
    EXPECT_TRUE(HexToBytes(plainHex, block, sizeof(block)));
    CBlowfish cipher(key, sizeof(key));
    cipher.Encrypt(block, block, 8, CBlowfish::ECB);
    return Hex(block, 8);
}

const PasswordKey kKey = {0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A, 0xCE};

// Fails the calling test if encoding fails. The buffer is far larger than the 192 digits that the
// decoder accepts at most.
std::string Encode(const std::string& clear, const PasswordKey& key = kKey)
{
    char out[512] = {};
    EXPECT_TRUE(EncodePassword(clear.c_str(), out, sizeof(out), key));
    return out;
}

}  // namespace

// Round trips alone would also pass with a wrong key schedule or byte order; fixed results catch
// both.
TEST(Blowfish, PublishedEcbVectors)
{
    EXPECT_EQ("4EF997456198DD78", EcbBlock("0000000000000000", "0000000000000000"));
    EXPECT_EQ("51866FD5B85ECB8A", EcbBlock("FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF"));
    EXPECT_EQ("7D856F9A613063F2", EcbBlock("3000000000000000", "1000000000000001"));
}

TEST(Blowfish, DecryptInvertsEveryMode)
{
    const uint8_t key[] = "a key of some length";
    // The length leaves out the literal's closing null, so the key is 20 bytes. The last two
    // arguments are the chaining vector for CBC and CFB.
    CBlowfish cipher(key, sizeof(key) - 1, 0x01234567, 0x89ABCDEF);
    // Three blocks, so that chaining is carried past the first one.
    uint8_t plain[24];
    for (int i = 0; i < 24; ++i)
        plain[i] = uint8_t(i * 7);
    for (int mode : {CBlowfish::ECB, CBlowfish::CBC, CBlowfish::CFB}) {
        uint8_t cipherText[24], back[24];
        cipher.Encrypt(plain, cipherText, 24, mode);
        cipher.Decrypt(cipherText, back, 24, mode);
        EXPECT_EQ(0, std::memcmp(plain, back, 24)) << "mode " << mode;
        // Each call starts again from the chaining vector.
        uint8_t again[24];
        cipher.Encrypt(plain, again, 24, mode);
        EXPECT_EQ(0, std::memcmp(cipherText, again, 24)) << "mode " << mode;
    }
}

TEST(Blowfish, ChainedModesUseTheFeedbackTheyName)
{
    const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t iv0 = 0xDEADBEEF, iv1 = 0x00C0FFEE;
    CBlowfish cipher(key, 8, iv0, iv1);
    // Two equal plain blocks: ECB repeats itself, CBC and CFB do not.
    uint8_t plain[16] = {'h', 'a', 'l', 'v', 'e', 'x', '!', '!', 'h', 'a', 'l', 'v', 'e', 'x', '!', '!'};
    uint8_t ecb[16], cbc[16], cfb[16];
    cipher.Encrypt(plain, ecb, 16, CBlowfish::ECB);
    cipher.Encrypt(plain, cbc, 16, CBlowfish::CBC);
    cipher.Encrypt(plain, cfb, 16, CBlowfish::CFB);
    EXPECT_EQ(0, std::memcmp(ecb, ecb + 8, 8));

    // Reads four bytes with the highest first, the order in which the cipher loads a block: 'h',
    // 'a', 'l', 'v' becomes 0x68616C76.
    auto word = [](const uint8_t* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    };
    // CBC: C1 = E(P1 ^ IV), C2 = E(P2 ^ C1).
    uint32_t l = word(plain) ^ iv0, r = word(plain + 4) ^ iv1;
    cipher.EncryptBlock(l, r);
    EXPECT_EQ(l, word(cbc));
    EXPECT_EQ(r, word(cbc + 4));
    // EncryptBlock worked in place, so l and r now hold C1; XOR with the second plain block gives
    // the next input.
    l ^= word(plain + 8);
    r ^= word(plain + 12);
    cipher.EncryptBlock(l, r);
    EXPECT_EQ(l, word(cbc + 8));
    EXPECT_EQ(r, word(cbc + 12));
    // CFB: C1 = P1 ^ E(IV), C2 = P2 ^ E(C1).
    uint32_t kl = iv0, kr = iv1;
    cipher.EncryptBlock(kl, kr);
    EXPECT_EQ(word(plain) ^ kl, word(cfb));
    EXPECT_EQ(word(plain + 4) ^ kr, word(cfb + 4));
    // The feedback is the cipher text, not the previous key stream, so the words are reloaded from
    // the output.
    kl = word(cfb);
    kr = word(cfb + 4);
    cipher.EncryptBlock(kl, kr);
    EXPECT_EQ(word(plain + 8) ^ kl, word(cfb + 8));
    EXPECT_EQ(word(plain + 12) ^ kr, word(cfb + 12));
}

TEST(Blowfish, KeyIsCutTo56Bytes)
{
    uint8_t longKey[72];
    for (int i = 0; i < 72; ++i)
        longKey[i] = uint8_t(i + 1);
    uint8_t other[72];
    std::memcpy(other, longKey, 72);
    other[60] ^= 0xFF;  // beyond byte 56: must not matter
    uint8_t a[8] = {}, b[8] = {}, c[8] = {};
    CBlowfish(longKey, 72).Encrypt(a, a, 8);
    CBlowfish(other, 72).Encrypt(b, b, 8);
    // The first 56 bytes alone must give the same result as the full 72, which shows that the cut
    // is exactly there.
    CBlowfish(longKey, 56).Encrypt(c, c, 8);
    EXPECT_EQ(0, std::memcmp(a, b, 8));
    EXPECT_EQ(0, std::memcmp(a, c, 8));
}

// At least one byte is always added before encryption, so the text has length / 8 + 1 blocks of 16
// digits: 7 characters give 16 digits, while 8 already need a second block and give 32.
TEST(PasswordCodec, EncodedLengthGrowsByWholeBlocks)
{
    EXPECT_EQ(16u, Encode("").size());
    EXPECT_EQ(16u, Encode("1234567").size());
    EXPECT_EQ(32u, Encode("12345678").size());
    EXPECT_EQ(32u, Encode("123456789").size());
    const std::string text = Encode("secret");
    for (char c : text)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << text;
}

TEST(PasswordCodec, EveryLengthRoundTrips)
{
    // 95 characters plus the added byte fill 96 bytes, or 192 digits, the longest text accepted
    // for decoding. The characters run from code 33 to 122, so none ends the C string early.
    for (int length = 0; length <= 95; ++length) {
        std::string clear;
        for (int i = 0; i < length; ++i)
            clear += char('!' + (i * 13) % 90);
        const std::string encoded = Encode(clear);
        char back[128] = {};
        ASSERT_TRUE(DecodePassword(encoded.c_str(), back, sizeof(back), kKey)) << length;
        EXPECT_EQ(clear, std::string(back)) << length;
    }
}

// Cipher bytes may be zero, so the decoder must carry their length along; treating them as a C
// string would cut the password short.
TEST(PasswordCodec, CipherTextWithZeroByteDecodes)
{
    // Search a password whose cipher bytes contain a zero byte.
    for (int i = 0; i < 100000; ++i) {
        const std::string clear = "pw" + std::to_string(i);
        const std::string encoded = Encode(clear);
        bool hasZero = false;
        // Steps by whole bytes: in "A00B" the two zeros in the middle belong to different bytes
        // and do not count.
        for (size_t d = 0; d < encoded.size(); d += 2)
            hasZero |= encoded.compare(d, 2, "00") == 0;
        if (!hasZero)
            continue;
        char back[64] = {};
        ASSERT_TRUE(DecodePassword(encoded.c_str(), back, sizeof(back), kKey));
        EXPECT_EQ(clear, std::string(back));
        return;
    }
    FAIL() << "no cipher text with a zero byte found";
}

TEST(PasswordCodec, MalformedTextIsRefusedAndOutputUntouched)
{
    const std::string good = Encode("operator");
    std::string lower = good;
    for (char& c : lower)
        c = char(std::tolower(c));
    const std::string cases[] = {
        lower,                          // lower-case hex
        good.substr(0, good.size() - 1),  // odd number of digits
        good.substr(0, 24),             // not whole blocks
        good + "ZZ",                    // foreign characters
        std::string(200, 'A'),          // longer than 192 digits
    };
    // The buffer is full with its seven letters and null, so a write that changes the text shows
    // up even though the call returned false.
    for (const std::string& text : cases) {
        char out[8] = {'u', 'n', 't', 'o', 'u', 'c', 'h', 0};
        EXPECT_FALSE(DecodePassword(text.c_str(), out, sizeof(out), kKey)) << text;
        EXPECT_STREQ("untouch", out);
    }
    // 192 digits is the longest text that decodes.
    char out[128] = {};
    EXPECT_TRUE(DecodePassword(Encode(std::string(95, 'x')).c_str(), out, sizeof(out), kKey));
}

TEST(PasswordCodec, DecodeNeedsTheSameKey)
{
    const std::string encoded = Encode("camera-1");
    PasswordKey other = kKey;
    other[0] ^= 1;
    char back[64] = {};
    // The result is ignored on purpose: a wrong key may be refused or may yield other text. The
    // zeroed buffer is a valid string in both cases.
    DecodePassword(encoded.c_str(), back, sizeof(back), other);
    EXPECT_STRNE("camera-1", back);
    EXPECT_NE(Encode("camera-1", other), encoded);
}

// Modes 0 and 1 give the middle 16 digits of the 32-digit digest, modes 2 and 3 all of it; the odd
// modes use upper case. Other modes leave the buffer as it was.
TEST(PasswordCodec, Md5Modes)
{
    char out[40];
    MD5String(out, "abc", 0);
    EXPECT_STREQ("3cd24fb0d6963f7d", out);
    MD5String(out, "abc", 1);
    EXPECT_STREQ("3CD24FB0D6963F7D", out);
    MD5String(out, "abc", 2);
    EXPECT_STREQ("900150983cd24fb0d6963f7d28e17f72", out);
    MD5String(out, "abc", 3);
    EXPECT_STREQ("900150983CD24FB0D6963F7D28E17F72", out);
    std::strcpy(out, "kept");
    MD5String(out, "abc", 4);
    EXPECT_STREQ("kept", out);
    MD5String(out, "abc", -1);
    EXPECT_STREQ("kept", out);
}

TEST(InstallSettings, FirstUseCreatesPrivateFileWithRandomKey)
{
    TempHome home;
    const PasswordKey key = InstallSettings::passwordKey();
    const QString path = home.file("install.ini");
    ASSERT_TRUE(QFile::exists(path));
    struct stat st {};
    ASSERT_EQ(0, ::stat(QFile::encodeName(path).constData(), &st));
    // The mask drops the file type bits. Only the owner may read or write the file, since the key
    // in it decodes the stored passwords.
    EXPECT_EQ(0600u, st.st_mode & 0777);

    QSettings ini(path, QSettings::IniFormat);
    const QString keyText = ini.value("Security/PasswordKey").toString();
    EXPECT_EQ(16, keyText.size());
    char hex[17] = {};
    BytesToHex(key.data(), hex, 8);
    EXPECT_EQ(QString::fromLatin1(hex), keyText);
    EXPECT_EQ(key, InstallSettings::passwordKey());  // stable once drawn

    EXPECT_TRUE(InstallSettings::initialAdminPassword().isEmpty());
    EXPECT_EQ(QStringLiteral("admin"), InstallSettings::defaultCredentials(0).user);
    EXPECT_EQ(QStringLiteral("admin"), InstallSettings::defaultCredentials(1).user);
    EXPECT_EQ(QStringLiteral("abc"), InstallSettings::defaultCredentials(5).user);
    EXPECT_EQ(QStringLiteral("947"), InstallSettings::defaultCredentials(5).password);
    EXPECT_TRUE(InstallSettings::defaultCredentials(3).user.isEmpty());

    // Another installation draws another key.
    TempHome second;
    // The key must follow the current home; one held in memory for the whole process would be the
    // same here and fail.
    EXPECT_NE(key, InstallSettings::passwordKey());
}

TEST(InstallSettings, EncodingUsesTheInstallationKey)
{
    TempHome home;
    {
        // The inner scope matters: QSettings writes its changes at the latest when destroyed, so
        // the key is in the file before the first password is encoded.
        QSettings ini(home.file("install.ini"), QSettings::IniFormat);
        ini.setValue("Security/PasswordKey", "0123456789ABCDEF");
    }
    const PasswordKey key = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const QByteArray encoded = EncodePassword(QByteArray("device-pw"));
    // The same bytes passed as an explicit key must give the same text, which proves that the
    // short overload read the file.
    EXPECT_EQ(QByteArray::fromStdString(Encode("device-pw", key)), encoded);
    QByteArray clear;
    ASSERT_TRUE(DecodePassword(encoded, &clear));
    EXPECT_EQ(QByteArray("device-pw"), clear);
}
