#pragma once
// Texts of the fixed char fields of the library's records.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstring>

// The field's text (local 8-bit) up to its first zero byte or its end.
template <size_t N>
QString FixedFieldText(const char (&field)[N])
{
    return QString::fromLocal8Bit(field, int(qstrnlen(field, N)));
}

// `text` in local 8-bit, cut at a character boundary to at most `maxBytes`.
inline QByteArray FittedLocal8Bit(const QString& text, int maxBytes)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        const int width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray piece = text.mid(i, width).toLocal8Bit();
        if (out.size() + piece.size() > maxBytes)
            break;
        out += piece;
        i += width - 1;
    }
    return out;
}

// Writes `text` (local 8-bit) into the field, cut to leave room for its
// terminating zero, and zeroes the rest.
template <size_t N>
void SetFixedFieldText(char (&field)[N], const QString& text)
{
    const QByteArray bytes = FittedLocal8Bit(text, int(N) - 1);
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}
