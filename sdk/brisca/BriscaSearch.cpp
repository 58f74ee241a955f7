// LAN search and network change by broadcast, over the search road
// (SearchRoad.h): the broadcast address unless "install.ini" switches it off,
// and the extra targets it lists.

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "BriscaCore.h"
#include "NetUtil.h"
#include "SearchRoad.h"

namespace brisca {

using devproto::Message;
using devproto::PayloadReader;
using devproto::PayloadWriter;
using devproto::NewSearchSeq;
using devproto::OpenSearchSocket;
using devproto::ReceiveAnswers;
using devproto::SearchTargets;
using devproto::SendToAll;
using std::chrono::milliseconds;

// Turns LAN search answers into the C search record, and changes a device's network settings by
// broadcast. The change takes two rounds over one socket: a challenge brings back the device's
// salt and nonce, and the signed change can be built only after that. Both rounds go to the same
// targets and share one deadline, so a slow first answer shortens the wait for the second. The
// outcome is the device's own result word, or a library error when no usable answer comes.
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
    // With no targets no socket is opened, and the call ends as "not found" without waiting.
    const std::vector<devproto::SearchTarget> targets = SearchTargets();
    const int fd = targets.empty() ? -1 : OpenSearchSocket(targets);
    if (fd < 0)
        return BRISCA_ERR_NOT_FOUND;
    // Set once for both rounds: with waitMs 3000 and a challenge answered after 1000 ms, the
    // change has about 2000 ms left.
    const auto deadline = devproto::Clock::now() + milliseconds(waitMs);
    // Each copy has one byte more than its field, so a text that fills the field with no
    // terminator still ends in zero.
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
    const uint32_t seq = NewSearchSeq();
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
        // An answer that does not read to its end returns false, so the wait goes on until the
        // deadline.
        answered = r.done();
        return answered;
    });
    if (!answered || result < 0) {
        ::close(fd);
        // A malformed answer may already have written result, so that value counts only when
        // answered is set.
        return answered ? result : BRISCA_ERR_TIMEOUT;
    }

    PayloadWriter fields;
    fields.text(mac).text(user).text(name);
    fields.u32(config.Address).u32(config.Mask).u32(config.Gateway).i32(config.TcpPort);
    for (int32_t w : config.Words)
        fields.i32(w);
    fields.i32(config.Word424).u8(config.Dhcp).fixed(config.Extra, sizeof config.Extra);
    // The same bytes are signed and sent. Building them twice would risk a proof that does not
    // match the blob.
    const std::vector<uint8_t> signedFields = fields.take();
    const devproto::Proof proof =
        devproto::SignedProof(devproto::MakeVerifier(salt, password), nonce, signedFields);
    PayloadWriter set;
    set.fixed(nonce.data(), nonce.size()).blob(signedFields).fixed(proof.data(), proof.size());
    const uint32_t setSeq = NewSearchSeq();
    SendToAll(fd, targets, devproto::EncodeFrame(devproto::MessageType::NetSet, 0, setSeq, set.take()));
    // result still holds the first round's success and must be reset, or silence in the second
    // round would pass for success.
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
