/*
 * Edits one record plan for each live window, along with the disk settings of the local recorder.
 * A show of the page checks the operator's right, rebuilds the disk boxes, loads the storage
 * settings and then the plans. Selecting a channel copies its plan from m_plans into the widgets,
 * and the edit slots write back into m_plans alone. Apply sends the held plans and the storage
 * settings to the library, while Restore Default sends its values at once. m_updating marks the
 * stretches where the code itself sets widgets, so that the slots don't take them for edits.
 */
#include "CRecordSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "CClient.h"
#include "CMessageBox.h"
#include "FancyMessageBox.h"
#include "OperatorSettings.h"
#include "RecordPartitions.h"

namespace {

// 24 * 3600 - 1, that is 23:59:59. One second more would make hour 24, which QTime treats as
// invalid.
constexpr int kLastSecond = 86399;

// Plans hold times as seconds since midnight. Out-of-range values are clamped first, so the result
// is a valid time: 3661 gives 01:01:01, -5 gives 00:00:00 and 90000 gives 23:59:59.
QTime TimeOfSecond(int second)
{
    second = qBound(0, second, kLastSecond);
    return QTime(second / 3600, second / 60 % 60, second % 60);
}

// Everything of a plan but its window: enabled, days and span.
void TakeSchedule(RecordPlanSection* plan, const RecordPlanSection& from)
{
    // WndNo stays as it is: the target plan must go on naming its own window, or Apply would store
    // it under the window it was copied from.
    plan->Enabled = from.Enabled;
    plan->DayMask = from.DayMask;
    plan->StartTime = from.StartTime;
    plan->EndTime = from.EndTime;
}

// The inverse of TimeOfSecond for whole seconds; milliseconds are dropped. 08:30:00 gives 30600.
int SecondOfTime(const QTime& time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

// Hands the widget back with its own type, so that creating, naming and storing it fit in one
// expression. The object name is what findChild and style sheet selectors match.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QToolButton* ToolButton(QWidget* parent, const char* name, int minHeight)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setMinimumSize(60, minHeight);
    return button;
}

// A spin box without arrow buttons, at most 60 wide unless its largest value needs more.
void NarrowSpinBox(QSpinBox* box)
{
    // The size hint of a spin box depends on the text of its limits, so the range has to be set
    // before this runs.
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setMaximumWidth(qMax(60, box->sizeHint().width()));
}

}  // namespace

// Builds four rows in the form's grid: storage, disks full, channel plans and the bottom buttons.
// Widgets get a Qt parent, which deletes them, so the pointers kept here own nothing.
void Ui_CRecordSettings::setupUi(QFrame* form)
{
    form->setObjectName(QStringLiteral("CRecordSettings"));
    form->resize(835, 551);
    gridLayout = new QGridLayout(form);
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);

    // Storage.
    groupBox = Named(new QGroupBox(form), "groupBox");
    auto* storage = new QGridLayout(groupBox);
    gridGroupBox = Named(new QGroupBox(groupBox), "gridGroupBox");
    gridGroupBox->setStyleSheet(QStringLiteral("QGroupBox{border:1px solid rgb(200,200,200);}"));
    diskGrid = new QGridLayout(gridGroupBox);
    diskGrid->setContentsMargins(9, 9, 9, 9);
    storage->addWidget(gridGroupBox, 0, 0, 1, 7);
    label = Named(new QLabel(groupBox), "label");
    m_sbLeaveSpace = Named(new QSpinBox(groupBox), "m_sbLeaveSpace");
    // This range and the one of m_sbPackageTime hold until the constructor replaces them with the
    // configured limits.
    m_sbLeaveSpace->setRange(5000, 5000000);
    labelReseveSpace = Named(new QLabel(groupBox), "labelReseveSpace");
    label_2 = Named(new QLabel(groupBox), "label_2");
    m_sbPackageTime = Named(new QSpinBox(groupBox), "m_sbPackageTime");
    m_sbPackageTime->setRange(10, 60);
    m_sbPackageTime->setSingleStep(5);
    labelPacketTime = Named(new QLabel(groupBox), "labelPacketTime");
    storage->addWidget(label, 1, 0);
    storage->addWidget(m_sbLeaveSpace, 1, 1);
    storage->addWidget(labelReseveSpace, 1, 2);
    storage->addWidget(label_2, 1, 3);
    storage->addWidget(m_sbPackageTime, 1, 4);
    storage->addWidget(labelPacketTime, 1, 5);
    // Column 6 takes the spare width, so the labels and number fields to its left stay close
    // together.
    storage->setColumnStretch(6, 1);
    labelRecordPath = Named(new QLabel(groupBox), "labelRecordPath");
    lineEditRecordPaths = Named(new QLineEdit(groupBox), "lineEditRecordPaths");
    pushButtonBrowse = Named(new QPushButton(groupBox), "pushButtonBrowse");
    pushButtonGoto = Named(new QPushButton(groupBox), "pushButtonGoto");
    storage->addWidget(labelRecordPath, 2, 0);
    storage->addWidget(lineEditRecordPaths, 2, 1, 1, 4);
    storage->addWidget(pushButtonBrowse, 2, 5);
    storage->addWidget(pushButtonGoto, 2, 6);
    gridLayout->addWidget(groupBox, 0, 0);

    // Disks full.
    groupBox_2 = Named(new QGroupBox(form), "groupBox_2");
    auto* full = new QHBoxLayout(groupBox_2);
    // The two radio buttons share a parent and are therefore exclusive: checking one clears the
    // other. loadStorageSettings and onApply rely on this and handle a single button each time.
    m_rbRecover = Named(new QRadioButton(groupBox_2), "m_rbRecover");
    m_rbStopRec = Named(new QRadioButton(groupBox_2), "m_rbStopRec");
    full->addWidget(m_rbRecover);
    full->addWidget(m_rbStopRec);
    full->addStretch();
    gridLayout->addWidget(groupBox_2, 1, 0);

    // Channel plans.
    groupBox_3 = Named(new QGroupBox(form), "groupBox_3");
    auto* channels = new QHBoxLayout(groupBox_3);
    listWidget = Named(new QListWidget(groupBox_3), "listWidget");
    listWidget->setMaximumWidth(100);
    channels->addWidget(listWidget);
    // Holds all the controls that edit a plan, so that fillChannelList can disable them together
    // by disabling this one widget.
    left = Named(new QWidget(groupBox_3), "left");
    auto* plan = new QGridLayout(left);
    m_ckbEnable = Named(new QCheckBox(left), "m_ckbEnable");
    plan->addWidget(m_ckbEnable, 0, 0, 1, 8);
    m_ckbAll = Named(new QCheckBox(left), "m_ckbAll");
    m_ckbMon = Named(new QCheckBox(left), "m_ckbMon");
    m_ckbTues = Named(new QCheckBox(left), "m_ckbTues");
    m_ckbWedn = Named(new QCheckBox(left), "m_ckbWedn");
    m_ckbThur = Named(new QCheckBox(left), "m_ckbThur");
    m_ckbFri = Named(new QCheckBox(left), "m_ckbFri");
    m_ckbSat = Named(new QCheckBox(left), "m_ckbSat");
    m_ckbSun = Named(new QCheckBox(left), "m_ckbSun");
    // The order is that of the bits in a plan's DayMask: index 0 is every day, 1 to 7 are Monday
    // to Sunday. onCurrentChannel uses the same order.
    const QCheckBox* days[] = {m_ckbAll, m_ckbMon, m_ckbTues, m_ckbWedn, m_ckbThur, m_ckbFri, m_ckbSat, m_ckbSun};
    for (int i = 0; i < 8; ++i)
        plan->addWidget(const_cast<QCheckBox*>(days[i]), 1, i);
    auto* span = new QHBoxLayout;
    label_6 = Named(new QLabel(left), "label_6");
    m_teStart = Named(new QTimeEdit(left), "m_teStart");
    m_teStart->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    label_5 = Named(new QLabel(left), "label_5");
    m_teEnd = Named(new QTimeEdit(left), "m_teEnd");
    m_teEnd->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    span->addWidget(label_6);
    span->addWidget(m_teStart);
    span->addWidget(label_5);
    span->addWidget(m_teEnd);
    span->addStretch();
    plan->addLayout(span, 2, 0, 1, 8);
    qqq = Named(new QWidget(left), "qqq");
    auto* copyRow = new QHBoxLayout(qqq);
    copyRow->setContentsMargins(0, 0, 0, 0);
    m_btnCopy = ToolButton(qqq, "m_btnCopy", 26);
    m_btnPaste = ToolButton(qqq, "m_btnPaste", 26);
    m_btnCopyALL = ToolButton(qqq, "m_btnCopyALL", 26);
    copyRow->addWidget(m_btnCopy);
    copyRow->addWidget(m_btnPaste);
    copyRow->addWidget(m_btnCopyALL);
    copyRow->addStretch();
    plan->addWidget(qqq, 3, 0, 1, 8);
    plan->setRowStretch(4, 1);
    channels->addWidget(left, 1);
    gridLayout->addWidget(groupBox_3, 2, 0);
    // The channel plans take the extra height when the page grows; the other rows keep their size.
    gridLayout->setRowStretch(2, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    m_btnDefault = ToolButton(form, "m_btnDefault", 28);
    m_btnApply = ToolButton(form, "m_btnApply", 28);
    bottom->addWidget(m_btnDefault);
    bottom->addWidget(m_btnApply);
    gridLayout->addLayout(bottom, 3, 0);

    // Has to come last, since it writes to the widgets through their pointers and all of them must
    // exist by then.
    retranslateUi(form);
}

// The two range texts set here are fixed. The constructor overwrites them with the configured
// limits, so a later call would bring the fixed texts back until those are set again.
void Ui_CRecordSettings::retranslateUi(QFrame*)
{
    groupBox->setTitle(QCoreApplication::translate("CRecordSettings", "Storage Setting"));
    label->setText(QCoreApplication::translate("CRecordSettings", "Disk Reserve Space:"));
    labelReseveSpace->setText(QCoreApplication::translate("CRecordSettings", "5000-5000000（MB）"));
    label_2->setText(QCoreApplication::translate("CRecordSettings", "File Packet Time:"));
    labelPacketTime->setText(QCoreApplication::translate("CRecordSettings", "10-60(minute)"));
    labelRecordPath->setText(QCoreApplication::translate("CRecordSettings", "Record Path"));
    pushButtonBrowse->setText(QCoreApplication::translate("CRecordSettings", "Browses"));
    pushButtonGoto->setText(QCoreApplication::translate("CRecordSettings", "Goto"));
    groupBox_2->setTitle(QCoreApplication::translate("CRecordSettings", "When the storage space is full"));
    m_rbRecover->setText(QCoreApplication::translate("CRecordSettings", "Overlay the early video"));
    m_rbStopRec->setText(QCoreApplication::translate("CRecordSettings", "Stop recording"));
    groupBox_3->setTitle(QCoreApplication::translate("CRecordSettings", "Channel Record Setting"));
    m_ckbEnable->setText(QCoreApplication::translate("CRecordSettings", "Enable Record"));
    m_ckbAll->setText(QCoreApplication::translate("CRecordSettings", "Every Day"));
    m_ckbMon->setText(QCoreApplication::translate("CRecordSettings", "Monday"));
    m_ckbTues->setText(QCoreApplication::translate("CRecordSettings", "Tuesday"));
    m_ckbWedn->setText(QCoreApplication::translate("CRecordSettings", "Wednesday"));
    m_ckbThur->setText(QCoreApplication::translate("CRecordSettings", "Thursday"));
    m_ckbFri->setText(QCoreApplication::translate("CRecordSettings", "Friday"));
    m_ckbSat->setText(QCoreApplication::translate("CRecordSettings", "Saturday"));
    m_ckbSun->setText(QCoreApplication::translate("CRecordSettings", "Sunday"));
    label_6->setText(QCoreApplication::translate("CRecordSettings", "Time Span:"));
    label_5->setText(QCoreApplication::translate("CRecordSettings", "To"));
    m_btnCopy->setText(QCoreApplication::translate("CRecordSettings", "Copy Plan"));
    m_btnPaste->setText(QCoreApplication::translate("CRecordSettings", "Paste Plan"));
    m_btnCopyALL->setText(QCoreApplication::translate("CRecordSettings", "Copy To Others"));
    m_btnDefault->setText(QCoreApplication::translate("CRecordSettings", "Restore Default"));
    m_btnApply->setText(QCoreApplication::translate("CRecordSettings", "Apply"));
}

// Bit 0 of DayMask stands for every day, so 1 is enough here without the seven weekday bits;
// onEveryDay stores 255, which has bit 0 as well. The end is the last second of the day, not
// 86400, so that it can be shown as a time.
RecordPlanSection CRecordSettings::initialPlan(int wnd)
{
    RecordPlanSection plan{};
    plan.WndNo = wnd;
    plan.Enabled = 0;
    plan.DayMask = 1;
    plan.StartTime = 0;
    plan.EndTime = kLastSecond;
    return plan;
}

// Builds the form, applies the configured limits and connects the slots. No plan or setting is
// loaded here; that waits for showEvent, when the operator's right is checked.
CRecordSettings::CRecordSettings(QWidget* parent)
    : QFrame(parent)
    , m_copyBuffer(initialPlan(0))
{
    m_ui.setupUi(this);

    // The limits feed both the spin boxes and the labels beside them, so that the text and the
    // accepted numbers agree.
    const int minSpace = OperatorConfig::MinLeaveSpace.read();
    const int maxSpace = OperatorConfig::MaxLeaveSpace.read();
    const int minTime = OperatorConfig::MinPackageTime.read();
    const int maxTime = OperatorConfig::MaxPackageTime.read();
    m_ui.m_sbLeaveSpace->setRange(minSpace, maxSpace);
    m_ui.m_sbPackageTime->setRange(minTime, maxTime);
    m_ui.labelReseveSpace->setText(QStringLiteral("%1-%2(MB)").arg(minSpace).arg(maxSpace));
    m_ui.labelPacketTime->setText(QStringLiteral("%1-%2(%3)").arg(minTime).arg(maxTime).arg(tr("minute")));
    NarrowSpinBox(m_ui.m_sbLeaveSpace);
    NarrowSpinBox(m_ui.m_sbPackageTime);

    connect(m_ui.listWidget, &QListWidget::currentRowChanged, this, &CRecordSettings::onCurrentChannel);
    connect(m_ui.m_btnApply, &QToolButton::clicked, this, &CRecordSettings::onApply);
    // The check boxes use clicked, which setChecked does not emit, so showing a plan doesn't run
    // these slots.
    connect(m_ui.m_ckbEnable, &QCheckBox::clicked, this, &CRecordSettings::onEnabled);
    connect(m_ui.m_ckbAll, &QCheckBox::clicked, this, &CRecordSettings::onEveryDay);
    connect(m_ui.m_ckbMon, &QCheckBox::clicked, this, &CRecordSettings::onMonday);
    connect(m_ui.m_ckbTues, &QCheckBox::clicked, this, &CRecordSettings::onTuesday);
    connect(m_ui.m_ckbWedn, &QCheckBox::clicked, this, &CRecordSettings::onWednesday);
    connect(m_ui.m_ckbThur, &QCheckBox::clicked, this, &CRecordSettings::onThursday);
    connect(m_ui.m_ckbFri, &QCheckBox::clicked, this, &CRecordSettings::onFriday);
    connect(m_ui.m_ckbSat, &QCheckBox::clicked, this, &CRecordSettings::onSaturday);
    connect(m_ui.m_ckbSun, &QCheckBox::clicked, this, &CRecordSettings::onSunday);
    // timeChanged is also emitted when code calls setTime. Code that sets the times therefore
    // raises m_updating first.
    connect(m_ui.m_teStart, &QTimeEdit::timeChanged, this, &CRecordSettings::onBeginTime);
    connect(m_ui.m_teEnd, &QTimeEdit::timeChanged, this, &CRecordSettings::onEndTime);
    connect(m_ui.m_btnCopy, &QToolButton::clicked, this, &CRecordSettings::onCopy);
    connect(m_ui.m_btnPaste, &QToolButton::clicked, this, &CRecordSettings::onPaste);
    connect(m_ui.m_btnCopyALL, &QToolButton::clicked, this, &CRecordSettings::onCopyAll);
    connect(m_ui.m_btnDefault, &QToolButton::clicked, this, &CRecordSettings::onDefault);

    // The day boxes are hidden, yet they stay connected and onCurrentChannel still sets them from
    // the mask, so showing them again needs no other change.
    for (QCheckBox* day : {m_ui.m_ckbAll, m_ui.m_ckbMon, m_ui.m_ckbTues, m_ui.m_ckbWedn, m_ui.m_ckbThur,
                           m_ui.m_ckbFri, m_ui.m_ckbSat, m_ui.m_ckbSun})
        day->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui.labelRecordPath, m_ui.lineEditRecordPaths,
                                                      m_ui.pushButtonBrowse, m_ui.pushButtonGoto})
        w->hide();
}

// Runs at each show, so storage values changed but not applied before the page was hidden are
// replaced by the library's.
void CRecordSettings::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    const bool granted = CClient::instance()->getUserRightByType(kRecordRight);
    if (!granted)
        CClient::showRightTip(kRecordRight, false);
    // Disabling a direct child disables what is inside it too. Enabling it again leaves alone the
    // inner widgets that were disabled by themselves, such as the plan area.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(granted);
    if (!granted)
        return;
    // The boxes must exist before the storage settings are loaded, because loadStorageSettings
    // ticks them by root path.
    buildDiskList();
    loadStorageSettings();
    fillChannelList();
}

// Deleting a box also takes it out of its layout, so the grid is empty before it is filled again.
// The map is cleared right after, as its pointers are dangling by then.
void CRecordSettings::buildDiskList()
{
    qDeleteAll(m_diskBoxes);
    m_diskBoxes.clear();
    QStringList roots;
    FindRecordPartitions(&roots);
    int place = 0;
    for (const QString& root : roots) {
        auto* box = new QCheckBox(root, m_ui.gridGroupBox);
        // Fills row by row: with nine to a row, place 10 goes to row 1, column 1.
        m_ui.diskGrid->addWidget(box, place / kDisksPerRow, place % kDisksPerRow);
        m_diskBoxes.insert(root, box);
        ++place;
    }
}

// The defaults are set before the library is asked, and its return value is not used: whatever the
// call leaves unset is shown with its default.
void CRecordSettings::loadStorageSettings()
{
    RecordSettings settings;
    settings.LeaveSpace = kDefaultLeaveSpace;
    settings.PackageTime = kDefaultPackageTime;
    settings.IsCover = false;
    Tessel_Client_GetRecordSettings(&settings);
    // A spin box clamps what it is given, so a stored value outside the configured limits appears
    // as the nearest limit, and the next Apply stores that limit.
    m_ui.m_sbLeaveSpace->setValue(settings.LeaveSpace);
    m_ui.m_sbPackageTime->setValue(settings.PackageTime);
    (settings.IsCover ? m_ui.m_rbRecover : m_ui.m_rbStopRec)->setChecked(true);
    for (auto it = m_diskBoxes.cbegin(); it != m_diskBoxes.cend(); ++it)
        it.value()->setChecked(settings.Disks.contains(it.key()));
}

// Asks for the number alone by passing no list. The count starts at 0 and is kept from going
// negative, so the loops over windows can use it as it is.
int CRecordSettings::deviceCount() const
{
    int count = 0;
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    return qMax(0, count);
}

// With fromLibrary the library is asked just once, when the entry is created; later calls return
// the held plan with its unapplied edits. Callers that overwrite the schedule themselves pass
// false. The result refers to the map's own entry, so writing to it changes the held plan.
RecordPlanSection& CRecordSettings::planOf(int wnd, bool fromLibrary)
{
    auto it = m_plans.find(wnd);
    if (it == m_plans.end()) {
        it = m_plans.insert(wnd, initialPlan(wnd));
        if (fromLibrary)
            Tessel_Client_GetRecordPlan(wnd, &it.value());
    }
    return it.value();
}

// Plans of the listed windows are read again from the library, which replaces unapplied edits
// wherever it has a plan.
void CRecordSettings::fillChannelList()
{
    {
        // Clearing the list changes its current row; unblocked, that would run onCurrentChannel
        // with -1 in the middle of the rebuild.
        const QSignalBlocker blocker(m_ui.listWidget);
        m_ui.listWidget->clear();
    }
    m_ui.left->setEnabled(false);
    const int count = deviceCount();
    for (int i = 0; i < count; ++i) {
        // Rows and windows count from 0, the shown names from 1: window 0 is "Channel1".
        m_ui.listWidget->addItem(tr("Channel%1").arg(i + 1));
        // The stored plan, where the library has one, replaces what the page held.
        Tessel_Client_GetRecordPlan(i, &planOf(i, false));
    }
    {
        // The row is set silently and the slot called by hand, so the plan is shown exactly once,
        // whether or not the list would have reported a change.
        const QSignalBlocker blocker(m_ui.listWidget);
        m_ui.listWidget->setCurrentRow(0);
    }
    onCurrentChannel(0);
}

// A hidden page needs nothing here, since showEvent fills the list when it appears.
void CRecordSettings::onUpdateDevices()
{
    if (isVisible())
        fillChannelList();
}

// Makes row the channel that the edit slots work on and shows its plan. onPaste, onCopyAll and
// onDefault call it too, to refresh the widgets after changing plans behind them.
void CRecordSettings::onCurrentChannel(int row)
{
    m_ui.left->setEnabled(true);
    if (row < 0)
        return;
    m_currentChannel = row;
    const RecordPlanSection plan = planOf(row, true);
    // Without the flag, going from a plan that ends at 08:00 to one that starts at 09:00 would
    // fail: the new start is set while the end field still shows 08:00, and onBeginTime would
    // refuse it with a message.
    m_updating = true;
    m_ui.m_ckbEnable->setChecked(plan.Enabled != 0);
    const QCheckBox* days[] = {m_ui.m_ckbAll, m_ui.m_ckbMon, m_ui.m_ckbTues, m_ui.m_ckbWedn,
                               m_ui.m_ckbThur, m_ui.m_ckbFri, m_ui.m_ckbSat, m_ui.m_ckbSun};
    // One box for each bit: mask 6 ticks Monday and Tuesday, mask 1 ticks "Every Day" alone.
    for (int bit = 0; bit < 8; ++bit)
        const_cast<QCheckBox*>(days[bit])->setChecked(plan.DayMask & (1 << bit));
    m_ui.m_teStart->setTime(TimeOfSecond(plan.StartTime));
    m_ui.m_teEnd->setTime(TimeOfSecond(plan.EndTime));
    m_updating = false;
}

void CRecordSettings::onEnabled(bool on)
{
    if (m_updating)
        return;
    planOf(m_currentChannel, true).Enabled = on ? 1 : 0;
}

// Accepts a start up to and including the end. A later one is refused and the field goes back to
// the plan's value: with 08:00 to 10:00, a start of 11:00 leaves 28800 in the plan and 08:00 in
// the field.
void CRecordSettings::onBeginTime(const QTime& time)
{
    if (m_updating)
        return;
    RecordPlanSection& plan = planOf(m_currentChannel, true);
    if (time <= m_ui.m_teEnd->time()) {
        plan.StartTime = SecondOfTime(time);
        return;
    }
    showFancyMessage(tr("The BeginTime must be before the EndTime!"));
    // setTime emits timeChanged again; the flag keeps the restored value from being handled as a
    // new edit.
    m_updating = true;
    m_ui.m_teStart->setTime(TimeOfSecond(plan.StartTime));
    m_updating = false;
}

// Mirrors onBeginTime: an end equal to the start is accepted, an earlier one is put back to the
// plan's last accepted end.
void CRecordSettings::onEndTime(const QTime& time)
{
    if (m_updating)
        return;
    RecordPlanSection& plan = planOf(m_currentChannel, true);
    if (time >= m_ui.m_teStart->time()) {
        plan.EndTime = SecondOfTime(time);
        return;
    }
    showFancyMessage(tr("The EndTime must be after the BeginTime!"));
    m_updating = true;
    m_ui.m_teEnd->setTime(TimeOfSecond(plan.EndTime));
    m_updating = false;
}

// Switching on sets all eight bits and ticks the weekdays. Switching off clears bit 0 alone, so
// 255 becomes 254 and the seven weekdays stay chosen.
void CRecordSettings::onEveryDay(bool on)
{
    if (m_updating)
        return;
    RecordPlanSection& plan = planOf(m_currentChannel, true);
    if (!on) {
        plan.DayMask &= ~1;
        return;
    }
    plan.DayMask = 255;
    m_updating = true;
    for (QCheckBox* day : {m_ui.m_ckbMon, m_ui.m_ckbTues, m_ui.m_ckbWedn, m_ui.m_ckbThur, m_ui.m_ckbFri,
                           m_ui.m_ckbSat, m_ui.m_ckbSun})
        day->setChecked(true);
    m_updating = false;
}

// Keeps bit 0 in step with the weekdays. Removing Wednesday (3) from 255 clears bits 3 and 0 and
// leaves 246; adding it again gives 254, all seven days without bit 0, which is raised to 255 and
// ticks "Every Day".
void CRecordSettings::onWeekday(int day, bool on)
{
    if (m_updating)
        return;
    RecordPlanSection& plan = planOf(m_currentChannel, true);
    m_updating = true;
    if (on) {
        plan.DayMask |= 1 << day;
        if ((plan.DayMask & 0xff) == 254) {
            m_ui.m_ckbAll->setChecked(true);
            plan.DayMask = 255;
        }
    } else {
        plan.DayMask &= ~((1 << day) | 1);
        m_ui.m_ckbAll->setChecked(false);
    }
    m_updating = false;
}

// The number passed on is the day's bit in DayMask, from 1 for Monday to 7 for Sunday.
void CRecordSettings::onMonday(bool on) { onWeekday(1, on); }
void CRecordSettings::onTuesday(bool on) { onWeekday(2, on); }
void CRecordSettings::onWednesday(bool on) { onWeekday(3, on); }
void CRecordSettings::onThursday(bool on) { onWeekday(4, on); }
void CRecordSettings::onFriday(bool on) { onWeekday(5, on); }
void CRecordSettings::onSaturday(bool on) { onWeekday(6, on); }
void CRecordSettings::onSunday(bool on) { onWeekday(7, on); }

// Takes a snapshot: later edits of this channel don't reach the buffer. Its WndNo comes along,
// which tells onCopyAll which window to leave out.
void CRecordSettings::onCopy()
{
    const auto it = m_plans.constFind(m_currentChannel);
    if (it == m_plans.cend())
        return;
    m_copyBuffer = it.value();
    m_copied = true;
}

void CRecordSettings::onPaste()
{
    // m_copyBuffer holds an initial plan from the start, so m_copied is what tells a real copy
    // from that filler.
    if (!m_copied) {
        showFancyMessage(tr("Please select a plan to copy first!"));
        return;
    }
    TakeSchedule(&planOf(m_currentChannel, true), m_copyBuffer);
    onCurrentChannel(m_currentChannel);
}

// Spreads the copied plan, not the one on screen, over the windows of the current devices. The
// results are held like other edits until Apply.
void CRecordSettings::onCopyAll()
{
    if (!m_copied) {
        showFancyMessage(tr("Please select a plan to copy first!"));
        return;
    }
    const int count = deviceCount();
    for (int wnd = 0; wnd < count; ++wnd) {
        // The source window is left out, so changes made to it after the copy are kept.
        if (wnd == m_copyBuffer.WndNo)
            continue;
        TakeSchedule(&planOf(wnd, false), m_copyBuffer);
    }
    onCurrentChannel(m_currentChannel);
}

// Both numbers are checked before anything is sent, so a refusal leaves the library's plans and
// settings as they were.
void CRecordSettings::onApply()
{
    // A number typed outside its field's range is refused as a whole: the
    // spin box would otherwise store its last valid value without a word.
    if (!m_ui.m_sbLeaveSpace->hasAcceptableInput()) {
        showFancyMessage(tr("Disk Reserve Space must be %1-%2(MB)!")
                             .arg(m_ui.m_sbLeaveSpace->minimum())
                             .arg(m_ui.m_sbLeaveSpace->maximum()));
        return;
    }
    if (!m_ui.m_sbPackageTime->hasAcceptableInput()) {
        showFancyMessage(tr("File Packet Time must be %1-%2(%3)!")
                             .arg(m_ui.m_sbPackageTime->minimum())
                             .arg(m_ui.m_sbPackageTime->maximum())
                             .arg(tr("minute")));
        return;
    }
    RecordSettings settings;
    settings.LeaveSpace = m_ui.m_sbLeaveSpace->value();
    settings.PackageTime = m_ui.m_sbPackageTime->value();
    settings.IsCover = m_ui.m_rbRecover->isChecked();
    // The list is built from the ticked boxes alone; a stored disk that has no box on the page is
    // therefore not in it.
    for (auto it = m_diskBoxes.cbegin(); it != m_diskBoxes.cend(); ++it)
        if (it.value()->isChecked())
            settings.Disks.append(it.key());
    for (const RecordPlanSection& plan : qAsConst(m_plans))
        Tessel_Client_SetRecordPlan(&plan);
    Tessel_Client_SetRecordSettings(&settings);
    showFancyMessage(tr("Save Sucess!"));
}

// Works on the plans the page holds and writes them to the library without waiting for Apply. Any
// answer but 0 changes nothing.
void CRecordSettings::onDefault()
{
    const int answer = CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                             tr("Do you want to delete the record plan?"), tr("Yes"), tr("No"),
                                             QString(), 0, 1);
    if (answer != 0)
        return;
    // Day mask 1 (every day), so that a window enabled later from its tile records.
    for (RecordPlanSection& plan : m_plans) {
        TakeSchedule(&plan, initialPlan(plan.WndNo));
        Tessel_Client_SetRecordPlan(&plan);
    }
    // The widgets still show the old plan of the current channel until this call.
    onCurrentChannel(m_currentChannel);
    RecordSettings settings;
    settings.LeaveSpace = kDefaultLeaveSpace;
    settings.PackageTime = kDefaultPackageTime;
    // The default overwrites early recordings when the disks are full, unlike the value
    // loadStorageSettings starts from. No disk is added to the settings sent here.
    settings.IsCover = true;
    Tessel_Client_SetRecordSettings(&settings);
    // Reads the settings back instead of setting the widgets from the constants, so the page shows
    // what the library holds.
    loadStorageSettings();
}
