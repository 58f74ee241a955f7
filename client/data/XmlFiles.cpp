#include "XmlFiles.h"

#include <cstdlib>
#include <limits>

#include <QFile>
#include <QString>
#include <QTextCodec>

#include <tinyxml.h>

#include "FixedText.h"

namespace {

constexpr int kUtf8Mib = 106;

}  // namespace

namespace {

// The file's bytes with their line ends as the XML library's own file reader
// leaves them; false when the file does not open.
bool ReadXmlText(const char* fileName, QByteArray* text)
{
    QFile file(QFile::decodeName(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *text = file.readAll();
    text->replace("\r\n", "\n");
    text->replace('\r', '\n');
    return true;
}

int ParseXmlText(QByteArray text, TiXmlDocument* document, TiXmlEncoding encoding)
{
    // The XML library steps over a UTF-8 character by the length its first
    // byte claims, also past the end of the text: zeros behind the text
    // stop it there.
    text.append(QByteArray(4, '\0'));
    document->Parse(text.constData(), nullptr, encoding);
    return document->Error() ? XML_LOAD_FAILED : XML_OK;
}

}  // namespace

int LoadXmlDocument(const char* fileName, TiXmlDocument* document)
{
    if (!fileName)
        return XML_NULL_NAME;
    QByteArray text;
    if (!ReadXmlText(fileName, &text))
        return document->LoadFile(fileName) ? XML_OK : XML_LOAD_FAILED;  // the reader gives the error its text
    return ParseXmlText(text, document, TIXML_DEFAULT_ENCODING);
}

int LoadXmlDocumentAsUtf8(const char* fileName, TiXmlDocument* document)
{
    if (!fileName)
        return XML_NULL_NAME;
    QByteArray text;
    if (!ReadXmlText(fileName, &text))
        return document->LoadFile(fileName) ? XML_OK : XML_LOAD_FAILED;  // the reader gives the error its text
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(kUtf8Mib)->toUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        text = QString::fromUtf8(text).toUtf8();
    return ParseXmlText(text, document, TIXML_ENCODING_UTF8);
}

int LoadXmlRoot(const char* fileName, const char* rootName, TiXmlDocument* document,
                const TiXmlElement** root)
{
    const int loaded = LoadXmlDocument(fileName, document);
    if (loaded != XML_OK)
        return loaded;
    *root = document->FirstChildElement(rootName);
    return *root ? XML_OK : XML_NO_ROOT;
}

int32_t ParseDecimal(const char* text)
{
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

uint32_t ParseUnsignedDecimal(const char* text)
{
    const char* digits = text;
    while (*digits == ' ' || *digits == '\t')
        ++digits;
    if (*digits == '-')
        return uint32_t(ParseDecimal(digits));
    const unsigned long long value = std::strtoull(digits, nullptr, 10);
    if (value > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(value);
}

bool ReadIntAttribute(const TiXmlElement& element, const char* name, int32_t* out)
{
    const char* text = element.Attribute(name);
    if (!text)
        return false;
    *out = ParseDecimal(text);
    return true;
}

bool ReadInt16Attribute(const TiXmlElement& element, const char* name, int16_t* out)
{
    int32_t value = 0;
    if (!ReadIntAttribute(element, name, &value))
        return false;
    *out = int16_t(value);
    return true;
}

bool ReadTextAttribute(const TiXmlElement& element, const char* name, int maxBytes,
                       QByteArray* out)
{
    const char* text = element.Attribute(name);
    if (!text)
        return false;
    *out = CutText(QByteArray(text), maxBytes);
    return true;
}
