/*
 * Edits how the device reacts to five kinds of exception, one event at a time, through one shared
 * set of controls. fillForm lists the events the record offers and shows the first;
 * onEventSelected then points the controls at that event's part of the record and decides which of
 * them are visible. eventFields supplies the same field list for filling and storing, so the two
 * cannot drift apart. storeForm writes only the event shown. Record channels live in the items of
 * the channel list until storeForm gathers them into a mask.
 */
#include "CExceptionHandling.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "ConfigRecordSizes.h"
#include "CurrentDevice.h"
#include "LinkageBlock.h"

using namespace AlarmLinkage;

// The position in this table is the event number: it is stored as item data and compared with
// constants such as StorageLow and NetworkAbort, so the rows have to stay in step with those
// constants.
const CExceptionHandling::EventInfo CExceptionHandling::kEvents[kEventCount] = {
    {QT_TR_NOOP("Storage Device Not Exist"), kStorageNotExist, 16, 20},
    {QT_TR_NOOP("Storage Space Lack Alarm"), kStorageLow, 3128, 3136},
    {QT_TR_NOOP("Storage Failure"), kStorageFailure, 1572, 1576},
    {QT_TR_NOOP("IP Conflict"), kIpConflict, 6260, 6264},
    {QT_TR_NOOP("Network Abort"), kNetworkAbort, 4704, 4708},
};

CExceptionHandling::CExceptionHandling(QWidget* parent) : CConfigPageBase(parent)
{
    setConfigBuffer(kType, configRecordSize(kType));
    setWindowTitle(QStringLiteral("CExceptionHandling"));
    resize(549, 326);
    // The object names given here are more than labels: eventFields, onEventSelected and
    // onEnableFunction find or tell apart the controls by them, so a renamed control must be
    // renamed there too.
    auto label = [this](const char* name, const char* text) {
        auto* w = new QLabel(tr(text), this);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto check = [this](const char* name, const char* text) {
        auto* w = new QCheckBox(tr(text), this);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    QLabel* eventTag = label("labelEventTag", QT_TRANSLATE_NOOP("CExceptionHandling", "Event"));
    m_events = new QComboBox(this);
    m_events->setObjectName(QStringLiteral("comboBoxExceptionHandlingEvent"));
    // As wide as its longest event and the drop-down button.
    int widest = 0;
    for (const EventInfo& e : kEvents)
        widest = qMax(widest, m_events->fontMetrics().horizontalAdvance(tr(e.text)));
    m_events->setMinimumWidth(widest + 40);
    QCheckBox* enable = check("checkBoxEnable", "Enable");
    QLabel* lowerLimit = label("labelLowerLimit", QT_TRANSLATE_NOOP("CExceptionHandling", "Lower Limit"));
    auto* limit = new QLineEdit(this);
    limit->setObjectName(QStringLiteral("lineEditLowerLimit"));
    limit->setFixedWidth(100);
    limit->setContextMenuPolicy(Qt::NoContextMenu);
    // A percentage of 0 to 99: digits only, so that what is typed is what the save stores.
    limit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), limit));
    QLabel* percent = label("labelPercent", QT_TRANSLATE_NOOP("CExceptionHandling", "%"));
    QCheckBox* screenTip = check("checkBoxScreenTip", QT_TRANSLATE_NOOP("CExceptionHandling", "Screen Tip"));
    QCheckBox* buzzer = check("checkBoxBusser", QT_TRANSLATE_NOOP("CExceptionHandling", "Buzzer"));
    QCheckBox* writeLog = check("checkBoxWriteLog", QT_TRANSLATE_NOOP("CExceptionHandling", "WriteLog"));
    // Never shown, but kept because eventFields fills and stores it, which carries the record's
    // value through a save.
    writeLog->hide();
    QCheckBox* email = check("checkBoxSendEmail", QT_TRANSLATE_NOOP("CExceptionHandling", "Send Email"));
    QCheckBox* phone = check("checkBoxPMS", QT_TRANSLATE_NOOP("CExceptionHandling", "Phone Report"));
    QLabel* record = label("labelRecord", QT_TRANSLATE_NOOP("CExceptionHandling", "Record"));
    m_channels = new QComboBox(this);
    m_channels->setObjectName(QStringLiteral("comboBoxRecordChannel"));
    // Measured with the highest channel number and the "Enable" suffix, so the list need not widen
    // when a channel is switched on.
    m_channels->setMinimumWidth(m_channels->fontMetrics().horizontalAdvance(channelText(kMaxChannels - 1, true)) + 40);
    QCheckBox* enableRecord = check("checkBoxEnableRecord", "Enable");
    enableRecord->setLayoutDirection(Qt::RightToLeft);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setHorizontalSpacing(10);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->addWidget(eventTag, 0, 0);
    grid->addWidget(m_events, 0, 1, 1, 5);
    grid->addWidget(enable, 0, 6, 1, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 8);
    grid->addWidget(lowerLimit, 1, 0);
    grid->addWidget(limit, 1, 1, 1, 2);
    grid->addWidget(percent, 1, 3);
    int row = 2;
    // The five boxes take rows 2 to 6, and the record controls follow in row 7; another box here
    // would run into them.
    for (QCheckBox* box : {screenTip, buzzer, writeLog, email, phone})
        grid->addWidget(box, row++, 0);
    grid->addWidget(record, 7, 0);
    grid->addWidget(m_channels, 7, 1);
    grid->addWidget(enableRecord, 7, 3, 1, 2);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 4, 1, 2);
    // The texts in this platform's fonts may need more than the form's size.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(549, 326)));

    // The signal also has a text overload in Qt 5, so the int version has to be picked explicitly.
    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(m_events, indexChanged, this, &CExceptionHandling::onEventSelected);
    connect(m_channels, indexChanged, this, &CExceptionHandling::onSelectRecordChannel);
    connect(enableRecord, &QCheckBox::stateChanged, this, &CExceptionHandling::onEnableChannelRecord);
    connect(enable, &QCheckBox::stateChanged, this, &CExceptionHandling::onEnableFunction);
    // The box starts unticked: the form starts as it says.
    onEnableFunction(Qt::Unchecked);
}

// The fields of one event's section (record offsets); the lower limit of the
// storage-low event only. Hidden boxes hold the values the event was shown with.
RecordFields CExceptionHandling::eventFields(int event) const
{
    const EventInfo& e = kEvents[event];
    // Inside a member function an unqualified name finds a class member before one from the using
    // directive. The AlarmLinkage:: prefix makes sure these are offsets within the linkage block,
    // to be added to e.block.
    RecordFields fields{
        RecordField::check("checkBoxEnable", e.section),
        RecordField::check("checkBoxScreenTip", e.block + kShowMessage),
        RecordField::check("checkBoxSendEmail", e.block + AlarmLinkage::kSendEmail),
        RecordField::check("checkBoxPMS", e.block + AlarmLinkage::kPhoneReport),
        RecordField::check("checkBoxBusser", e.block + AlarmLinkage::kBuzzer),
        RecordField::check("checkBoxWriteLog", e.block + AlarmLinkage::kWriteLog),
    };
    if (event == StorageLow)
        fields.append(RecordField::lineNumber("lineEditLowerLimit", kLowerLimit, NumberParse::Signed));
    return fields;
}

int CExceptionHandling::shownEvent() const
{
    const int index = m_events->currentIndex();
    // The list position is not the event number, because events not offered are left out. With
    // only "Storage Failure" and "Network Abort" offered, index 1 holds event 4.
    return index < 0 ? -1 : m_events->itemData(index).toInt();
}

QString CExceptionHandling::channelText(int index, bool on) const
{
    // Index 2 gives "Channel3", or "Channel3 Enable" when on, before translation.
    QString t = QStringLiteral("%1%2").arg(tr("Channel")).arg(index + 1);
    if (on)
        t += QLatin1Char(' ') + tr("Enable");
    return t;
}

void CExceptionHandling::fillForm(const RecordView& record)
{
    qDebug() << "Update ExceptionHandling";
    findChild<QCheckBox*>(QStringLiteral("checkBoxScreenTip"))->setVisible(!record.flag(kNoScreenTip));
    // Clearing the list and adding the first item both change the current index; unblocked, they
    // would run onEventSelected while the list is still being built.
    m_events->blockSignals(true);
    m_events->clear();
    for (int e = 0; e < kEventCount; ++e)
        if (record.flag(kEvents[e].offeredBy))
            m_events->addItem(tr(kEvents[e].text), e);
    m_events->blockSignals(false);
    if (m_events->count() > 0) {
        // The first addItem has already made index 0 current, so this call emits no signal and
        // onEventSelected has to be called directly. With no event offered, the controls keep what
        // they had.
        m_events->setCurrentIndex(0);
        onEventSelected(0);
    }
}

void CExceptionHandling::onEventSelected(int index)
{
    if (index < 0)
        return;
    const int event = m_events->itemData(index).toInt();
    if (event < 0 || event >= kEventCount)
        return;
    // The values come from the page's record, so choosing another event replaces whatever the
    // controls held for the previous one.
    const RecordView r = record();
    auto show = [this](std::initializer_list<const char*> names, bool on) {
        for (const char* name : names)
            findChild<QWidget*>(QString::fromLatin1(name))->setVisible(on);
    };
    // For these two events the mail and phone boxes stay hidden whatever the record says, though
    // the loop below still fills them.
    const bool mailAndPhone = event != IpConflict && event != NetworkAbort;
    show({"checkBoxBusser"}, r.flag(kBuzzer));
    show({"checkBoxSendEmail"}, mailAndPhone && r.flag(kSendEmail));
    show({"checkBoxPMS"}, mailAndPhone && r.flag(kPhoneReport));
    show({"checkBoxWriteLog"}, false);
    for (const RecordField& f : eventFields(event))
        f.fill(this, r);
    show({"labelLowerLimit", "lineEditLowerLimit", "labelPercent"}, event == StorageLow);
    const bool recordRow = event == NetworkAbort && r.flag(kRecordRow) && r.flag(kNoScreenTip);
    // Remembered for storeForm. Asking the widgets would not do: isVisible() is also false when
    // the page itself is hidden.
    m_recordRowShown = recordRow;
    show({"labelRecord", "comboBoxRecordChannel", "checkBoxEnableRecord"}, recordRow);
    // Emits index -1, which onSelectRecordChannel ignores. The first addItem below then makes
    // channel 1 current, and that signal sets the record box.
    m_channels->clear();
    if (recordRow) {
        // The mask holds 32 channels: the list stops there.
        const uint32_t mask = r.u32(kEvents[NetworkAbort].block + kRecordMask);
        const int channels = qBound(0, g_currentDevice.deviceChannelCount, kMaxChannels);
        for (int i = 0; i < channels; ++i) {
            // Bit i stands for channel i + 1: a mask of 5 switches on channels 1 and 3. The state
            // goes into both the text and the item data.
            const bool on = (mask >> i) & 1u;
            m_channels->addItem(channelText(i, on), on);
        }
    }
}

void CExceptionHandling::onSelectRecordChannel(int index)
{
    if (index < 0)
        return;
    // If the box changes, its signal reaches onEnableChannelRecord, which writes the same value
    // back to the item, as the new index is already current. The two handlers therefore do not
    // loop.
    findChild<QCheckBox*>(QStringLiteral("checkBoxEnableRecord"))->setChecked(m_channels->itemData(index).toBool());
}

void CExceptionHandling::onEnableChannelRecord(int state)
{
    const int index = m_channels->currentIndex();
    if (index < 0)
        return;
    // The text is only for display; storeForm reads the item data, so both have to change
    // together.
    m_channels->setItemText(index, channelText(index, state == Qt::Checked));
    m_channels->setItemData(index, state == Qt::Checked);
}

void CExceptionHandling::onEnableFunction(int state)
{
    // The event list and its label stay usable so that another event can be chosen while this one
    // is off, and the box itself so that it can be ticked again. The layout is a child too, which
    // the cast filters out.
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        const QString name = child->objectName();
        if (w && name != QLatin1String("labelEventTag") && name != QLatin1String("comboBoxExceptionHandlingEvent") &&
            name != QLatin1String("checkBoxEnable"))
            w->setEnabled(state == Qt::Checked);
    }
}

void CExceptionHandling::storeForm(RecordView& record)
{
    const int event = shownEvent();
    if (event < 0)
        return;  // no event offered: the record goes back as read
    for (const RecordField& f : eventFields(event))
        f.store(this, record);
    // The network event's record channels; with the row hidden the device's mask stays.
    if (event == NetworkAbort && m_recordRowShown) {
        // Built from zero, so channels beyond the list get 0. Channels 1 and 3 on give 1 + 4 = 5.
        // The kMaxChannels bound keeps the shift within the mask's 32 bits.
        uint32_t mask = 0;
        for (int i = 0; i < m_channels->count() && i < kMaxChannels; ++i)
            if (m_channels->itemData(i).toBool())
                mask |= 1u << i;
        record.setU32(kEvents[NetworkAbort].block + kRecordMask, mask);
    }
}
