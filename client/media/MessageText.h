#pragma once
// Texts that the API side's messages carry from a word on.

#include <QByteArray>

#include <cstring>

#include "ModuleMessage.h"

// Longest text a message carries from word 14 on, its terminator included.
constexpr int kMessageTextBytes = 256;

// Puts a zero-terminated 8-bit text into the words from `firstWord` on, cut
// to kMessageTextBytes - 1 bytes.
inline void PutMessageText(ClientMessage* m, int firstWord, const QByteArray& text)
{
    char* out = reinterpret_cast<char*>(&m->words[firstWord]);
    const int length = qMin(text.size(), kMessageTextBytes - 1);
    memcpy(out, text.constData(), size_t(length));
    out[length] = '\0';
}
