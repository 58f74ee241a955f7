/*
 * Shows and stores the sound and stream settings for alarms. One table, kRows, ties each alarm
 * kind to its label, its dialog filter and its settings key, and the constructor, browse and
 * onApply all index it by kind. The constructor lays out the page and fills it from the stored
 * keys; after that, edits and chosen files stay in the widgets until onApply writes them. The
 * twelve small slots only pass their kind on to browse or listen.
 */
#include "CAlarmPromptConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "OperatorSettings.h"
#include "SoundPlayer.h"

namespace {

// Holds untranslated texts, which tr() turns into the current language where they are used, and a
// pointer to the setting that stores the path.
struct KindRow {
    const char* label;   // the row's label
    const char* filter;  // the file dialog's filter text, before "(*.wav)"
    const TextSetting* key;
};
// Indexed by Kind, so the entries must stand in the order of the enum, as must both slot tables in
// the constructor. A swapped pair would save one alarm's file under the other's key.
// QT_TRANSLATE_NOOP only marks the texts for the translation tools.
const KindRow kRows[CAlarmPromptConfig::kKindCount] = {
    {QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Camera Masking:"),
     QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Camera Masking File"), &AlarmPromptConfig::CameraMaskingPath},
    {QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Motion Detect:"),
     QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Motion Detect File"), &AlarmPromptConfig::MotionDetectPath},
    {QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Video Loss:"),
     QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Video Loss File"), &AlarmPromptConfig::VideoLossPath},
    {QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Disk Full:"),
     QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Disk Full File"), &AlarmPromptConfig::DiskFullPath},
    {QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Disk Error:"),
     QT_TRANSLATE_NOOP("CAlarmPromptConfig", "Disk Error File"), &AlarmPromptConfig::DiskErrorPath},
    {QT_TRANSLATE_NOOP("CAlarmPromptConfig", "External:"), QT_TRANSLATE_NOOP("CAlarmPromptConfig", "External File"),
     &AlarmPromptConfig::ExternalPath},
};

// Returns an empty string when the user cancels, which browse takes as no choice.
QString DialogChooser(QWidget* parent, const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QDir::currentPath(), filter);
}
// Shared by every page in the process and never null, so browse can call it without a check.
CAlarmPromptConfig::FileChooser g_chooser = &DialogChooser;

} // namespace

// Hands back the chooser that was in force, so a caller can put it back afterwards. Null selects
// the real file dialog again.
CAlarmPromptConfig::FileChooser CAlarmPromptConfig::setFileChooser(FileChooser chooser)
{
    FileChooser before = g_chooser;
    g_chooser = chooser ? chooser : &DialogChooser;
    return before;
}

CAlarmPromptConfig::CAlarmPromptConfig(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CAlarmPromptConfig"));
    auto* grid = new QGridLayout(this);
    auto fixedLabel = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setMinimumSize(150, 25);
        return l;
    };
    grid->addWidget(fixedLabel(tr("Link video type:")), 0, 0);
    m_linkVideoType = new QComboBox(this);
    m_linkVideoType->addItems({tr("Main Stream"), tr("Sub Stream")});
    m_linkVideoType->setMinimumSize(100, 35);
    grid->addWidget(m_linkVideoType, 0, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2, 1, 3);
    grid->addItem(new QSpacerItem(150, 25, QSizePolicy::Fixed, QSizePolicy::Fixed), 1, 0);
    m_openVideo = new QCheckBox(tr("Open Video"), this);
    grid->addWidget(m_openVideo, 1, 1);
    m_loop = new QCheckBox(tr("Loop Play"), this);
    grid->addWidget(m_loop, 1, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3, 1, 3);

    using Slot = void (CAlarmPromptConfig::*)();
    // Entry k serves the row of kind k. The slots take no argument, so each kind needs a slot of
    // its own; Qt drops the checked flag that clicked carries.
    const Slot browseSlots[kKindCount] = {
        &CAlarmPromptConfig::onOpenCameraMaskingFilePath, &CAlarmPromptConfig::onOpenMotionDetectFilePath,
        &CAlarmPromptConfig::onOpenVideoLossFilePath,     &CAlarmPromptConfig::onOpenDiskFullFilePath,
        &CAlarmPromptConfig::onOpenDiskErrorFilePath,     &CAlarmPromptConfig::onOpenExternalFilePath};
    const Slot listenSlots[kKindCount] = {
        &CAlarmPromptConfig::onListenSoundCameraMasking, &CAlarmPromptConfig::onListenSoundMotionDetect,
        &CAlarmPromptConfig::onListenSoundVideoLoss,     &CAlarmPromptConfig::onListenSoundDiskFull,
        &CAlarmPromptConfig::onListenSoundDiskError,     &CAlarmPromptConfig::onListenSoundExternal};
    for (int k = 0; k < kKindCount; ++k) {
        // The two rows above hold the stream and the check boxes, so the six kinds take grid rows
        // 2 to 7. A new kind would move into row 8, which is kept as a gap below, and the rows
        // after it would have to move too.
        const int row = 2 + k;
        grid->addWidget(fixedLabel(tr(kRows[k].label)), row, 0);
        m_paths[k] = new QLineEdit(this);
        grid->addWidget(m_paths[k], row, 1, 1, 2);
        auto* browse = new QPushButton(tr("Browse"), this);
        auto* listen = new QToolButton(this);
        listen->setText(tr("Listen"));
        // The list type is spelled out because the two buttons have different classes, from which
        // no common element type can be deduced.
        for (QWidget* b : std::initializer_list<QWidget*>{browse, listen})
            b->setMinimumSize(80, 35);
        grid->addWidget(browse, row, 3);
        grid->addWidget(listen, row, 4);
        connect(browse, &QPushButton::clicked, this, browseSlots[k]);
        connect(listen, &QToolButton::clicked, this, listenSlots[k]);
    }
    grid->setRowMinimumHeight(8, 20);
    grid->setRowMinimumHeight(9, 20);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QToolButton* apply = new QToolButton(this);
    apply->setText(tr("Apply"));
    QToolButton* defaults = new QToolButton(this);
    defaults->setText(tr("Default"));
    for (QToolButton* b : {apply, defaults}) {
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setMinimumSize(80, 35);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 10, 0, 1, 4);
    // Row 9 takes the spare height, which keeps the settings together at the top and the buttons
    // at the bottom.
    grid->setRowStretch(9, 1);

    // The stored values; a stream type other than the two leaves the list without a current item.
    const int type = AlarmPromptConfig::LinkVideoType.read();
    m_linkVideoType->setCurrentIndex(type >= 0 && type < m_linkVideoType->count() ? type : -1);
    // Any stored value other than 0 counts as looping; onApply writes back just 0 or 1.
    m_loop->setChecked(AlarmPromptConfig::Loop.read() != 0);
    for (int k = 0; k < kKindCount; ++k)
        m_paths[k]->setText(kRows[k].key->read());
    connect(apply, &QToolButton::clicked, this, &CAlarmPromptConfig::onApply);
    connect(defaults, &QToolButton::clicked, this, &CAlarmPromptConfig::onsettingDefault);
}

// Puts the chosen file into the row's field without storing it. The filter is the translated text
// with the pattern joined on, for example "Disk Full File(*.wav)", and the dialog takes its
// pattern from the parentheses.
void CAlarmPromptConfig::browse(Kind kind)
{
    const QString chosen = g_chooser(this, tr("Open File"), tr(kRows[kind].filter) + QStringLiteral("(*.wav)"));
    // A cancelled dialog keeps the path that was there, instead of emptying it.
    if (!chosen.isEmpty())
        m_paths[kind]->setText(chosen);
}

// Plays what the field holds now, so a file can be tried before it is applied. An empty field
// plays nothing.
void CAlarmPromptConfig::listen(Kind kind)
{
    const QString file = m_paths[kind]->text();
    if (!file.isEmpty())
        soundPlayer()->play(file);
}

void CAlarmPromptConfig::onOpenCameraMaskingFilePath() { browse(CameraMasking); }
void CAlarmPromptConfig::onOpenMotionDetectFilePath() { browse(MotionDetect); }
void CAlarmPromptConfig::onOpenVideoLossFilePath() { browse(VideoLoss); }
void CAlarmPromptConfig::onOpenDiskFullFilePath() { browse(DiskFull); }
void CAlarmPromptConfig::onOpenDiskErrorFilePath() { browse(DiskError); }
void CAlarmPromptConfig::onOpenExternalFilePath() { browse(External); }
void CAlarmPromptConfig::onListenSoundCameraMasking() { listen(CameraMasking); }
void CAlarmPromptConfig::onListenSoundMotionDetect() { listen(MotionDetect); }
void CAlarmPromptConfig::onListenSoundVideoLoss() { listen(VideoLoss); }
void CAlarmPromptConfig::onListenSoundDiskFull() { listen(DiskFull); }
void CAlarmPromptConfig::onListenSoundDiskError() { listen(DiskError); }
void CAlarmPromptConfig::onListenSoundExternal() { listen(External); }

// Writes every key, changed or not. The paths go in as typed, and an empty field is stored as an
// empty path.
void CAlarmPromptConfig::onApply()
{
    AlarmPromptConfig::LinkVideoType.write(m_linkVideoType->currentIndex());
    AlarmPromptConfig::Loop.write(m_loop->isChecked() ? 1 : 0);
    for (int k = 0; k < kKindCount; ++k)
        kRows[k].key->write(m_paths[k]->text());
}

void CAlarmPromptConfig::onsettingDefault() {}
