/*
 * Binds the video-loss record to the shared detection page, with the enable switch as its one
 * field besides the linkage block, which the base class and its controller handle.
 */
#include "CVDVideoLoss.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

namespace {
LinkageNames videoLossNames()
{
    LinkageNames names = LinkageNames::withSecondLabels("CVDVideoLoss");
    // These are object names for lookup, not texts. The controller also names its sensitivity
    // label "label", so asking for sensitivity here would give two widgets the same name.
    names.periodButton = "toolButtoPeriodSetting";
    names.periodLabel = "label";
    return names;
}
} // namespace

CVDVideoLoss::CVDVideoLoss(QWidget* parent) : CDetectionPage(parent, kType, kEnable, kLinkage, videoLossNames())
{
    setWindowTitle(QStringLiteral("CVDVideoLoss"));
    resize(599, 339);
    LinkageBlockController& l = *m_linkage;
    l.toolButtonPeriodSetting->setFixedSize(80, 25);
    for (QCheckBox* box : {l.checkBoxEnableAlarmOut, l.checkBoxEnableRecord, l.checkBoxEnableSnapshot,
                           l.checkBoxEnableTour})
        box->setLayoutDirection(Qt::RightToLeft);
    // The trailing space makes this a separate source text for translation.
    l.onOffLabel[LinkageBlockController::SendEmail]->setText(tr("Send Email "));
    for (QLabel* label : l.onOffLabel)
        label->setMinimumWidth(90);

    using L = LinkageBlockController;
    layOutForm({{enableBox()}, {l.labelPeriod, l.toolButtonPeriodSetting}}, 2,
               {7, "horizontalLayout", {L::SendEmail, L::ShowMessage, L::WriteLog}},
               {8, "horizontalLayout_2", {L::Buzzer, L::Ftp, L::PhoneReport}}, {6, 7}, {10, 4}, QSize(599, 339));

    setFields({RecordField::check("checkBoxEnable", kEnable)});
}
