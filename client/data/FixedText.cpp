/*
 * Converts between fixed-width char fields and byte arrays. FieldText stops at the first zero byte
 * or at width; SetFieldText zero-fills the rest, so a completely filled field has no terminator.
 */
#include "FixedText.h"

#include <cstring>

#include <QTextCodec>

namespace {

bool LocaleIsUtf8()
{
    const QTextCodec* codec = QTextCodec::codecForLocale();
    return codec && codec->mibEnum() == 106;
}

}  // namespace

QByteArray FieldText(const char* field, size_t width)
{
    return QByteArray(field, int(qstrnlen(field, uint(width))));
}

QByteArray CutText(const QByteArray& text, int maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    int cut = maxBytes;
    // Step back over UTF-8 continuation bytes so the last character stays whole.
    if (LocaleIsUtf8()) {
        // Bytes 61 C3 A9 with maxBytes 2: cut moves from A9 to C3, leaving 61.
        while (cut > 0 && (uchar(text.at(cut)) & 0xC0) == 0x80)
            --cut;
    }
    return text.left(cut);
}

void SetFieldText(char* field, size_t width, const QByteArray& text)
{
    const QByteArray cut = CutText(text, int(width));
    std::memset(field, 0, width);
    std::memcpy(field, cut.constData(), size_t(cut.size()));
}
