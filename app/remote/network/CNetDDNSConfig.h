#pragma once
// CNetDDNSConfig: the "DDNS" tab of the network dialog, the device's
// dynamic-DNS registrations (record type 8): up to five service types named
// by the device, each with its switch, domain and account; one type shown at
// a time.

#include "CConfigPageBase.h"

class QComboBox;

class CNetDDNSConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 8;

    explicit CNetDDNSConfig(QWidget* parent = nullptr);

public slots:
    // Shows the entry of the type at `index` (nothing for no type).
    void onSelectDDNS(int index);

protected:
    void prepareForm(const RecordView& record) override;
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;
    QString formRefusal() const override;

private:
    QComboBox* m_types = nullptr;
    RecordFields m_entryFields;
};
