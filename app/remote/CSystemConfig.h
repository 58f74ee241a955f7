#pragma once
// CSystemConfig: the "General" tab of the general dialog. Edits the device's
// general settings record (type 35): time zone, clock, daylight saving (its
// two points through CDSTSettingDlg), date and time formats, menu language,
// what a full disk does, video standard and standby time.
//
// The clock: a save sends the date and time edits when the operator changed
// them; untouched, it sends the clock as read plus the time since the read,
// so a save of any other setting never sets the device's clock back.

#include <QDateTime>
#include <QElapsedTimer>

#include "CConfigPageBase.h"

class CSystemConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 35;

    explicit CSystemConfig(QWidget* parent = nullptr);

    // The minutes the record holds for a time-zone entry's value (hhmm, with
    // its sign) and the entry value that gives those minutes back.
    static int zoneMinutes(int entryValue);
    static int zoneEntryValue(int minutes);

public slots:
    void onBtnDstSetting();

protected:
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;

private:
    void fillLanguages(const RecordView& record);
    void fillVideoStandards(const RecordView& record);

    QDateTime m_readClock;     // the device's clock as the last read gave it
    QElapsedTimer m_sinceRead;
    bool m_clockEdited = false;
    bool m_filling = false;
};
