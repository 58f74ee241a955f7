#pragma once
// CNetIPFiliter: the "IPFilter" tab of the network dialog (record type 11):
// whether the device filters the addresses that log in, its black list of
// refused addresses and its white list of trusted ones (64 each). The table
// shows and edits one list at a time; a save sends both.

#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include <functional>

#include "CConfigPageBase.h"

class QComboBox;
class QStandardItemModel;

class CNetIPFiliter : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 11;
    static constexpr int kListSlots = 64;

    // The addresses of this computer, which Add refuses: those of its
    // network interfaces. Tests replace the lookup.
    using OwnAddresses = std::function<QList<QHostAddress>()>;
    static QList<QHostAddress> ownAddresses();
    static OwnAddresses setOwnAddressLookup(OwnAddresses lookup);

    explicit CNetIPFiliter(QWidget* parent = nullptr);

    // The list being edited (0 black, 1 white) as the next save sends it.
    QList<QHostAddress> editedList(int list) const;

public slots:
    void onCurrentChangedIndexRestrictType(int index);
    void onAddIPAddress();
    void onDeleteIPAddress();

protected:
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;

private:
    RecordView working() const;
    int chosenList() const;
    void showList(int list);
    void appendRow(const QHostAddress& address);
    void writeTableBack(int list);

    QStandardItemModel* m_model = nullptr;
    QComboBox* m_restrictType = nullptr;
    // The record being edited: filled on each arrival, changed by Add and
    // Delete, copied into the record by a save.
    mutable QByteArray m_working;
};
