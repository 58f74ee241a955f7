#pragma once
// CNetWifiConfig: the "WiFi" tab of the network dialog (record type 19): the
// device's wireless settings (on/off, network name, encryption, key type and
// key, the wireless interface's address), and the access points the device
// sees (a search, type 20), one of which a click takes over into the settings.

#include <memory>
#include <vector>

#include "CConfigPageBase.h"

class QComboBox;
class QModelIndex;
class QStandardItemModel;

class CNetWifiConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 19;

    explicit CNetWifiConfig(QWidget* parent = nullptr);
    ~CNetWifiConfig() override;

    // The list the table shows (the last search's answer).
    RecordView accessPoints() const;
    // The entry a click applied; -1 for none.
    int appliedAccessPoint() const { return m_applied; }
    // True from a search until its answer or its failure.
    bool isSearching() const { return m_searching; }

signals:
    void emitSearchWifiDevices(char* data);

public slots:
    void onstateChangedDHCP(int state);
    void onIndexChangedKeyType(int index);
    void onbtnSearch();
    void onGetSeviceWifiDevices(char* data);
    void onClickedRow(const QModelIndex& index);

protected:
    void fillForm(const RecordView& record) override;
    bool formAccepted(const RecordView& record) override;
    void storeForm(RecordView& record) override;

private slots:
    void onSearchFailed(int type, int result);

private:
    void showKeyType(bool shown);

    QStandardItemModel* m_model = nullptr;
    QComboBox* m_encryption = nullptr;
    QComboBox* m_keyType = nullptr;
    // The device fills the request while the list shows the answer before it.
    std::unique_ptr<char[]> m_searchRequest;
    std::unique_ptr<char[]> m_list;
    std::vector<std::unique_ptr<char[]>> m_staleRequests;  // searches out for an earlier binding
    bool m_searching = false;
    struct {
        long device;
        int channel;
    } m_searchFor{0, 0};
    int m_applied = -1;
    int m_keyTypeShown = 0;  // the key type last set (Hex)
};
