/*
 * Lets the operator store, delete and call up numbered presets of one device. A button first emits
 * a command code for the camera and then, for Add and Del, updates the local store and reloads the
 * table. Reloading clears the rows and starts a query, whose records arrive one at a time in
 * onQueryPtzInfoResult. The selector is the shared state: its index is the preset number counted
 * from 0, and the buttons, the name field and a clicked row all go by it.
 */
#include "CPtzPresetWidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

#include "FixedSizeToFit.h"
#include "FixedText.h"
#include "FitColumns.h"
#include "PtzPageParts.h"

namespace {

constexpr int kPresetEntries = 255;
constexpr int kLastIndex = kPresetEntries - 1;

QToolButton* ActionButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    setFixedSizeToFit(button, 70, 20);
    return button;
}

}  // namespace

CPtzPresetWidget::CPtzPresetWidget(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 5, 5, 5);
    outer->setSpacing(5);
    auto* upper = new QHBoxLayout;
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(4);
    auto* lower = new QHBoxLayout;
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(0);
    outer->addLayout(upper);
    outer->addLayout(lower);

    auto* left = new QVBoxLayout;
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 3, 0);
    grid->setSpacing(3);
    left->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    left->addLayout(grid);
    left->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    upper->addLayout(left);

    auto* presetLabel = new QLabel(tr("Preset"), this);
    setFixedSizeToFit(presetLabel, 40, 20);
    m_preset = new QComboBox(this);
    m_preset->setObjectName(QStringLiteral("presetSelector"));
    for (int n = 1; n <= kPresetEntries; ++n)
        m_preset->addItem(QString::number(n));
    m_preset->setCurrentIndex(0);
    setFixedSizeToFit(m_preset, 75, 20);
    auto* nameLabel = new QLabel(tr("Name"), this);
    setFixedSizeToFit(nameLabel, 40, 20);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("presetName"));
    m_name->setFixedSize(75, 20);
    grid->addWidget(presetLabel, 0, 0);
    grid->addWidget(m_preset, 0, 1);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(m_name, 1, 1);

    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({tr("Preset"), tr("Preset Name")});
    m_table = PtzRowTable(m_model, 180, 150, this);
    m_table->setObjectName(QStringLiteral("presetTable"));
    m_table->setColumnWidth(0, 80);
    m_table->setColumnWidth(1, 100);
    PtzWidenToColumns(m_table);
    keepColumnsFitted(m_table, {80, 100});  // a long preset name shows whole
    upper->addWidget(m_table);

    m_add = ActionButton(tr("Add"), this);
    m_del = ActionButton(tr("Del"), this);
    m_go = ActionButton(tr("Go"), this);
    lower->addWidget(m_add);
    lower->addWidget(m_del);
    lower->addWidget(m_go);

    connect(m_add, &QToolButton::clicked, this, &CPtzPresetWidget::onbtnAdd);
    connect(m_del, &QToolButton::clicked, this, &CPtzPresetWidget::onbtnDel);
    connect(m_go, &QToolButton::clicked, this, &CPtzPresetWidget::onbtnGo);
    connect(m_table, &QTableView::clicked, this, &CPtzPresetWidget::onClickedRow);
    // Connected after the list is filled, since adding the first entry already changes the index
    // and would look up a name before a device is set.
    connect(m_preset, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CPtzPresetWidget::onPresetChanged);
    connect(CSqlPtzManager::instance(), &CSqlPtzManager::queryPtzInfoResult, this,
            &CPtzPresetWidget::onQueryPtzInfoResult);
}

void CPtzPresetWidget::setWindow(int wnd, long device)
{
    m_wnd = wnd;
    m_device = device;
    // The same device keeps its chosen preset, for example when the operator comes back to this
    // tab.
    if (device != m_lastDevice)
        m_preset->setCurrentIndex(0);
    m_lastDevice = device;
    // Called directly because setting an index that is already current emits no signal, and the
    // name of the device before would stay in the field.
    onPresetChanged(m_preset->currentIndex());
    reload();
}

void CPtzPresetWidget::reload()
{
    // Cleared before the query, as each record that arrives appends a row and old rows would
    // otherwise show twice.
    m_model->removeRows(0, m_model->rowCount());
    CSqlPtzManager::instance()->queryPtzInfo(m_device, CSqlPtzManager::kPreset);
}

void CPtzPresetWidget::onbtnAdd()
{
    // Kept from the start, because the reload below can move the selector when the row to reselect
    // arrives. The command goes out while the selector still shows this preset, as the receiver
    // reads the number there.
    const int index = m_preset->currentIndex();
    emit ptzControl(15, 1);
    Tessel_PTZPresetInfo info;
    std::memset(&info, 0, sizeof info);
    info.DeviceID = int32_t(m_device);
    info.ChannelID = 0;
    info.PtzType = CSqlPtzManager::kPreset;
    info.PtzPresetNo = index;
    info.Time = -1;
    // The size given leaves out the field's last byte, which the memset above set to zero, as the
    // end of the text.
    SetFieldText(info.PtzPresetName, sizeof info.PtzPresetName - 1, m_name->text().toLocal8Bit());
    CSqlPtzManager::instance()->savePtzInfo(info);
    reload();
    // Moves on to the next number, so presets can be added in a row; at 255, index 254, it stays.
    if (index < kLastIndex)
        m_preset->setCurrentIndex(index + 1);
}

void CPtzPresetWidget::onbtnDel()
{
    const int index = m_preset->currentIndex();
    emit ptzControl(16, 1);
    CSqlPtzManager* store = CSqlPtzManager::instance();
    store->deletePtzInfo(m_device, -1, CSqlPtzManager::kPreset, index);
    // Tour points that use this preset go with it, or a tour would refer to a preset no longer
    // stored.
    store->deletePtzInfo(m_device, -1, CSqlPtzManager::kTourPoint, index);
    // The model still holds the deleted row here, so the row to select after the reload is worked
    // out from the old count. With three rows, a click on row 2 (the last) selects row 1 next; a
    // click on row 1 keeps 1, where the following preset moves up. When the only row goes, the
    // selector returns to the first preset.
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    if (m_clickedRow == rows - 1) {
        if (rows == 1) {
            m_preset->setCurrentIndex(0);
            m_reselectRow = 0;
        } else {
            m_reselectRow = m_clickedRow = m_clickedRow - 1;
        }
    } else {
        m_reselectRow = m_clickedRow;
    }
    reload();
}

void CPtzPresetWidget::onbtnGo()
{
    emit ptzControl(14, 1);
}

void CPtzPresetWidget::onPresetChanged(int index)
{
    Tessel_PTZPresetInfo stored;
    std::memset(&stored, 0, sizeof stored);
    // A number without a stored name gets a default, such as "Preset(5)" for index 4; Add saves it
    // if the operator leaves it unchanged.
    if (CSqlPtzManager::instance()->findPreset(m_device, CSqlPtzManager::kPreset, index, &stored))
        m_name->setText(QString::fromLocal8Bit(FieldText(stored.PtzPresetName)));
    else
        m_name->setText(tr("Preset") + QStringLiteral("(%1)").arg(index + 1));
}

void CPtzPresetWidget::onQueryPtzInfoResult(Tessel_PTZPresetInfo info)
{
    // The store is shared, so answers to queries for tour points or for other devices can arrive
    // here too and are dropped.
    if (info.PtzType != CSqlPtzManager::kPreset || info.DeviceID != int32_t(m_device))
        return;
    const QString name = QString::fromLocal8Bit(FieldText(info.PtzPresetName));
    QStandardItem* first = PtzCentredCell(QStringLiteral("%1").arg(info.PtzPresetNo + 1));
    first->setData(info.DeviceID, kDeviceRole);
    first->setData(info.ChannelID, kChannelRole);
    first->setData(info.PtzType, kTypeRole);
    first->setData(info.PtzPresetNo, kPresetNoRole);
    first->setData(name, kNameRole);
    m_model->appendRow({first, PtzCentredCell(name)});
    const int row = m_model->rowCount() - 1;
    // Rows come one by one, and selecting a row that does not exist yet does nothing. The selector
    // is moved just once, when the wanted row itself arrives, and that change also refreshes the
    // name field.
    m_table->selectRow(m_reselectRow);
    if (row == m_reselectRow)
        m_preset->setCurrentIndex(info.PtzPresetNo);
}

void CPtzPresetWidget::onClickedRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    m_clickedRow = index.row();
    // The preset number is stored on the first column's item, so it is read from there whichever
    // column was clicked. The row number would not do, as stored presets can have gaps.
    m_preset->setCurrentIndex(m_model->item(index.row(), 0)->data(kPresetNoRole).toInt());
}
