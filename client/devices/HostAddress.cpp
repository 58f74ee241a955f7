/*
 * Tells whether a text is a dotted IPv4 address and looks up host names through the system
 * resolver, with no state kept between calls.
 */
#include "HostAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

bool IsDottedIPv4(const std::string& text)
{
    in_addr ignored{};
    return inet_pton(AF_INET, text.c_str(), &ignored) == 1;
}

bool ResolveIPv4(const std::string& name, std::string* dotted)
{
    if (name.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    // The resolver's list is freed only after inet_ntop has written the address into text.
    freeaddrinfo(found);
    if (ok)
        *dotted = text;
    return ok;
}
