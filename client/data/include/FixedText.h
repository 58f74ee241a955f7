#pragma once
// Texts in the fixed char arrays of the interface records and in the
// length-limited fields of the stores. A text that fills its array has no
// terminator; a text cut to fit is cut at a character boundary of the
// locale's code page.

#include <cstddef>

#include <QByteArray>

// The text held in a field of `width` bytes; reads at most `width` bytes.
QByteArray FieldText(const char* field, size_t width);
template <size_t N>
QByteArray FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}

// `text` cut to at most `maxBytes` bytes without splitting a character.
QByteArray CutText(const QByteArray& text, int maxBytes);

// Copies `text`, cut to the width, into the field and zeroes the rest.
void SetFieldText(char* field, size_t width, const QByteArray& text);
template <size_t N>
void SetFieldText(char (&field)[N], const QByteArray& text)
{
    SetFieldText(field, N, text);
}
