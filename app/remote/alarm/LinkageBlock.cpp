/*
 * Builds the widgets for a record's alarm linkage block, shows the block in them and writes the
 * operator's changes back. fill() binds the block, loads the channel lists and ends by noting what
 * is shown; store() compares the widgets with those notes and writes only the differences. Between
 * the two, the lists are the working copy: item data holds a channel's state, and the slots keep
 * text, data and neighbouring controls in step. The schedule takes another path: its editor's
 * result goes straight into the bound block.
 */
#include "LinkageBlock.h"

#include "RecordField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVector>

#include <cstring>

#include "CAlarmPeriod.h"
#include "CurrentDevice.h"

using namespace AlarmLinkage;

namespace {

// The texts the linkage block translate in the context of the page that shows them,
// listed per context for lupdate (the runtime lookup takes the context
// from the page, which lupdate cannot follow).
[[maybe_unused]] const char* const kBlockTextsInPageContexts[] = {
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "AlarmOut"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Buzzer"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Channel"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Cruise"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Delay"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Enable"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "FTP"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Higher"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Highest"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Interval"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Lower"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Lowest"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Middle"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "None"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "OFF"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "ON"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Pattern"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Period"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Phone Report"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Preset"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "PTZ Activation"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Record"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Seconds"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Send Email"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Sensitivity"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Setting"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Show Message"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Snapshot"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Tour"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Very High"),
    QT_TRANSLATE_NOOP("CAlarmInputConfig", "Write Log"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "AlarmOut"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Buzzer"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Channel"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Cruise"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Delay"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Enable"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "FTP"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Higher"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Highest"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Interval"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Lower"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Lowest"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Middle"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "None"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "OFF"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "ON"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Pattern"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Period"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Phone Report"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Preset"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "PTZ Activation"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Record"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Seconds"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Send Email"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Sensitivity"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Setting"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Show Message"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Snapshot"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Tour"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Very High"),
    QT_TRANSLATE_NOOP("CVDBlindDetect", "Write Log"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "AlarmOut"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Buzzer"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Channel"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Cruise"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Delay"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Enable"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "FTP"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Higher"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Highest"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Interval"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Lower"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Lowest"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Middle"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "None"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "OFF"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "ON"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Pattern"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Period"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Phone Report"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Preset"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "PTZ Activation"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Record"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Seconds"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Send Email"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Sensitivity"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Setting"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Show Message"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Snapshot"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Tour"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Very High"),
    QT_TRANSLATE_NOOP("CVDMotionDetect", "Write Log"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "AlarmOut"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Buzzer"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Channel"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Cruise"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Delay"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Enable"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "FTP"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Higher"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Highest"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Interval"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Lower"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Lowest"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Middle"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "None"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "OFF"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "ON"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Pattern"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Period"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Phone Report"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Preset"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "PTZ Activation"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Record"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Seconds"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Send Email"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Sensitivity"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Setting"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Show Message"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Snapshot"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Tour"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Very High"),
    QT_TRANSLATE_NOOP("CVDVideoLoss", "Write Log"),
};
// Room a combo box needs beside its text: frame, padding and drop-down button.
constexpr int kComboButtonRoom = 36;
// The bytes of the on/off pairs, in LinkageBlockController::OnOff order.
constexpr int kOnOffByte[LinkageBlockController::kOnOffCount] = {kShowMessage, kSendEmail, kWriteLog,
                                                                 kBuzzer,      kFtpUpload, kPhoneReport};
} // namespace

// Gives the two "Seconds" labels object names of their own. A page content with the default names,
// such as the motion page, starts from a plain LinkageNames instead.
LinkageNames LinkageNames::withSecondLabels(const char* context)
{
    LinkageNames names;
    names.context = context;
    names.secondsAlarmOut = "labelSecondAlarmOut";
    names.secondsRecord = "labelSecondRecord";
    return names;
}

// Reads six flag bytes at 0..5 and three counts at 8, 12 and 16; fill() uses them to decide which
// rows appear and how long the lists are. The channels are the sum of two counts: 20 and 16 make
// 36, which is cut to 32, one channel for each bit of a mask.
LinkageHead LinkageHead::detection(const RecordView& record)
{
    LinkageHead h;
    h.phoneReport = record.flag(0);
    h.record = record.flag(1);
    h.snapshot = record.flag(2);
    h.ftp = record.flag(3);
    h.ptz = record.flag(4);
    h.writeLog = record.flag(5);
    // A device may report more than the block holds: the lists stop at 32.
    h.channels = qMin(record.count(8, kMaxChannels) + record.count(12, kMaxChannels), kMaxChannels);
    h.alarmOuts = record.count(16, kMaxChannels);
    return h;
}

// Makes the widgets as children of the page, which also owns this controller, so Qt deletes them
// together. metaObject() is virtual: if this runs inside a base-class constructor of the page,
// className() gives the base's name, so such a page has to name its translation context itself.
LinkageBlockController::LinkageBlockController(QWidget* page, const LinkageNames& names)
    : QObject(page),
      m_page(page),
      m_context(QString::fromLatin1(names.context ? names.context : page->metaObject()->className()))
{
    auto label = [&](const char* name, const char* source) {
        auto* l = new QLabel(text(source), page);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto combo = [&](const char* name) {
        auto* c = new QComboBox(page);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto check = [&](const char* name) {
        auto* c = new QCheckBox(text("Enable"), page);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    // Makes a number field limited to 0..top: 3000 for the alarm output delay, 300 for the record
    // delay, 255 for the PTZ number and 600 for the interval. The validator is a child of its edit
    // and is deleted with it.
    auto edit = [&](const char* name, int top) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setValidator(new QIntValidator(0, top, e));
        e->setContextMenuPolicy(Qt::NoContextMenu);
        return e;
    };
    // A channel row: its label, list and "Enable" box.
    auto row = [&](QLabel*& l, const char* labelName, const char* source, QComboBox*& list, const char* listName,
                   QCheckBox*& box, const char* boxName) {
        l = label(labelName, source);
        list = combo(listName);
        box = check(boxName);
    };
    row(labelAlarmOut, "labelAlarmOut", "AlarmOut", comboBoxAlarmOutChannel, "comboBoxAlarmOutChannel",
        checkBoxEnableAlarmOut, "checkBoxEnableAlarmOut");
    labelDelayAlarmOut = label("labelDelayAlarmOut", "Delay");
    lineEditAlarmOutDelay = edit("lineEditAlarmOutDelay", 3000);
    labelSecondsAlarmOut = label(names.secondsAlarmOut, "Seconds");
    row(labelRecord, "labelRecord", "Record", comboBoxRecordChannel, "comboBoxRecordChannel", checkBoxEnableRecord,
        "checkBoxEnableRecord");
    labelDelayRecord = label("labelDelayRecord", "Delay");
    lineEditRecordDelay = edit("lineEditRecordDelay", 300);
    labelSecondsRecord = label(names.secondsRecord, "Seconds");
    row(labelSnapshot, "labelSnapshot", "Snapshot", comboBoxSnapshotChannel, "comboBoxSnapshotChannel",
        checkBoxEnableSnapshot, "checkBoxEnableSnapshot");
    row(labelTour, "labelTour", "Tour", comboBoxTourChannel, "comboBoxTourChannel", checkBoxEnableTour,
        "checkBoxEnableTour");
    labelPTZLink = label("labelPTZLink", "PTZ Activation");
    comboBoxPTZActivitionChannel = combo("comboBoxPTZActivitionChannel");
    comboBoxPTZActionOpr = combo("comboBoxPTZActionOpr");
    lineEditPTZActivitionParam = edit("lineEditPTZActivitionParam", 255);
    labelPeriod = label(names.periodLabel, "Period");
    toolButtonPeriodSetting = new QToolButton(page);
    toolButtonPeriodSetting->setObjectName(QString::fromLatin1(names.periodButton));
    toolButtonPeriodSetting->setText(text("Setting"));
    // Without this switch no interval widgets are made, which is why fill() and store() test
    // lineEditInterval before using it.
    if (names.interval) {
        labelInterval = label(names.intervalLabel, "Interval");
        lineEditInterval = edit("lineEditInterval", 600);
        labelIntervalSeconds = label(names.intervalSeconds, "Seconds");
    }
    if (names.sensitivity) {
        labelSensitivity = label("label", "Sensitivity");
        comboBoxSensitivity = combo("comboBoxSensitivity");
        // The order is the stored scale. The pages bind this list with a base of 1, so "Lowest" at
        // index 0 is level 1 and "Highest" at index 5 is level 6; reordering the texts would
        // change the meaning of saved levels.
        for (const char* level : {"Lowest", "Lower", "Middle", "Higher", "Very High", "Highest"})
            comboBoxSensitivity->addItem(text(level));
    }
    for (QLineEdit* e : {lineEditAlarmOutDelay, lineEditRecordDelay, lineEditPTZActivitionParam})
        e->setFixedWidth(80);
    labelDelayAlarmOut->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelDelayRecord->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each row holds a label name, a list name and a source text. The rows must follow the OnOff
    // order, as kOnOffByte does, because one index selects the widgets here and the record byte in
    // fill() and store().
    static const char* const kOnOff[kOnOffCount][3] = {
        {"labelShowMessage", "comboBoxShowMessage", "Show Message"},
        {"labelSendEmail", "comboBoxSendEmail", "Send Email"},
        {"labelWriteLog", "comboBoxWriteLog", "Write Log"},
        {"labelBuzzer", "comboBoxBuzzer", "Buzzer"},
        {"labelFTP", "comboBoxFTP", "FTP"},
        {"labelPMS", "comboBoxPhoneReport", "Phone Report"},
    };
    for (int i = 0; i < kOnOffCount; ++i) {
        onOffLabel[i] = label(kOnOff[i][0], kOnOff[i][2]);
        onOffCombo[i] = combo(kOnOff[i][1]);
        // OFF comes first so that the index equals the stored byte, 0 or 1.
        onOffCombo[i]->addItems({text("OFF"), text("ON")});
    }
    m_schedule = new CAlarmPeriod(page);

    using Combo = QComboBox;
    const auto indexChanged = QOverload<int>::of(&Combo::currentIndexChanged);
    using C = LinkageBlockController;
    connect(comboBoxAlarmOutChannel, indexChanged, this, &C::onAlarmOutChannelSelected);
    connect(comboBoxRecordChannel, indexChanged, this, &C::onRecordChannelSelected);
    connect(comboBoxSnapshotChannel, indexChanged, this, &C::onSnapshotChannelSelected);
    connect(comboBoxTourChannel, indexChanged, this, &C::onTourChannelSelected);
    connect(checkBoxEnableAlarmOut, &QCheckBox::stateChanged, this, &C::onAlarmOutEnableStatusChanged);
    connect(checkBoxEnableRecord, &QCheckBox::stateChanged, this, &C::onRecordEnableStatusChanged);
    connect(checkBoxEnableSnapshot, &QCheckBox::stateChanged, this, &C::onSnapshotEnableStatusChanged);
    connect(checkBoxEnableTour, &QCheckBox::stateChanged, this, &C::onTourEnableStatusChanged);
    connect(comboBoxPTZActionOpr, indexChanged, this, &C::onPTZActiveOprSelected);
    connect(comboBoxPTZActivitionChannel, indexChanged, this, &C::onPTZActivitionChannelSelected);
    // textEdited is sent for typing only. The PTZ slots fill this edit with setText(), and with
    // textChanged each of those calls would come back as if the operator had typed it.
    connect(lineEditPTZActivitionParam, &QLineEdit::textEdited, this, &C::onPTZActivitionParamEdit);
    connect(toolButtonPeriodSetting, &QToolButton::clicked, this, &C::onBtnPeriodSetting);
    connect(m_schedule, &CAlarmPeriod::getAlarmPeriod, this, &C::onGetAlarmPeriod);
}

// Uses five grid rows from the given one on. The first two are six columns wide, and addOnOffRow()
// spans the same six.
void LinkageBlockController::addChannelRows(QGridLayout* grid, int row) const
{
    const QVector<QVector<QWidget*>> rows{
        {labelAlarmOut, comboBoxAlarmOutChannel, checkBoxEnableAlarmOut, labelDelayAlarmOut, lineEditAlarmOutDelay,
         labelSecondsAlarmOut},
        {labelRecord, comboBoxRecordChannel, checkBoxEnableRecord, labelDelayRecord, lineEditRecordDelay,
         labelSecondsRecord},
        {labelSnapshot, comboBoxSnapshotChannel, checkBoxEnableSnapshot},
        {labelTour, comboBoxTourChannel, checkBoxEnableTour},
        {labelPTZLink, comboBoxPTZActivitionChannel, comboBoxPTZActionOpr, lineEditPTZActivitionParam},
    };
    addRows(grid, rows, row);
}

// A widget's place in the lists is its cell: with firstRow 4, the second widget of the third list
// lands in row 6, column 1.
void LinkageBlockController::addRows(QGridLayout* grid, const QVector<QVector<QWidget*>>& rows, int firstRow)
{
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->addWidget(rows[r][c], firstRow + r, c);
}

// The pairs appear in the order passed, which need not be the enum's: the video loss page puts
// Send Email before Show Message. The enum value still selects the widgets, so the order on screen
// has no effect on the bytes saved.
void LinkageBlockController::addOnOffRow(QGridLayout* grid, int row, const char* name,
                                         std::initializer_list<OnOff> pairs) const
{
    auto* line = new QHBoxLayout;
    line->setObjectName(QString::fromLatin1(name));
    for (OnOff pair : pairs) {
        line->addWidget(onOffLabel[pair]);
        line->addWidget(onOffCombo[pair]);
    }
    line->addStretch();
    grid->addLayout(line, row, 0, 1, 6);
}

// The converted context is a temporary that lives until the whole expression ends, so its pointer
// holds for the length of the call.
QString LinkageBlockController::text(const char* source) const
{
    return QCoreApplication::translate(m_context.toLatin1().constData(), source);
}

// Numbers start at 1 on screen: index 2 gives "Channel3", or "Channel3 Enable" when selected,
// before translation. Both the filling and a later click build the item here, so the two read
// alike.
QString LinkageBlockController::channelText(int index, bool selected) const
{
    QString t = QStringLiteral("%1%2").arg(text("Channel")).arg(index + 1);
    if (selected)
        t += QLatin1Char(' ') + text("Enable");
    return t;
}

// A kind outside 1..3 reads as "None", but that is display only: the item data keeps the value the
// device sent.
QString LinkageBlockController::kindText(int kind) const
{
    switch (kind) {
    case 1: return text("Preset");
    case 2: return text("Cruise");
    case 3: return text("Pattern");
    default: return text("None");
    }
}

// Kind 0 leaves the number out, as in "Channel2-None", while the item data still holds it, so
// choosing an action again brings it back. The two-text form of arg() replaces both places in one
// pass, so a percent sign in a translated action is not taken for a marker.
QString LinkageBlockController::ptzText(int index, int kind, const QString& number) const
{
    if (kind == 0)
        return QStringLiteral("%1%2-%3").arg(text("Channel")).arg(index + 1).arg(kindText(kind));
    return QStringLiteral("%1%2-%3-%4").arg(text("Channel")).arg(index + 1).arg(kindText(kind), number);
}

// A list as wide as its longest item and the drop-down button need, so that
// items such as "Channel12 Enable" or "Channel2-Preset-255" are shown whole.
static void fitItems(QComboBox* list)
{
    int widest = 0;
    // Item texts change in place after the filling, when a number is typed for instance, so each
    // is measured with room for a three-digit number behind it. An empty list gets the button room
    // alone.
    for (int i = 0; i < list->count(); ++i)
        widest = qMax(widest, list->fontMetrics().horizontalAdvance(list->itemText(i) + QStringLiteral("-255")));
    list->setMinimumWidth(widest + kComboButtonRoom);
}

// Mask 0x5 with 4 channels marks Channel1 and Channel3. Filling triggers the selection slot:
// clear() sends -1, which selectChannel() ignores, and the first item added becomes current and
// sets the "Enable" box. The count must not exceed 32, because shifting a 32-bit mask further is
// undefined.
void LinkageBlockController::fillMaskList(QComboBox* list, uint32_t mask, int count)
{
    list->clear();
    for (int i = 0; i < count; ++i) {
        const bool on = (mask >> i) & 1u;
        list->addItem(channelText(i, on), on);
    }
    list->setCurrentIndex(count > 0 ? 0 : -1);
    fitItems(list);
}

// Shows the chosen channel's state in the box. If the box changes, its signal runs markChannel()
// on the item now current and writes the same state back, so the round trip alters nothing.
void LinkageBlockController::selectChannel(QComboBox* list, QCheckBox* box, int index)
{
    if (index >= 0)
        box->setChecked(list->itemData(index).toBool());
}

// The single box serves the whole list, so its state is kept in the current item; storeMask()
// reads the items and not the box. Without a current item there is nowhere to keep it, and the
// click is ignored.
void LinkageBlockController::markChannel(QComboBox* list, int state)
{
    const int index = list->currentIndex();
    if (index < 0)
        return;
    list->setItemText(index, channelText(index, state == Qt::Checked));
    list->setItemData(index, state == Qt::Checked);
}

// Item i gives bit i, so Channel1 and Channel3 switched on give 0x5. Channels beyond the list give
// 0, and so does an empty list. noteShown() and store() both compare masks made here, so device
// bits beyond the list do not count as an edit.
uint32_t LinkageBlockController::storeMask(const QComboBox* list)
{
    uint32_t mask = 0;
    for (int i = 0; i < list->count() && i < kMaxChannels; ++i)
        mask |= uint32_t(list->itemData(i).toInt() & 1) << i;
    return mask;
}

// Each of the four channel rows has a slot for either direction: choosing a channel sets the box,
// and the box changes the chosen channel's item.
void LinkageBlockController::onAlarmOutChannelSelected(int index)
{
    selectChannel(comboBoxAlarmOutChannel, checkBoxEnableAlarmOut, index);
}
void LinkageBlockController::onRecordChannelSelected(int index)
{
    selectChannel(comboBoxRecordChannel, checkBoxEnableRecord, index);
}
void LinkageBlockController::onSnapshotChannelSelected(int index)
{
    selectChannel(comboBoxSnapshotChannel, checkBoxEnableSnapshot, index);
}
void LinkageBlockController::onTourChannelSelected(int index)
{
    selectChannel(comboBoxTourChannel, checkBoxEnableTour, index);
}
void LinkageBlockController::onAlarmOutEnableStatusChanged(int state) { markChannel(comboBoxAlarmOutChannel, state); }
void LinkageBlockController::onRecordEnableStatusChanged(int state) { markChannel(comboBoxRecordChannel, state); }
void LinkageBlockController::onSnapshotEnableStatusChanged(int state) { markChannel(comboBoxSnapshotChannel, state); }
void LinkageBlockController::onTourEnableStatusChanged(int state) { markChannel(comboBoxTourChannel, state); }

// An item packs the kind into the upper 16 bits and the number into the lower: 131077 is kind 2,
// "Cruise", with number 5. If the action index changes here, onPTZActiveOprSelected() runs and
// packs the same two values again.
void LinkageBlockController::onPTZActivitionChannelSelected(int index)
{
    if (index < 0)
        return;
    const uint32_t data = comboBoxPTZActivitionChannel->itemData(index).toUInt();
    lineEditPTZActivitionParam->setText(QString::number(data & 0xFFFF));
    const uint32_t kind = data / 65536;
    // The comparison is unsigned so that a negative kind fails it too: -1 with number 0 is packed
    // as 0xFFFF0000 and comes back as 65535. The action list then shows none, and since
    // onPTZActiveOprSelected() ignores -1, the item keeps the device's value.
    comboBoxPTZActionOpr->setCurrentIndex(kind < uint32_t(comboBoxPTZActionOpr->count()) ? int(kind) : -1);
}

// Runs for the operator's choice and also when switching channels moves the action list. The
// number comes from the item and not from the edit, and only the kind is replaced: number 5 with
// kind 3 becomes 196613.
void LinkageBlockController::onPTZActiveOprSelected(int kind)
{
    const int index = comboBoxPTZActivitionChannel->currentIndex();
    if (kind < 0 || index < 0)
        return;
    // A number belongs to an action, so "None" hides the edit. m_ptzShown keeps it hidden on
    // devices without PTZ, whose lists are filled as well.
    lineEditPTZActivitionParam->setVisible(kind != 0 && m_ptzShown);
    const uint32_t number = comboBoxPTZActivitionChannel->itemData(index).toUInt() & 0xFFFF;
    lineEditPTZActivitionParam->setText(QString::number(number));
    comboBoxPTZActivitionChannel->setItemText(index, ptzText(index, kind, QString::number(number)));
    comboBoxPTZActivitionChannel->setItemData(index, uint32_t(kind) * 65536u + number);
}

// Updates the item on each keystroke, so store() can rely on the items alone. An emptied edit
// counts as 0: "Preset" is then packed as 65536. The validator's limit of 255 keeps the number out
// of the upper half, where the kind is.
void LinkageBlockController::onPTZActivitionParamEdit(const QString& typed)
{
    const int index = comboBoxPTZActivitionChannel->currentIndex();
    const int kind = comboBoxPTZActionOpr->currentIndex();
    if (index < 0 || kind < 0)
        return;
    comboBoxPTZActivitionChannel->setItemText(
        index, QStringLiteral("%1%2-%3-%4").arg(text("Channel")).arg(index + 1).arg(kindText(kind), typed));
    comboBoxPTZActivitionChannel->setItemData(index, uint32_t(typed.toInt()) + uint32_t(kind) * 65536u);
}

void LinkageBlockController::onBtnPeriodSetting()
{
    // The editor is loaded from the bound block at each opening, so a schedule taken earlier but
    // not yet saved is shown again.
    m_schedule->setAlarmPeriod(m_block.sub(kSchedule, kScheduleBytes));
    m_schedule->show();
}

void LinkageBlockController::onGetAlarmPeriod()
{
    RecordView schedule = m_block.sub(kSchedule, kScheduleBytes);
    // Without room for a schedule nothing is copied, and the flag below must stay off too, or
    // store() would mark the block as written.
    if (schedule.isNull())
        return;
    // Exactly kScheduleBytes are read, so alarmPeriod() has to return at least that many.
    memcpy(schedule.data(), m_schedule->alarmPeriod().constData(), kScheduleBytes);
    // store() does not copy the schedule; this flag is how it learns that the block has changed.
    m_scheduleTaken = true;
}

// Shows a block in the widgets. Rows the head rules out are hidden but filled all the same, so
// their notes match at the next save and store() leaves their bytes alone.
void LinkageBlockController::fill(const LinkageHead& head, RecordView block)
{
    // The view is kept because the schedule slots run later, when the operator opens the editor.
    m_block = block;
    auto showRow = [](std::initializer_list<QWidget*> row, bool on) {
        for (QWidget* w : row)
            w->setVisible(on);
    };
    showRow({labelAlarmOut, comboBoxAlarmOutChannel, checkBoxEnableAlarmOut, labelDelayAlarmOut,
             lineEditAlarmOutDelay, labelSecondsAlarmOut},
            head.alarmOuts > 0);
    fillMaskList(comboBoxAlarmOutChannel, block.u32(kAlarmOutMask), head.alarmOuts);
    lineEditAlarmOutDelay->setText(QString::number(block.i32(kAlarmOutDelay)));
    showRow({labelRecord, comboBoxRecordChannel, checkBoxEnableRecord, labelDelayRecord, lineEditRecordDelay,
             labelSecondsRecord},
            head.record);
    fillMaskList(comboBoxRecordChannel, block.u32(kRecordMask), head.channels);
    lineEditRecordDelay->setText(QString::number(block.i32(kRecordDelay)));
    showRow({labelSnapshot, comboBoxSnapshotChannel, checkBoxEnableSnapshot}, head.snapshot);
    fillMaskList(comboBoxSnapshotChannel, block.u32(kSnapshotMask), head.channels);
    // Tour depends on the channel count and not on a flag: it takes at least two channels.
    showRow({labelTour, comboBoxTourChannel, checkBoxEnableTour}, head.channels > 1);
    fillMaskList(comboBoxTourChannel, block.u32(kTourMask), head.channels);

    m_ptzShown = head.ptz;
    showRow({labelPTZLink, comboBoxPTZActivitionChannel, comboBoxPTZActionOpr}, head.ptz);
    // The order matters. Adding the actions selects "None", and with channels still listed that
    // would overwrite the current channel's action. The actions in turn must be there before the
    // channels, because the first channel added is selected at once and looks its kind up in that
    // list.
    comboBoxPTZActivitionChannel->clear();
    comboBoxPTZActionOpr->clear();
    comboBoxPTZActionOpr->addItems({text("None"), text("Preset"), text("Cruise"), text("Pattern")});
    lineEditPTZActivitionParam->hide();
    for (int i = 0; i < head.channels; ++i) {
        const RecordView link = block.entry(kPtzLinks, kPtzLinkBytes, i, kMaxChannels);
        const int32_t kind = link.i32(0), number = link.i32(4);
        comboBoxPTZActivitionChannel->addItem(ptzText(i, kind, QString::number(number)),
                                              uint32_t(kind) * 65536u + uint32_t(number));
    }
    comboBoxPTZActivitionChannel->setCurrentIndex(head.channels > 0 ? 0 : -1);
    fitItems(comboBoxPTZActivitionChannel);
    fitItems(comboBoxPTZActionOpr);
    lineEditPTZActivitionParam->hide();

    // The entries follow the OnOff order. Show Message is hidden for a device of type 2, while
    // Send Email and Buzzer are offered without a condition.
    const bool pairShown[kOnOffCount] = {g_currentDevice.deviceType != 2, true, head.writeLog, true, head.ftp,
                                         head.phoneReport};
    for (int i = 0; i < kOnOffCount; ++i) {
        fitItems(onOffCombo[i]);
        onOffLabel[i]->setVisible(pairShown[i]);
        onOffCombo[i]->setVisible(pairShown[i]);
    }
    for (int i = 0; i < kOnOffCount; ++i) {
        // A byte other than 0 or 1 selects no entry: 2 leaves the list blank, and the byte stays 2
        // on a save unless the operator picks an entry.
        const int value = block.u8(kOnOffByte[i]);
        onOffCombo[i]->setCurrentIndex(value < onOffCombo[i]->count() ? value : -1);
    }
    if (lineEditInterval)
        lineEditInterval->setText(QString::number(block.i32(kInterval)));
    m_schedule->setAlarmPeriod(block.sub(kSchedule, kScheduleBytes));

    // This has to come last, because the slots triggered by the filling also write to the items
    // and edits being noted.
    noteShown();
}

// Records the present state of the widgets as the unchanged state. It runs after a filling and
// after a save, so a second save writes only what was edited since the first.
void LinkageBlockController::noteShown()
{
    // The order must match the rows table in store(), which compares by the same index.
    const QComboBox* maskLists[] = {comboBoxRecordChannel, comboBoxTourChannel, comboBoxSnapshotChannel,
                                    comboBoxAlarmOutChannel};
    for (int i = 0; i < 4; ++i)
        m_filledMasks[i] = storeMask(maskLists[i]);
    m_scheduleTaken = false;
    // The packed items are noted as they stand, kind and number together, so a change to either
    // marks the channel as edited.
    m_filledPtz.clear();
    for (int i = 0; i < comboBoxPTZActivitionChannel->count(); ++i)
        m_filledPtz.append(comboBoxPTZActivitionChannel->itemData(i).toUInt());
    for (QWidget* w : std::initializer_list<QWidget*>{lineEditAlarmOutDelay, lineEditRecordDelay, lineEditInterval})
        noteFilled(w);
    for (QComboBox* combo : onOffCombo)
        noteFilled(combo);
}

// Writes the operator's edits into the given block and then takes the result as the new unchanged
// state. It expects a fill() before it, since every decision here compares with the notes made
// there.
void LinkageBlockController::store(RecordView block)
{
    const struct {
        const QComboBox* list;
        int mask, enable;
    } rows[] = {{comboBoxRecordChannel, kRecordMask, kRecordEnable},
                {comboBoxTourChannel, kTourMask, kTourEnable},
                {comboBoxSnapshotChannel, kSnapshotMask, kSnapshotEnable},
                {comboBoxAlarmOutChannel, kAlarmOutMask, kAlarmOutEnable}};
    // What the operator did not change stays as read; the link flag marks a block the form wrote.
    bool wrote = m_scheduleTaken;
    for (int i = 0; i < 4; ++i) {
        const uint32_t mask = storeMask(rows[i].list);
        if (mask == m_filledMasks[i])
            continue;
        block.setU32(rows[i].mask, mask);
        // The enable byte follows the mask: it is 1 as soon as one channel is on and 0 when the
        // last is switched off.
        block.setU8(rows[i].enable, mask > 0 ? 1 : 0);
        wrote = true;
    }
    if (!showsAsFilled(lineEditRecordDelay)) {
        block.setI32(kRecordDelay, lineEditRecordDelay->text().toInt());
        wrote = true;
    }
    if (!showsAsFilled(lineEditAlarmOutDelay)) {
        block.setI32(kAlarmOutDelay, lineEditAlarmOutDelay->text().toInt());
        wrote = true;
    }
    // Only the entries the block holds: a longer list never reaches the schedule behind them.
    for (int i = 0; i < comboBoxPTZActivitionChannel->count(); ++i) {
        const uint32_t item = comboBoxPTZActivitionChannel->itemData(i).toUInt();
        // A channel without a note counts as changed, and the size test keeps the lookup inside
        // the noted list.
        if (i < m_filledPtz.size() && item == m_filledPtz[i])
            continue;
        RecordView link = block.entry(kPtzLinks, kPtzLinkBytes, i, kMaxChannels);
        // The conversion to signed lets the shift restore a negative kind: 0xFFFF0000 gives -1 and
        // 0, while 131077 gives 2 and 5.
        const int32_t data = int32_t(item);
        link.setI32(0, data >> 16);
        link.setI32(4, data & 0xFFFF);
        wrote = true;
    }
    for (int i = 0; i < kOnOffCount; ++i) {
        // A list left blank by an unknown byte is skipped here, so index -1 is not turned into a 1
        // below.
        if (showsAsFilled(onOffCombo[i]))
            continue;
        block.setU8(kOnOffByte[i], onOffCombo[i]->currentIndex() != 0 ? 1 : 0);
        wrote = true;
    }
    if (lineEditInterval && !showsAsFilled(lineEditInterval)) {
        block.setI32(kInterval, lineEditInterval->text().toInt());
        wrote = true;
    }
    // With no edit at all the flag keeps the device's value, so saving an untouched form leaves
    // the block as it was read.
    if (wrote)
        block.setU8(kLinkFlag, 1);
    // This also clears m_scheduleTaken, so one accepted schedule counts for one save.
    noteShown();
}
