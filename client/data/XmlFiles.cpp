#include "XmlFiles.h"

#include <cstdlib>
#include <limits>

#include <tinyxml.h>

#include "FixedText.h"

int LoadXmlDocument(const char* fileName, TiXmlDocument* document)
{
    if (!fileName)
        return XML_NULL_NAME;
    return document->LoadFile(fileName) ? XML_OK : XML_LOAD_FAILED;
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
