/*
 * Wraps one page in a dialog and chains signals to signals and slots in both directions, so the
 * page and the window need not know each other. The dialog keeps no bit-rate state; the pointers
 * in the signals pass through as they are.
 */
#include "CEncodeConfig.h"

#include <QTabWidget>

#include "CEncodeMediaConfig.h"

CEncodeConfig::CEncodeConfig(QWidget* parent) : CFunctionDialog(tr("Encode Config"), parent)
{
    setObjectName(QStringLiteral("CEncodeConfig"));
    m_media = new CEncodeMediaConfig(this);
    tabWidget()->addTab(m_media, tr("Media"));
    connect(this, &CEncodeConfig::updateEncodeBitRateValue, m_media, &CEncodeMediaConfig::onUpdateEncodeBitRateValue);
    connect(this, &CEncodeConfig::updateQualifiedRate, m_media, &CEncodeMediaConfig::onUpdateQualifiedRate);
    connect(m_media, &CEncodeMediaConfig::getCodeStearmValue, this, &CEncodeConfig::getCodeStearmValue);
    connect(m_media, &CEncodeMediaConfig::getCodeStreamValueByFrameChanged, this,
            &CEncodeConfig::getCodeStreamValueByFrameChanged);
    hide();
}

void CEncodeConfig::showEvent(QShowEvent* event)
{
    // Chosen before the base class handles the event, so a dialog shown again starts on its first
    // tab.
    tabWidget()->setCurrentIndex(0);
    CFunctionDialog::showEvent(event);
}
