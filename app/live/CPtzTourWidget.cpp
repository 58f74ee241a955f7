/*
 * Builds a camera's tour from its stored presets and lists the tour's points. setWindow loads the
 * device's presets into m_presets and the selector in the same order, so a selector index is also
 * an index into m_presets->rows; reload then fills the table from the store. Adding, deleting and
 * clearing emit a ptzControl code, change the store and call reload, so the table follows the
 * store. The enable state of the buttons passes through setFlags and flags, which prefer the copy
 * in CClient.
 */
#include "CPtzTourWidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

#include "FancyMessageBox.h"
#include "FitColumns.h"
#include "FixedSizeToFit.h"
#include "FixedText.h"
#include "PtzPageParts.h"

namespace {

constexpr int kTourEntries = 255;
constexpr int kShortestInterval = 3;
constexpr int kLongestInterval = 120;

QLabel* FixedLabel(const QString& text, int width, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    setFixedSizeToFit(label, width, 20);
    return label;
}

// The zeroed count matters: queryPtzInfoList appends at count, so a list has to start at 0. The
// struct takes 4 + 255 * 88 = 22444 bytes, held on the heap here.
std::unique_ptr<PtzInfoList> EmptyList()
{
    auto list = std::make_unique<PtzInfoList>();
    std::memset(list.get(), 0, sizeof *list);
    return list;
}

}  // namespace

// m_presets starts as an empty list, not null, so that onbtnAdd can read its count before the
// first setWindow; with count 0 it returns at once.
CPtzTourWidget::CPtzTourWidget(QWidget* parent) : QWidget(parent), m_presets(EmptyList())
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({tr("Tour"), tr("Name"), tr("Stop Time")});
    m_table = PtzRowTable(m_model, 140, 180, this);
    m_table->setObjectName(QStringLiteral("tourTable"));
    m_table->resizeColumnsToContents();
    PtzWidenToColumns(m_table);
    // The widths of the header texts, wider where a point's preset name needs it.
    std::vector<int> headerWidths;
    for (int column = 0; column < m_model->columnCount(); ++column)
        headerWidths.push_back(m_table->columnWidth(column));
    keepColumnsFitted(m_table, headerWidths);
    outer->addWidget(m_table);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(2, 20, 0, 2);
    right->setSpacing(2);
    outer->addLayout(right);

    auto* fields = new QGridLayout;
    fields->setContentsMargins(5, 0, 0, 0);
    fields->setSpacing(2);
    m_tour = new QComboBox(this);
    m_tour->setObjectName(QStringLiteral("tourSelector"));
    for (int n = 1; n <= kTourEntries; ++n)
        m_tour->addItem(QString::number(n));
    m_tour->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setFixedSizeToFit(m_tour, 112, 20);
    m_interval = new QLineEdit(QStringLiteral("10"), this);
    m_interval->setObjectName(QStringLiteral("tourInterval"));
    m_interval->setFixedSize(70, 20);
    // While typing, the validator lets through text that could still become valid, such as an
    // empty field or "1", so onbtnAdd checks the lower bound again.
    m_interval->setValidator(new QIntValidator(kShortestInterval, kLongestInterval, m_interval));
    fields->addWidget(FixedLabel(tr("Tour"), 50, this), 0, 0);
    fields->addWidget(m_tour, 0, 1, 1, 2);
    fields->addWidget(FixedLabel(tr("Interval"), 50, this), 1, 0);
    fields->addWidget(m_interval, 1, 1);
    fields->addWidget(FixedLabel(tr("(s)"), 15, this), 1, 2);
    right->addLayout(fields);

    auto* buttons = new QGridLayout;
    buttons->setContentsMargins(5, 0, 0, 0);
    buttons->setSpacing(3);
    // The order has to follow enum Button, because the same index picks the text, the button and
    // its flag.
    const QString texts[CClient::kPtzButtons] = {tr("Clear"), tr("Add"), tr("Delete"), tr("Start"), tr("Stop")};
    for (int i = 0; i < CClient::kPtzButtons; ++i) {
        m_buttons[i] = new QToolButton(this);
        m_buttons[i]->setText(texts[i]);
        setFixedSizeToFit(m_buttons[i], 60, 20);
    }
    buttons->addWidget(m_buttons[kClear], 0, 0, 1, 2);
    buttons->addWidget(m_buttons[kAdd], 1, 0, 1, 2);
    buttons->addWidget(m_buttons[kDelete], 1, 2, 1, 2);
    buttons->addWidget(m_buttons[kStart], 2, 0, 1, 2);
    buttons->addWidget(m_buttons[kStop], 2, 2, 1, 2);
    right->addLayout(buttons);
    right->addStretch();

    connect(m_buttons[kClear], &QToolButton::clicked, this, &CPtzTourWidget::onbtnClear);
    connect(m_buttons[kAdd], &QToolButton::clicked, this, &CPtzTourWidget::onbtnAdd);
    connect(m_buttons[kDelete], &QToolButton::clicked, this, &CPtzTourWidget::onbtnDel);
    connect(m_buttons[kStart], &QToolButton::clicked, this, &CPtzTourWidget::onbtnStart);
    connect(m_buttons[kStop], &QToolButton::clicked, this, &CPtzTourWidget::onbtnStop);
    connect(m_table, &QTableView::clicked, this, &CPtzTourWidget::onClickedRow);
}

CPtzTourWidget::~CPtzTourWidget() = default;

// m_wnd has to be set before setFlags, which stores under it, and m_presets filled before reload,
// which reads its count to decide whether Add is enabled.
void CPtzTourWidget::setWindow(int wnd, long device)
{
    m_wnd = wnd;
    m_device = device;
    m_selectedRow = -1;
    m_tour->clear();
    m_presets = EmptyList();
    CSqlPtzManager::instance()->queryPtzInfoList(device, CSqlPtzManager::kPreset, m_presets.get());
    for (int i = 0; i < m_presets->count; ++i) {
        const Tessel_PTZPresetInfo& p = m_presets->rows[i];
        // Preset number 0 named Gate is shown as "1:Gate", while the item data keeps 0.
        m_tour->addItem(QStringLiteral("%1").arg(p.PtzPresetNo + 1) + QStringLiteral(":") +
                            QString::fromLocal8Bit(FieldText(p.PtzPresetName)),
                        p.PtzPresetNo);
    }
    setFixedSizeToFit(m_tour, 112, 20);  // the presets' names shown whole
    // Without presets only Clear stays enabled. reload leaves these flags alone when the tour
    // still has points.
    if (m_presets->count == 0)
        setFlags({{1, 0, 0, 0, 0}});
    reload();
}

// Rebuilds every row, so item pointers taken before the call are no longer valid. m_selectedRow is
// not touched; onbtnDel checks it against the row count.
void CPtzTourWidget::reload()
{
    m_model->removeRows(0, m_model->rowCount());
    const std::unique_ptr<PtzInfoList> tour = EmptyList();
    CSqlPtzManager::instance()->queryPtzInfoList(m_device, CSqlPtzManager::kTourPoint, tour.get());
    for (int i = 0; i < tour->count; ++i) {
        const Tessel_PTZPresetInfo& p = tour->rows[i];
        const QString name = QString::fromLocal8Bit(FieldText(p.PtzPresetName));
        QStandardItem* first = PtzCentredCell(QStringLiteral("%1").arg(p.PtzPresetNo + 1));
        first->setData(p.id, kIdRole);
        first->setData(p.DeviceID, kDeviceRole);
        first->setData(p.ChannelID, kChannelRole);
        first->setData(p.PtzType, kTypeRole);
        first->setData(p.PtzPresetNo, kPresetNoRole);
        first->setData(p.Time, kTimeRole);
        first->setData(name, kNameRole);
        m_model->appendRow({first, PtzCentredCell(name), PtzCentredCell(QStringLiteral("%1").arg(p.Time))});
    }
    // An empty tour leaves nothing to delete or start: Clear stays on, Add only when the device
    // has presets. With points in the tour the flags stay as they were.
    if (tour->count == 0)
        setFlags({{1, char(m_presets->count > 0 ? 1 : 0), 0, 0, 0}});
    refreshButtons();
}

// kept is copied only when CClient answers 1; otherwise it may be unset, and the page's own flags
// count.
CPtzTourWidget::Flags CPtzTourWidget::flags() const
{
    Flags state = m_ownFlags;
    char kept[CClient::kPtzButtons];
    if (CClient::instance()->getWndPtzState(m_wnd, kept) == 1)
        std::memcpy(state.data(), kept, sizeof kept);
    return state;
}

void CPtzTourWidget::setFlags(const Flags& flags)
{
    // The round-robin windows have no flags in CClient: the page keeps them.
    if (CClient::instance()->setWndPtzState(m_wnd, flags.data()) != 1)
        m_ownFlags = flags;
    refreshButtons();
}

void CPtzTourWidget::refreshButtons()
{
    const Flags state = flags();
    for (int i = 0; i < CClient::kPtzButtons; ++i)
        m_buttons[i]->setEnabled(state[size_t(i)] != 0);
}

int CPtzTourWidget::selectedPresetNo() const
{
    return m_tour->count() > 0 ? m_tour->currentData().toInt() : -1;
}

int CPtzTourWidget::interval() const
{
    return m_interval->text().toInt();
}

// Copies the selected preset into a new tour point. The same preset may be added more than once:
// tour points are inserted without a lookup, and each gets its own id. setFlags runs before reload
// so that, if nothing was stored, reload's flags for an empty tour win.
void CPtzTourWidget::onbtnAdd()
{
    const int index = m_tour->currentIndex();
    if (m_tour->count() == 0 || index < 0 || index >= m_presets->count)
        return;
    if (interval() < kShortestInterval)
        m_interval->setText(QString::number(kShortestInterval));
    // A tour holds at most as many points as the page can list.
    auto tour = EmptyList();
    CSqlPtzManager::instance()->queryPtzInfoList(m_device, CSqlPtzManager::kTourPoint, tour.get());
    if (tour->count >= PtzInfoList::kCapacity) {
        showFancyMessage(tr("The tour is full: it holds at most %1 points!").arg(PtzInfoList::kCapacity));
        return;
    }
    m_selectedRow = -1;
    emit ptzControl(19, 1);
    const Tessel_PTZPresetInfo& preset = m_presets->rows[index];
    Tessel_PTZPresetInfo point;
    std::memset(&point, 0, sizeof point);
    point.DeviceID = preset.DeviceID;
    point.ChannelID = preset.ChannelID;
    point.PtzPresetNo = preset.PtzPresetNo;
    std::memcpy(point.PtzPresetName, preset.PtzPresetName, sizeof point.PtzPresetName);
    point.PtzType = CSqlPtzManager::kTourPoint;
    point.Time = interval();
    CSqlPtzManager::instance()->savePtzInfo(point);
    setFlags({{1, 1, 1, 1, 0}});
    reload();
}

void CPtzTourWidget::onbtnDel()
{
    const int rows = m_model->rowCount();
    if (m_selectedRow < 0 || m_selectedRow >= rows)
        return;
    // The values are read out before reload, which deletes the item that first points to.
    const QStandardItem* first = m_model->item(m_selectedRow, 0);
    const int id = first->data(kIdRole).toInt();
    const int device = first->data(kDeviceRole).toInt();
    const int presetNo = first->data(kPresetNoRole).toInt();
    emit ptzControl(20, presetNo);
    CSqlPtzManager::instance()->deletePtzInfo(device, id, CSqlPtzManager::kTourPoint, presetNo);
    // With the last of 4 rows selected, index 3 becomes 2, the new last row. With a single row the
    // index stays 0, and the check at the top rejects it once the table is empty.
    if (rows > 1 && m_selectedRow == rows - 1)
        --m_selectedRow;
    reload();
    m_table->selectRow(m_selectedRow);
}

void CPtzTourWidget::onbtnStart()
{
    emit ptzControl(17, 1);
}

void CPtzTourWidget::onbtnStop()
{
    emit ptzControl(18, 0);
}

// presetNo -1 makes the store drop the device's whole tour; the id 0 is not looked at in that
// case. reload then finds no points and disables Delete, Start and Stop.
void CPtzTourWidget::onbtnClear()
{
    emit ptzControl(21, 1);
    CSqlPtzManager::instance()->deletePtzInfo(m_device, 0, CSqlPtzManager::kTourPoint, -1);
    reload();
}

void CPtzTourWidget::onClickedRow(const QModelIndex& index)
{
    if (index.isValid())
        m_selectedRow = index.row();
}
