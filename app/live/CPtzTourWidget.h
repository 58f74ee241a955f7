#pragma once
// CPtzTourWidget: the "Tour" page of the PTZ panel. It builds, starts, stops
// and clears the camera's tour through ptzControl, keeps the points the
// operator added in the PTZ store, and keeps the enable state of its five
// buttons per live window in CClient, so that a running tour shows only
// "Stop" whenever the operator comes back to its window.

#include <QWidget>

#include <array>
#include <memory>

#include "CClient.h"
#include "CSqlPtzManager.h"

class QComboBox;
class QLineEdit;
class QModelIndex;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CPtzTourWidget : public QWidget {
    Q_OBJECT
public:
    // Item data roles of a row's first cell.
    enum Role {
        kIdRole = Qt::UserRole + 1,
        kDeviceRole,
        kChannelRole,
        kTypeRole,
        kPresetNoRole,
        kTimeRole,
        kNameRole,
    };
    // The button flags, in CClient's order.
    enum Button { kClear, kAdd, kDelete, kStart, kStop };
    using Flags = std::array<char, CClient::kPtzButtons>;

    explicit CPtzTourWidget(QWidget* parent = nullptr);
    ~CPtzTourWidget() override;

    void setWindow(int wnd, long device);
    // Enables the buttons as the window's flags say.
    void refreshButtons();
    // Stores the window's flags and shows them.
    void setFlags(const Flags& flags);

    // The preset number (from 0) of the selector's entry; -1 when empty.
    int selectedPresetNo() const;
    // The number in the interval field.
    int interval() const;

    QComboBox* tourSelector() const { return m_tour; }
    QLineEdit* intervalField() const { return m_interval; }
    QTableView* table() const { return m_table; }
    QStandardItemModel* model() const { return m_model; }
    QToolButton* button(Button which) const { return m_buttons[which]; }

signals:
    void ptzControl(int code, int value);

public slots:
    void onbtnAdd();
    void onbtnDel();
    void onbtnStart();
    void onbtnStop();
    void onbtnClear();
    void onClickedRow(const QModelIndex& index);

private:
    void reload();
    Flags flags() const;

    int m_wnd = 0;
    long m_device = -1;
    int m_selectedRow = -1;
    std::unique_ptr<PtzInfoList> m_presets;
    // The flags of a window CClient keeps none for.
    Flags m_ownFlags{{1, 1, 1, 1, 0}};
    QComboBox* m_tour = nullptr;
    QLineEdit* m_interval = nullptr;
    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
    QToolButton* m_buttons[CClient::kPtzButtons] = {};
};
