#pragma once
// CRecordSettings: the "Record" page of the local settings (record plan and
// storage). Restoring its defaults asks first.

#include <QWidget>

class CRecordSettings : public QWidget {
    Q_OBJECT
public:
    explicit CRecordSettings(QWidget* parent = nullptr);

signals:
    // The operator agreed to restore the defaults.
    void defaultsConfirmed();

public slots:
    // Asks whether to restore the defaults; true when the operator agreed.
    bool onDefault();
};
