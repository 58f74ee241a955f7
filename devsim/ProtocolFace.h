#pragma once
// Family 0 (and, with bare stream blocks, family 5: P2PFace): the device protocol (docs/device-protocol.md) on the device's
// address: control links on TCP, the LAN search and network change on UDP.

#include <map>
#include <memory>
#include <set>
#include <ctime>
#include <string>
#include <vector>

#include "ClipEncoder.h"
#include "DeviceFace.h"
#include "DeviceProtocol.h"
#include "FramedConnection.h"

namespace devsim {

class ProtocolFace : public DeviceFace {
public:
    explicit ProtocolFace(SimDevice& device);
    ~ProtocolFace() override;

    bool Open(std::string* error) override;
    void Close() override;
    void DropLinks() override;
    void NotifyGoingDown() override;
    void PushAlarm(int channel, int type, int state) override;
    void Tick(devproto::Clock::time_point now) override;
    int links() const override { return int(m_sessions.size()); }
    int liveStreams() const override;
    int alarmListeners() const override;
    std::string Describe() const override;

protected:
    // The StreamData payloads that frame `index` of a live or recorded stream
    // becomes (`number` counts the stream's frames from 0; `when` is the
    // frame's time). Family 0: one block, behind its private frame header.
    virtual void StreamPayloads(uint32_t stream, const Clip& clip, size_t index, int64_t number, time_t when,
                                std::vector<std::vector<uint8_t>>* payloads);
    // The StreamData payload of one block of a live stream's sound (codec
    // byte as the site gives it). Family 0: behind its private audio header.
    virtual std::vector<uint8_t> SoundPayload(uint32_t stream, uint8_t codec);
    SimDevice& device() { return m_device; }

private:
    struct Session;
    struct Sub;

    void OnAccept();
    void OnDatagram();
    void OnMessage(const std::shared_ptr<Session>& session, devproto::Message& message);
    bool HandleLogin(Session& s, devproto::Message& m);
    bool HandleControl(Session& s, devproto::Message& m);
    bool HandleStream(Session& s, devproto::Message& m);
    bool HandleConfig(Session& s, devproto::Message& m);
    bool HandleUpgrade(Session& s, devproto::Message& m);
    void Answer(Session& s, const devproto::Message& request, int32_t result,
                const std::vector<uint8_t>& body = {});
    void SendFrame(Session& s, Sub& sub);
    void AnswerDatagram(const devproto::Message& request, int32_t result, const std::vector<uint8_t>& body,
                        uint32_t address, int port);

    SimDevice& m_device;
    int m_listen = -1;
    int m_udp = -1;
    std::map<Session*, std::shared_ptr<Session>> m_sessions;
    std::map<devproto::Nonce, devproto::Clock::time_point> m_netNonces;
    bool m_upgrading = false;
    // The firmware being written after the whole file came, step by step.
    struct Writing {
        std::weak_ptr<Session> link;
        uint32_t upgrade = 0;
        int percent = 0;
        int32_t refusal = 0;
        uint64_t timer = 0;
    } m_writing;
    void WriteFirmwareStep();
};

}  // namespace devsim
