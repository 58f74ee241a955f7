/*
 * Extends the shared detection page with a picture region. The region button does not open the
 * editor itself: it emits catchPicture(), and the editor appears when the snapshot comes back
 * through onUpdateCapturePic(). Filling loads the grid and its bits into the editor and remembers
 * them in m_filledRegion; saving compares against that copy and writes the bits only after a
 * change.
 */
#include "CVDMotionDetect.h"

#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "CAreaSelect.h"
#include "FormFit.h"

namespace {
// Interval and sensitivity must both stay on, because the constructor below uses lineEditInterval
// and comboBoxSensitivity without a check.
LinkageNames motionNames()
{
    LinkageNames names;
    names.context = "CVDMotionDetect";
    names.interval = true;
    names.sensitivity = true;
    return names;
}
} // namespace

CVDMotionDetect::CVDMotionDetect(QWidget* parent)
    : CDetectionPage(parent, kType, kEnable, kLinkage, motionNames())
{
    setObjectName(QStringLiteral("CVDMotionDetect"));
    setWindowTitle(tr("CVDMotionDetect"));
    resize(596, 380);
    LinkageBlockController& l = *m_linkage;
    auto* regionLabel = new QLabel(tr("Region"), this);
    regionLabel->setObjectName(QStringLiteral("label_3"));
    QToolButton* region = formToolButton(this, "toolButtonRegionSetting", tr("Setting"));
    region->setMinimumSize(80, 25);
    // The button stays off until onEnableCheckStatusChanged() sees detection switched on and a
    // grid to edit.
    region->setEnabled(false);
    l.toolButtonPeriodSetting->setMinimumSize(80, 25);
    l.comboBoxSensitivity->setMinimumWidth(130);
    for (QComboBox* list : {l.comboBoxAlarmOutChannel, l.comboBoxRecordChannel, l.comboBoxSnapshotChannel,
                            l.comboBoxTourChannel, l.comboBoxPTZActivitionChannel})
        list->setMinimumWidth(130);
    l.comboBoxPTZActionOpr->setMinimumWidth(80);
    l.lineEditInterval->setMinimumWidth(80);
    for (QCheckBox* box : {l.checkBoxEnableAlarmOut, l.checkBoxEnableRecord, l.checkBoxEnableSnapshot,
                           l.checkBoxEnableTour})
        box->setLayoutDirection(Qt::RightToLeft);
    // Show Message and Buzzer open their rows, so they keep the default alignment; the labels
    // behind them are set to the left.
    for (int i = 0; i < LinkageBlockController::kOnOffCount; ++i) {
        l.onOffLabel[i]->setMinimumWidth(80);
        l.onOffCombo[i]->setMinimumWidth(80);
        if (i != LinkageBlockController::ShowMessage && i != LinkageBlockController::Buzzer)
            l.onOffLabel[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    using L = LinkageBlockController;
    layOutForm({{enableBox(), nullptr},
                {l.labelSensitivity, l.comboBoxSensitivity, nullptr, regionLabel, region},
                {l.labelPeriod, l.toolButtonPeriodSetting},
                {l.labelInterval, l.lineEditInterval, l.labelIntervalSeconds}},
               4, {9, "horizontalLayout_2", {L::ShowMessage, L::SendEmail, L::WriteLog}},
               {10, "horizontalLayout_3", {L::Buzzer, L::Ftp, L::PhoneReport}}, {10, 6}, {12, 1}, QSize(596, 380));

    m_area = new CAreaSelect(this);
    // onUpdateCapturePic() takes a visible editor as already open, so it has to start hidden.
    m_area->hide();
    keepEnabled(m_area);
    connect(region, &QToolButton::clicked, this, &CVDMotionDetect::onBtnRegionSetting);
    setFields({
        RecordField::check("checkBoxEnable", kEnable),
        // A level outside 1..6 shows none and is saved as 0.
        RecordField::comboIndex("comboBoxSensitivity", kSensitivity, 1).unsetStores(0),
    });
}

bool CVDMotionDetect::regionGridOffered()
{
    const RecordView r = record();
    return r.i32(kRegionRows) > 0 && r.i32(kRegionColumns) > 0;
}

void CVDMotionDetect::onEnableCheckStatusChanged(int state)
{
    CDetectionPage::onEnableCheckStatusChanged(state);
    // The button is looked up by the object name given in the constructor and used without a null
    // check, so the two names must stay equal.
    findChild<QToolButton*>(QStringLiteral("toolButtonRegionSetting"))
        ->setEnabled(state == Qt::Checked && regionGridOffered());
}

void CVDMotionDetect::fillForm(const RecordView& record)
{
    CDetectionPage::fillForm(record);
    // The grid the device holds; none when it says its grid is not valid.
    const bool valid = record.flag(kRegionGridValid);
    const RecordView bits = record.sub(kRegion, CAreaSelect::kRegionBytes);
    // A grid of 0 by 0 stands for no valid grid, whatever counts the record holds.
    m_area->setRegion(valid ? record.i32(kRegionRows) : 0, valid ? record.i32(kRegionColumns) : 0,
                      reinterpret_cast<const uint8_t*>(bits.data()));
    // The copy is read back from the editor and not from the record, so a later comparison sets
    // two editor results side by side.
    m_filledRegion = shownRegion();
}

QByteArray CVDMotionDetect::shownRegion() const
{
    QByteArray region(CAreaSelect::kRegionBytes, '\0');
    m_area->copyRegion(reinterpret_cast<uint8_t*>(region.data()));
    return region;
}

void CVDMotionDetect::storeForm(RecordView& record)
{
    CDetectionPage::storeForm(record);
    // The region as the filling showed it: the device's bits stay as read.
    const QByteArray region = shownRegion();
    RecordView bits = record.sub(kRegion, CAreaSelect::kRegionBytes);
    if (region != m_filledRegion && !bits.isNull())
        std::memcpy(bits.data(), region.constData(), size_t(region.size()));
    // The next save then compares with what this one left, not with the first filling.
    m_filledRegion = region;
}

void CVDMotionDetect::onBtnRegionSetting()
{
    emit catchPicture();
}

void CVDMotionDetect::onUpdateCapturePic(QString path)
{
    // A snapshot that arrives while another tab is in front, or while the editor is already open,
    // is dropped, so an edit in progress keeps its picture.
    if (!isVisible() || m_area->isVisible())
        return;
    m_area->setPicture(path);
    m_area->show();
}
