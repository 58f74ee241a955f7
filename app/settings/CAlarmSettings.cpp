/*
 * Edits how the client reacts to each alarm type, channel by channel. Choosing a channel loads its
 * whole record into m_record, and choosing a type shows that type's item in the form. Each change
 * in the form goes straight back into the same item, so switching types keeps edits, while
 * switching channels replaces them. Nothing leaves the page until one of the apply buttons calls
 * store, which emits the record to CClient. Showing the page checks the user's right first and
 * then refills the channel list.
 */
#include "CAlarmSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "CClient.h"
#include "FancyMessageBox.h"

namespace {

// Indexed by the alarm type's value, not by the position in the type box. The two differ: "Video
// Blind" is entry 4 here, but ALARM_BLIND is entry 3 of the offered types.
const char* const kTypeNames[kAlarmTypeCount] = {
    QT_TRANSLATE_NOOP("CAlarmSettings", "Video Loss"),    QT_TRANSLATE_NOOP("CAlarmSettings", "IO Alarm"),
    QT_TRANSLATE_NOOP("CAlarmSettings", "Motion Detect"), QT_TRANSLATE_NOOP("CAlarmSettings", "Video Analyse"),
    QT_TRANSLATE_NOOP("CAlarmSettings", "Video Blind"),   QT_TRANSLATE_NOOP("CAlarmSettings", "Disk Full"),
    QT_TRANSLATE_NOOP("CAlarmSettings", "Disk Error"),
};
// The types the type box offers, in its order.
const int kOfferedTypes[] = {ALARM_VIDEO_LOSS, ALARM_IO, ALARM_MOTION, ALARM_BLIND, ALARM_DISK_FULL};

// Starts out empty, and an empty chooser makes onBrowseSoundFile open the real dialog. The static
// is built on first use and shared by all pages.
CAlarmSettings::FileChooser& Chooser()
{
    static CAlarmSettings::FileChooser chooser;
    return chooser;
}

// Works like Chooser: while it is empty, loadChannel asks the client library.
CAlarmSettings::SettingsReader& Reader()
{
    static CAlarmSettings::SettingsReader reader;
    return reader;
}

// The names of the types, translated once per run.
const QStringList& TypeNames()
{
    // Filled on the first call, so the translator must be installed before the first page is made;
    // a later change of language does not reach these names.
    static const QStringList names = [] {
        QStringList list;
        for (const char* name : kTypeNames)
            list.append(QCoreApplication::translate("CAlarmSettings", name));
        return list;
    }();
    return names;
}

// Returns the widget in its own class, so it can be created, named and assigned to its member in
// one expression.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A row of the form at its place; a row whose texts need more room than the
// place gives grows to fit them.
QWidget* Row(QWidget* form, const char* name, const QRect& place, std::initializer_list<QWidget*> children)
{
    auto* row = Named(new QWidget(form), name);
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(6);
    // The rows are 21 or 22 high: side margins only, or they would hide their widgets.
    layout->setContentsMargins(11, 0, 11, 0);
    for (QWidget* child : children) {
        child->setParent(row);
        layout->addWidget(child);
    }
    // The hint covers the children, the spacing and the side margins. expandedTo takes the larger
    // value in each direction: a place of 160 x 21 and a need of 190 x 20 give 190 x 21.
    const QSize need = layout->sizeHint();
    row->setGeometry(QRect(place.topLeft(), place.size().expandedTo(need)));
    return row;
}

void Place(QWidget* widget, const QRect& place)
{
    widget->ensurePolished();  // measured in the style sheet it will be drawn with
    widget->setGeometry(QRect(place.topLeft(), place.size().expandedTo(widget->sizeHint())));
}

}  // namespace

void Ui_CAlarmSettings::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("CAlarmSettings"));
    form->resize(768, 447);
    label = Named(new QLabel(form), "label");
    label->setAlignment(Qt::AlignCenter);
    listWidget = Named(new QListWidget(form), "listWidget");
    label_2 = Named(new QLabel(form), "label_2");
    comboBoxAlarmType = Named(new QComboBox(form), "comboBoxAlarmType");
    // Made without a parent, like the other widgets that sit in a row; Row adopts them, and from
    // then on the row owns them.
    label_3 = Named(new QLabel, "label_3");
    checkBoxAlarmEnable = Named(new QCheckBox, "checkBoxAlarmEnable");
    label_4 = Named(new QLabel, "label_4");
    checkBoxAlarmSound = Named(new QCheckBox, "checkBoxAlarmSound");
    label_5 = Named(new QLabel, "label_5");
    lineEditSoundFile = Named(new QLineEdit, "lineEditSoundFile");
    // The path changes only through setText, from onCurrentType or onBrowseSoundFile. This
    // disabled state belongs to the field itself, so it holds even when showEvent enables the row
    // around it.
    lineEditSoundFile->setEnabled(false);
    lineEditSoundFile->setReadOnly(true);
    toolButtonBrowse = Named(new QToolButton, "toolButtonBrowse");
    label_6 = Named(new QLabel, "label_6");
    checkBoxMaxWindow = Named(new QCheckBox, "checkBoxMaxWindow");
    pushButtonApply = Named(new QPushButton(form), "pushButtonApply");
    pushButtonAllApply = Named(new QPushButton(form), "pushButtonAllApply");
    // The texts must be set before anything is placed, because Place and Row measure them.
    retranslateUi(form);

    Place(label, QRect(30, 10, 91, 16));
    listWidget->setGeometry(20, 30, 111, 371);
    Place(label_2, QRect(260, 70, 77, 19));
    comboBoxAlarmType->setGeometry(308, 70, 111, 20);
    horizontalLayoutWidget_4 = Row(form, "horizontalLayoutWidget_4", QRect(260, 110, 160, 21),
                                   {label_3, checkBoxAlarmEnable});
    horizontalLayoutWidget_2 = Row(form, "horizontalLayoutWidget_2", QRect(260, 150, 160, 21),
                                   {label_4, checkBoxAlarmSound});
    horizontalLayoutWidget_3 = Row(form, "horizontalLayoutWidget_3", QRect(260, 190, 461, 22),
                                   {label_5, lineEditSoundFile, toolButtonBrowse});
    horizontalLayoutWidget = Row(form, "horizontalLayoutWidget", QRect(260, 230, 160, 21),
                                 {label_6, checkBoxMaxWindow});
    Place(pushButtonApply, QRect(310, 310, 90, 25));
    Place(pushButtonAllApply, QRect(430, 310, 90, 25));
}

void Ui_CAlarmSettings::retranslateUi(QWidget* form)
{
    form->setWindowTitle(QString());
    label->setText(QCoreApplication::translate("CAlarmSettings", "Channel"));
    label_2->setText(QCoreApplication::translate("CAlarmSettings", "Type"));
    label_3->setText(QCoreApplication::translate("CAlarmSettings", "Enable"));
    label_4->setText(QCoreApplication::translate("CAlarmSettings", "AlarmSound"));
    label_5->setText(QCoreApplication::translate("CAlarmSettings", "SoundFile"));
    toolButtonBrowse->setText(QCoreApplication::translate("CAlarmSettings", "..."));
    label_6->setText(QCoreApplication::translate("CAlarmSettings", "Maximize the window"));
    pushButtonApply->setText(QCoreApplication::translate("CAlarmSettings", "Apply"));
    pushButtonAllApply->setText(QCoreApplication::translate("CAlarmSettings", "All Apply"));
}

void CAlarmSettings::SetFileChooser(FileChooser chooser)
{
    Chooser() = std::move(chooser);
}

void CAlarmSettings::SetSettingsReader(SettingsReader reader)
{
    Reader() = std::move(reader);
}

// The path shown while a record names no file of its own. It is for display; onCurrentType keeps
// it from being stored in the record.
QString CAlarmSettings::defaultSoundPath(int type)
{
    return CClient::alarmSoundFile(type, QString());
}

CAlarmSettings::CAlarmSettings(QWidget* parent)
    : QWidget(parent)
{
    m_ui.setupUi(this);
    // Each entry carries its alarm type as item data, which currentType and onCurrentType read
    // back, so the order of the box is free to change.
    for (int type : kOfferedTypes)
        m_ui.comboBoxAlarmType->addItem(QIcon(), TypeNames().at(type), type);
    // 111 pixels wide, wider where a type's name needs more ("Motion Detect").
    m_ui.comboBoxAlarmType->resize(m_ui.comboBoxAlarmType->size().expandedTo(m_ui.comboBoxAlarmType->sizeHint()));
    // Loaded before the signals are connected, so filling the form for the first time runs none of
    // the change handlers.
    loadChannel(0);

    connect(m_ui.listWidget, &QListWidget::currentRowChanged, this, &CAlarmSettings::onCurrentChannel);
    connect(m_ui.pushButtonApply, &QPushButton::clicked, this, &CAlarmSettings::onApply);
    connect(m_ui.comboBoxAlarmType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CAlarmSettings::onCurrentType);
    connect(m_ui.checkBoxAlarmEnable, &QCheckBox::stateChanged, this, &CAlarmSettings::onEnableChanged);
    connect(m_ui.checkBoxAlarmSound, &QCheckBox::stateChanged, this, &CAlarmSettings::onSoundEnableChanged);
    connect(m_ui.checkBoxMaxWindow, &QCheckBox::stateChanged, this, &CAlarmSettings::onMaxWndChanged);
    connect(m_ui.lineEditSoundFile, &QLineEdit::textChanged, this, &CAlarmSettings::onSoundFileChanged);
    connect(m_ui.toolButtonBrowse, &QToolButton::clicked, this, &CAlarmSettings::onBrowseSoundFile);
    connect(m_ui.pushButtonAllApply, &QPushButton::clicked, this, &CAlarmSettings::onAllApply);
    connect(this, &CAlarmSettings::setAlarmSetting, CClient::instance(), &CClient::onSetAlarmSetting);
}

// The right is asked for at every show, so a change of user or rights takes effect when the page
// next appears. With the right granted and devices present, the refilled list selects channel 0
// and loads its record again, which drops edits that were not applied.
void CAlarmSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const bool granted = CClient::instance()->getUserRightByType(kAlarmLinkRight);
    if (!granted)
        CClient::showRightTip(kAlarmLinkRight, false);
    // Only direct children are switched. Widgets inside a row follow the row, and the sound file
    // field stays disabled because that was set on the field itself. A recursive search would
    // enable it.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(granted);
    if (granted)
        fillChannelList();
}

void CAlarmSettings::fillChannelList()
{
    {
        // Emptying the list loads nothing: with no devices the shown record stays.
        const QSignalBlocker blocker(m_ui.listWidget);
        m_ui.listWidget->clear();
    }
    int count = 0;
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    // A negative count is taken as no channels, which also leaves onAllApply with nothing to
    // store.
    m_channelCount = qMax(0, count);
    for (int r = 0; r < m_channelCount; ++r)
        m_ui.listWidget->addItem(tr("Channel%1").arg(r + 1));
    // From no current row: currentRowChanged(0) loads channel 0.
    m_ui.listWidget->setCurrentRow(0);
}

// A hidden page skips the update, since showEvent refills the list anyway.
void CAlarmSettings::onUpdateDevices()
{
    if (isVisible())
        fillChannelList();
}

void CAlarmSettings::onCurrentChannel(int row)
{
    // The list reports -1 when it has no current row; the channel and its record then stay as they
    // are.
    if (row < 0)
        return;
    m_currentChannel = row;
    loadChannel(row);
}

void CAlarmSettings::loadChannel(int row)
{
    // Any answer but a copied record (no entry, an empty one) shows the
    // defaults, never the reactions of the channel shown before.
    const int result = Reader() ? Reader()(row, &m_record) : Tessel_Client_GetAlarmSettings(row, &m_record);
    if (result < 1)
        m_record = AlarmSettings();
    // Called directly because the type box has not changed and so sends no signal, yet the form
    // must show the new record.
    onCurrentType(m_ui.comboBoxAlarmType->currentIndex());
}

// Gives -1 when the box has no current entry. The change handlers test the range before they index
// Items with the result.
int CAlarmSettings::currentType() const
{
    const QVariant data = m_ui.comboBoxAlarmType->currentData();
    return data.isValid() ? data.toInt() : -1;
}

void CAlarmSettings::onCurrentType(int index)
{
    const QVariant data = m_ui.comboBoxAlarmType->itemData(index);
    const int type = data.isValid() ? data.toInt() : -1;
    if (type < 0 || type >= kAlarmTypeCount)
        return;
    // A copy, because the setters below fire the change handlers, which write to m_record while
    // this item is still being shown. The box already holds the new type by then, so they write
    // the same values back to the right item.
    const AlarmSettingItem item = m_record.Items[type];
    m_ui.checkBoxAlarmEnable->setChecked(item.Enable);
    m_ui.checkBoxAlarmSound->setChecked(item.Sound);
    m_ui.checkBoxMaxWindow->setChecked(item.MaxWindow);
    // Must be set before setText, whose signal reaches onSoundFileChanged. Coming from a type with
    // its own file to one without, a flag still true would store the default path as that type's
    // own file.
    m_ownFile = !item.SoundFile.isEmpty();
    m_ui.lineEditSoundFile->setText(m_ownFile ? item.SoundFile : defaultSoundPath(type));
}

// The handlers of the three check boxes work alike: each writes one flag of the type on show into
// m_record, and without a valid type they do nothing.
void CAlarmSettings::onEnableChanged(int state)
{
    const int type = currentType();
    if (type >= 0 && type < kAlarmTypeCount)
        m_record.Items[type].Enable = state == Qt::Checked;
}

void CAlarmSettings::onSoundEnableChanged(int state)
{
    const int type = currentType();
    if (type >= 0 && type < kAlarmTypeCount)
        m_record.Items[type].Sound = state == Qt::Checked;
}

void CAlarmSettings::onMaxWndChanged(int state)
{
    const int type = currentType();
    if (type >= 0 && type < kAlarmTypeCount)
        m_record.Items[type].MaxWindow = state == Qt::Checked;
}

// Stores the text only when it is the item's own file, so a default path on show leaves SoundFile
// empty.
void CAlarmSettings::onSoundFileChanged(const QString& text)
{
    const int type = currentType();
    if (m_ownFile && type >= 0 && type < kAlarmTypeCount)
        m_record.Items[type].SoundFile = text;
}

void CAlarmSettings::onBrowseSoundFile()
{
    const QString caption = tr("Open File");
    const QString filter = tr("Audios (*.mp3 *.wma *.wav)");
    const QString file = Chooser() ? Chooser()(this, caption, filter)
                                   : QFileDialog::getOpenFileName(this, caption, QString(), filter);
    if (file.isEmpty())
        return;
    const int type = currentType();
    // Written here and not left to textChanged, which stays silent when the text does not change.
    // If the user picks the very file shown as the default, this line alone records it as the
    // type's own.
    if (type >= 0 && type < kAlarmTypeCount)
        m_record.Items[type].SoundFile = file;
    m_ownFile = true;
    m_ui.lineEditSoundFile->setText(file);
}

// Stamps the record with the key and sends it off. The key is a row of the channel list, and it
// goes into DeviceID while Channel is set to 0. The record is sent whole, with the items of all
// types and not just the one on show.
void CAlarmSettings::store(int key)
{
    m_record.DeviceID = key;
    m_record.Channel = 0;
    emit setAlarmSetting(key, m_record);
    // With the IO alarm switched off for this key, a tip it raised earlier has no more reason to
    // stay.
    if (!m_record.Items[ALARM_IO].Enable)
        CClient::instance()->clearAlarmTip(key);
}

void CAlarmSettings::onApply()
{
    store(m_currentChannel);
    showFancyMessage(tr("Save Success!"));
}

void CAlarmSettings::onAllApply()
{
    // Sends the one record on show to every key, replacing what each had: with three channels,
    // keys 0, 1 and 2 all get the same items. DeviceID is left at the last key, which does no harm
    // because store sets it anew each time.
    for (int i = 0; i < m_channelCount; ++i)
        store(i);
    showFancyMessage(tr("Save Success!"));
}
