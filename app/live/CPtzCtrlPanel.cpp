/*
 * Joins all controls of the panel in one signal and turns it into library commands. The pad, the
 * lens buttons, the two pages and the speed slider emit or feed ptzContral, which is connected
 * back to onPTZControl; that either stores the speed or calls send, which adds the bound window
 * and the current speed. showForWnd sets the window and device and passes them to both pages.
 * Status reports come back through onUpdatePtzStatus and change the tour page's flags. An attached
 * extension window follows the panel's move, show and hide events.
 */
#include "CPtzCtrlPanel.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "CClient.h"
#include "CPTZButtons.h"
#include "CPtzPresetWidget.h"
#include "CPtzTourWidget.h"
#include "CTitleBar.h"
#include "FixedSizeToFit.h"
#include "GuiSettings.h"
#include "TesselClient.h"

namespace {

// The extra word of every command that carries no dwell time.
constexpr int kPlainExtra = 5;

// Held in a function-local static, so it exists from the first use on, whatever the order in which
// other static objects are built. An empty sender means the library call.
CPtzCtrlPanel::CommandSender& Sender()
{
    static CPtzCtrlPanel::CommandSender sender;
    return sender;
}

struct LensButton {
    int code;
    const char* name;
    const char* icon;
};
// Rows of the lens grid: the left ("reduce") button, the label, the right one.
constexpr LensButton kLensRows[3][2] = {
    {{CPtzCtrlPanel::kZoomReduce, QT_TRANSLATE_NOOP("CPtzCtrlPanel", "ZoomReduce"), "/button/image_narrow.png"},
     {CPtzCtrlPanel::kZoomAdd, QT_TRANSLATE_NOOP("CPtzCtrlPanel", "ZoomAdd"), "/button/image_enlarg.png"}},
    {{CPtzCtrlPanel::kIrisReduce, QT_TRANSLATE_NOOP("CPtzCtrlPanel", "IrisReduce"), "/button/iris_narrow.png"},
     {CPtzCtrlPanel::kIrisAdd, QT_TRANSLATE_NOOP("CPtzCtrlPanel", "IrisAdd"), "/button/iris_enlarg.png"}},
    {{CPtzCtrlPanel::kFocusReduce, QT_TRANSLATE_NOOP("CPtzCtrlPanel", "FocusReduce"), "/button/focus_narrow.png"},
     {CPtzCtrlPanel::kFocusAdd, QT_TRANSLATE_NOOP("CPtzCtrlPanel", "FocusAdd"), "/button/focus_enlarg.png"}},
};
const char* const kLensLabels[3] = {QT_TRANSLATE_NOOP("CPtzCtrlPanel", "Zoom"),
                                    QT_TRANSLATE_NOOP("CPtzCtrlPanel", "Iris"),
                                    QT_TRANSLATE_NOOP("CPtzCtrlPanel", "Focus")};

}  // namespace

void CPtzCtrlPanel::SetCommandSender(CommandSender sender)
{
    Sender() = std::move(sender);
}

CPtzCtrlPanel::CPtzCtrlPanel(QWidget* parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PTZContralWidget"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("PTZ Control") + QStringLiteral("--") + tr("Channel") + QStringLiteral(" 1"));

    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->setSizeConstraint(QLayout::SetMinAndMaxSize);
    top->setAlignment(Qt::AlignTop);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(20, 30, 10, 30);
    left->setSpacing(0);
    top->addLayout(left);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 3, 0, 3);
    controls->setSpacing(2);
    m_pad = new CPTZButtons(this);
    controls->addWidget(m_pad);
    auto* lensGrid = new QGridLayout;
    lensGrid->setContentsMargins(0, 0, 0, 0);
    lensGrid->setHorizontalSpacing(2);
    lensGrid->setVerticalSpacing(5);
    const QString skin = skinPath();
    // The array is filled in the order of the rows (zoom, iris, focus), which is not the order of
    // the codes: index 2 holds kIrisReduce, code 13. Look a button up with lensButton and not by
    // code - 8.
    int lensIndex = 0;
    for (int row = 0; row < 3; ++row) {
        for (int side = 0; side < 2; ++side) {
            const LensButton& lens = kLensRows[row][side];
            auto* button = new CCommandButton(this);
            button->setCode(lens.code);
            button->setObjectName(QLatin1String(lens.name));
            button->setToolTip(tr(lens.name));
            button->setFixedSize(26, 24);
            button->setIcon(QIcon(skin + QLatin1String(lens.icon)));
            button->setIconSize(QSize(16, 16));
            button->setFocusPolicy(Qt::NoFocus);
            button->setStyleSheet(
                side == 0
                    ? QStringLiteral("CCommandButton{border-radius:0px;border-top-left-radius:3px;"
                                     "border-bottom-left-radius:3px;}")
                    : QStringLiteral("CCommandButton{border-radius:0px;border-top-right-radius:3px;"
                                     "border-bottom-right-radius:3px;}"));
            lensGrid->addWidget(button, row, side == 0 ? 0 : 2);
            m_lens[lensIndex++] = button;
        }
        auto* label = new QLabel(tr(kLensLabels[row]), this);
        label->setAlignment(Qt::AlignCenter);
        setFixedSizeToFit(label, 30, 24);
        lensGrid->addWidget(label, row, 1);
    }
    controls->addLayout(lensGrid);
    left->addLayout(controls);

    auto* speedRow = new QHBoxLayout;
    speedRow->setContentsMargins(6, 0, 6, 4);
    speedRow->setSpacing(3);
    speedRow->addWidget(new QLabel(tr("Step"), this));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("speedSlider"));
    m_slider->setRange(kFirstSpeed, kLastSpeed);
    m_slider->setPageStep(1);
    // Set before the slider is connected, so the start value sends no speed command. The label's
    // text below repeats the start value of m_speed by hand; change both together.
    m_slider->setValue(m_speed);
    speedRow->addWidget(m_slider);
    m_speedLabel = new QLabel(QStringLiteral("5"), this);
    speedRow->addWidget(m_speedLabel);
    m_extendButton = new QToolButton(this);
    m_extendButton->setCheckable(true);
    m_extendButton->setIcon(QIcon(skin + QStringLiteral("/button/extend.png")));
    m_extendButton->setFixedSize(26, 24);
    m_extendButton->hide();
    speedRow->addWidget(m_extendButton);
    left->addLayout(speedRow);

    auto* right = new QGridLayout;
    right->setContentsMargins(10, 0, 20, 10);
    right->setSpacing(5);
    m_tabs = new QTabWidget(this);
    m_presetPage = new CPtzPresetWidget(this);
    m_tourPage = new CPtzTourWidget(this);
    m_tabs->addTab(m_presetPage, tr("Preset"));
    m_tabs->addTab(m_tourPage, tr("Tour"));
    right->addWidget(m_tabs, 0, 0);
    top->addLayout(right);

    // Signal to signal: a control's code and value leave the panel unchanged as ptzContral, so an
    // outside listener sees the same pairs that onPTZControl handles.
    connect(m_pad, &CPTZButtons::clicked, this, &CPtzCtrlPanel::ptzContral);
    for (CCommandButton* button : m_lens)
        connect(button, &CCommandButton::clicked, this, &CPtzCtrlPanel::ptzContral);
    connect(m_presetPage, &CPtzPresetWidget::ptzControl, this, &CPtzCtrlPanel::ptzContral);
    connect(m_tourPage, &CPtzTourWidget::ptzControl, this, &CPtzCtrlPanel::ptzContral);
    connect(m_slider, &QSlider::valueChanged, m_speedLabel, QOverload<int>::of(&QLabel::setNum));
    connect(m_slider, &QSlider::valueChanged, this, &CPtzCtrlPanel::onSpeedValueChange);
    connect(m_extendButton, &QToolButton::clicked, this, &CPtzCtrlPanel::onShowExtend);
    // Connected after the tabs are added, because adding the first tab already changes the current
    // index and would load a page before a window is bound.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPtzCtrlPanel::onTabChanged);
    connect(CClient::instance(), &CClient::updatePtzStatus, this, &CPtzCtrlPanel::onUpdatePtzStatus);
    connect(this, &CPtzCtrlPanel::ptzContral, this, &CPtzCtrlPanel::onPTZControl);

    resize(550, 200);
    CTitleBar::install(this);
}

CCommandButton* CPtzCtrlPanel::lensButton(int code) const
{
    for (CCommandButton* button : m_lens)
        if (button->code() == code)
            return button;
    return nullptr;
}

void CPtzCtrlPanel::showForWnd(int wnd, long device)
{
    m_wnd = wnd;
    m_device = device;
    // Device -1 means no camera. The pages below are told in this case too, so that they drop the
    // rows of the device before.
    if (device == -1) {
        hide();
    } else {
        show();
        setWindowTitle(tr("PTZ Control") + QStringLiteral(" - ") + tr("Channel") + QString::number(wnd + 1));
    }
    m_presetPage->setWindow(wnd, device);
    m_tourPage->setWindow(wnd, device);
}

void CPtzCtrlPanel::send(int command, int param, int extra)
{
    // The speed goes with every command, also with preset and tour commands.
    if (Sender())
        Sender()(m_wnd, command, m_speed, param, extra);
    else
        Tessel_Client_SendPTZCommand(m_wnd, command, m_speed, param, extra);
}

void CPtzCtrlPanel::onPTZControl(int code, int value)
{
    // Read from the selector when the signal arrives, so a page must emit its command before it
    // moves the selector. The list counts from 0 and the command from 1: index 4 sends preset 5.
    const int presetNumber = m_presetPage->presetSelector()->currentIndex() + 1;
    // These codes go out unchanged as the command, with param as a stop flag: a press on zoom add
    // sends command 9 with param 0, its release command 9 with param 1. A lost release would leave
    // the camera without its stop.
    if (code >= 0 && code <= 13) {
        // A press (1) starts the move, the release (0) stops it.
        send(code, value == 0 ? 1 : 0, kPlainExtra);
        return;
    }
    switch (code) {
    case 14: send(PTZ_GOTO_PRESET, presetNumber, kPlainExtra); return;
    case 15: send(PTZ_SET_PRESET, presetNumber, kPlainExtra); return;
    case 16: send(PTZ_CLEAR_PRESET, presetNumber, kPlainExtra); return;
    case 17: send(PTZ_START_TOUR, value, kPlainExtra); return;
    case 18: send(PTZ_STOP_TOUR, value, kPlainExtra); return;
    // The tour commands for adding and deleting a point carry the interval in place of the plain
    // extra word. Both numbers are raised by one, from counting from 0 to counting from 1.
    case 19: send(PTZ_ADD_TOUR_POINT, m_tourPage->selectedPresetNo() + 1, m_tourPage->interval()); return;
    case 20: send(PTZ_DELETE_TOUR_POINT, value + 1, m_tourPage->interval()); return;
    case 21: send(PTZ_CLEAR_TOUR, value, kPlainExtra); return;
    case 22: send(value != 0 ? 24 : 25, value, kPlainExtra); return;
    // Sends nothing; the new speed takes effect with the next command.
    case 23: m_speed = value; return;
    default: return;
    }
}

void CPtzCtrlPanel::onSpeedValueChange(int value)
{
    // Goes through the signal instead of setting m_speed here, so the speed takes the same path as
    // the other codes and listeners hear of it.
    emit ptzContral(23, value);
}

void CPtzCtrlPanel::onTabChanged(int index)
{
    if (index == 0)
        m_presetPage->setWindow(m_wnd, m_device);
    else
        m_tourPage->setWindow(m_wnd, m_device);
}

void CPtzCtrlPanel::onUpdatePtzStatus(long device, int command, int result)
{
    // Both ids are cut to 32 bits, so a device held in a wider long still matches its report. A
    // result of 0 leaves the flags as they were, so the tour page changes on a reported success
    // and not when the command is sent.
    if (int32_t(device) != int32_t(m_device) || result == 0)
        return;
    if (command == PTZ_START_TOUR)
        m_tourPage->setFlags({{0, 0, 0, 0, 1}});
    else if (command == PTZ_STOP_TOUR)
        m_tourPage->setFlags({{1, 1, 1, 1, 0}});
}

void CPtzCtrlPanel::onShowExtend(bool show)
{
    if (!m_extension)
        return;
    if (show) {
        // Placed before it is shown, as the panel may have moved while the extension was hidden.
        placeExtension();
        m_extension->show();
    } else {
        m_extension->hide();
    }
}

void CPtzCtrlPanel::setControlsEnabled(bool enabled)
{
    m_pad->setEnabled(enabled);
    for (CCommandButton* button : m_lens)
        button->setEnabled(enabled);
    m_slider->setEnabled(enabled);
}

void CPtzCtrlPanel::setExtendWidget(QWidget* widget)
{
    m_extension = widget;
    if (!widget)
        return;
    // The panel becomes the parent and so deletes the widget with itself, while the window flag
    // keeps it a top-level window outside the panel's area. Changing the parent hides a widget, so
    // its visibility is set afterwards.
    widget->setParent(this, Qt::Window | Qt::FramelessWindowHint);
    widget->setVisible(m_extendButton->isChecked());
    // The narrower of the two is widened to match: a 400 wide widget under a 550 wide panel grows
    // to 550, a 600 wide one makes the panel 600.
    if (widget->width() < width())
        widget->resize(width(), widget->height());
    else if (width() < widget->width())
        resize(widget->width(), height());
}

void CPtzCtrlPanel::placeExtension()
{
    const QRect frame = frameGeometry();
    // QRect::bottom is the last row inside the frame, hence the 1: a frame from 100 with height
    // 200 ends at 299 and the extension starts at 300. Callers check that m_extension is set.
    m_extension->move(frame.left(), frame.bottom() + 1);
}

bool CPtzCtrlPanel::event(QEvent* event)
{
    if (m_extension) {
        switch (event->type()) {
        case QEvent::Move: placeExtension(); break;
        case QEvent::Show:
            if (m_extendButton->isChecked()) {
                placeExtension();
                m_extension->show();
            }
            break;
        // The extension button keeps its checked state, so the next show event brings the
        // extension back.
        case QEvent::Hide: m_extension->hide(); break;
        default: break;
        }
    }
    return QDialog::event(event);
}

void CPtzCtrlPanel::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect area = shown->availableGeometry();
    // Each resize centres the panel again: 550 by 200 in a 1920 by 1040 area starting at 0,0 goes
    // to 685,420. For a panel larger than the area the centred position is negative, and the
    // maximum holds its top left corner in view. The move raises a move event, which takes the
    // extension along.
    move(std::max(area.left(), (area.width() - width()) / 2), std::max(area.top(), (area.height() - height()) / 2));
}
