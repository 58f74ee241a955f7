#include "CVDBlindDetect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "ConfigRecordSizes.h"
#include "LinkageBlock.h"

CVDBlindDetect::CVDBlindDetect(QWidget* parent) : CConfigPageBase(parent)
{
    setConfigBuffer(kType, configRecordSize(kType));
    resize(596, 345);
    LinkageNames names;
    names.secondsAlarmOut = "labelSecondAlarmOut";
    names.secondsRecord = "labelSecondRecord";
    m_linkage = new LinkageBlockController(this, names);
    LinkageBlockController& l = *m_linkage;

    auto* enable = new QCheckBox(tr("Enable"), this);
    enable->setObjectName(QStringLiteral("checkBoxEnable"));
    auto* sensitivityLabel = new QLabel(tr("Sensitivity"), this);
    sensitivityLabel->setObjectName(QStringLiteral("label"));
    auto* sensitivity = new QComboBox(this);
    sensitivity->setObjectName(QStringLiteral("comboBoxSensitivity"));
    sensitivity->addItems({tr("Lowest"), tr("Lower"), tr("Middle"), tr("Higher"), tr("Very High"), tr("Highest")});
    l.toolButtonPeriodSetting->setFixedSize(80, 25);
    for (QLineEdit* e : {l.lineEditAlarmOutDelay, l.lineEditRecordDelay, l.lineEditPTZActivitionParam})
        e->setFixedWidth(80);
    l.labelDelayAlarmOut->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l.labelDelayRecord->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    LinkageBlockController::addRows(grid, {{enable}, {sensitivityLabel, sensitivity},
                                           {l.labelPeriod, l.toolButtonPeriodSetting}});
    l.addChannelRows(grid, 3);
    for (int line = 0; line < 2; ++line) {
        auto* pairs = new QHBoxLayout;
        pairs->setObjectName(line == 0 ? QStringLiteral("horizontalLayout") : QStringLiteral("horizontalLayout_2"));
        for (int i = line * 3; i < line * 3 + 3; ++i) {
            pairs->addWidget(l.onOffLabel[i]);
            pairs->addWidget(l.onOffCombo[i]);
        }
        pairs->addStretch();
        grid->addLayout(pairs, line == 0 ? 8 : 10, 0, 1, 6);
    }
    grid->setRowStretch(11, 1);
    // The rows' texts in this platform's fonts may need more than the form's size.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(596, 345)));

    connect(enable, &QCheckBox::stateChanged, this, &CVDBlindDetect::onEnableCheckStatusChanged);
    setFields({
        RecordField::check("checkBoxEnable", kEnable),
        RecordField::comboIndex("comboBoxSensitivity", kSensitivity, 1),
    });
}

void CVDBlindDetect::onEnableCheckStatusChanged(int state)
{
    const QString box = QStringLiteral("checkBoxEnable");
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child))
            if (w->objectName() != box)
                w->setEnabled(state == Qt::Checked);
}

void CVDBlindDetect::fillForm(const RecordView& record)
{
    onEnableCheckStatusChanged(record.flag(kEnable) ? Qt::Checked : Qt::Unchecked);
    m_linkage->fill(LinkageHead::detection(record), record.sub(kLinkage, AlarmLinkage::kBlockBytes));
}

void CVDBlindDetect::storeForm(RecordView& record)
{
    // No sensitivity chosen (the device held one outside 1..6) is saved as 0.
    if (findChild<QComboBox*>(QStringLiteral("comboBoxSensitivity"))->currentIndex() < 0)
        record.setI32(kSensitivity, 0);
    m_linkage->store(record.sub(kLinkage, AlarmLinkage::kBlockBytes));
}
