/*
 * Fills the Wi-Fi form from the device's record and lets the user replace the stored network with
 * one found by a search. Plain inputs go through the field list; fillForm and storeForm handle the
 * encryption and key type, which depend on each other. A search passes m_searchRequest out through
 * a signal, and onGetSeviceWifiDevices copies the answer to m_list and lists it in the table. A
 * click remembers the row in m_applied and updates the form; storeForm later copies that entry
 * into the record. Row number and entry number must therefore stay equal.
 */
#include "CNetWifiConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

#include "CClient.h"
#include "CDeviceConfigWidget.h"
#include "ConfigRecordSizes.h"
#include "CurrentDevice.h"
#include "FancyMessageBox.h"
#include "FormEdits.h"
#include "FormFit.h"
#include "NetPageForm.h"

namespace {
// The record's bytes.
constexpr int kDhcpShown = 0;
constexpr int kDhcpOn = 1;
constexpr int kDhcpFixed = 67;  // not 0: the address boxes stay off whatever the DHCP box says
constexpr int kEnable = 136;
constexpr int kSsid = 137;
constexpr int kSsidWidth = 36;
constexpr int kApNumber = 176;
constexpr int kApText = 180;
constexpr int kEncryption = 212;
constexpr int kAuthentication = 244;
// The width of three adjoining texts: 180 + 32 = 212 for the encryption, 212 + 32 = 244 for the
// authentication, 244 + 32 = 276 for the key type that follows them.
constexpr int kTextWidth = 32;
constexpr int kKeyType = 276;
constexpr int kKey = 280;
constexpr int kKeyWidth = 128;
constexpr int kAddress = 408;
constexpr int kMask = 412;
constexpr int kGateway = 416;
// The access-point list: a count, then up to 32 entries.
constexpr int kListBytes = 4484;
constexpr int kCount = 0;
constexpr int kMaxEntries = 32;
constexpr int kEntries = 4;
// 4 + 32 * 140 = 4484, exactly kListBytes; a change to the entry size or the maximum has to change
// that constant too.
constexpr int kEntryBytes = 140;
constexpr int kEntrySsid = 0;
constexpr int kEntrySignal = 36;
constexpr int kEntryText = 44;
constexpr int kEntryEncryption = 76;
constexpr int kEntryAuthentication = 108;
constexpr int kRowHeight = 20;
// Indexed by signal level, 0 to 5. A level outside that range, such as -1 or 7, is shown with the
// first text.
const char* const kSignals[] = {
    QT_TRANSLATE_NOOP("CNetWifiConfig", "NoSignal"), QT_TRANSLATE_NOOP("CNetWifiConfig", "VeryLow"),
    QT_TRANSLATE_NOOP("CNetWifiConfig", "Low"),      QT_TRANSLATE_NOOP("CNetWifiConfig", "Good"),
    QT_TRANSLATE_NOOP("CNetWifiConfig", "VeryGood"), QT_TRANSLATE_NOOP("CNetWifiConfig", "Excellent"),
};
const QString kWep = QStringLiteral("WEP");

QStandardItem* CentredItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}
// Copies a text of an access point into the record at the field's width.
void CopyText(const RecordView& entry, int from, RecordView& record, int to, int width)
{
    // Latin-1 turns each byte into one character and back, so a name in another encoding is copied
    // without loss.
    record.setText(to, width, entry.text(from, width, TextCodec::Latin1), TextWrite::Pad, TextCodec::Latin1);
}
}  // namespace

// Both buffers start zeroed, so the list counts no entries until the first answer arrives.
CNetWifiConfig::CNetWifiConfig(QWidget* parent)
    : CConfigPageBase(parent), m_searchRequest(new char[kListBytes]()), m_list(new char[kListBytes]())
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetWifiConfig", "CNetWifiConfig"), 652, 539);
    setConfigBuffer(kType, configRecordSize(kType));
    setFillMessage("updateWIFIConfig");

    auto* grid = addFormGrid(this);
    auto* table = new QTableView(this);
    table->setObjectName(QStringLiteral("tableViewWifi"));
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({tr("SSID"), tr("AuthMode"), tr("Signal")});
    table->setModel(m_model);
    for (int column = 0; column < 3; ++column)
        table->setColumnWidth(column, 150);
    table->horizontalHeader()->setStretchLastSection(true);
    // The indicator alone sorts nothing. Rows must keep the order of the list, because
    // onClickedRow takes the row number as the entry number.
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setContextMenuPolicy(Qt::NoContextMenu);
    // Five networks at least in view above the ten rows of fields.
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                            5 * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth());
    grid->addWidget(table, 0, 0, 1, 3);
    QToolButton* search = formToolButton(this, "toolButtonSearch", tr("Search"));
    grid->addWidget(search, 1, 0);
    auto* enable = new QCheckBox(tr("Enable"), this);
    enable->setObjectName(QStringLiteral("checkBoxEnable"));
    grid->addWidget(enable, 2, 0);
    auto* dhcp = new QCheckBox(tr("DHCP"), this);
    dhcp->setObjectName(QStringLiteral("checkBoxDHCP"));
    grid->addWidget(dhcp, 2, 1);
    addLabelledEdit(grid, 3, tr("SSID"), "lineEditSSID");
    auto* encryptionLabel = new QLabel(tr("Encryp Type"), this);
    grid->addWidget(encryptionLabel, 4, 0);
    m_encryption = new QComboBox(this);
    m_encryption->setObjectName(QStringLiteral("comboBoxEncrypType"));
    encryptionLabel->setBuddy(m_encryption);
    grid->addWidget(m_encryption, 4, 1);
    auto* keyTypeLabel = new QLabel(tr("Key Type"), this);
    keyTypeLabel->setObjectName(QStringLiteral("labelKeyType"));
    grid->addWidget(keyTypeLabel, 5, 0);
    m_keyType = new QComboBox(this);
    m_keyType->setObjectName(QStringLiteral("comboBoxKeyType"));
    // The index is the value stored at kKeyType: Hex 0, ASCII 1.
    m_keyType->addItems({tr("Hex"), tr("ASCII")});
    keyTypeLabel->setBuddy(m_keyType);
    grid->addWidget(m_keyType, 5, 1);
    addLabelledEdit(grid, 6, tr("PPPoE Password"), "lineEditPassword")->setEchoMode(QLineEdit::Password);
    const struct { const char* name; const char* text; } addresses[] = {
        {"lineEditIP", QT_TR_NOOP("IP")},
        {"lineEditSubMask", QT_TR_NOOP("SubMask")},
        {"lineEditGateWay", QT_TR_NOOP("Default GateWay")},
    };
    int row = 7;
    for (const auto& a : addresses)
        setupIpv4Edit(addLabelledEdit(grid, row++, tr(a.text), a.name), Ipv4Check::Octets);
    grid->setColumnStretch(2, 1);

    // The SSID and the key are read and written one byte a character: an
    // untouched key survives a save byte for byte. The key is a secret: shown
    // masked, never logged.
    setFields({
        RecordField::check("checkBoxEnable", kEnable),
        RecordField::text("lineEditSSID", kSsid, kSsidWidth, TextWrite::TermKeepTail, TextCodec::Latin1),
        RecordField::text("lineEditPassword", kKey, kKeyWidth, TextWrite::TermKeepTail, TextCodec::Latin1),
        RecordField::ipv4("lineEditIP", kAddress),
        RecordField::ipv4("lineEditSubMask", kMask),
        RecordField::ipv4("lineEditGateWay", kGateway),
    });
    // Filling does not apply the switch: only a change of the box's state does.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"),
                     {"lineEditIP", "lineEditSubMask", "lineEditGateWay", "lineEditPassword", "comboBoxEncrypType",
                      "comboBoxKeyType"},
                     EnableRule::TwoOrZero);
    connect(dhcp, &QCheckBox::stateChanged, this, &CNetWifiConfig::onstateChangedDHCP);
    // Connected after the items were added, since the first item added to an empty box already
    // changes its index.
    connect(m_keyType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CNetWifiConfig::onIndexChangedKeyType);
    connect(search, &QToolButton::clicked, this, &CNetWifiConfig::onbtnSearch);
    connect(table, &QTableView::clicked, this, &CNetWifiConfig::onClickedRow);
}

CNetWifiConfig::~CNetWifiConfig() = default;

// Reads the copy of the last answer and not the request buffer, which a running search may be
// writing to.
RecordView CNetWifiConfig::accessPoints() const { return RecordView(m_list.get(), kListBytes); }

void CNetWifiConfig::showKeyType(bool shown)
{
    m_keyType->setVisible(shown);
    findChild<QLabel*>(QStringLiteral("labelKeyType"))->setVisible(shown);
}

void CNetWifiConfig::fillForm(const RecordView& record)
{
    m_encryption->clear();
    const QString encryption = record.text(kEncryption, kTextWidth, TextCodec::Latin1);
    // An empty text adds no item, and the box then has no selection.
    if (!encryption.isEmpty())
        m_encryption->addItem(encryption);
    if (encryption != kWep) {
        // Without WEP the key type is fixed at ASCII and its box is hidden, so the user can't
        // choose another.
        m_keyType->setCurrentIndex(1);
        m_keyTypeShown = 1;
        showKeyType(false);
    } else {
        const int keyType = record.i32(kKeyType);
        // A value other than 0 or 1 leaves the box without a selection, while m_keyTypeShown keeps
        // the raw number. If the record holds 5, picking Hex later compares 0 with 5, counts as a
        // change and empties the key.
        m_keyType->setCurrentIndex(keyType == 0 || keyType == 1 ? keyType : -1);
        m_keyTypeShown = keyType;
        showKeyType(true);
    }
    m_encryption->setCurrentIndex(0);
    // A key-type change above emptied the key box: the record's key again.
    findChild<QLineEdit*>(QStringLiteral("lineEditPassword"))
        ->setText(record.text(kKey, kKeyWidth, TextCodec::Latin1));
    auto* dhcp = findChild<QCheckBox*>(QStringLiteral("checkBoxDHCP"));
    dhcp->setVisible(record.flag(kDhcpShown));
    dhcp->setChecked(record.flag(kDhcpOn));
}

bool CNetWifiConfig::formAccepted(const RecordView& record)
{
    // Addresses as the device sent them go back as they are.
    if (showsAsFilled(findChild<QLineEdit*>(QStringLiteral("lineEditIP"))) &&
        showsAsFilled(findChild<QLineEdit*>(QStringLiteral("lineEditSubMask"))) &&
        showsAsFilled(findChild<QLineEdit*>(QStringLiteral("lineEditGateWay"))))
        return true;
    const uint32_t mask = record.ipv4(kMask);
    if ((record.ipv4(kAddress) & mask) != (record.ipv4(kGateway) & mask)) {
        showFancyMessage(tr("SetGatewayFailed!"));
        return false;
    }
    return true;
}

void CNetWifiConfig::storeForm(RecordView& record)
{
    const QCheckBox* enable = findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
    const bool enabled = enable->isChecked();
    // Taken from the record before an access point is copied in below, so it describes the stored
    // network. With WEP, Hex and the switch on, the key type becomes 0; if one of the three is
    // missing it becomes 1.
    const bool wep = record.text(kEncryption, kTextWidth, TextCodec::Latin1) == kWep;
    // The key type follows the switch and the key-type box once either was changed.
    if (!showsAsFilled(enable) || !showsAsFilled(m_keyType))
        record.setI32(kKeyType, wep && m_keyType->currentIndex() == 0 && enabled ? 0 : 1);
    // m_applied is -1 when a click found no entry; with no entry to copy, the stored network stays
    // in place.
    const RecordView ap = accessPoints().entry(kEntries, kEntryBytes, m_applied, kMaxEntries);
    if (ap.isNull())
        return;
    const bool apWep = ap.text(kEntryEncryption, kTextWidth, TextCodec::Latin1) == kWep;
    // Replaces the key type chosen above, because the encryption that counts now is that of the
    // chosen access point. Without WEP it is 1.
    record.setI32(kKeyType, apWep ? m_keyType->currentIndex() : 1);
    record.setI32(kApNumber, 0);
    CopyText(ap, kEntryAuthentication, record, kAuthentication, kTextWidth);
    CopyText(ap, kEntryEncryption, record, kEncryption, kTextWidth);
    CopyText(ap, kEntrySsid, record, kSsid, kSsidWidth);
    CopyText(ap, kEntryText, record, kApText, kTextWidth);
}

void CNetWifiConfig::onstateChangedDHCP(int)
{
    const bool fixed = record().flag(kDhcpFixed);
    for (const char* name : {"lineEditIP", "lineEditSubMask", "lineEditGateWay"})
        findChild<QLineEdit*>(QLatin1String(name))->setEnabled(!fixed);
}

void CNetWifiConfig::onIndexChangedKeyType(int index)
{
    // Also runs when code sets the index, not just the user. With no selection, or the type the
    // key was shown for, the key is kept; going from 1 to 0 empties it, since a key typed as ASCII
    // does not read as Hex.
    if (index == -1 || m_keyType->currentIndex() == m_keyTypeShown)
        return;
    findChild<QLineEdit*>(QStringLiteral("lineEditPassword"))->clear();
    m_keyTypeShown = m_keyType->currentIndex();
}

void CNetWifiConfig::onbtnSearch()
{
    CDeviceConfigWidget* window = CDeviceConfigWidget::current();
    // One search at a time: the device writes the request until it answers.
    // A search still out for an earlier binding keeps its buffer; this one
    // gets a new one.
    if (m_searching) {
        if (isCurrentBinding(m_searchFor.device, m_searchFor.channel))
            return;
        // Kept alive because the device may still write to it. That also keeps its address in use,
        // so the new buffer can't get the same one and a late answer is told apart by its pointer.
        m_staleRequests.push_back(std::move(m_searchRequest));
        m_searchRequest.reset(new char[kListBytes]());
    }
    // Each search passes here; without the unique connection a failure would be reported once for
    // every search made.
    if (window)
        connect(window, &CDeviceConfigWidget::notifyUpdateConfigResult, this, &CNetWifiConfig::onSearchFailed,
                Qt::UniqueConnection);
    emit emitSearchWifiDevices(m_searchRequest.get());
    // Read after the signal, whose receiver does the sending. If nothing was sent the flag stays
    // false, so the next press of the button can try again.
    m_searching = window && window->lastRequestSent();
    m_searchFor = {g_currentDevice.deviceId, g_currentDevice.boundChannel};
}

void CNetWifiConfig::onSearchFailed(int type, int result)
{
    // The window announces results of other requests through the same signal, so those are passed
    // over.
    if (type != CDeviceConfigWidget::kWifiSearchType || !m_searching)
        return;
    m_searching = false;
    showFancyMessage(tr("Search") + QLatin1Char(' ') + CClient::errorText(result));
}

void CNetWifiConfig::onGetSeviceWifiDevices(char* data)
{
    // The pointer identifies the request: an answer for a buffer set aside by onbtnSearch does not
    // match and leaves the table and m_searching as they are.
    if (data != m_searchRequest.get())
        return;  // not the answer to this page's search
    m_searching = false;
    // Copied so that the next search can overwrite the request buffer while clicks and storeForm
    // still read this list.
    std::memcpy(m_list.get(), data, kListBytes);
    m_model->removeRows(0, m_model->rowCount());
    const RecordView list = accessPoints();
    const int count = list.count(kCount, kMaxEntries);
    auto* table = findChild<QTableView*>(QStringLiteral("tableViewWifi"));
    for (int n = 0; n < count; ++n) {
        const RecordView e = list.entry(kEntries, kEntryBytes, n, kMaxEntries);
        const int level = e.i32(kEntrySignal);
        m_model->insertRow(n, {CentredItem(e.text(kEntrySsid, kSsidWidth)),
                               CentredItem(e.text(kEntryAuthentication, kTextWidth)),
                               CentredItem(tr(kSignals[level >= 0 && level <= 5 ? level : 0]))});
        table->setRowHeight(n, kRowHeight);
    }
}

void CNetWifiConfig::onClickedRow(const QModelIndex& index)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0)
        return;
    const RecordView list = accessPoints();
    if (index.row() >= list.count(kCount, kMaxEntries)) {
        // Forgets an earlier choice, so that a save does not copy an access point the user has
        // since clicked away from.
        m_applied = -1;
        return;
    }
    // Only the choice is noted here; the record is not touched until storeForm.
    m_applied = index.row();
    const RecordView e = list.entry(kEntries, kEntryBytes, m_applied, kMaxEntries);
    const QString encryption = e.text(kEntryEncryption, kTextWidth, TextCodec::Latin1);
    m_encryption->clear();
    m_encryption->addItem(encryption);
    m_encryption->setCurrentIndex(0);
    showKeyType(encryption == kWep);
    // If the key type was ASCII, this change empties the key box through onIndexChangedKeyType.
    // For other encryptions the hidden box keeps its index, which storeForm ignores.
    if (encryption == kWep)
        m_keyType->setCurrentIndex(0);
    findChild<QLineEdit*>(QStringLiteral("lineEditSSID"))->setText(e.text(kEntrySsid, kSsidWidth, TextCodec::Latin1));
}
