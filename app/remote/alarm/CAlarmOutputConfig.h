#pragma once
// CAlarmOutputConfig: the "Alarm Output" tab of the alarm configuration
// dialog. Edits the alarm-output record (type 47) of the bound device: one
// column per output (up to eight) with its mode, "Auto", "Manual" or
// "Closed", and its present state (shown only); the "All" column sets one
// mode for every shown output. A device with more than eight outputs shows
// the first eight, and a save leaves the others as they were read.

#include <QVector>

#include "CConfigPageBase.h"

class QCheckBox;
class QLabel;
class QRadioButton;

class CAlarmOutputConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 47;
    static constexpr int kOutputCount = 12, kEntries = 16, kEntryBytes = 8, kEntryCapacity = 32;
    static constexpr int kShownOutputs = 8;
    enum Mode { Auto = 0, Manual = 1, Closed = 2 };

    explicit CAlarmOutputConfig(QWidget* parent = nullptr);

    // The mode button of column `column` (0 "All", 1..8 output) and row `mode`.
    QRadioButton* modeButton(int column, int mode) const { return m_modes.value(3 * column + mode); }
    // The outputs the page shows (0 while no usable record was read).
    int shownOutputs() const { return m_shown; }

public slots:
    void onbtnRadio1();
    void onbtnRadio2();
    void onbtnRadio3();

protected:
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;
    // A record of no outputs (fewer than 1) is not shown.
    bool showsRecord() const override { return m_shown > 0; }

private:
    void checkAll(int mode);

    QVector<QRadioButton*> m_modes;  // column g, row r at 3 * g + r
    QVector<QCheckBox*> m_status;    // output k + 1 at k
    QVector<QLabel*> m_heads;        // "All" at 0, output g at g
    int m_shown = 0;
};
