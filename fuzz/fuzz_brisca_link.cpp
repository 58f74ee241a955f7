// The device protocol client over arbitrary device answers. A device on
// 127.0.0.1 (in a network namespace of the process's own) answers the
// client's requests with the pieces of the input, cut at "\n=====\n":
//   0  the LoginBegin answer payload (result word, salt, nonce)
//   1  the LoginProof answer payload (result word, device information)
//   2  raw bytes the device pushes once alarms are switched on (frames of
//      alarms, status notices, stream data, talk audio, progress, errors)
//   3  the ConfigGet answer payload
//   4  the LogQuery answer payload
// Every other request gets a bare success. The client logs in, switches
// alarms on, reads a configuration block and a log page, and logs out after
// the device hung up; its records must stay inside their fields and sizes.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "DeviceProtocol.h"
#include "FakeDevice.h"
#include "FuzzSupport.h"
#include "brisca.h"

namespace {

constexpr int kPort = 34567;
// Answers on loopback come at once; one that does not (swallowed by a frame
// the pushed bytes left open) is not waited for long.
constexpr int kWaitMs = 30;
int g_listen = -1;

// The device side of one link: answers until the client logs out, goes, or
// the run ends.
void Serve(const std::vector<std::string>& pieces, const std::atomic<bool>& stop)
{
    auto piece = [&](size_t i) { return fuzzing::Piece(pieces, i); };
    fuzzing::ServeOneLink(g_listen, stop, [&](fuzzing::FakeDeviceLink& link, const devproto::Message& m) {
        switch (m.type) {
        case devproto::MessageType::LoginBegin: link.Answer(m, piece(0)); break;
        case devproto::MessageType::LoginProof: link.Answer(m, piece(1)); break;
        case devproto::MessageType::AlarmOn:
            link.Answer(m, fuzzing::FakeDeviceLink::Success());
            link.SendRaw(piece(2));
            break;
        case devproto::MessageType::ConfigGet: link.Answer(m, piece(3)); break;
        case devproto::MessageType::LogQuery: link.Answer(m, piece(4)); break;
        case devproto::MessageType::Logout:
            link.Answer(m, fuzzing::FakeDeviceLink::Success());
            return false;
        default: link.Answer(m, fuzzing::FakeDeviceLink::Success()); break;
        }
        return true;
    });
}

bool Terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

int OnAlarm(int32_t, const char* buf, int32_t len, void*)
{
    if (len != int32_t(sizeof(BRISCA_ALARM_MESSAGE)))
        fuzzing::Fail("an alarm record of the wrong size");
    BRISCA_ALARM_MESSAGE alarm;
    std::memcpy(&alarm, buf, sizeof alarm);
    if (!Terminated(alarm.Description, sizeof alarm.Description))
        fuzzing::Fail("an alarm description runs past its field");
    return 1;
}

void OnStatus(int32_t, int32_t, int32_t, void*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::EnterOwnNetwork();
    g_listen = fuzzing::ListenOnLoopback(kPort);
    Brisca_Init(nullptr, nullptr);
    Brisca_SetConnectTime(2000, 1);
    Brisca_SetMessageCallback(OnAlarm, nullptr);
    Brisca_SetStatusCallback(OnStatus, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> pieces = fuzzing::SplitInput(data, size, "\n=====\n");
    std::atomic<bool> stop{false};
    std::thread device(Serve, std::cref(pieces), std::cref(stop));

    BRISCA_DEVICEINFO info;
    std::memset(&info, 0x55, sizeof info);
    int32_t error = 0;
    const int32_t login = Brisca_Login("127.0.0.1", kPort, "admin", "secret", &info, &error, 0);
    if (login > 0) {
        if (!Terminated(info.SerialNumber, sizeof info.SerialNumber) || !Terminated(info.Mac, sizeof info.Mac) ||
            !Terminated(info.DeviceName, sizeof info.DeviceName) || !Terminated(info.Version, sizeof info.Version))
            fuzzing::Fail("a device information text runs past its field");
        Brisca_StartAlarmListen(login);

        std::vector<uint8_t> config(256, 0x55);
        int32_t returned = -1;
        const int32_t got = Brisca_GetDevConfig(login, 1, 0, config.data(), int32_t(config.size()), &returned, kWaitMs);
        if (returned < 0 || returned > int32_t(config.size()) || (got < 0 && returned != 0))
            fuzzing::Fail("a configuration block outside its buffer");

        std::vector<uint8_t> page(sizeof(int32_t) + 4 * sizeof(BRISCA_LOG_ENTRY), 0x55);
        BRISCA_LOG_QUERY query{};
        if (Brisca_GetDevConfigEx(login, &query, page.data(), int32_t(page.size()), kWaitMs) == 1) {
            int32_t count = -1;
            std::memcpy(&count, page.data(), sizeof count);
            if (count < 0 || count > 4)
                fuzzing::Fail("more log entries than the page holds");
            for (int32_t i = 0; i < count; ++i) {
                BRISCA_LOG_ENTRY e;
                std::memcpy(&e, page.data() + sizeof count + size_t(i) * sizeof e, sizeof e);
                if (!Terminated(e.Type, sizeof e.Type) || !Terminated(e.Data, sizeof e.Data))
                    fuzzing::Fail("a log text runs past its field");
            }
        }
        // The device hangs up first: a logout on a link whose answers a
        // pushed frame swallowed would wait its full second.
        stop = true;
        device.join();
        Brisca_Logout(login);
    } else if (error == 0) {
        fuzzing::Fail("a failed login without an error");
    }
    stop = true;
    if (device.joinable())
        device.join();
    return 0;
}
