#pragma once
// Reading numbers and texts from the attributes of the system's XML files.
// Numbers are the decimal conversion of their leading digits: a malformed
// number reads as 0, a number beyond 32 bits is clamped.

#include <cstdint>

#include <QByteArray>

class TiXmlElement;

int32_t ParseDecimal(const char* text);
uint32_t ParseUnsignedDecimal(const char* text);

// False when the attribute is missing; *out is then unchanged.
bool ReadIntAttribute(const TiXmlElement& element, const char* name, int32_t* out);
bool ReadInt16Attribute(const TiXmlElement& element, const char* name, int16_t* out);
// The attribute's text cut to `maxBytes`; false when it is missing.
bool ReadTextAttribute(const TiXmlElement& element, const char* name, int maxBytes,
                       QByteArray* out);
