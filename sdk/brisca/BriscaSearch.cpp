// LAN search and network change by broadcast. Both go, datagram by datagram,
// to the broadcast address (unless "install.ini" switches it off) and to the
// extra targets that "install.ini" lists.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <set>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "BriscaCore.h"
#include "InstallSettings.h"
#include "NetUtil.h"

namespace brisca {

using devproto::Message;
using devproto::PayloadReader;
using devproto::PayloadWriter;
using std::chrono::milliseconds;

namespace {

struct Target {
    uint32_t address;
    int port;
};

std::vector<Target> SearchTargets()
{
    std::vector<Target> targets;
    if (InstallSettings::value(QStringLiteral("LanSearch/Broadcast"), true).toBool())
        targets.push_back(Target{0xFFFFFFFFu, devproto::kSearchPort});
    const QVariant listed = InstallSettings::value(QStringLiteral("LanSearch/Targets"));
    const QString text = listed.toStringList().join(QLatin1Char(','));
    for (const QString& item : text.split(QRegularExpression(QStringLiteral("[,\\s]+")),
                                          Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        uint32_t address = 0;
        int port = devproto::kSearchPort;
        if (parts.size() == 2) {
            bool ok = false;
            port = parts[1].toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                continue;
        }
        if (parts.size() > 2 || !devproto::ParseIPv4(parts[0].toStdString(), &address)) {
            std::fprintf(stderr, "brisca: LanSearch/Targets entry \"%s\" is no IPv4 address\n",
                         item.toLocal8Bit().constData());
            continue;
        }
        targets.push_back(Target{address, port});
    }
    return targets;
}

// A UDP socket that may reach every target (broadcast only when listed).
int OpenSearchSocket(const std::vector<Target>& targets)
{
    bool broadcast = false;
    for (const Target& t : targets)
        broadcast = broadcast || t.address == 0xFFFFFFFFu;
    std::string error;
    const int fd = devproto::OpenUdp("0.0.0.0", 0, broadcast, &error);
    if (fd < 0)
        std::fprintf(stderr, "brisca: %s\n", error.c_str());
    return fd;
}

void SendToAll(int fd, const std::vector<Target>& targets, const std::vector<uint8_t>& datagram)
{
    for (const Target& t : targets)
        devproto::SendDatagram(fd, t.address, t.port, datagram.data(), datagram.size());
}

// Receives answers to request `seq` of `type` until the deadline or until
// `onAnswer` returns true.
void ReceiveAnswers(int fd, devproto::MessageType type, uint32_t seq,
                    devproto::Clock::time_point deadline,
                    const std::function<bool(const Message&)>& onAnswer)
{
    std::vector<uint8_t> buffer(devproto::kMaxDatagram);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - devproto::Clock::now()).count();
        if (left <= 0)
            return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n <= 0)
            continue;
        Message message;
        std::string error;
        if (!devproto::DecodeDatagram(buffer.data(), size_t(n), &message, &error))
            continue;  // not ours, or malformed: ignored
        if (message.type != type || !message.isAnswer() || message.seq != seq)
            continue;
        if (onAnswer(message))
            return;
    }
}

uint32_t NewSeq()
{
    uint32_t seq = 0;
    while (seq == 0)
        devproto::RandomFill(reinterpret_cast<uint8_t*>(&seq), sizeof seq);
    return seq;
}

}  // namespace

void SearchLan(int waitMs, const std::function<bool(const devproto::WireSearchAnswer&)>& onAnswer)
{
    const std::vector<Target> targets = SearchTargets();
    const int fd = targets.empty() ? -1 : OpenSearchSocket(targets);
    if (fd < 0)
        return;
    const uint32_t seq = NewSeq();
    SendToAll(fd, targets, devproto::EncodeFrame(devproto::MessageType::Search, 0, seq, {}));
    std::set<std::string> seen;
    ReceiveAnswers(fd, devproto::MessageType::Search, seq,
                   devproto::Clock::now() + milliseconds(waitMs), [&](const Message& m) {
                       PayloadReader r(m.payload);
                       const int32_t result = r.i32();
                       const devproto::WireSearchAnswer a = devproto::ReadSearchAnswer(r);
                       if (!r.done() || result < 0)
                           return false;
                       // One report per device, however many roads reached it.
                       if (!seen.insert(a.info.mac + "/" + devproto::FormatIPv4(a.address)).second)
                           return false;
                       return onAnswer(a);
                   });
    ::close(fd);
}

void FillSearchEntry(const devproto::WireSearchAnswer& a, BRISCA_SEARCH_ENTRY* e)
{
    std::memset(e, 0, sizeof *e);
    CopyText(e->DeviceName, sizeof e->DeviceName, a.info.name);
    std::memcpy(e->Address, &a.address, 4);
    std::memcpy(e->Mask, &a.mask, 4);
    std::memcpy(e->Gateway, &a.gateway, 4);
    e->DeviceKind = a.info.kind;
    e->TcpPort = a.tcpPort;
    e->Channels = a.info.analogChannels + a.info.digitalChannels;
    e->DeviceType = a.info.deviceType;
    e->AlarmInPorts = a.info.alarmIn;
    e->AlarmOutPorts = a.info.alarmOut;
    e->HttpPort = a.httpPort;
    e->Family = a.family;
    e->Dhcp = a.dhcp;
    CopyText(e->Mac, sizeof e->Mac, a.info.mac);
    CopyText(e->SerialNumber, sizeof e->SerialNumber, a.info.serial);
}

// Two rounds by the same road: a challenge for the MAC, answered only by that
// device with its salt and a fresh nonce, then the change signed with the
// password's verifier.
int32_t SetNetworkByBroadcast(const BRISCA_NETCONFIG& config, int waitMs)
{
    const std::vector<Target> targets = SearchTargets();
    const int fd = targets.empty() ? -1 : OpenSearchSocket(targets);
    if (fd < 0)
        return BRISCA_ERR_NOT_FOUND;
    const auto deadline = devproto::Clock::now() + milliseconds(waitMs);
    char mac[sizeof config.Mac + 1] = {};
    std::memcpy(mac, config.Mac, sizeof config.Mac);
    char user[sizeof config.UserName + 1] = {};
    std::memcpy(user, config.UserName, sizeof config.UserName);
    char password[sizeof config.Password + 1] = {};
    std::memcpy(password, config.Password, sizeof config.Password);
    char name[sizeof config.DeviceName + 1] = {};
    std::memcpy(name, config.DeviceName, sizeof config.DeviceName);

    PayloadWriter challenge;
    challenge.text(mac);
    const uint32_t seq = NewSeq();
    SendToAll(fd, targets, devproto::EncodeFrame(devproto::MessageType::NetChallenge, 0, seq,
                                                 challenge.take()));
    bool answered = false;
    devproto::Salt salt{};
    devproto::Nonce nonce{};
    int32_t result = BRISCA_ERR_TIMEOUT;
    ReceiveAnswers(fd, devproto::MessageType::NetChallenge, seq, deadline, [&](const Message& m) {
        PayloadReader r(m.payload);
        result = r.i32();
        r.fixed(salt.data(), salt.size());
        r.fixed(nonce.data(), nonce.size());
        answered = r.done();
        return answered;
    });
    if (!answered || result < 0) {
        ::close(fd);
        return answered ? result : BRISCA_ERR_TIMEOUT;
    }

    PayloadWriter fields;
    fields.text(mac).text(user).text(name);
    fields.u32(config.Address).u32(config.Mask).u32(config.Gateway).i32(config.TcpPort);
    for (int32_t w : config.Words)
        fields.i32(w);
    fields.i32(config.Word424).u8(config.Dhcp).fixed(config.Extra, sizeof config.Extra);
    const std::vector<uint8_t> signedFields = fields.take();
    const devproto::Proof proof =
        devproto::SignedProof(devproto::MakeVerifier(salt, password), nonce, signedFields);
    PayloadWriter set;
    set.fixed(nonce.data(), nonce.size()).blob(signedFields).fixed(proof.data(), proof.size());
    const uint32_t setSeq = NewSeq();
    SendToAll(fd, targets, devproto::EncodeFrame(devproto::MessageType::NetSet, 0, setSeq, set.take()));
    result = BRISCA_ERR_TIMEOUT;
    ReceiveAnswers(fd, devproto::MessageType::NetSet, setSeq, deadline, [&](const Message& m) {
        PayloadReader r(m.payload);
        const int32_t value = r.i32();
        if (!r.done())
            return false;
        result = value;
        return true;
    });
    ::close(fd);
    std::memset(password, 0, sizeof password);
    return result;
}

}  // namespace brisca
