/*
 * Shows and saves one alarm-input entry at a time out of a record that holds many. fillForm reads
 * the head, works out which alarms the selector may offer and which IP-camera entry belongs to the
 * bound channel, then hands over to onAlarmTypeSelected, which fills the controls through entryFor
 * and fillEntry. storeForm picks its entry by the same selector index, so filling and saving reach
 * the same bytes. The two offered flags and m_ipcEntryIndex tie these steps together, so fillForm
 * has to set them before an entry is chosen.
 */
#include "CAlarmInputConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include "ConfigRecordSizes.h"
#include "CurrentDevice.h"
#include "LinkageBlock.h"

using namespace AlarmLinkage;

namespace {
// The constructor gives the box this name, and the field table and storeForm refer to it by the
// same name, so all three have to agree.
const char* const kSensorTypeBox = "comboBoxType";
} // namespace

CAlarmInputConfig::CAlarmInputConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setConfigBuffer(kType, configRecordSize(kType));
    setWindowTitle(QStringLiteral("CAlarmInputConfig"));
    resize(602, 484);
    setMinimumWidth(90);
    LinkageNames names;
    names.periodButton = "toolButtoPeriodSetting";
    names.periodLabel = "labelPeriod";
    names.secondsAlarmOut = "labelSecondAlarmOut";
    names.secondsRecord = "labelSecondRecord";
    names.interval = true;
    names.intervalLabel = "label";
    names.intervalSeconds = "label_2";
    // Created before the layout because the rows below place the controller's widgets, and before
    // the first fill because fillEntry and onEnableCheckStatusChanged use it unchecked.
    m_linkage = new LinkageBlockController(this, names);
    LinkageBlockController& l = *m_linkage;

    // The text is translated here at run time, so each literal passed in is marked with
    // QT_TRANSLATE_NOOP for the translation tools to find. The object name matters too: fillForm
    // and storeForm fetch widgets by it.
    auto label = [this](const char* name, const char* text) {
        auto* w = new QLabel(tr(text), this);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto combo = [this](const char* name) {
        auto* w = new QComboBox(this);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    QLabel* alarmTypeLabel = label("labelAlarmType", QT_TRANSLATE_NOOP("CAlarmInputConfig", "AlarmType"));
    QComboBox* alarmType = combo("comboBoxAlarmType");
    auto* enable = new QCheckBox(tr("Enable"), this);
    enable->setObjectName(QStringLiteral("checkBoxEnable"));
    QLabel* typeLabel = label("labelType", QT_TRANSLATE_NOOP("CAlarmInputConfig", "Type"));
    QComboBox* type = combo(kSensorTypeBox);
    type->addItems({tr("Normal Close"), tr("Normal Open")});
    QLabel* mobileLabel = label("labelMobileMsg", QT_TRANSLATE_NOOP("CAlarmInputConfig", "MobileMsg"));
    QComboBox* mobile = combo("comboBoxMobileMsg");
    QLabel* multiLabel = label("labelMultiMedia", QT_TRANSLATE_NOOP("CAlarmInputConfig", "MultiMedia"));
    QComboBox* multi = combo("comboBoxMultiMedia");
    for (QComboBox* c : {mobile, multi})
        c->addItems({tr("OFF"), tr("ON")});

    l.toolButtonPeriodSetting->setFixedSize(80, 25);
    l.lineEditInterval->setMaximumWidth(80);
    for (QLineEdit* e : {l.lineEditAlarmOutDelay, l.lineEditRecordDelay, l.lineEditPTZActivitionParam})
        e->setFixedWidth(80);
    l.comboBoxPTZActionOpr->setFixedWidth(80);
    for (QComboBox* c : {l.comboBoxAlarmOutChannel, l.comboBoxRecordChannel, l.comboBoxSnapshotChannel,
                         l.comboBoxTourChannel, l.comboBoxPTZActivitionChannel})
        c->setMinimumWidth(130);
    for (QCheckBox* c : {l.checkBoxEnableAlarmOut, l.checkBoxEnableRecord, l.checkBoxEnableSnapshot,
                         l.checkBoxEnableTour})
        c->setLayoutDirection(Qt::RightToLeft);
    l.labelDelayAlarmOut->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l.labelDelayRecord->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(10);
    grid->setContentsMargins(20, 20, 20, 20);
    LinkageBlockController::addRows(grid, {{alarmTypeLabel, alarmType},
                                           {enable},
                                           {typeLabel, type},
                                           {l.labelPeriod, l.toolButtonPeriodSetting},
                                           {l.labelInterval, l.lineEditInterval, l.labelIntervalSeconds}});
    // The five rows above occupy grid rows 0 to 4. The on/off lines start at row 10, which leaves
    // rows 5 to 9 for the channel rows; a row added above means moving all the later numbers.
    l.addChannelRows(grid, 5);
    using L = LinkageBlockController;
    const QVector<QVector<QPair<QLabel*, QComboBox*>>> pairs{
        {{l.onOffLabel[L::WriteLog], l.onOffCombo[L::WriteLog]},
         {l.onOffLabel[L::ShowMessage], l.onOffCombo[L::ShowMessage]},
         {l.onOffLabel[L::SendEmail], l.onOffCombo[L::SendEmail]}},
        {{l.onOffLabel[L::Buzzer], l.onOffCombo[L::Buzzer]},
         {l.onOffLabel[L::Ftp], l.onOffCombo[L::Ftp]},
         {mobileLabel, mobile}},
        {{l.onOffLabel[L::PhoneReport], l.onOffCombo[L::PhoneReport]}, {multiLabel, multi}},
    };
    for (int line = 0; line < pairs.size(); ++line) {
        auto* box = new QHBoxLayout;
        box->setObjectName(QStringLiteral("horizontalLayout_%1").arg(line + 3));
        for (const auto& pair : pairs[line]) {
            pair.first->setMinimumWidth(90);
            box->addWidget(pair.first);
            box->addWidget(pair.second);
        }
        box->addStretch();
        grid->addLayout(box, 10 + line, 0, 1, 6);
    }
    // The empty row 13 takes the spare height and keeps the button line in row 14 at the bottom.
    grid->setRowStretch(13, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    QToolButton* own[3];
    const char* const ownNames[3][2] = {
        {"toolButtonApply", QT_TRANSLATE_NOOP("CAlarmInputConfig", "Apply")},
        {"toolButtonOK", QT_TRANSLATE_NOOP("CAlarmInputConfig", "OK")},
        {"toolButtonCancel", QT_TRANSLATE_NOOP("CAlarmInputConfig", "Cancel")}};
    for (int i = 0; i < 3; ++i) {
        own[i] = new QToolButton(this);
        own[i]->setObjectName(QString::fromLatin1(ownNames[i][0]));
        own[i]->setText(tr(ownNames[i][1]));
        own[i]->setMinimumSize(80, 35);
        buttons->addWidget(own[i]);
    }
    grid->addLayout(buttons, 14, 0, 1, 6);
    hideOwnButtons(own[0], own[1], own[2]);
    // The form's height follows its rows (the layout's minimum) in this platform's fonts.

    connect(alarmType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CAlarmInputConfig::onAlarmTypeSelected);
    connect(enable, &QCheckBox::stateChanged, this, &CAlarmInputConfig::onEnableCheckStatusChanged);
    // The entry shown: its own fields (offsets within the entry), filled and
    // stored by the page for whichever entry the selector picks.
    m_entryFields = {
        RecordField::check("checkBoxEnable", kEnable),
        RecordField::comboIndex(kSensorTypeBox, kSensorType),
        RecordField::onOff("comboBoxMobileMsg", kLinkage + kMobileMsg).shownOnly(),
        RecordField::onOff("comboBoxMultiMedia", kLinkage + kMultiMedia).shownOnly(),
    };
}

// The IP cameras' table ends where the local entry starts: 28 + 32 * 1560 = 49948. With
// m_ipcEntryIndex 3 the view starts at 28 + 3 * 1560 = 4708. Any index that is not the local one
// gives the IP-camera entry, even -1, so onAlarmTypeSelected and storeForm check m_ipcAlarmOffered
// first.
RecordView CAlarmInputConfig::entryFor(int index)
{
    const RecordView r = record();
    if (isLocal(index))
        return r.sub(kLocalEntry, kEntryBytes);
    return r.entry(kIpcEntries, kEntryBytes, m_ipcEntryIndex, kIpcEntryCount);
}

void CAlarmInputConfig::fillForm(const RecordView& record)
{
    // Channels count the local ones first, then the IP cameras. With 16 local channels, channel 18
    // uses IP-camera entry 2, channel 5 has none, and channel 50 would need entry 34, which is
    // past the table.
    const int channel = g_currentDevice.boundChannel;
    const int localChannels = record.i32(kLocalChannelCount);
    // A channel past the 32 entries the record holds has no IP-camera alarm.
    const bool ipcEntry = channel >= localChannels && RecordView::validIndex(channel - localChannels, kIpcEntryCount);
    // Without a matching entry the old index stays, but m_ipcAlarmOffered is then false and
    // neither filling nor saving from the selector goes through it.
    if (ipcEntry)
        m_ipcEntryIndex = channel - localChannels;
    for (const char* name : {"labelMobileMsg", "comboBoxMobileMsg", "labelMultiMedia", "comboBoxMultiMedia"})
        findChild<QWidget*>(QString::fromLatin1(name))->hide();
    const bool selectable = record.flag(kAlarmTypeSelectable);
    findChild<QLabel*>(QStringLiteral("labelAlarmType"))->setVisible(selectable);
    auto* alarmType = findChild<QComboBox*>(QStringLiteral("comboBoxAlarmType"));
    alarmType->setVisible(selectable);
    {
        // Clearing the box and adding its first item change the current index. Unblocked, that
        // would run onAlarmTypeSelected while the offered flags are only partly set; the call
        // after this block does it once with the final state.
        const QSignalBlocker quiet(alarmType);
        m_localAlarmOffered = m_ipcAlarmOffered = false;
        alarmType->clear();
        if (record.i32(kLocalAlarmPresent) != 0) {
            alarmType->addItem(tr("Local Alarm"));
            m_localAlarmOffered = true;
        }
        // The item's index depends on what came before it: 1 after a local alarm, 0 on its own.
        // isLocal therefore tests the flag as well as the index.
        if (record.i32(kIpcChannelCount) != 0 && ipcEntry) {
            alarmType->addItem(tr("IPC Alarm"));
            m_ipcAlarmOffered = true;
        }
    }
    // With neither alarm offered the index is -1, and the slot returns without filling anything.
    onAlarmTypeSelected(alarmType->currentIndex());
}

void CAlarmInputConfig::onAlarmTypeSelected(int index)
{
    if (!isLocal(index) && !m_ipcAlarmOffered)
        return;
    fillEntry(entryFor(index));
}

// The entry supplies the armed state, the sensor type and the linkage block, while the abilities
// and counts in the linkage head come from the start of the whole record and are the same for both
// alarms.
void CAlarmInputConfig::fillEntry(RecordView entry)
{
    const RecordView r = record();
    // Called directly because stateChanged is emitted only when the box really changes: going from
    // one armed entry to another would otherwise not set the controls' enabled state.
    onEnableCheckStatusChanged(entry.flag(kEnable) ? Qt::Checked : Qt::Unchecked);
    for (const RecordField& f : m_entryFields)
        f.fill(this, entry);
    LinkageHead head;
    head.phoneReport = r.flag(kPhoneReport);
    head.ftp = r.flag(kFtp);
    head.writeLog = r.flag(kWriteLog);
    head.ptz = r.flag(kPtz);
    head.record = r.flag(kRecord);
    head.snapshot = r.flag(kSnapshot);
    // Each count is clamped before the addition, so a negative or huge count from the device
    // cannot cancel the other or overflow the sum, and the sum is capped again.
    head.channels = qMin(r.count(kIpcChannelCount, kMaxChannels) + r.count(kLocalChannelCount, kMaxChannels),
                         kMaxChannels);
    head.alarmOuts = r.count(kAlarmOutCount, kMaxChannels);
    m_linkage->fill(head, entry.sub(kLinkage, kBlockBytes));
}

// The parameter is not used; the bytes are reached through entryFor, which takes its view from
// record().
void CAlarmInputConfig::storeForm(RecordView&)
{
    const int index = findChild<QComboBox*>(QStringLiteral("comboBoxAlarmType"))->currentIndex();
    // Neither alarm offered: nothing is shown, and the record goes back as read.
    if (!isLocal(index) && !m_ipcAlarmOffered)
        return;
    RecordView entry = entryFor(index);
    // Fields are picked by position: 0 is the enable box and 1 the sensor type, so the order of
    // m_entryFields in the constructor must not change. The two hidden boxes, fields 2 and 3, are
    // not stored from this list.
    m_entryFields[0].store(this, entry);
    // The sensor type of an IP camera's alarm is the camera's: only the local
    // entry stores it, and a type outside the two kept as read stays so.
    if (isLocal(index) && findChild<QComboBox*>(QString::fromLatin1(kSensorTypeBox))->currentIndex() >= 0)
        m_entryFields[1].store(this, entry);
    m_linkage->store(entry.sub(kLinkage, kBlockBytes));
}

// Works in three steps whose order matters. The first loop sets all combo boxes and labels
// directly under the page, the second the named controls of other kinds, and the last turns the
// selector and its label back on, since the first loop has caught them too. Without that last step
// an unarmed entry would lock the user out of choosing the other alarm.
void CAlarmInputConfig::onEnableCheckStatusChanged(int state)
{
    const bool on = state == Qt::Checked;
    const LinkageBlockController& l = *m_linkage;
    for (QObject* child : children()) {
        if (qobject_cast<QComboBox*>(child) || qobject_cast<QLabel*>(child))
            static_cast<QWidget*>(child)->setEnabled(on);
    }
    // The list's type is spelled out because the pointers are of different widget classes and no
    // common type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{
             l.toolButtonPeriodSetting, l.checkBoxEnableAlarmOut, l.checkBoxEnableRecord, l.checkBoxEnableSnapshot,
             l.checkBoxEnableTour, l.lineEditAlarmOutDelay, l.lineEditRecordDelay, l.lineEditPTZActivitionParam,
             l.lineEditInterval})
        w->setEnabled(on);
    for (const char* name : {"checkBoxEnable", "labelAlarmType", "comboBoxAlarmType"})
        findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(true);
}
