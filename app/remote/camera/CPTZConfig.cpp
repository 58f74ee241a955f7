/*
 * Edits one channel's slice of a record that holds entries for many channels. The constructor
 * builds the controls and a table of fields that ties five of them to offsets within an entry; the
 * protocol is handled apart, because it is stored as a name and not as a number. prepareForm has
 * to list the protocol names before fillForm looks the channel's name up among them. fillForm and
 * storeForm both reach the entry through channelEntry and leave the record alone when it is null.
 */
#include "CPTZConfig.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "ConfigRecordSizes.h"
#include "CurrentDevice.h"
#include "FormFit.h"

namespace {

// Each rate goes into the list as both text and item data, so the field compares and stores the
// rate itself, 9600 for example, and not its position.
const int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// In the order of the constructor's rows, which take their object names from here by index.
// fillForm, storeForm and m_entryFields find the controls by these names, so the spelling must
// agree everywhere.
const char* const kEntryControls[] = {"comboBoxProtocol", "lineEditAddress", "comboBoxBaudRate",
                                      "comboBoxDataBits", "comboBoxStopBits", "comboBoxPartity"};

}  // namespace

CPTZConfig::CPTZConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CPTZConfig"));
    setConfigBuffer(kType, configRecordSize(kType));
    resize(571, 348);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* protocol = new QComboBox(this);
    auto* address = new QLineEdit(this);
    // Four characters still admit a number such as 9999; the range of 0 to 255 is set on the field
    // in m_entryFields.
    address->setMaxLength(4);
    auto* baud = new QComboBox(this);
    for (int rate : kBaudRates)
        baud->addItem(QString::number(rate), rate);
    auto* dataBits = new QComboBox(this);
    dataBits->addItems({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    auto* stopBits = new QComboBox(this);
    stopBits->addItems({QStringLiteral("1"), QStringLiteral("2")});
    auto* parity = new QComboBox(this);
    parity->addItems({tr("None"), tr("Odd"), tr("Even"), tr("Mark"), tr("Space")});
    // The texts are marked for translation here and translated when the labels are made. A new row
    // needs its name at the same index of kEntryControls and a higher loop bound.
    const struct {
        QWidget* control;
        const char* text;
    } rows[] = {{protocol, QT_TR_NOOP("Protocol")},   {address, QT_TR_NOOP("Address")},
                {baud, QT_TR_NOOP("Baud Rate")},      {dataBits, QT_TR_NOOP("Data Bits")},
                {stopBits, QT_TR_NOOP("Stop Bits")},  {parity, QT_TR_NOOP("Partity")}};
    for (int r = 0; r < 6; ++r) {
        rows[r].control->setObjectName(QLatin1String(kEntryControls[r]));
        rows[r].control->setFixedWidth(100);
        grid->addWidget(new QLabel(tr(rows[r].text), this), r, 0);
        grid->addWidget(rows[r].control, r, 1);
    }
    grid->setColumnStretch(2, 1);
    // Empty row 7 takes the spare height, which keeps the six rows at the top and the buttons of
    // row 8 at the bottom.
    grid->setRowStretch(7, 1);
    auto* apply = formToolButton(this, "toolButtonApply", tr("Apply"));
    auto* ok = formToolButton(this, "toolButtonOK", tr("OK"));
    auto* cancel = formToolButton(this, "toolButtonCancel", tr("Cancel"));
    int column = 2;
    for (QToolButton* b : {apply, ok, cancel}) {
        b->setFixedSize(80, 35);
        grid->addWidget(b, 8, column++);
    }
    hideOwnButtons(apply, ok, cancel);

    // The bound channel's entry (offsets within it). A value that matches no
    // choice stays in the record.
    m_entryFields = {
        // The head's address on the serial line is one byte.
        RecordField::lineNumber("lineEditAddress", kAddress, NumberParse::Signed).inRange(0, 255),
        RecordField::comboData("comboBoxBaudRate", kBaudRate),
        RecordField::comboIndex("comboBoxDataBits", kDataBits, 5).keepWhenUnset(),
        RecordField::comboIndex("comboBoxStopBits", kStopBits, 1).keepWhenUnset(),
        RecordField::comboIndex("comboBoxPartity", kParity).keepWhenUnset(),
    };
}

// Entries lie 60 bytes apart from offset 1548: channel 2 starts at 1548 + 2 * 60 = 1668, and its
// address is at 1668 + 32 = 1700. The 32 entries end at 3468, where the protocol count begins.
RecordView CPTZConfig::channelEntry(const RecordView& record) const
{
    return record.entry(kChannels, kChannelBytes, g_currentDevice.boundChannel, kChannelRoom);
}

void CPTZConfig::prepareForm(const RecordView& record)
{
    qDebug("Update PTZ Config");
    auto* protocol = findChild<QComboBox*>(QStringLiteral("comboBoxProtocol"));
    // Emptied first, or a second read would append the device's names to those of the read before.
    protocol->clear();
    const int count = record.count(kProtocolCount, kNameRoom);
    for (int i = 0; i < count; ++i)
        protocol->addItem(record.text(kProtocolNames + kNameBytes * i, kNameBytes, TextCodec::Latin1));
}

void CPTZConfig::fillForm(const RecordView& record)
{
    const RecordView entry = channelEntry(record);
    // A channel beyond the record's entries has nothing to show or save.
    for (const char* name : kEntryControls)
        findChild<QWidget*>(QLatin1String(name))->setEnabled(!entry.isNull());
    auto* protocol = findChild<QComboBox*>(QStringLiteral("comboBoxProtocol"));
    // With no entry there is nothing for the fields to read; the other controls keep their last
    // content but are disabled.
    if (entry.isNull()) {
        protocol->setCurrentIndex(-1);
        return;
    }
    const QString name = entry.text(kProtocolName, kNameBytes, TextCodec::Latin1);
    int current = -1;
    for (int i = 0; i < protocol->count(); ++i)
        if (protocol->itemText(i) == name)
            current = i;  // the last one that matches
    // A name the device does not list leaves -1, no choice, which storeForm takes as a reason to
    // keep the stored name.
    protocol->setCurrentIndex(current);
    for (const RecordField& f : m_entryFields)
        f.fill(this, entry);
}

QString CPTZConfig::formRefusal() const
{
    return fieldsRefusal(this, m_entryFields);
}

// Writes through a view of the bound channel's entry, so the other channels' bytes and the
// protocol list go back as they were read.
void CPTZConfig::storeForm(RecordView& record)
{
    RecordView entry = channelEntry(record);
    if (entry.isNull())
        return;
    auto* protocol = findChild<QComboBox*>(QStringLiteral("comboBoxProtocol"));
    if (protocol->currentIndex() >= 0)
        entry.setText(kProtocolName, kNameBytes, protocol->currentText(), TextWrite::TermZeroFill, TextCodec::Latin1);
    for (const RecordField& f : m_entryFields)
        f.store(this, entry);
}
