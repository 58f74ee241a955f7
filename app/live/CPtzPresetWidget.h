#pragma once
// CPtzPresetWidget: the "Preset" page of the PTZ panel. It sets, names,
// clears and recalls the presets of the panel's camera: each button reports
// a panel command code through ptzControl, and the page keeps what the
// operator did in the PTZ store so that it can list it.

#include <QWidget>

#include <cstdint>

#include "CSqlPtzManager.h"

class QComboBox;
class QLineEdit;
class QModelIndex;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CPtzPresetWidget : public QWidget {
    Q_OBJECT
public:
    // Item data roles of a row's first cell.
    enum Role {
        kDeviceRole = Qt::UserRole + 1,
        kChannelRole,
        kTypeRole,
        kPresetNoRole,
        kNameRole,
    };

    explicit CPtzPresetWidget(QWidget* parent = nullptr);

    void setWindow(int wnd, long device);

    QComboBox* presetSelector() const { return m_preset; }
    QLineEdit* nameField() const { return m_name; }
    QTableView* table() const { return m_table; }
    QStandardItemModel* model() const { return m_model; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* delButton() const { return m_del; }
    QToolButton* goButton() const { return m_go; }

signals:
    void ptzControl(int code, int value);

public slots:
    void onbtnAdd();
    void onbtnDel();
    void onbtnGo();
    void onPresetChanged(int index);
    void onClickedRow(const QModelIndex& index);
    void onQueryPtzInfoResult(Tessel_PTZPresetInfo info);

private:
    void reload();

    int m_wnd = 0;
    long m_device = -1;
    long m_lastDevice = -1;
    int m_clickedRow = -1;
    int m_reselectRow = -1;
    QComboBox* m_preset = nullptr;
    QLineEdit* m_name = nullptr;
    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_del = nullptr;
    QToolButton* m_go = nullptr;
};
