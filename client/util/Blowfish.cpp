/*
 * Encrypts and decrypts buffers in eight-byte blocks with Blowfish. The constructor turns the key
 * into the P-array and S-boxes, which the cipher methods then only read. Encrypt and Decrypt load
 * a block as two big-endian words, pass it through the block functions with the chaining of the
 * mode, and store the result. The chaining state is local, so a message split over two calls
 * starts again from the constructor's vector.
 */
#include "Blowfish.h"

#include <cstring>
#include <utility>

#include "BlowfishTables.h"

namespace {

uint32_t ReadBig(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void WriteBig(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

constexpr size_t kMaxKeyBytes = 56;

}  // namespace

CBlowfish::CBlowfish(const uint8_t* key, size_t keyLength, uint32_t iv0, uint32_t iv1)
{
    m_iv[0] = m_ivCopy[0] = iv0;
    m_iv[1] = m_ivCopy[1] = iv1;
    if (keyLength > kMaxKeyBytes)
        keyLength = kMaxKeyBytes;

    // The tables need their start values before the key is mixed in, because the EncryptBlock
    // calls further down already run on them.
    std::memcpy(m_p, blowfish_tables::kInitP, sizeof(m_p));
    std::memcpy(m_s, blowfish_tables::kInitS, sizeof(m_s));

    // An empty key skips the mixing, which would otherwise take a remainder by zero.
    if (keyLength > 0) {
        size_t k = 0;
        for (uint32_t& p : m_p) {
            uint32_t word = 0;
            for (int b = 0; b < 4; ++b) {
                word = (word << 8) | key[k];
                // The key is reused in a circle until all 18 words are covered: with 8 bytes, word
                // 0 takes bytes 0-3, word 1 bytes 4-7 and word 2 bytes 0-3 again.
                k = (k + 1) % keyLength;
            }
            p ^= word;
        }
    }

    // Each result replaces two table words and is the input of the next encryption, so the P-array
    // must be complete before the boxes and the order is fixed.
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(l, r);
        m_p[i] = l;
        m_p[i + 1] = r;
    }
    for (auto& box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

CBlowfish::~CBlowfish()
{
    // Key material does not outlive the object.
    volatile uint32_t* p = m_p;
    for (size_t i = 0; i < 18; ++i)
        p[i] = 0;
}

uint32_t CBlowfish::F(uint32_t x) const
{
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 255]) ^ m_s[2][(x >> 8) & 255]) + m_s[3][x & 255];
}

void CBlowfish::EncryptBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= m_p[i];
        r ^= F(l);
        std::swap(l, r);
    }
    // Undoes the swap of the sixteenth round, so that the last two P words meet the right halves.
    std::swap(l, r);
    r ^= m_p[16];
    l ^= m_p[17];
    left = l;
    right = r;
}

void CBlowfish::DecryptBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    // The same rounds with the P words taken backwards; F needs no inverse, since XOR with the
    // same value cancels it.
    for (int i = 17; i > 1; --i) {
        l ^= m_p[i];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[1];
    l ^= m_p[0];
    left = l;
    right = r;
}

void CBlowfish::Encrypt(const uint8_t* in, uint8_t* out, size_t length, int mode) const
{
    uint32_t prevL = m_iv[0], prevR = m_iv[1];
    for (size_t off = 0; off + 8 <= length; off += 8) {
        uint32_t l = ReadBig(in + off), r = ReadBig(in + off + 4);
        if (mode == CBC) {
            l ^= prevL;
            r ^= prevR;
            EncryptBlock(l, r);
            prevL = l;
            prevR = r;
        } else if (mode == CFB) {
            uint32_t kl = prevL, kr = prevR;
            EncryptBlock(kl, kr);
            l ^= kl;
            r ^= kr;
            prevL = l;
            prevR = r;
        } else {
            EncryptBlock(l, r);
        }
        WriteBig(out + off, l);
        WriteBig(out + off + 4, r);
    }
}

void CBlowfish::Decrypt(const uint8_t* in, uint8_t* out, size_t length, int mode) const
{
    uint32_t prevL = m_iv[0], prevR = m_iv[1];
    for (size_t off = 0; off + 8 <= length; off += 8) {
        // The cipher words are kept before the output is written, so `in` and `out` may be the
        // same buffer and the next block still chains on cipher text.
        const uint32_t cl = ReadBig(in + off), cr = ReadBig(in + off + 4);
        uint32_t l = cl, r = cr;
        if (mode == CBC) {
            DecryptBlock(l, r);
            l ^= prevL;
            r ^= prevR;
        } else if (mode == CFB) {
            uint32_t kl = prevL, kr = prevR;
            // CFB encrypts in both directions: the previous cipher block must give the same key
            // stream here as in Encrypt.
            EncryptBlock(kl, kr);
            l ^= kl;
            r ^= kr;
        } else {
            DecryptBlock(l, r);
        }
        prevL = cl;
        prevR = cr;
        WriteBig(out + off, l);
        WriteBig(out + off + 4, r);
    }
}

void CBlowfish::EncryptInPlace(uint8_t* buffer, size_t length, int mode) const
{
    Encrypt(buffer, buffer, length, mode);
}

void CBlowfish::DecryptInPlace(uint8_t* buffer, size_t length, int mode) const
{
    Decrypt(buffer, buffer, length, mode);
}
