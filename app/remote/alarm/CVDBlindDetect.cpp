/*
 * Binds the blind-detection record to the shared detection page. The constructor only describes
 * the page, through widget names, a layout and two record fields; filling, saving and the linkage
 * block come from the base class and its controller.
 */
#include "CVDBlindDetect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace {
// The controller creates comboBoxSensitivity only when this switch is on, and the layout and field
// list below both use it.
LinkageNames blindNames()
{
    LinkageNames names = LinkageNames::withSecondLabels("CVDBlindDetect");
    names.sensitivity = true;
    return names;
}
} // namespace

CVDBlindDetect::CVDBlindDetect(QWidget* parent) : CDetectionPage(parent, kType, kEnable, kLinkage, blindNames())
{
    resize(596, 345);
    LinkageBlockController& l = *m_linkage;
    l.toolButtonPeriodSetting->setFixedSize(80, 25);
    using L = LinkageBlockController;
    layOutForm({{enableBox()}, {l.labelSensitivity, l.comboBoxSensitivity}, {l.labelPeriod, l.toolButtonPeriodSetting}},
               3, {8, "horizontalLayout", {L::ShowMessage, L::SendEmail, L::WriteLog}},
               {10, "horizontalLayout_2", {L::Buzzer, L::Ftp, L::PhoneReport}}, {7, 6}, {11, 0}, QSize(596, 345), 6,
               9);

    setFields({
        RecordField::check("checkBoxEnable", kEnable),
        // A level outside 1..6 shows none and is saved as 0.
        RecordField::comboIndex("comboBoxSensitivity", kSensitivity, 1).unsetStores(0),
    });
}
