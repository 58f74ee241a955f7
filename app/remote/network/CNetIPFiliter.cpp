/*
 * Edits two address lists through a working copy of the record. fillForm copies the record into
 * m_working and shows the black list; adding or deleting changes the table first, and
 * writeTableBack then puts the table into the working copy. Changing the list choice reloads the
 * table from that copy, so edits to the other list are kept. storeForm finally copies both lists
 * into the record to be saved. In the copy, a zero address marks an empty slot.
 */
#include "CNetIPFiliter.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include "ConfigRecordSizes.h"
#include "FancyMessageBox.h"
#include "FormEdits.h"
#include "FormFit.h"
#include "NetPageForm.h"

namespace {
// The record's bytes: the switch, then the two lists of 64 addresses.
constexpr int kEnable = 0;
// Indexed by the position in the combo box. Each list takes 64 * 4 = 256 bytes, so the first ends
// at 4 + 256 = 260, where the second begins.
constexpr int kLists[] = {4, 260};  // black list, white list
constexpr int kRowHeight = 20;

// Holds the one replacement look-up shared by all pages. It is created on first use and returned
// by reference, so that setOwnAddressLookup can assign to it.
CNetIPFiliter::OwnAddresses& Lookup()
{
    static CNetIPFiliter::OwnAddresses lookup;
    return lookup;
}

uint32_t AddressOfText(const QString& text)
{
    uint32_t address = 0;
    return parseDottedIpv4(text, &address) ? address : 0;  // not an address: 0.0.0.0
}
}  // namespace

QList<QHostAddress> CNetIPFiliter::ownAddresses()
{
    // A look-up that has been set answers in place of the system's interfaces.
    if (Lookup())
        return Lookup()();
    // The interfaces hold every address a device can see this computer at;
    // a look-up of the host name would add nothing of that and, with a name
    // the resolver has to ask for, wait for its time-outs on the GUI thread.
    return QNetworkInterface::allAddresses();
}

// Hands back the look-up that was in force, so a caller can restore it later. The change reaches
// every page, as the holder is static.
CNetIPFiliter::OwnAddresses CNetIPFiliter::setOwnAddressLookup(OwnAddresses lookup)
{
    OwnAddresses before = Lookup();
    Lookup() = std::move(lookup);
    return before;
}

// The working copy starts as zeros at full record size, so both lists read as empty before the
// first filling.
CNetIPFiliter::CNetIPFiliter(QWidget* parent)
    : CConfigPageBase(parent), m_working(configRecordSize(kType), '\0')
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetIPFiliter", "CNetIPFiliter"), 702, 439);
    setConfigBuffer(kType, configRecordSize(kType));
    setFillMessage("updateIPFiliterConfig");

    // Rows top to bottom: the switch, the list choice, the address with its buttons, the table.
    auto* rows = new QVBoxLayout(this);
    rows->setSpacing(10);
    rows->setContentsMargins(20, 20, 20, 20);
    auto* enable = new QCheckBox(tr("Enable"), this);
    enable->setObjectName(QStringLiteral("checkBoxEnable"));
    rows->addWidget(enable);
    auto* choice = new QHBoxLayout;
    auto* label = new QLabel(tr("Restrict Type"), this);
    label->setMaximumWidth(120);
    choice->addWidget(label);
    m_restrictType = new QComboBox(this);
    m_restrictType->setObjectName(QStringLiteral("comboBoxRestrictType"));
    // The order must match kLists: index 0 is the black list, index 1 the white list.
    m_restrictType->addItems({tr("Black list"), tr("White list")});
    // At most 150 wide, unless its texts need more beside the drop-down arrow.
    int itemsWidth = 0;
    for (int i = 0; i < m_restrictType->count(); ++i)
        itemsWidth = std::max(itemsWidth, m_restrictType->fontMetrics().horizontalAdvance(m_restrictType->itemText(i)));
    // With texts up to 60 wide the box may range from 100 to 150; with a text 130 wide both limits
    // become 170.
    m_restrictType->setMinimumWidth(itemsWidth + 40);
    m_restrictType->setMaximumWidth(std::max(150, itemsWidth + 40));
    choice->addWidget(m_restrictType);
    choice->addStretch(1);
    rows->addLayout(choice);
    auto* edit = new QHBoxLayout;
    auto* address = new QLineEdit(this);
    address->setObjectName(QStringLiteral("lineEditIPAddress"));
    address->setMaximumWidth(150);
    address->setValidator(new Ipv4Validator(address, 254));
    setupIpv4Edit(address, Ipv4Check::MaskOnly);
    edit->addWidget(address);
    // QT_TR_NOOP marks the texts for extraction and tr() translates them in the loop, where the
    // argument is no longer a literal.
    const struct { const char* name; const char* text; } buttons[] = {
        {"toolButtonAdd", QT_TR_NOOP("Add")},
        {"toolButtonDelete", QT_TR_NOOP("Delete")},
    };
    for (const auto& b : buttons)
        edit->addWidget(formToolButton(this, b.name, tr(b.text)));
    edit->addStretch(1);
    rows->addLayout(edit);
    auto* table = new QTableView(this);
    table->setObjectName(QStringLiteral("tableViewIP"));
    table->setMaximumWidth(300);
    // Column 0 holds the tick that marks a row for deletion, column 1 the address text that
    // writeTableBack parses.
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("IP")});
    table->setModel(m_model);
    // The address text cannot be typed over, so it stays as appendRow wrote it; the ticks can
    // still be clicked.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSortIndicatorShown(true);
    // 40 wide, or what its header text needs beside the sort indicator.
    table->setColumnWidth(0, std::max(40, table->horizontalHeader()->sectionSizeHint(0)));
    table->setColumnWidth(1, 200);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    rows->addWidget(table);

    // Just the switch is a plain field; fillForm and storeForm carry the lists.
    setFields({RecordField::check("checkBoxEnable", kEnable)});
    bindEnableSwitch(QStringLiteral("checkBoxEnable"),
                     {"comboBoxRestrictType", "lineEditIPAddress", "toolButtonAdd", "toolButtonDelete", "tableViewIP"},
                     EnableRule::TwoOrZero);
    connect(findChild<QToolButton*>(QStringLiteral("toolButtonAdd")), &QToolButton::clicked, this,
            &CNetIPFiliter::onAddIPAddress);
    connect(findChild<QToolButton*>(QStringLiteral("toolButtonDelete")), &QToolButton::clicked, this,
            &CNetIPFiliter::onDeleteIPAddress);
}

// Gives a view onto the bytes of m_working: what writeTableBack sets through it is what editedList
// and storeForm read later.
RecordView CNetIPFiliter::working() const { return RecordView(m_working.data(), m_working.size()); }

// Any index other than 0, even -1 for no choice, counts as the white list, so the result can
// always index kLists.
int CNetIPFiliter::chosenList() const { return m_restrictType->currentIndex() == 0 ? 0 : 1; }

// Skips zero slots, so gaps close up: slots holding A, 0, B give the list A, B, and the next
// writeTableBack stores them in slots 0 and 1.
QList<QHostAddress> CNetIPFiliter::editedList(int list) const
{
    QList<QHostAddress> addresses;
    const RecordView w = working();
    for (int slot = 0; slot < kListSlots; ++slot)
        if (const uint32_t a = w.ipv4(kLists[list] + 4 * slot))
            addresses.append(QHostAddress(a));
    return addresses;
}

void CNetIPFiliter::fillForm(const RecordView& record)
{
    // A deep copy, so edits leave the record alone until storeForm runs.
    m_working = QByteArray(record.data(), record.size());
    applyEnableSwitch(QStringLiteral("checkBoxEnable"));
    // The first filling shows the black list without running the switch.
    disconnect(m_restrictType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &CNetIPFiliter::onCurrentChangedIndexRestrictType);
    m_restrictType->setCurrentIndex(0);
    showList(0);
    // Connecting after the disconnect above leaves exactly one connection however often the form
    // is filled; without it, one list change would reload the table several times.
    connect(m_restrictType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CNetIPFiliter::onCurrentChangedIndexRestrictType);
}

void CNetIPFiliter::storeForm(RecordView& record)
{
    // Both lists as edited; the switch is the field's, bytes 1-3 the device's.
    const RecordView w = working();
    // Source and target use the same offset: slot 2 of the white list is at 260 + 4 * 2 = 268 in
    // both.
    for (int list : {0, 1})
        for (int slot = 0; slot < kListSlots; ++slot)
            record.setU32(kLists[list] + 4 * slot, w.u32(kLists[list] + 4 * slot));
}

void CNetIPFiliter::appendRow(const QHostAddress& address)
{
    auto* tick = new QStandardItem(QString());
    tick->setCheckable(true);
    tick->setTextAlignment(Qt::AlignCenter);
    auto* text = new QStandardItem(address.toString());
    text->setTextAlignment(Qt::AlignCenter);
    // The model takes ownership of both items.
    m_model->appendRow({tick, text});
    findChild<QTableView*>(QStringLiteral("tableViewIP"))->setRowHeight(m_model->rowCount() - 1, kRowHeight);
}

void CNetIPFiliter::showList(int list)
{
    m_model->removeRows(0, m_model->rowCount());
    // The table is already cleared here, so an index of -1 leaves it empty and never reaches
    // kLists.
    if (list != 0 && list != 1)
        return;
    for (const QHostAddress& a : editedList(list))
        appendRow(a);
}

void CNetIPFiliter::onCurrentChangedIndexRestrictType(int index) { showList(index); }

// Rebuilds one list from the table: three rows fill slots 0-2, and slots 3-63 become zero, which
// also wipes deleted addresses. The table must be showing that same list, or its rows would
// overwrite the other one.
void CNetIPFiliter::writeTableBack(int list)
{
    RecordView w = working();
    for (int slot = 0; slot < kListSlots; ++slot) {
        const uint32_t a = slot < m_model->rowCount() ? AddressOfText(m_model->item(slot, 1)->text()) : 0;
        w.setIpv4(kLists[list] + 4 * slot, a);
    }
}

// Runs its checks before anything changes, so a refused address leaves both table and working copy
// as they were. An accepted one enters the list now shown and reaches the record through
// storeForm.
void CNetIPFiliter::onAddIPAddress()
{
    const int list = chosenList();
    const QLineEdit* edit = findChild<QLineEdit*>(QStringLiteral("lineEditIPAddress"));
    // Four numbers or nothing: a half-typed address is not taken for 0.0.0.0.
    uint32_t typed = 0;
    if (!edit->hasAcceptableInput() || !parseDottedIpv4(edit->text(), &typed)) {
        showFancyMessage(tr("Please enter a whole IP address: four numbers of 0-255, the last one 0-254!"));
        return;
    }
    // The computer's addresses can include IPv6 ones, which are skipped because the lists hold
    // 32-bit addresses.
    for (const QHostAddress& own : ownAddresses()) {
        if (own.protocol() == QAbstractSocket::IPv4Protocol && own.toIPv4Address() == typed) {
            showFancyMessage(tr("IP is HostIP!"));
            return;
        }
    }
    // Empty slots take part: an empty address meets the first one.
    const RecordView w = working();
    // Both lists are searched whichever is shown, so an address on one cannot be added to the
    // other.
    for (int slot = 0; slot < kListSlots; ++slot) {
        if (w.ipv4(kLists[0] + 4 * slot) == typed) {
            showFancyMessage(tr("IP is existed in BannedList !"));
            return;
        }
        if (w.ipv4(kLists[1] + 4 * slot) == typed) {
            showFancyMessage(tr("IP is existed in TrustList !"));
            return;
        }
    }
    // A list holds 64 addresses: a 65th would be shown and never stored.
    if (m_model->rowCount() >= kListSlots) {
        showFancyMessage(tr("The list is full: it holds %1 addresses!").arg(kListSlots));
        return;
    }
    // The row must come first, because writeTableBack takes the addresses from the table.
    appendRow(QHostAddress(typed));
    writeTableBack(list);
}

void CNetIPFiliter::onDeleteIPAddress()
{
    const int list = chosenList();
    // Prepending puts the highest row first. With rows 1 and 4 ticked the order is 4, 1, so
    // removing row 4 leaves row 1 in place; the other way round, row 4 would have moved to 3
    // before its turn.
    QList<int> ticked;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->item(row, 0)->checkState() == Qt::Checked)
            ticked.prepend(row);
    if (ticked.isEmpty()) {
        showFancyMessage(tr("Please select one item!"));
        return;
    }
    for (int row : ticked)
        m_model->removeRow(row);
    // The remaining rows move up to the first slots, and the slots freed at the end are zeroed.
    writeTableBack(list);
}
