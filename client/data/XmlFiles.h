#pragma once
// Reading the system's XML files: result codes, loading a document, numbers
// and texts from attributes. Numbers are the decimal conversion of their
// leading digits: a malformed number reads as 0, a number beyond 32 bits is
// clamped.

#include <cstdint>

#include <QByteArray>

class TiXmlDocument;
class TiXmlElement;

// Results of the XML stores.
enum XmlResult : int {
    XML_OK = 0,
    XML_NOT_FOUND = -1,
    XML_NULL_NAME = -101,
    XML_LOAD_FAILED = -102,       // the file cannot be read or parsed
    XML_NO_ROOT = -201,
    XML_MISSING_FIELD = -202,     // backup and monitor-scheme files
    XML_MISSING_ATTRIBUTE = -401, // device list and alarm-link files
};

// Reads and parses the file: XML_OK, XML_NULL_NAME or XML_LOAD_FAILED.
int LoadXmlDocument(const char* fileName, TiXmlDocument* document);
// For a file the library also writes: reads it as UTF-8, whatever it
// declares, with every byte sequence that is not UTF-8 read as U+FFFD, so
// that what was read can be written back and read again unchanged (the XML
// reader runs past a closing quote after part of a character). The same
// results as LoadXmlDocument.
int LoadXmlDocumentAsUtf8(const char* fileName, TiXmlDocument* document);
// Reads and parses the file, then finds the root element of that name: XML_NO_ROOT without it.
int LoadXmlRoot(const char* fileName, const char* rootName, TiXmlDocument* document,
                const TiXmlElement** root);

int32_t ParseDecimal(const char* text);
uint32_t ParseUnsignedDecimal(const char* text);

// False when the attribute is missing; *out is then unchanged.
bool ReadIntAttribute(const TiXmlElement& element, const char* name, int32_t* out);
bool ReadInt16Attribute(const TiXmlElement& element, const char* name, int16_t* out);
// The attribute's text cut to `maxBytes`; false when it is missing.
bool ReadTextAttribute(const TiXmlElement& element, const char* name, int maxBytes,
                       QByteArray* out);
