/*
 * Lets up to four of the buttons be checked and reports which. A click is read into m_current and
 * compared with m_committed, the states accepted so far; it is then either undone through
 * revertChange or reported. m_kept carries the accepted selection over to the next setDeviceCount.
 * The slot hangs on clicked, which setChecked does not emit, so the bar can change its own buttons
 * without re-entering onBtnChannel.
 */
#include "CChannelBar.h"

#include <QGridLayout>
#include <QToolButton>

#include <algorithm>

#include "FancyMessageBox.h"
#include "GuiSettings.h"

namespace {
constexpr int kColumns = 6;
}

CChannelBar::CChannelBar(QWidget* parent, int count) : QWidget(parent), m_enabledCount(count)
{
    setObjectName(QStringLiteral("CChannelBar"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(1, 0, 1, 0);
    grid->setSpacing(0);
    const QString style =
        QStringLiteral("QToolButton{border:0px;border-image:url(%1/button/un_playback_channel.png)}"
                       "QToolButton:checked{border:0px;border-image:url(%1/button/playback_channel.png);"
                       "color:rgb(250,250,250)}")
            .arg(skinPath());
    for (int i = 0; i < kButtons; ++i) {
        auto* button = new QToolButton(this);
        button->setFixedSize(30, 24);
        button->setCheckable(true);
        button->setChecked(false);
        button->setStyleSheet(style);
        button->setText(QString::number(i + 1));
        button->setToolTip(tr("Channel") + QString::number(i + 1));
        grid->addWidget(button, i / kColumns, i % kColumns);
        connect(button, &QToolButton::clicked, this, &CChannelBar::onBtnChannel);
        m_buttons.append(button);
    }
}

void CChannelBar::setDeviceCount(int count, bool preset)
{
    m_enabledCount = count;
    if (preset)
        for (int i = 0; i < std::min(count, kSelection); ++i)
            m_kept[i] = i;
    int place = 0;
    for (int i = 0; i < kButtons; ++i) {
        // m_kept is ascending, so one pass is enough: with {0, 2, -1, -1} place moves on at
        // buttons 0 and 2, then waits at -1, which matches no button.
        const bool checked = place < kSelection && i == m_kept[place];
        if (checked)
            ++place;
        m_buttons[i]->setChecked(checked);
        m_committed[i] = m_current[i] = checked;
        m_buttons[i]->setEnabled(i < count);
    }
    m_emitted = m_kept;
    emit emitPlaybackFirstChannel(m_emitted[0], m_emitted[1], m_emitted[2], m_emitted[3]);
}

void CChannelBar::revertChange(bool refuse)
{
    if (!refuse)
        return;
    const int enabled = std::clamp(m_enabledCount, 0, kButtons);
    // Needs the m_current that onBtnChannel has just read. With 0 to 3 accepted and 7 clicked, 7
    // is the first difference and is unchecked.
    for (int i = 0; i < enabled; ++i) {
        if (m_current[i] != m_committed[i]) {
            m_buttons[i]->setChecked(false);
            m_committed[i] = false;
            return;
        }
    }
}

void CChannelBar::onBtnChannel(bool checked)
{
    const int enabled = std::clamp(m_enabledCount, 0, kButtons);
    int checkedCount = 0;
    for (int j = 0; j < enabled; ++j) {
        m_current[j] = m_buttons[j]->isChecked();
        if (m_current[j])
            ++checkedCount;
    }
    if (checked && checkedCount > kSelection) {
        showFancyMessage(tr("The number of Playback Channel is 4!"));
        revertChange(true);
        return;
    }
    // The click is accepted: a switch-on may be followed by further
    // differences, a switch-off ends the walk.
    for (int i = 0; i < kButtons; ++i) {
        if (m_current[i] == m_committed[i])
            continue;
        m_committed[i] = m_current[i];
        if (!m_current[i])
            break;
    }
    Selection selection{{-1, -1, -1, -1}};
    int place = 0;
    // The channels close up: unchecking 2 in {0, 2, 5, 7} gives {0, 5, 7, -1}, so window 1 now
    // gets channel 5.
    for (int i = 0; i < enabled && place < kSelection; ++i)
        if (m_current[i])
            selection[place++] = i;
    m_emitted = selection;
    emit emitPlaybackChannel(m_emitted[0], m_emitted[1], m_emitted[2], m_emitted[3]);
    // Set after the signal, so slots called directly by it still see the previous keptSelection().
    m_kept = m_emitted;
}
