/*
 * Shows the row of function buttons and keeps g_currentDevice, the process-wide facts about the
 * bound device. Binding a new device or channel copies those facts from the device record, clears
 * the capability record and asks for it again; fillForm then switches the buttons on. The
 * capabilities are no copy but a pointer into the page's own record buffer, so currentDeviceOffers
 * sees what is stored there at once. A click travels from the button group through btnClicked to
 * functionSelected.
 */
#include "CDeviceConfigPanel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

#include "CDeviceConfigWidget.h"
#include "ConfigRecordSizes.h"

CurrentDevice g_currentDevice;

bool currentDeviceOffers(int byte)
{
    // The answer is no without a buffer and for an index outside the record, and also between a
    // new binding and its answer, when the record is zeroed.
    return g_currentDevice.capabilities && byte >= 0 && byte < kCapabilityRecordBytes &&
           g_currentDevice.capabilities[byte] != 0;
}

namespace {
int g_nextButtonId = 1;  // automatic ids of every button panel
}

CButtonPanel::CButtonPanel(QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    outer->addLayout(m_row);
    m_group = new QButtonGroup(this);
    connect(m_group, &QButtonGroup::idClicked, this, &CButtonPanel::btnClicked);
}

int CButtonPanel::addButton(const QString& text, const QString& helpText, const QIcon& icon, int id, int width,
                            int height)
{
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(icon);
    button->setIconSize(QSize(width, height));
    button->setFixedSize(width, height);
    button->setWhatsThis(helpText);
    button->setContentsMargins(0, 0, 0, 0);
    m_row->addWidget(button);
    // QButtonGroup takes -1 as a wish for an id of its own choice, so it is replaced first. A
    // given id leaves the counter alone: adding -1, 21, -1 at the start yields 1, 21, 2.
    const int used = id == -1 ? g_nextButtonId++ : id;
    m_group->addButton(button, used);
    return used;
}

QAbstractButton* CButtonPanel::button(int id) const
{
    return m_group->button(id);
}

void CButtonPanel::enableButton(int id, bool enabled)
{
    // The group returns null for an id it does not hold, so a call for a button that was not added
    // does nothing.
    if (QAbstractButton* b = m_group->button(id))
        b->setEnabled(enabled);
}

void CButtonPanel::hideButton(int id, bool hidden)
{
    if (QAbstractButton* b = m_group->button(id))
        b->setHidden(hidden);
}

CDeviceConfigPanel::CDeviceConfigPanel(QWidget* parent)
    : CConfigPageBase(parent)
{
    setConfigBuffer(kCapabilityType, configRecordSize(kCapabilityType));
    g_currentDevice = CurrentDevice();
    // Taken after setConfigBuffer has set up the record. The pointer holds as long as that buffer
    // stays where it is.
    g_currentDevice.capabilities = reinterpret_cast<const uint8_t*>(record().data());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_buttons = new CButtonPanel(this);
    m_buttons->setObjectName(QStringLiteral("ButtonPanel"));
    m_buttons->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_buttons->setEnabled(true);
    layout->addWidget(m_buttons);
    connect(m_buttons, &CButtonPanel::btnClicked, this, &CDeviceConfigPanel::functionSelected);
}

int CDeviceConfigPanel::addFunctionButton(int kind, const QString& text, const QString& helpText, const QIcon& icon,
                                          int id)
{
    if (kind != kFunctionButtonKind)
        return -1;
    return m_buttons->addButton(text, helpText, icon, id, 80, 85);
}

void CDeviceConfigPanel::onBindDeviceChannel(long device, int channel)
{
    m_buttons->setEnabled(device > 0);
    // The record and g_currentDevice stay as they are, so coming back to the same device and
    // channel ends at the comparison below and reads nothing again.
    if (device <= 0)
        return;
    Tessel_DeviceInfo info{};
    CDeviceConfigWidget::libraryCalls().getDeviceInfo(int32_t(device), &info);
    // Only devices of the device SDK family are configured here.
    m_buttons->setEnabled(info.DevFac == 0);
    if (device == g_currentDevice.deviceId && channel == g_currentDevice.boundChannel)
        return;
    g_currentDevice.deviceId = int32_t(device);
    g_currentDevice.boundChannel = channel;
    g_currentDevice.deviceChannelCount = info.Channel;
    g_currentDevice.digitChannelCount = info.DigitChannel;
    g_currentDevice.alarmInputCount = info.Reserved1;
    g_currentDevice.alarmChannelCount = info.AlarmChannel;
    g_currentDevice.deviceType = info.DevType;
    std::memcpy(g_currentDevice.cloudSerial, info.Clound, sizeof g_currentDevice.cloudSerial);
    RecordView r = record();
    std::memset(r.data(), 0, size_t(r.size()));  // the last device's capabilities are not this one's
    // Before the panel was first shown the read waits for that show.
    readRecordAgain();
}

void CDeviceConfigPanel::forgetDevice()
{
    m_buttons->setEnabled(false);
    RecordView r = record();
    std::memset(r.data(), 0, size_t(r.size()));
    // With the old ID gone, binding the same device later counts as a change and reads again. The
    // fresh value has lost the buffer pointer, so it is set once more.
    g_currentDevice = CurrentDevice();
    g_currentDevice.capabilities = reinterpret_cast<const uint8_t*>(r.data());
}

void CDeviceConfigPanel::fillForm(const RecordView&)
{
    m_buttons->setEnabled(true);
    // Qt keeps a button's own state apart from its parent's: disabled here, it stays off while the
    // panel is on.
    m_buttons->enableButton(kEncodeButton, g_currentDevice.deviceType == 2);
}
