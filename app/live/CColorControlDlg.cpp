/*
 * Edits four picture values of one window through sliders and passes them to the library. A slider
 * change goes through sliderMoved to the colorChanged signal, and onSetChangedColor, connected to
 * that signal, makes the library call; the two buttons reach the same slot through saveCurrent.
 * Two flags steer this path: m_sending off mutes slider changes made by code, and m_saving tells
 * the slot to report the outcome and to honour the check box. Callers choose the window with
 * setWnd before loadColor, which reads from that window.
 */
#include "CColorControlDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>

#include "CTitleBar.h"
#include "FancyMessageBox.h"
#include "TesselClient.h"

CColorControlDlg::LibraryCalls CColorControlDlg::DefaultLibraryCalls()
{
    LibraryCalls calls;
    calls.getColor = [](int wnd, int* values) { return Tessel_Client_GetColorInfo(wnd, values); };
    calls.setColor = [](int wnd, const int* values) { return Tessel_Client_SetColorInfo(wnd, values); };
    calls.deviceCount = [] {
        // The list pointer is null because just the number is wanted; the count starts at 0 in
        // case the call does not write it.
        int count = 0;
        Tessel_Client_GetDeviceList(1, nullptr, &count);
        return count;
    };
    return calls;
}

CColorControlDlg::CColorControlDlg(QWidget* parent, LibraryCalls calls)
    : QDialog(parent)
    , m_calls(std::move(calls))
{
    m_wnd = 0;
    // Creates the sliders and buttons connected below. Their starting values are set here before
    // the connections exist, so building the form sends nothing.
    buildForm();
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // Sender and receiver are the same object, so the slot runs inside the emit. saveCurrent
    // relies on this: the library has been called by the time it returns.
    connect(this, &CColorControlDlg::colorChanged, this, &CColorControlDlg::onSetChangedColor);
    connect(m_sliders[0], &QSlider::valueChanged, this, &CColorControlDlg::onBrightnessChanged);
    connect(m_sliders[1], &QSlider::valueChanged, this, &CColorControlDlg::onContrastChanged);
    connect(m_sliders[2], &QSlider::valueChanged, this, &CColorControlDlg::onSaturationChanged);
    connect(m_sliders[3], &QSlider::valueChanged, this, &CColorControlDlg::onHueChanged);
    connect(m_reset, &QToolButton::clicked, this, &CColorControlDlg::onDefault);
    connect(m_setDefault, &QToolButton::clicked, this, &CColorControlDlg::onSetDefault);
    m_sending = true;
    CTitleBar::install(this);
}

void CColorControlDlg::buildForm()
{
    setObjectName(QStringLiteral("CColorControlDlg"));
    resize(354, 208);
    setWindowTitle(tr("CColorControlDlg"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(25, 20, 20, 20);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    struct Row {
        const char* label;
        const char* text;
        const char* slider;
        const char* value;
        // The rows stand in display order, with hue second, while m_sliders follows the order of
        // the library's array, with hue at 3.
        int index;  // place among brightness, contrast, saturation, hue
    };
    const Row rows[] = {
        {"m_brightness", QT_TR_NOOP("Brightness"), "m_chromaSlider", "m_chromaValue", 0},
        {"m_hue", QT_TR_NOOP("Hue"), "m_hueSlider", "m_hueValue", 3},
        {"m_contrast", QT_TR_NOOP("Contrast"), "m_contrastSlider", "m_contrastValue", 1},
        {"m_saturation", QT_TR_NOOP("Saturation"), "m_saturationSlider", "m_saturationValue", 2},
    };
    int row = 0;
    for (const Row& r : rows) {
        auto* name = new QLabel(tr(r.text), this);
        name->setObjectName(QLatin1String(r.label));
        // The usual limit is 64 pixels; a translated name that needs 80 gets 80.
        name->setMaximumWidth(std::max(64, name->sizeHint().width()));  // never cut
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QLatin1String(r.slider));
        slider->setRange(1, 128);
        slider->setValue(kNeutral);
        auto* value = new QLabel(tr("64"), this);
        value->setObjectName(QLatin1String(r.value));
        value->setMinimumSize(30, 19);
        // Made after setValue, so the label needs its own starting text of 64; from here on it
        // follows the slider, also while m_sending is off.
        connect(slider, &QSlider::valueChanged, value, qOverload<int>(&QLabel::setNum));
        grid->addWidget(name, row, 0);
        grid->addWidget(slider, row, 1, 1, 3);
        grid->addWidget(value, row, 4);
        m_sliders[r.index] = slider;
        ++row;
    }
    m_applyAll = new QCheckBox(tr("Apply to All Channel"), this);
    m_applyAll->setObjectName(QStringLiteral("checkBoxbApplyAll"));
    // 150 x 25, wider where this platform's font needs it for the text.
    m_applyAll->setFixedSize(std::max(150, m_applyAll->sizeHint().width()), 25);
    grid->addWidget(m_applyAll, 5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_reset = new QToolButton(this);
    m_reset->setObjectName(QStringLiteral("m_btnDefalut"));
    m_reset->setText(tr("Reset"));
    m_reset->setMinimumSize(85, 25);
    buttons->addWidget(m_reset);
    m_setDefault = new QToolButton(this);
    m_setDefault->setObjectName(QStringLiteral("m_btnSetDefalut"));
    m_setDefault->setText(tr("SetDefault"));
    m_setDefault->setMinimumSize(85, 25);
    buttons->addWidget(m_setDefault);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(buttons, 6, 0, 1, 5);
}

QSlider* CColorControlDlg::slider(int index) const
{
    // An index outside 0 to 3 gives null, which the caller must expect.
    return index >= 0 && index < kValues ? m_sliders[index] : nullptr;
}

void CColorControlDlg::setWnd(int wnd)
{
    m_wnd = wnd;
    // The count is taken here and not at save time, so "Apply to All Channel" covers the devices
    // known when the window was chosen. The sliders keep their old values until loadColor.
    m_deviceCount = m_calls.deviceCount ? m_calls.deviceCount() : 0;
}

void CColorControlDlg::loadColor()
{
    // Without this, the first setValue would send that slider's new value together with the three
    // old ones back to the window being read.
    m_sending = false;
    int values[kValues] = {0, 0, 0, 0};
    if (m_calls.getColor)
        m_calls.getColor(m_wnd, values);
    // Values that nobody filled in stay 0, and a 0 moves its slider to 1.
    for (int i = 0; i < kValues; ++i)
        m_sliders[i]->setValue(values[i]);  // the sliders clamp to 1-128
    m_sending = true;
}

void CColorControlDlg::sliderMoved(int index, int value)
{
    // Cleared before the m_sending test: a save leaves the flag set, and the next slider change
    // has to count as a plain move again, without a message.
    m_saving = false;
    if (!m_sending)
        return;
    int values[kValues];
    // The moved slider's value comes from the signal and the other three from their sliders:
    // contrast moved to 90 with the rest at 64 gives 64, 90, 64, 64.
    for (int i = 0; i < kValues; ++i)
        values[i] = i == index ? value : m_sliders[i]->value();
    emit colorChanged(values[0], values[1], values[2], values[3]);
}

void CColorControlDlg::onBrightnessChanged(int value) { sliderMoved(0, value); }
void CColorControlDlg::onContrastChanged(int value) { sliderMoved(1, value); }
void CColorControlDlg::onSaturationChanged(int value) { sliderMoved(2, value); }
void CColorControlDlg::onHueChanged(int value) { sliderMoved(3, value); }

void CColorControlDlg::saveCurrent()
{
    // Must be set before the emit, because onSetChangedColor reads it to tell a save from a slider
    // move.
    m_saving = true;
    emit colorChanged(m_sliders[0]->value(), m_sliders[1]->value(), m_sliders[2]->value(),
                      m_sliders[3]->value());
}

void CColorControlDlg::onSetDefault()
{
    m_sending = false;
    saveCurrent();
    m_sending = true;
}

void CColorControlDlg::onDefault()
{
    m_sending = false;
    // The muted sliders send nothing one by one, and a slider already at 64 emits no change at
    // all. The single call to saveCurrent sends the finished set.
    for (QSlider* s : m_sliders)
        s->setValue(kNeutral);
    saveCurrent();
    m_sending = true;
}

void CColorControlDlg::onSetChangedColor(int brightness, int contrast, int saturation, int hue)
{
    const int values[kValues] = {brightness, contrast, saturation, hue};
    if (!m_calls.setColor)
        return;
    // A plain move goes to the current window, whatever the check box says, and its result is not
    // reported.
    if (!m_saving) {
        m_calls.setColor(m_wnd, values);
        return;
    }
    // A save reports success only when a window took the values.
    bool taken = false;
    if (m_applyAll->isChecked()) {
        // The call stands left of the || so that it is made for each window; with taken first, the
        // loop would stop sending after one success. Results 1, 0 still end as true, while a count
        // of 0 leaves taken false and reports a failure.
        for (int i = 0; i < m_deviceCount; ++i)
            taken = m_calls.setColor(i, values) == 1 || taken;
    } else {
        taken = m_calls.setColor(m_wnd, values) == 1;
    }
    showFancyMessage(taken ? tr("Save Success!") : tr("Save Failed!"));
}

void CColorControlDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Centres the dialog after each resize: 354 x 208 in an area of 1920 x 1040 at the origin
    // moves to 783, 416. A dialog larger than the area would get a negative position, and the max
    // keeps its top left corner visible.
    move(std::max((available.width() - width()) / 2, available.left()),
         std::max((available.height() - height()) / 2, available.top()));
}
