/*
 * Fills a video tile's title bar with the live controls and turns their use into signals that
 * carry the tile's window handle. The constructor creates the controls, sets their starting state
 * and connects them last, so the setup itself emits nothing. Clicks flow outwards through the
 * slot_on methods, while setStreamType, slot_setBtnCheck and slot_resetWnd bring state back in
 * from outside. m_streamType mirrors the stream selector and is updated on both paths.
 */
#include "CMonitorWidget.h"

#include <QComboBox>

#include <algorithm>
#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

#include "CToolButtonPainter.h"
#include "GuiSettings.h"
#include "TileWiring.h"

namespace {

// The padding makes the style sheet draw the item itself, inside the field
// its size hint allows for, rather than leave it to the platform style's
// narrower field beside the skin's arrow box.
const char kSelectorStyle[] = "QComboBox{background-color:transparent;color:rgb(23,226,11);padding-left:2px;}";
constexpr int kButtonSide = 18;
constexpr int kFirstSubStreamWnd = 4, kLastGridWnd = 35;
constexpr int kStreamTypes = 3;

QComboBox* MakeSelector(QWidget* parent, const QString& tip, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setToolTip(tip);
    box->addItems(items);
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    box->setStyleSheet(QLatin1String(kSelectorStyle));
    // As wide as the longest item needs in this platform's font, the
    // program's language and the style sheet it is drawn with, never
    // narrower: a narrow tile's title bar gives up its room elsewhere rather
    // than cut an item.
    box->ensurePolished();
    // Needs the ensurePolished call above: before the style sheet is applied, the hint would leave
    // out its padding.
    box->setMinimumWidth(box->sizeHint().width());
    // A hint of 64 lets the box range from 64 to 80 pixels; a hint of 95 fixes it at 95, so the
    // maximum cannot fall below the minimum.
    box->setMaximumWidth(std::max(80, box->sizeHint().width()));
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// An 18 x 18 title-bar button; `on` is the checked picture of a checkable
// button, the selected picture otherwise (empty: none).
QToolButton* MakeButton(QWidget* parent, const QString& tip, const QString& normal, const QString& on,
                        bool checkable)
{
    auto* button = new QToolButton(parent);
    button->setToolTip(tip);
    button->setMaximumSize(kButtonSide, kButtonSide);
    // The Tab key can reach the button, but a mouse click does not move the focus to it.
    button->setFocusPolicy(Qt::TabFocus);
    button->setCheckable(checkable);
    QIcon icon;
    icon.addFile(skinPath() + normal, QSize(), QIcon::Normal, QIcon::Off);
    if (!on.isEmpty()) {
        // A checkable button changes its picture with its On state. A plain button never gets into
        // that state, so its second picture is filed under the Selected mode instead.
        if (checkable)
            icon.addFile(skinPath() + on, QSize(), QIcon::Normal, QIcon::On);
        else
            icon.addFile(skinPath() + on, QSize(), QIcon::Selected, QIcon::Off);
    }
    button->setIcon(icon);
    return button;
}

}  // namespace

int CMonitorWidget::initialStreamType(int wnd)
{
    // Windows 0 to 3 start on type 0 and 4 to 35 on type 1, while numbers outside the grid, such
    // as -1 or 36, get 0 again. The result is also the index in the stream selector.
    return wnd < kFirstSubStreamWnd || wnd > kLastGridWnd ? 0 : 1;
}

CMonitorWidget::CMonitorWidget(QWidget* grid, int index, int spare, int surfaceFlags)
    : CVideoWidget(grid, index, spare, surfaceFlags)
{
    QWidget* bar = titleBar();
    QHBoxLayout* layout = titleBarLayout();

    m_proportion = MakeSelector(bar, tr("Window Proportion"),
                                {tr("Auto"), tr("Original"), tr("4:3"), tr("16:9")});
    m_proportion->setCurrentIndex(0);
    layout->addWidget(m_proportion);

    // The order of the items is the stream type itself: 0 main, 1 sub, 2 closed. Reordering them
    // would change what slot_onStreamChange sends.
    m_stream = MakeSelector(bar, tr("Stream Type"), {tr("MainStream"), tr("SubStream"), tr("CloseStream")});
    m_streamType = initialStreamType(index);
    m_stream->setCurrentIndex(m_streamType);
    layout->addWidget(m_stream);

    m_streamSetting = new QToolButton(bar);
    m_streamSetting->setToolTip(tr("Stream Setting"));
    m_streamSetting->setFocusPolicy(Qt::NoFocus);
    m_streamSetting->setIcon(QIcon(skinPath() + QStringLiteral("/button/configIcon.png")));
    layout->addWidget(m_streamSetting);

    m_record = MakeButton(bar, tr("Record"), QStringLiteral("/button/unrecord.png"),
                          QStringLiteral("/button/record.png"), true);
    layout->addWidget(m_record);
    m_audio = MakeButton(bar, tr("Audio"), QStringLiteral("/button/unaudio.png"),
                         QStringLiteral("/button/audio.png"), true);
    layout->addWidget(m_audio);
    m_ptz = MakeButton(bar, tr("PTZ"), QStringLiteral("/button/ptz.png"), QStringLiteral("/button/ptz2.png"), false);
    // The shared painter object watches this button's events; the colour button gets the same
    // filter, the checkable ones do not.
    m_ptz->installEventFilter(CToolButtonPainter::instance());
    layout->addWidget(m_ptz);
    m_color = MakeButton(bar, tr("Color"), QStringLiteral("/button/color.png"),
                         QStringLiteral("/button/color2.png"), false);
    m_color->installEventFilter(CToolButtonPainter::instance());
    layout->addWidget(m_color);

    bar->show();
    bar->raise();

    // The connections come after the setCurrentIndex calls above; made earlier, a tile starting on
    // type 1 would announce a stream change while still being built.
    connect(m_streamSetting, &QToolButton::clicked, this, &CMonitorWidget::slot_onStreamSettingClick);
    connect(m_proportion, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CVideoWidget::slot_OnChangeProtortion);
    connect(m_stream, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CMonitorWidget::slot_onStreamChange);
    connect(m_record, &QToolButton::clicked, this, &CMonitorWidget::slot_onRecordClick);
    connect(m_audio, &QToolButton::clicked, this, &CMonitorWidget::slot_onAudioClick);
    connect(m_color, &QToolButton::clicked, this, &CMonitorWidget::slot_onColorClick);
    connect(m_ptz, &QToolButton::clicked, this, &CMonitorWidget::slot_onPtzClick);
    // The grid is known here as a plain QWidget, so its slot is named by signature text and
    // matched at run time. Renaming the slot there would not break the build.
    ConnectWhenPresent(this, SIGNAL(sig_ChangeStream(void*, int)), grid, SLOT(slot_OnChangeStream(void*, int)));
}

// These three overrides are empty on purpose of effect: the base class handlers do not run for
// entering, leaving or showing a live tile.
void CMonitorWidget::enterEvent(QEvent*) {}
void CMonitorWidget::leaveEvent(QEvent*) {}
void CMonitorWidget::showEvent(QShowEvent*) {}

// The second argument is dropped, and the base class gets false whatever the caller passed.
void CMonitorWidget::setActive(bool active, bool) { CVideoWidget::setActive(active, false); }

int CMonitorWidget::getStreamType() { return m_streamType; }

void CMonitorWidget::setStreamType(int type, bool lock)
{
    // Refused before anything changes: an index without an item would clear the selector and leave
    // m_streamType out of step with it.
    if (type < 0 || type >= kStreamTypes) {
        qWarning() << "CMonitorWidget::setStreamType: no stream type" << type;
        return;
    }
    if (!lock)
        m_stream->setEnabled(true);
    m_streamType = type;
    // Moving to another index fires slot_onStreamChange just as an operator's choice does, so the
    // tile becomes active and the change is announced. Setting the current type again emits
    // nothing.
    m_stream->setCurrentIndex(type);
    // Locking greys out these five controls together; the record button and the proportion
    // selector are not among them and keep their state.
    for (QWidget* control : {static_cast<QWidget*>(m_stream), static_cast<QWidget*>(m_audio),
                             static_cast<QWidget*>(m_ptz), static_cast<QWidget*>(m_color),
                             static_cast<QWidget*>(m_streamSetting)})
        control->setEnabled(!lock);
}

void CMonitorWidget::slot_setBtnCheck(Btn_Type_EX button, bool on)
{
    // setChecked does not emit clicked, so a state set from outside cannot come back as a new
    // record or audio request. Other button codes are ignored.
    if (button == BTN_AUDIO)
        m_audio->setChecked(on);
    else if (button == BTN_RECORD)
        m_record->setChecked(on);
}

void CMonitorWidget::slot_resetWnd()
{
    // Both marks are cleared without a click signal, so no stop request goes out from here; the
    // base class then resets its own part.
    m_audio->setChecked(false);
    m_record->setChecked(false);
    CVideoWidget::slot_resetWnd();
}

void CMonitorWidget::slot_onStreamChange(int index)
{
    // The type is stored before the signals go out, so a receiver that asks getStreamType gets the
    // new value.
    m_streamType = index;
    emit sig_activWnd(wndHandle());
    emit sig_ChangeStream(wndHandle(), index);
}

void CMonitorWidget::slot_onRecordClick()
{
    // Activation goes first, so that directly connected receivers have made this tile active
    // before the action arrives. The button code tells the actions apart, as record, audio, stop
    // and capture share one signal.
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), BTN_RECORD);
}

void CMonitorWidget::slot_onAudioClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), BTN_AUDIO);
}

// The settings clicks send just the handle and, unlike record and audio, do not activate the tile
// first.
void CMonitorWidget::slot_onPtzClick() { emit sig_PtzSetting(wndHandle()); }
void CMonitorWidget::slot_onColorClick() { emit sig_ColorSetting(wndHandle()); }
void CMonitorWidget::slot_onStreamSettingClick() { emit sig_StreamSetting(wndHandle()); }

void CMonitorWidget::slot_onStopClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), BTN_STOP);
}

void CMonitorWidget::slot_onCaptureClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), BTN_CAPTURE);
}

void CMonitorWidget::slot_onAlarmSettingClick() { emit sig_AlarmSetting(wndHandle()); }
