#pragma once
// CAlarmInputConfig: the "Alarm Input" tab of the alarm configuration dialog.
// Edits the alarm-input record (type 46) of the bound channel: a head that
// says what the device supports, 32 entries for the IP cameras' alarms and
// one for the recorder's own input. One entry is shown at a time (the
// selector picks "Local Alarm" or "IPC Alarm"): armed or not, the sensor
// type and the alarm linkage with its schedule. A save writes the entry
// shown and sends the whole record.

#include "CConfigPageBase.h"

class LinkageBlockController;

class CAlarmInputConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 46;
    // The head (28 bytes).
    static constexpr int kPhoneReport = 0, kAlarmTypeSelectable = 2, kFtp = 4, kWriteLog = 5, kPtz = 8,
                         kRecord = 9, kSnapshot = 10, kLocalAlarmPresent = 12, kIpcChannelCount = 16,
                         kLocalChannelCount = 20, kAlarmOutCount = 24;
    // The entries: 32 of the IP cameras from kIpcEntries, then the local one.
    static constexpr int kIpcEntries = 28, kIpcEntryCount = 32, kEntryBytes = 1560, kLocalEntry = 49948;
    static constexpr int kEnable = 0, kSensorType = 4, kLinkage = 8;

    explicit CAlarmInputConfig(QWidget* parent = nullptr);
    LinkageBlockController* linkage() const { return m_linkage; }
    // The entry the selector's `index` picks (the local one for index 0 when offered).
    RecordView entryFor(int index);
    bool localAlarmOffered() const { return m_localAlarmOffered; }
    bool ipcAlarmOffered() const { return m_ipcAlarmOffered; }
    int ipcEntryIndex() const { return m_ipcEntryIndex; }

public slots:
    void onAlarmTypeSelected(int index);
    // The entry's controls follow the box; the selector and the box stay usable.
    void onEnableCheckStatusChanged(int state);

protected:
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;

private:
    void fillEntry(RecordView entry);
    bool isLocal(int index) const { return index == 0 && m_localAlarmOffered; }

    LinkageBlockController* m_linkage;
    RecordFields m_entryFields;
    bool m_localAlarmOffered = false;
    bool m_ipcAlarmOffered = false;
    int m_ipcEntryIndex = 0;
};
