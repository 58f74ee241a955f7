/*
 * Links a channel box to a record table: a newly chosen channel empties the table and asks the
 * client for that channel's recordings of the kept day. The client's result signal feeds the table
 * directly, without passing through the dialog. The day must be stored before the box is filled,
 * because filling it already starts a query.
 */
#include "CPlaybackRecordListDlg.h"

#include <QComboBox>
#include <QGridLayout>

#include "CClient.h"
#include "CPlaybackRecordList.h"
#include "CTitleBar.h"

CPlaybackRecordListDlg::CPlaybackRecordListDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_channels(new QComboBox(this)),
      m_list(new CPlaybackRecordList(this))
{
    setObjectName(QStringLiteral("CPlaybackRecordListDlg"));
    m_channels->setObjectName(QStringLiteral("channelBox"));
    m_list->setObjectName(QStringLiteral("recordList"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    m_channels->setFixedSize(120, 30);
    layout->addWidget(m_channels, 0, 0);
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spacer->setFixedHeight(30);
    layout->addWidget(spacer, 0, 1);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_list, 1, 0, 1, 2);

    connect(CClient::instance(), &CClient::sig_queryRecordResult, m_list, &CPlaybackRecordList::onRecordSearched);
    connect(m_channels, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CPlaybackRecordListDlg::onChannelChanged);
    CTitleBar::install(this);
}

void CPlaybackRecordListDlg::loadChannels(QDate day)
{
    m_day = day;
    int count = 0;
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    // Clearing a filled box reports index -1, which the slot ignores. The first item added becomes
    // current and reports 0, so the query starts inside the loop and setCurrentIndex(0) then
    // changes nothing.
    m_channels->clear();
    for (int i = 0; i < count; ++i)
        m_channels->addItem(tr("Channel") + QString::number(i + 1));
    m_channels->setCurrentIndex(0);
}

void CPlaybackRecordListDlg::onChannelChanged(int index)
{
    if (index == -1)
        return;
    m_list->onClearRecordList();
    CClient::instance()->queryRecordByDate(index, m_day);
}
