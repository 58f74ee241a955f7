#pragma once
// CExceptionHandling: the "Exception Handing" tab of the alarm configuration
// dialog. Edits how the device reacts to its abnormal events (record type 42):
// storage missing, storage low (with a lower limit in percent), storage
// failure, an address conflict and a broken network (with recording on
// chosen channels). The operator picks an event and edits its switch and
// actions; a save writes the event shown.

#include "CConfigPageBase.h"

class QComboBox;

class CExceptionHandling : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 42;
    // Capability bytes of the record.
    static constexpr int kPhoneReport = 0, kSendEmail = 1, kBuzzer = 2, kIpConflict = 5, kNetworkAbort = 6,
                         kStorageFailure = 7, kStorageLow = 8, kStorageNotExist = 9, kRecordRow = 10,
                         kNoScreenTip = 11;
    // The events in the order of the list.
    enum Event { StorageNotExist, StorageLow, StorageFailure, IpConflict, NetworkAbort, kEventCount };
    struct EventInfo {
        const char* text;
        int offeredBy;  // capability byte
        int section;    // offset of its section
        int block;      // offset of its linkage block
    };
    static const EventInfo kEvents[kEventCount];
    static constexpr int kLowerLimit = 3128 + 4;

    explicit CExceptionHandling(QWidget* parent = nullptr);
    // The event shown (-1: none).
    int shownEvent() const;

public slots:
    void onEventSelected(int index);
    void onSelectRecordChannel(int index);
    void onEnableChannelRecord(int state);
    void onEnableFunction(int state);

protected:
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;

private:
    RecordFields eventFields(int event) const;
    QString channelText(int index, bool on) const;

    QComboBox* m_events;
    QComboBox* m_channels;
    bool m_recordRowShown = false;  // the "Record" row of the event shown
};
