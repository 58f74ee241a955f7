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

int LoadXmlDocument(const char* fileName, TiXmlDocument* document)
{
    if (!fileName)
        return XML_NULL_NAME;
    return document->LoadFile(fileName) ? XML_OK : XML_LOAD_FAILED;
}

int LoadXmlDocumentAsUtf8(const char* fileName, TiXmlDocument* document)
{
    if (!fileName)
        return XML_NULL_NAME;
    QFile file(QFile::decodeName(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return LoadXmlDocument(fileName, document);  // the reader gives the error its text
    QByteArray text = file.readAll();
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(kUtf8Mib)->toUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        text = QString::fromUtf8(text).toUtf8();
    // Line ends as the file reader of the XML library leaves them.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    document->Parse(text.constData(), nullptr, TIXML_ENCODING_UTF8);
    return document->Error() ? XML_LOAD_FAILED : XML_OK;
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
