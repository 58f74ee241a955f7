#pragma once
// The Blowfish block cipher (16 rounds) over 8-byte blocks, with ECB, CBC and
// CFB-64 buffer modes. Blocks are big-endian in memory: byte 0 is the most
// significant byte of the left half.

#include <cstddef>
#include <cstdint>

class CBlowfish {
public:
    enum Mode { ECB = 0, CBC = 1, CFB = 2 };

    // Keys longer than 56 bytes are cut to 56. The chaining vector (iv0, iv1)
    // starts every CBC and CFB call.
    CBlowfish(const uint8_t* key, size_t keyLength, uint32_t iv0 = 0, uint32_t iv1 = 0);
    ~CBlowfish();

    CBlowfish(const CBlowfish&) = delete;
    CBlowfish& operator=(const CBlowfish&) = delete;

    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;

    // `length` is a positive multiple of 8; a trailing partial block is left alone.
    // Any mode other than CBC and CFB is ECB.
    void Encrypt(const uint8_t* in, uint8_t* out, size_t length, int mode = ECB) const;
    void Decrypt(const uint8_t* in, uint8_t* out, size_t length, int mode = ECB) const;
    void EncryptInPlace(uint8_t* buffer, size_t length, int mode = ECB) const;
    void DecryptInPlace(uint8_t* buffer, size_t length, int mode = ECB) const;

private:
    uint32_t F(uint32_t x) const;

    uint32_t m_iv[2];
    uint32_t m_ivCopy[2];
    uint32_t m_p[18];
    uint32_t m_s[4][256];
};
