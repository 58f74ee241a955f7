#include "CCaptureDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

CCaptureDialog::CCaptureDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CCaptureDialog"));
    m_picture = new QLabel(this);
    m_picture->setMinimumSize(352, 288);
    m_info = new QLabel(this);
    auto* save = new QPushButton(tr("Save"), this);
    save->setObjectName(QStringLiteral("saveBtn"));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture);
    layout->addWidget(m_info);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CCaptureDialog::setCaptureInfo(int32_t device, int, int channel, const QString& file)
{
    m_file = file;
    const QPixmap picture(file);
    m_picture->setPixmap(picture.isNull() ? QPixmap()
                                          : picture.scaled(m_picture->minimumSize(), Qt::KeepAspectRatio));
    m_info->setText(tr("Device %1, channel %2: %3").arg(device).arg(channel + 1).arg(file));
}
