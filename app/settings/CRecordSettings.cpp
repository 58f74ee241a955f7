#include "CRecordSettings.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "CMessageBox.h"

CRecordSettings::CRecordSettings(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CRecordSettings"));
    auto* defaults = new QPushButton(tr("Default"), this);
    defaults->setObjectName(QStringLiteral("defaultBtn"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(defaults, 0, Qt::AlignRight | Qt::AlignBottom);
    connect(defaults, &QPushButton::clicked, this, &CRecordSettings::onDefault);
}

bool CRecordSettings::onDefault()
{
    // Escape gives -1, which counts as "No".
    const int answer = CMessageBox::question(this, tr("Prompt"), tr("Restore the default record settings?"),
                                             tr("Yes"), tr("No"), QString(), 1, -1);
    if (answer != 0)
        return false;
    emit defaultsConfirmed();
    return true;
}
