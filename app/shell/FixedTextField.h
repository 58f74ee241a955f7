#pragma once
// Texts of the fixed char fields of the library's records.

#include <QByteArray>
#include <QString>

#include <cstddef>

// The field's text (local 8-bit) up to its first zero byte or its end.
template <size_t N>
QString FixedFieldText(const char (&field)[N])
{
    return QString::fromLocal8Bit(field, int(qstrnlen(field, N)));
}
