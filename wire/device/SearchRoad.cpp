/*
 * Finds devices by sending one search datagram to each configured target and collecting the
 * answers on the same UDP socket. SearchLan ties the steps together: it reads the targets, opens
 * the socket, draws a request number, sends, then listens until the deadline or until the callback
 * has enough. The request number is what links an answer to its search. The whole search blocks
 * the calling thread.
 */
#include "SearchRoad.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "InstallSettings.h"
#include "NetUtil.h"

namespace devproto {

using std::chrono::milliseconds;

std::vector<SearchTarget> SearchTargets()
{
    std::vector<SearchTarget> targets;
    // All ones reads the same in either byte order, so the constant needs no conversion.
    if (InstallSettings::value(QStringLiteral("LanSearch/Broadcast"), true).toBool())
        targets.push_back(SearchTarget{0xFFFFFFFFu, kSearchPort});
    const QVariant listed = InstallSettings::value(QStringLiteral("LanSearch/Targets"));
    // The setting may hold a list or a single string. Joining and splitting again treats both
    // alike, with commas or white space between entries.
    const QString text = listed.toStringList().join(QLatin1Char(','));
    for (const QString& item : text.split(QRegularExpression(QStringLiteral("[,\\s]+")),
                                          Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        uint32_t address = 0;
        int port = kSearchPort;
        if (parts.size() == 2) {
            bool ok = false;
            port = parts[1].toInt(&ok);
            // An entry whose port is not a number from 1 to 65535 is left out, and the remaining
            // entries are still read.
            if (!ok || port <= 0 || port > 65535)
                continue;
        }
        // Two or more colons give over two parts, so IPv6 text is refused here. `parts[0]` exists
        // because empty items were skipped by the split.
        if (parts.size() > 2 || !ParseIPv4(parts[0].toStdString(), &address)) {
            std::fprintf(stderr, "LanSearch/Targets entry \"%s\" is no IPv4 address\n",
                         item.toLocal8Bit().constData());
            continue;
        }
        targets.push_back(SearchTarget{address, port});
    }
    return targets;
}

bool HasBroadcast(const std::vector<SearchTarget>& targets)
{
    for (const SearchTarget& t : targets)
        if (t.address == 0xFFFFFFFFu)
            return true;
    return false;
}

int OpenSearchSocket(const std::vector<SearchTarget>& targets)
{
    std::string error;
    const int fd = OpenUdp("0.0.0.0", 0, HasBroadcast(targets), &error);
    if (fd < 0)
        std::fprintf(stderr, "search: %s\n", error.c_str());
    return fd;
}

void SendToAll(int fd, const std::vector<SearchTarget>& targets, const std::vector<uint8_t>& datagram)
{
    // Results are ignored, so one unreachable target does not keep the others from being asked.
    for (const SearchTarget& t : targets)
        SendDatagram(fd, t.address, t.port, datagram.data(), datagram.size());
}

void ReceiveAnswers(int fd, MessageType type, uint32_t seq,
                    Clock::time_point deadline,
                    const std::function<bool(const Message&)>& onAnswer)
{
    std::vector<uint8_t> buffer(kMaxDatagram);
    for (;;) {
        // Worked out afresh on each pass, so unrelated datagrams cannot stretch the wait beyond
        // the deadline.
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        // Linux may report a datagram as readable and then drop it for a bad checksum;
        // MSG_DONTWAIT keeps recv from blocking past the deadline in that case.
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n <= 0)
            continue;
        Message message;
        std::string error;
        if (!DecodeDatagram(buffer.data(), size_t(n), &message, &error))
            continue;  // not ours, or malformed: ignored
        // Drops requests, answers of another type and late answers to an earlier search.
        if (message.type != type || !message.isAnswer() || message.seq != seq)
            continue;
        if (onAnswer(message))
            return;
    }
}

uint32_t NewSearchSeq()
{
    uint32_t seq = 0;
    while (seq == 0)
        RandomFill(reinterpret_cast<uint8_t*>(&seq), sizeof seq);
    return seq;
}

void SearchLan(int waitMs, const std::function<bool(const WireSearchAnswer&)>& onAnswer)
{
    const std::vector<SearchTarget> targets = SearchTargets();
    // With no targets no socket is opened, and the search ends without calling `onAnswer`.
    const int fd = targets.empty() ? -1 : OpenSearchSocket(targets);
    if (fd < 0)
        return;
    const uint32_t seq = NewSearchSeq();
    SendToAll(fd, targets, EncodeFrame(MessageType::Search, 0, seq, {}));
    std::set<std::string> seen;
    ReceiveAnswers(fd, MessageType::Search, seq,
                   Clock::now() + milliseconds(waitMs), [&](const Message& m) {
                       PayloadReader r(m.payload);
                       const int32_t result = r.i32();
                       const WireSearchAnswer a = ReadSearchAnswer(r);
                       // False means "keep listening": a bad or negative answer, like a repeated
                       // one below, does not end the search.
                       if (!r.done() || result < 0)
                           return false;
                       // One report per device, however many roads reached it.
                       if (!seen.insert(a.info.mac + "/" + FormatIPv4(a.address)).second)
                           return false;
                       return onAnswer(a);
                   });
    ::close(fd);
}

}  // namespace devproto
