#include "CStreamSettings.h"

#include <QLabel>
#include <QVBoxLayout>

#include "CClient.h"

CStreamSettings::CStreamSettings(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CStreamSettings"));
    m_state = new QLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_state, 0, Qt::AlignTop);
    connect(CClient::instance(), &CClient::deviceConfigUpdatedbyStream, this, &CStreamSettings::onConfigRead);
}

void CStreamSettings::setCurrentChannel(int channel, bool flag)
{
    m_channel = channel < 0 ? 0 : channel;
    m_flag = flag;
    refresh();
}

void CStreamSettings::refresh()
{
    m_state->setText(tr("Channel%1").arg(m_channel + 1));
    Tessel_DeviceInfo devices[36];
    int count = 0;
    Tessel_Client_GetDeviceList(1, devices, &count);
    if (m_channel >= count) {
        m_device = 0;
        emit getStreamConfigResult(API_NO_DEVICE);
        return;
    }
    m_device = devices[m_channel].ID;
    // A read still running keeps its buffer: a new one is made for this read.
    m_record = QByteArray(kEncodeConfigSize, 0);
    const int result = CClient::instance()->getDeviceConfig(m_device, 0, kEncodeConfigType, m_record.data(),
                                                            m_record.size(), 1);
    if (result < 1)
        emit getStreamConfigResult(result);
}

void CStreamSettings::onConfigRead(long device, int, int type, const char* data, int, int result)
{
    if (type != kEncodeConfigType || device != m_device || data != m_record.constData())
        return;
    emit getStreamConfigResult(result);
}
