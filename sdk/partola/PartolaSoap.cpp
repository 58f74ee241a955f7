/*
 * Makes one SOAP request to a device and reduces whatever comes back to a single result code with
 * a reason. SoapCall builds the envelope and hands it to Post, repeats it with HTTP digest after a
 * 401, and passes the final exchange to ClassifyAnswer. ClassifyAnswer does no I/O, so it depends
 * only on the curl code, the status and the text it is given.
 */
#include "PartolaSoap.h"

#include <curl/curl.h>

#include "partola.h"

namespace partola {

namespace {

// libcurl may call this several times for one answer, with data that has no terminator. Returning
// less than it was given would make curl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

// The checks go from the transport to the content: curl error, SOAP fault, refusal, other HTTP
// status, then the body. The code stays 0 only when all of them pass.
SoapResult ClassifyAnswer(int curlCode, long httpStatus, const std::string& text)
{
    SoapResult r;
    switch (curlCode) {
    case CURLE_OK:
        break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
        r.code = PARTOLA_ERR_NOT_FOUND;
        r.error = curl_easy_strerror(CURLcode(curlCode));
        return r;
    // Status 0 with no text means no reply had begun. A 200 whose body stops halfway is a protocol
    // error instead.
    case CURLE_OPERATION_TIMEDOUT:
        // Nothing connected, or the device stopped answering.
        r.code = text.empty() && httpStatus == 0 ? PARTOLA_ERR_NOT_FOUND : PARTOLA_ERR_PROTOCOL;
        r.error = curl_easy_strerror(CURLcode(curlCode));
        return r;
    default:
        r.code = PARTOLA_ERR_PROTOCOL;
        r.error = curl_easy_strerror(CURLcode(curlCode));
        return r;
    }
    // A fault is read as such whatever the status it came with (400 and 500
    // as SOAP 1.2 binds them, 401 from a device that refuses in SOAP too).
    r.answer = onvif::Parse(text);
    if (onvif::ReadFault(r.answer, &r.fault)) {
        r.faulted = true;
        // Either the fault or the status can show a refusal: 400 with NotAuthorized is a password
        // error, while 500 with some other fault is a protocol error.
        const bool refused = r.fault.Names("NotAuthorized") || r.fault.Names("FailedAuthentication") ||
                             httpStatus == 401 || httpStatus == 403;
        r.code = refused ? PARTOLA_ERR_PASSWORD : PARTOLA_ERR_PROTOCOL;
        r.error = "HTTP " + std::to_string(httpStatus) + ", SOAP fault " + r.fault.Chain() + ": " + r.fault.reason;
        return r;
    }
    if (httpStatus == 401 || httpStatus == 403) {
        r.code = PARTOLA_ERR_PASSWORD;
        r.error = "HTTP " + std::to_string(httpStatus);
        return r;
    }
    // Redirects end here too, since Post leaves curl's following of them off.
    if (httpStatus < 200 || httpStatus >= 300) {
        r.code = PARTOLA_ERR_PROTOCOL;
        r.error = "HTTP " + std::to_string(httpStatus);
        return r;
    }
    // Judged last, so that an HTML page sent with a 404 is reported by its status and not as bad
    // XML.
    if (!r.answer.ok || !r.answer.operation) {
        r.code = PARTOLA_ERR_PROTOCOL;
        r.error = r.answer.ok ? "empty SOAP body" : r.answer.error;
    }
    return r;
}

namespace {

struct Exchange {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string answer;
};

// A null digest sends the request without HTTP authentication. Transport failures are returned in
// the code, with whatever part of the answer had arrived.
Exchange Post(const std::string& url, const std::string& request, const Credentials* digest, int connectMs)
{
    Exchange x;
    CURL* curl = curl_easy_init();
    if (!curl) {
        x.code = CURLE_FAILED_INIT;
        return x;
    }
    struct curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/soap+xml; charset=utf-8");
    // An empty Expect header stops curl from announcing larger bodies with "100-continue" and
    // waiting for the device to agree.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // curl keeps only the pointer, so the request must outlive curl_easy_perform.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &x.answer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(connectMs));
    // This limit includes the connect: connectMs 3000 gives 11000 ms in all.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(connectMs + kAnswerWaitMs));
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Devices are reached directly, even when the environment names a proxy.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    if (digest) {
        // Only digest: the password never goes out in the clear.
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_DIGEST));
        curl_easy_setopt(curl, CURLOPT_USERNAME, digest->user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, digest->password.c_str());
    }
    x.code = curl_easy_perform(curl);
    // The status has to be read before the handle is cleaned up; it stays 0 when no response came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &x.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return x;
}

}  // namespace

SoapResult SoapCall(const std::string& url, const std::string& body, const Credentials* credentials,
                    int connectMs)
{
    // The token carries the device's time: if the device runs 90 seconds ahead, clockOffset is 90
    // and is added to the PC time.
    const std::string header = credentials ? onvif::SecurityHeader(credentials->user, credentials->password,
                                                                   std::time(nullptr) + credentials->clockOffset)
                                           : std::string();
    const std::string request = onvif::Envelope(body, header);
    Exchange x = Post(url, request, nullptr, connectMs);
    // A device that also wants HTTP digest authentication says so with 401.
    // When that second exchange breaks down, the refusal stands.
    if (x.code == CURLE_OK && x.status == 401 && credentials) {
        Exchange digest = Post(url, request, credentials, connectMs);
        if (digest.code == CURLE_OK)
            x = digest;
    }
    return ClassifyAnswer(int(x.code), x.status, x.answer);
}

}  // namespace partola
