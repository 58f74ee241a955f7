#pragma once
// Device addresses of the connections: dotted IPv4 texts and host names.

#include <string>

bool IsDottedIPv4(const std::string& text);
// The first IPv4 address of a host name, as dotted text; false when it does
// not resolve.
bool ResolveIPv4(const std::string& name, std::string* dotted);
