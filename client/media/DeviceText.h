#pragma once
// Texts that devices send, written into the fixed fields of interface
// records: cut at a character boundary so that a terminator always fits.

#include <QByteArray>

#include <cstddef>

#include "FixedText.h"

template <size_t N>
void SetTerminatedText(char (&field)[N], const QByteArray& text)
{
    static_assert(N > 1, "a terminated text needs room for its terminator");
    SetFieldText(field, N, CutText(text, int(N) - 1));
}
