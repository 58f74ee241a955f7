/*
 * Builds a frame window of its own beside an almost empty dialog, fills it with tabs and a button
 * row, and turns the three buttons into saving, forgetting edits and closing. Showing the dialog
 * first lets a subclass refill its tabs, then brings up the frame. Apply and OK go through the
 * page on the current tab; closing makes the pages of the tabs drop their edits before the tabs
 * may be removed. A frame without tabs leaves the tab widget and the buttons null, which the
 * methods shared by both kinds check for.
 */
#include "CFunctionDialog.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "CConfigPageBase.h"
#include "CFancyDialog.h"
#include "FramelessPanel.h"

CFunctionDialog::CFunctionDialog(const QString& title, QWidget* parent, Contents contents)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_staysShown(contents == Contents::FrameOnly)
{
    m_frame = new CWindow(this);
    m_frame->setObjectName(QStringLiteral("FunctionDialogFrame"));
    m_frame->setWindowTitle(title);
    m_frame->installEventFilter(this);
    m_frame->setMinimumSize(700, 500);
    // The minimum size set above bounds this resize, so the frame comes out 700 x 500 and not 30
    // high. The centring below relies on that: a 1920 x 1080 screen puts it at (610, 290).
    m_frame->resize(700, 30);
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    m_frame->move((desktop.width() - m_frame->width()) / 2, (desktop.height() - m_frame->height()) / 2);
    // From here on m_tabs, the three buttons and the frame's layout exist only for the kind with
    // tabs; code that serves both kinds has to test them for null.
    if (m_staysShown)
        return;

    auto* grid = new QGridLayout(m_frame);
    grid->setContentsMargins(0, 15, 0, 0);
    grid->setSpacing(0);
    m_tabs = new QTabWidget(m_frame);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tabs, 0, 0, 1, 4);
    addTabNavigation();
    auto* filler = new QFrame(m_frame);
    filler->setFrameShape(QFrame::NoFrame);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 1, 0);
    auto makeButton = [&](const QString& text, int column) {
        auto* b = new QToolButton(m_frame);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setText(text);
        b->setFixedSize(80, 35);
        grid->addWidget(b, 1, column);
        return b;
    };
    m_apply = makeButton(tr("Apply"), 1);
    m_ok = makeButton(tr("OK"), 2);
    m_cancel = makeButton(tr("Cancel"), 3);
    connect(m_apply, &QToolButton::clicked, this, &CFunctionDialog::onApply);
    connect(m_ok, &QToolButton::clicked, this, &CFunctionDialog::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CFunctionDialog::onCancel);
}

void CFunctionDialog::addTabNavigation()
{
    // More tabs than the frame is wide (the network dialog's 25) leave most
    // of them behind the tab bar's scroll arrows. Each is one step of
    // Ctrl+Tab (Ctrl+Shift+Tab back) away wherever the focus is in the frame,
    // and one click in the list beside the tabs.
    auto step = [this](int by) {
        // Adding count before the modulo keeps a step back from the first tab positive: with 5
        // tabs, (0 - 1 + 5) % 5 gives 4, and (4 + 1 + 5) % 5 gives 0. An empty tab widget must be
        // left out, as the modulo would divide by zero.
        const int count = m_tabs->count();
        if (count > 0)
            m_tabs->setCurrentIndex((m_tabs->currentIndex() + by + count) % count);
    };
    auto* next = new QAction(m_frame);
    next->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    connect(next, &QAction::triggered, this, [step] { step(1); });
    auto* previous = new QAction(m_frame);
    // Qt reports Tab with Shift held as Key_Backtab, so the way back is spelled with that key.
    previous->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                            QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    connect(previous, &QAction::triggered, this, [step] { step(-1); });
    m_frame->addActions({next, previous});

    auto* list = new QToolButton(m_tabs);
    list->setObjectName(QStringLiteral("tabList"));
    list->setArrowType(Qt::DownArrow);
    list->setToolTip(tr("All tabs"));
    list->setPopupMode(QToolButton::InstantPopup);
    list->setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(list);
    list->setMenu(menu);
    // The entries are made anew at each opening because tabs may have been rebuilt since; the
    // index an entry captures is good for the tabs of that opening.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (int i = 0; i < m_tabs->count(); ++i) {
            QAction* entry = menu->addAction(m_tabs->tabText(i));
            entry->setCheckable(true);
            entry->setChecked(i == m_tabs->currentIndex());
            connect(entry, &QAction::triggered, this, [this, i] { m_tabs->setCurrentIndex(i); });
        }
    });
    m_tabs->setCornerWidget(list, Qt::TopRightCorner);
}

CConfigPageBase* CFunctionDialog::currentPage() const
{
    // The cast also gives null when there is no current tab or its widget is not a configuration
    // page.
    return m_tabs ? qobject_cast<CConfigPageBase*>(m_tabs->currentWidget()) : nullptr;
}

void CFunctionDialog::onApply()
{
    CConfigPageBase* page = currentPage();
    // A page still waiting for its record holds nothing of this device to save.
    if (!page || page->isLoading())
        return;
    page->onSaveConfig();
}

void CFunctionDialog::onOK()
{
    // Saving has to come first: closeFrame() makes the pages forget their edits and may empty the
    // tabs, after which there is no current page to save.
    onApply();
    closeFrame();
}

void CFunctionDialog::onCancel()
{
    closeFrame();
    emit returnToMainPanel();
}

void CFunctionDialog::closeFrame()
{
    m_frame->hide();
    // Changes the operator did not save go with the dialog.
    for (int i = 0; m_tabs && i < m_tabs->count(); ++i)
        if (auto* page = qobject_cast<CConfigPageBase*>(m_tabs->widget(i)))
            page->forgetEdits();
    // Clearing takes the pages out of the tab widget without deleting them, so it must follow the
    // loop above, which reaches the pages through their tabs.
    if (m_rebuildTabs)
        m_tabs->clear();
    close();
}

bool CFunctionDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The frame's events are handed to the panel helper and then go on to the base class, whose
    // answer decides whether they reach the frame.
    if (watched == m_frame)
        FramelessPanel::filterPanelEvent(this, m_frame, event);
    return QDialog::eventFilter(watched, event);
}

void CFunctionDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FramelessPanel::centreOn(this, m_frame);
}

void CFunctionDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The tabs are filled before the frame is shown, so it appears with the pages of the device
    // bound now.
    if (m_rebuildTabs)
        rebuildTabs();
    m_frame->show();
    m_frame->raise();
    if (m_staysShown)
        return;
    // The dialog itself never stays shown: the operator sees only the frame.
    QTimer::singleShot(0, this, [this] { QDialog::hide(); });
}

void CFunctionDialog::fitFrameToPages()
{
    // 700 x 500, or what the tallest or widest page needs in this platform's fonts.
    QLayout* layout = m_frame->layout();
    if (!layout)
        return;
    layout->activate();
    QSize need = layout->minimumSize().expandedTo(QSize(700, 500));
    // The page on show, measured as it is laid out now, may need more than
    // the tab widget tells the frame.
    if (QWidget* page = m_tabs ? m_tabs->currentWidget() : nullptr) {
        // A positive part is what the page is short of. With a frame of 700 x 500, a page of 680 x
        // 420 and a hint of 640 x 470 the parts are -40 and 50, so the frame needs at least 700 x
        // 550.
        const QSize lacking = page->minimumSizeHint() - page->size();
        need = need.expandedTo(m_frame->size() + QSize(std::max(0, lacking.width()), std::max(0, lacking.height())));
    }
    m_frame->setMinimumSize(need);
    if (m_frame->width() >= need.width() && m_frame->height() >= need.height())
        return;
    m_frame->resize(m_frame->size().expandedTo(need));
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    m_frame->move((desktop.width() - m_frame->width()) / 2, (desktop.height() - m_frame->height()) / 2);
}
