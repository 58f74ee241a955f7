/*
 * Asks the operator a question and turns the answer into an int. Both constructors size the veil
 * and build the panel through init before any text, icon or button is set, since the setters write
 * into widgets that init creates. A click arrives in _q_buttonClicked, Escape and the title bar's
 * close button in reject; both hide the panel and call done, whose value exec returns. The
 * dialog's show, resize and hide events keep the panel, a separate window, in step with the veil.
 */
#include "CMessageBox.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>

#include "CTitleBar.h"
#include "FramelessPanel.h"

CMessageBox::CMessageBox(int iconKind, const QString& title, const QString& text,
                         QDialogButtonBox::StandardButtons buttons, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    coverParent(parent);
    init(title, text);
    setIcon(iconKind);
    setStandardButtons(buttons);
}

CMessageBox::CMessageBox(QWidget* parent)
    : QDialog(parent)
{
    coverParent(parent);
    init(QString(), QString());
}

void CMessageBox::coverParent(QWidget* parent)
{
    if (parent)
        setGeometry(parent->geometry());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
}

void CMessageBox::init(const QString& title, const QString& text)
{
    // The Window flag makes the panel a top-level window, so the veil's opacity does not dim it;
    // as a child object it is still destroyed with the dialog.
    m_panel = new QFrame(this, Qt::Window | Qt::FramelessWindowHint);
    m_panel->setMinimumWidth(250);
    m_panel->installEventFilter(this);

    m_label = new QLabel(m_panel);
    m_label->setObjectName(QStringLiteral("qt_msgbox_label"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setOpenExternalLinks(true);
    m_label->setContentsMargins(2, 0, 30, 0);
    m_label->setIndent(9);

    m_iconLabel = new QLabel(m_panel);
    m_iconLabel->setObjectName(QStringLiteral("msgboxex_icon_label"));
    m_iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_buttonBox = new QDialogButtonBox(m_panel);
    m_buttonBox->setObjectName(QStringLiteral("msgbox_buttonbox"));
    m_buttonBox->setCenterButtons(true);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &CMessageBox::_q_buttonClicked);

    // The layout has to exist before the title bar is installed below: install then makes room
    // through the contents margins instead of moving each child widget.
    auto* grid = new QGridLayout(m_panel);
    grid->addWidget(m_iconLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(m_label, 0, 1);
    // The empty row 1 takes the spare height and so keeps the line and the buttons at the bottom.
    grid->setRowStretch(1, 100);
    auto* line = new QFrame(m_panel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 2, 0, 1, 2);
    grid->addWidget(m_buttonBox, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    // The panel is the window the operator sees: its bar shows the title and
    // its close button answers as Escape does.
    CTitleBar::install(m_panel, this);

    if (!title.isEmpty() || !text.isEmpty()) {
        setWindowTitle(title);
        // The title bar draws the title of the panel, not that of the dialog, so both are set.
        m_panel->setWindowTitle(title);
        setText(text);
    }
    setModal(true);
    setWindowOpacity(0.5);
}

QPushButton* CMessageBox::addButton(const QString& text, QDialogButtonBox::ButtonRole role)
{
    QPushButton* button = new QPushButton(text);
    addButton(button, role);
    return button;
}

void CMessageBox::addButton(QAbstractButton* button, QDialogButtonBox::ButtonRole role)
{
    if (!button)
        return;
    m_buttonBox->addButton(button, role);
    // A button is listed once, and adding it again moves it to the end. After A, B and A again, B
    // has index 0 and A index 1, and these indexes are what exec returns.
    m_customButtons.removeAll(button);
    m_customButtons.append(button);
}

void CMessageBox::removeButton(QAbstractButton* button)
{
    // Buttons behind the removed one move down by one index, which changes their results. The
    // button box does not delete the button; it is left without a parent, for the caller to own.
    m_customButtons.removeAll(button);
    if (m_clickedButton == button)
        m_clickedButton = nullptr;
    m_buttonBox->removeButton(button);
}

void CMessageBox::setText(const QString& text)
{
    m_label->setText(text);
    const Qt::TextFormat format = m_label->textFormat();
    // Only rich text wraps. Plain text keeps its own line breaks, and the label grows as wide as
    // its longest line.
    m_label->setWordWrap(format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)));
}

QString CMessageBox::text() const
{
    return m_label->text();
}

void CMessageBox::setIcon(int iconKind)
{
    // Kinds outside 1..4 clear the icon instead of being cast to an enum value QMessageBox does
    // not have.
    if (iconKind <= 0 || iconKind > 4) {
        setIconPixmap(QPixmap());
        return;
    }
    setIconPixmap(QMessageBox::standardIcon(QMessageBox::Icon(iconKind)));
}

void CMessageBox::setIconPixmap(const QPixmap& pixmap)
{
    m_iconLabel->setPixmap(pixmap);
}

void CMessageBox::setStandardButtons(QDialogButtonBox::StandardButtons buttons)
{
    // Replaces the earlier standard buttons; buttons added through addButton stay.
    m_buttonBox->setStandardButtons(buttons);
}

void CMessageBox::_q_buttonClicked(QAbstractButton* button)
{
    m_panel->hide();
    // Stored before done, which ends exec and emits finished, so that whoever reacts to either can
    // already read clickedButton().
    m_clickedButton = button;
    // Standard values and indexes do not collide for the few buttons a box holds: Ok returns 1024,
    // while the second custom button returns 1.
    const QDialogButtonBox::StandardButton standard = m_buttonBox->standardButton(button);
    if (standard != QDialogButtonBox::NoButton)
        done(int(standard));
    else
        done(m_customButtons.indexOf(button));  // -1 when it is neither
}

void CMessageBox::reject()
{
    m_panel->hide();
    // QDialog's own reject would return 0, the same as a click on the first custom button; the
    // escape value keeps the two apart. Closing a visible dialog also leads here, which is how the
    // title bar's close button gets this result.
    done(m_escapeValue);
}

bool CMessageBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel) {
        FramelessPanel::filterPanelEvent(this, m_panel, event);
        // The panel is a window of its own, so Escape pressed in it would
        // never reach the dialog.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            reject();
            // Returning true stops the key here, as the box has already been closed.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CMessageBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

void CMessageBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FramelessPanel::centreOn(this, m_panel);
}

void CMessageBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Text and buttons may have changed since construction, so the panel takes its size only now.
    // Centring needs that size, and activation comes last, once the panel is shown, so that keys
    // such as Escape go to it.
    m_panel->adjustSize();
    FramelessPanel::centreOn(this, m_panel);
    m_panel->show();
    m_panel->activateWindow();
}

void CMessageBox::hideEvent(QHideEvent* event)
{
    // Covers a dialog that is hidden without a click or Escape, which would otherwise leave the
    // panel alone on the screen.
    m_panel->hide();
    QDialog::hideEvent(event);
}

int CMessageBox::execMessageBox(QWidget* parent, int iconKind, const QString& title, const QString& text,
                                const QString& button0Text, const QString& button1Text,
                                const QString& button2Text, int defaultButtonNumber, int escapeButtonNumber)
{
    Q_UNUSED(defaultButtonNumber);
    CMessageBox box(iconKind, title, text, QDialogButtonBox::NoButton, parent);
    box.addButton(button0Text.isEmpty() ? QDialogButtonBox::tr("OK") : button0Text, QDialogButtonBox::ActionRole);
    if (!button1Text.isEmpty())
        box.addButton(button1Text, QDialogButtonBox::ActionRole);
    // Numbers count the buttons really added: with an empty second text, the third text's button
    // is number 1.
    if (!button2Text.isEmpty())
        box.addButton(button2Text, QDialogButtonBox::ActionRole);
    // An escape number has to name an existing button: with two buttons, 1 is kept, while 2 or a
    // negative number gives -1.
    const bool escapeNamesButton = escapeButtonNumber >= 0 && escapeButtonNumber < box.customButtons().size();
    box.setEscapeValue(escapeNamesButton ? escapeButtonNumber : -1);
    return box.exec();
}

int CMessageBox::question(QWidget* parent, const QString& title, const QString& text,
                          const QString& button0Text, const QString& button1Text,
                          const QString& button2Text, int defaultButtonNumber, int escapeButtonNumber)
{
    return execMessageBox(parent, QMessageBox::Question, title, text, button0Text, button1Text, button2Text,
                          defaultButtonNumber, escapeButtonNumber);
}

int CMessageBox::warning(QWidget* parent, const QString& title, const QString& text,
                         const QString& button0Text, const QString& button1Text,
                         const QString& button2Text, int defaultButtonNumber, int escapeButtonNumber)
{
    return execMessageBox(parent, QMessageBox::Warning, title, text, button0Text, button1Text, button2Text,
                          defaultButtonNumber, escapeButtonNumber);
}
