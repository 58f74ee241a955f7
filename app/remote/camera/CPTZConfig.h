#pragma once
// CPTZConfig: the "PTZ" tab of the general dialog (devices of type 2). How
// the device talks to the PTZ head of the bound channel over its serial
// line: the protocol (one of those the device lists), the head's address,
// baud rate, data bits, stop bits and parity. The record (type 40) holds
// every channel's entry; a save changes only the bound channel's.

#include "CConfigPageBase.h"

class CPTZConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 40;
    static constexpr int kChannels = 1548, kChannelBytes = 60, kChannelRoom = 32;
    static constexpr int kProtocolCount = 3468, kProtocolNames = 3472, kNameBytes = 32, kNameRoom = 260;
    // Within a channel entry.
    static constexpr int kProtocolName = 0, kAddress = 32, kDataBits = 44, kStopBits = 48, kParity = 52;
    static constexpr int kBaudRate = 56;

    explicit CPTZConfig(QWidget* parent = nullptr);

protected:
    void prepareForm(const RecordView& record) override;
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;
    QString formRefusal() const override;

private:
    // The bound channel's entry; a null view for a channel the record has none for.
    RecordView channelEntry(const RecordView& record) const;
    RecordFields m_entryFields;
};
