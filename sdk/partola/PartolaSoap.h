#pragma once
// SOAP calls to one device over HTTP (libcurl): the envelope with the
// UsernameToken of the session's clock, HTTP digest authentication when the
// device asks for it, and the failure a bad answer means.

#include <ctime>
#include <string>

#include "OnvifWire.h"

namespace partola {

struct Credentials {
    std::string user;
    std::string password;
    std::time_t clockOffset = 0;  // device clock minus PC clock
};

struct SoapResult {
    int32_t code = 0;             // 0, or a PARTOLA_ERR_* code
    std::string error;            // why, for the log
    onvif::Message answer;
    bool faulted = false;         // the answer is a SOAP fault
    onvif::Fault fault;
};

// Posts `body` to `url`; with credentials the request carries the security
// header. `connectMs` bounds the connect, the whole call takes at most
// connectMs + kAnswerWaitMs.
SoapResult SoapCall(const std::string& url, const std::string& body, const Credentials* credentials,
                    int connectMs);
constexpr int kAnswerWaitMs = 8000;

// Classifies an HTTP exchange: curl result, status and answer text.
SoapResult ClassifyAnswer(int curlCode, long httpStatus, const std::string& text);

}  // namespace partola
