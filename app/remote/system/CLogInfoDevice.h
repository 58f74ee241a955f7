#pragma once
// CLogInfoDevice: the "Device Log" tab of the system-information dialog. It
// searches the log the device keeps, by time range and log type, through the
// library's device log query, and shows one page (at most 128 entries) at a
// time in a five-column table with "Previous Page" and "Next Page", whose
// states follow what the library reports. It reads and writes no record.

#include <QDateTime>
#include <QString>

#include "CConfigPageBase.h"
#include "TesselTypes.h"

class QComboBox;
class QDateTimeEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CLogInfoDevice : public CConfigPageBase {
    Q_OBJECT
public:
    explicit CLogInfoDevice(QWidget* parent = nullptr);

    // The texts of one device log entry: its type name and its remark, from
    // the log type, the sub-type and the entry's data text.
    void translateLogInfo(int type, int subType, QString data);
    QString typeText() const { return m_typeText; }
    QString subTypeText() const { return m_subTypeText; }
    QString remarkText() const { return m_remarkText; }

    QStandardItemModel* logModel() const { return m_logModel; }

public slots:
    void onsearchDeviceLogInfo();
    void onSearchPreviousLogInfo();
    void onSearchNextLogInfo();
    void onDeviceLogInfoSearch(int count, Tessel_LogInfo log);
    void onDeviceLogInfoSearchState(int state);
    void ongetBtnState(long device, int previous, int next);
    void onCurrenIndexDeviceName(int index);
    void onCurrenIndexType(int index);
    void onDateTimeChangedEnd(const QDateTime& end);
    void onDateTimeChangedBegin(const QDateTime& begin);
    void onClearLogInfo();

private:
    // Asks the library for a page; false (with a toast) when the bound
    // device cannot be asked.
    bool queryPage(int type, const QDateTime& begin, const QDateTime& end, int direction);
    void checkParameters(const QDateTime& begin, const QDateTime& end, int type, int deviceName);

    QDateTimeEdit* m_beginTimeEdit = nullptr;
    QDateTimeEdit* m_endTimeEdit = nullptr;
    QComboBox* m_typeCombo = nullptr;
    QComboBox* m_deviceNameCombo = nullptr;
    QToolButton* m_previousButton = nullptr;
    QToolButton* m_nextButton = nullptr;
    int m_searchedType = 0;
    int m_searchedDeviceName = -1;
    QDateTime m_searchedBegin;
    QDateTime m_searchedEnd;
    bool m_previousAvailable = false;
    bool m_nextAvailable = false;
    QDateTime m_lastBegin;
    QDateTime m_lastEnd;
    QString m_typeText;
    QString m_subTypeText;
    QString m_remarkText;
    QStandardItemModel* m_logModel = nullptr;
    QToolButton* m_searchButton = nullptr;
    QTableView* m_logTable = nullptr;
};
