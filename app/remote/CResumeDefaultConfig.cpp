/*
 * Shows a tick box for each group of settings that can be restored and turns the ticks into bytes
 * of the record a save sends. One table gives each box its name, place and byte, and the
 * constructor makes both the form and the field list from it. Reading the record changes which of
 * three boxes are visible. The "AllDefault" box has no byte of its own: it ticks the groups and
 * follows them through the two state handlers.
 */
#include "CResumeDefaultConfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

#include "ConfigRecordSizes.h"
#include "FormFit.h"

namespace {

// What the device offers (read; sent back as read).
constexpr int kOffersComm = 0;
constexpr int kOffersCamera = 1;
constexpr int kOffersEncode = 2;

// The groups: check box, text, place in the form, and the byte a save writes.
const struct {
    const char* box;
    const char* text;
    int row, column;
    int byte;
} kGroups[] = {
    {"checkBoxGeneralConfig", QT_TRANSLATE_NOOP("CResumeDefaultConfig", "GeneralConfig"), 1, 0, 3},
    {"checkBoxEncodeConfig", QT_TRANSLATE_NOOP("CResumeDefaultConfig", "EncodeConfig"), 1, 1, 4},
    {"checkBoxRecordConfig", QT_TRANSLATE_NOOP("CResumeDefaultConfig", "RecordConfig"), 2, 0, 5},
    {"checkBoxAlarmConfig", QT_TRANSLATE_NOOP("CResumeDefaultConfig", "AlarmConfig"), 2, 1, 8},
    {"checkBoxNetCommonConfig", QT_TRANSLATE_NOOP("CResumeDefaultConfig", "NetCommonConfig"), 3, 0, 7},
    {"checkBoxNetService", QT_TRANSLATE_NOOP("CResumeDefaultConfig", "NetService"), 3, 1, 6},
    {"checkBoxDisplayConfig", QT_TRANSLATE_NOOP("CResumeDefaultConfig", "DisplayConfig"), 4, 0, 11},
    {"checkBoxUserManager", QT_TRANSLATE_NOOP("CResumeDefaultConfig", "UserManager"), 4, 1, 10},
    {"checkBoxCommConfig", QT_TRANSLATE_NOOP("CResumeDefaultConfig", "CommConfig"), 5, 0, 9},
    {"checkBoxCameraPara", QT_TRANSLATE_NOOP("CResumeDefaultConfig", "CameraPara"), 5, 1, 12},
};

}  // namespace

CResumeDefaultConfig::CResumeDefaultConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CResumeDefaultConfig"));
    resize(578, 401);
    setConfigBuffer(kType, configRecordSize(kType));
    // The restore is the operator's ticks, not the read: it goes also when the read failed.
    setSavedWithoutRead(true);

    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(6);
    outer->setContentsMargins(20, 20, 20, 100);
    auto* prompt = new QLabel(tr("Please select the items you want to restore default!"), this);
    prompt->setObjectName(QStringLiteral("label"));
    outer->addWidget(prompt, 0, 0, 1, 2);
    auto* boxes = new QGridLayout;
    boxes->setObjectName(QStringLiteral("gridLayout"));
    boxes->setSpacing(20);
    boxes->setContentsMargins(10, 10, 10, 10);
    outer->addLayout(boxes, 1, 0, 1, 2);

    m_all = new QCheckBox(tr("AllDefault"), this);
    m_all->setObjectName(QStringLiteral("checkBoxAllDefault"));
    boxes->addWidget(m_all, 0, 0);
    RecordFields fields;
    // The name in the table is at once the object name, the key of the field and what fillForm()
    // looks up, so a renamed box has to be renamed there too.
    for (const auto& g : kGroups) {
        auto* box = new QCheckBox(tr(g.text), this);
        box->setObjectName(QLatin1String(g.box));
        boxes->addWidget(box, g.row, g.column);
        m_groups.append(box);
        // A save writes the tick; a read never changes it.
        fields.append(RecordField::check(g.box, g.byte).storeOnly());
        connect(box, &QCheckBox::stateChanged, this, [this, box](int state) { onStateChangedGroup(box, state); });
    }
    connect(m_all, &QCheckBox::stateChanged, this, &CResumeDefaultConfig::onStateChangedAllDefault);

    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    auto* ok = formToolButton(this, "toolButtonOK", tr("OK"));
    auto* cancel = formToolButton(this, "toolButtonCancel", tr("Cancel"));
    for (QToolButton* b : {ok, cancel})
        b->setMinimumSize(91, 31);
    outer->addWidget(ok, 2, 1);
    outer->addWidget(cancel, 2, 2);
    hideOwnButtons(nullptr, ok, cancel);
    setFields(fields);
}

// The remaining seven groups have no offer byte and stay visible whatever the device answers.
void CResumeDefaultConfig::fillForm(const RecordView& record)
{
    findChild<QCheckBox*>(QStringLiteral("checkBoxEncodeConfig"))->setVisible(record.flag(kOffersEncode));
    findChild<QCheckBox*>(QStringLiteral("checkBoxCameraPara"))->setVisible(record.flag(kOffersCamera));
    findChild<QCheckBox*>(QStringLiteral("checkBoxCommConfig"))->setVisible(record.flag(kOffersComm));
}

// Unticking is ignored here on purpose of the group handler: when one of ten ticked groups is
// cleared, that handler clears m_all, and the other nine must keep their ticks.
void CResumeDefaultConfig::onStateChangedAllDefault(int state)
{
    if (state != Qt::Checked)
        return;
    // Each box that changes calls onStateChangedGroup() in turn; the last one sets m_all again,
    // which is already ticked and so sends no further signal.
    for (QCheckBox* box : m_groups)  // the hidden groups too
        box->setChecked(true);
}

void CResumeDefaultConfig::onStateChangedGroup(QCheckBox* box, int state)
{
    if (state == Qt::Unchecked) {
        m_all->setChecked(false);
        return;
    }
    // Hidden groups count here as well, so m_all follows by itself only when all ten boxes are
    // ticked, shown or not.
    if (state == Qt::Checked &&
        std::all_of(m_groups.begin(), m_groups.end(), [box](QCheckBox* b) { return b == box || b->isChecked(); }))
        m_all->setChecked(true);
}
