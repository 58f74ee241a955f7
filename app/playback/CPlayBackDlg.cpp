#include "CPlayBackDlg.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "TesselClient.h"

CPlayBackDlg::CPlayBackDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CPlayBackDlg"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeBtn"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &CPlayBackDlg::onBtnClose);
}

void CPlayBackDlg::onBtnClose()
{
    for (int wnd = 0; wnd < kPlaybackWindows; ++wnd)
        if (Tessel_Client_GetWndPlayState(wnd) != 0)
            Tessel_Client_StopPlayback(wnd, 1);
    Tessel_Client_ChangedDecodePort(0, m_firstLiveWnd, m_lastLiveWnd);
    close();
}
