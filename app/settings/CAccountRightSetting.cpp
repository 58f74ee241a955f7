/*
 * Shows a user's rights as a table of check boxes and writes the ticked ones back as a bit mask.
 * Selecting a user loads m_record, and fillRows turns bit n of its Right into the check mark of
 * row n; onBtnApply goes the other way and passes the mask to CClient's editUser. Until then the
 * ticks live only in m_model. Row order, name order and bit order must therefore agree.
 */
#include "CAccountRightSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

#include "AccountUsers.h"
#include "CClient.h"
#include "FancyMessageBox.h"
#include "FixedTextField.h"

namespace {

constexpr int kAdministratorType = 0;

// The rights in UserRightType order.
const char* const kRightNames[CAccountRightSetting::kRights] = {
    QT_TRANSLATE_NOOP("CAccountRightSetting", "MonitorProj"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "Playback"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "PTZ"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "DeviceManger"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "AlarmLink"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "AutoBulidNet"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "DeviceConfig"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "ModifyIP"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "CatchPicture"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "StreamSetting"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "Color"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "Record"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "Audio"),
    QT_TRANSLATE_NOOP("CAccountRightSetting", "RoundRobin"),
};

}  // namespace

void Ui_CAccountRightSetting::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("CAccountRightSetting"));
    form->resize(466, 314);
    gridLayout_3 = new QGridLayout(form);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setContentsMargins(100, 40, 100, 30);
    gridLayout_3->setSpacing(6);
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    labelUserName = new QLabel(form);
    labelUserName->setObjectName(QStringLiteral("labelUserName"));
    labelUserName->setMinimumWidth(65);
    gridLayout_2->addWidget(labelUserName, 1, 0);
    comboBoxUserName = new QComboBox(form);
    comboBoxUserName->setObjectName(QStringLiteral("comboBoxUserName"));
    comboBoxUserName->setMinimumSize(95, 20);
    gridLayout_2->addWidget(comboBoxUserName, 1, 1);
    gridLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    checkBoxSelectAll = new QCheckBox(form);
    checkBoxSelectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    gridLayout_2->addWidget(checkBoxSelectAll, 1, 3);
    tableViewRight = new QTableView(form);
    tableViewRight->setObjectName(QStringLiteral("tableViewRight"));
    // The table spans the four columns that the caption, user box, spacer and select-all box
    // occupy above it.
    gridLayout_2->addWidget(tableViewRight, 2, 0, 1, 4);
    gridLayout->addLayout(gridLayout_2, 0, 0);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    toolButtonApply = new QToolButton(form);
    toolButtonApply->setObjectName(QStringLiteral("toolButtonApply"));
    toolButtonApply->setMinimumSize(75, 23);
    horizontalLayout->addWidget(toolButtonApply);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(horizontalLayout, 1, 0);
    gridLayout_3->addLayout(gridLayout, 0, 0);
    retranslateUi(form);
}

void Ui_CAccountRightSetting::retranslateUi(QWidget*)
{
    labelUserName->setText(CAccountRightSetting::tr("UserName"));
    checkBoxSelectAll->setText(CAccountRightSetting::tr("SelectAll"));
    toolButtonApply->setText(CAccountRightSetting::tr("Apply"));
}

CAccountRightSetting::CAccountRightSetting(QWidget* parent)
    : QWidget(parent)
{
    std::memset(&m_record, 0, sizeof m_record);
    m_ui.setupUi(this);
    // The array holds only the source texts, marked for translation; the lookup happens here,
    // once, and fillRows reuses the result.
    for (const char* name : kRightNames)
        m_rightNames << tr(name);
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Authority")});
    QTableView* table = m_ui.tableViewRight;
    table->setModel(m_model);
    // Stops the texts from being edited; the check boxes still react to clicks, as their items are
    // checkable.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setColumnWidth(0, 70);
    table->setColumnWidth(1, 300);
    connect(m_ui.checkBoxSelectAll, &QCheckBox::stateChanged, this, &CAccountRightSetting::onStateChanged);
    connect(m_ui.toolButtonApply, &QToolButton::clicked, this, &CAccountRightSetting::onBtnApply);
}

// Rebuilds the user list at each show and selects the first user, if there is one. That refills
// the table, so ticks not yet applied are lost.
void CAccountRightSetting::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShowUsers(this, m_ui.comboBoxUserName, &m_record, &CAccountRightSetting::onUserNameChanged);
}

void CAccountRightSetting::fillRows()
{
    m_model->removeRows(0, m_model->rowCount());
    for (int n = 0; n < kRights; ++n) {
        auto* number = new QStandardItem(QString::number(n + 1));
        number->setTextAlignment(Qt::AlignCenter);
        number->setCheckable(true);
        // Shifting brings bit n down to the lowest place. With Right 5, binary 101, rows 0 and 2
        // are ticked: MonitorProj and PTZ, numbered 1 and 3 in the table.
        number->setCheckState((m_record.Right >> n) & 1 ? Qt::Checked : Qt::Unchecked);
        auto* name = new QStandardItem(m_rightNames.at(n));
        name->setTextAlignment(Qt::AlignCenter);
        m_model->appendRow({number, name});
    }
    m_ui.tableViewRight->setColumnWidth(0, 70);
    m_ui.tableViewRight->setColumnWidth(1, 300);
}

// For an administrator the table is disabled as a whole but still filled, so the rights can be
// read. A name the store does not know gives an all-zero record, whose Type is 0 as well: the
// table is locked with no row ticked.
void CAccountRightSetting::onUserNameChanged(int)
{
    ReadUser(m_ui.comboBoxUserName->currentText(), &m_record);
    const bool editable = m_record.Type != kAdministratorType;
    m_ui.checkBoxSelectAll->setEnabled(editable);
    m_ui.tableViewRight->setEnabled(editable);
    fillRows();
}

// Sets each row to the box's new state. Only the model changes, so the stored rights stay as they
// are until onBtnApply; a row ticked by hand does not alter the box.
void CAccountRightSetting::onStateChanged(int state)
{
    for (int n = 0; n < m_model->rowCount(); ++n)
        m_model->item(n, 0)->setCheckState(state == Qt::Checked ? Qt::Checked : Qt::Unchecked);
}

void CAccountRightSetting::onBtnApply()
{
    // Starts from zero, so a bit is set only by a ticked row. Ticks in rows 0 and 2 give 1 | 4 =
    // 5, which fillRows turns back into the same two rows.
    int mask = 0;
    for (int n = 0; n < m_model->rowCount() && n < kRights; ++n)
        if (m_model->item(n, 0)->checkState() == Qt::Checked)
            mask |= 1 << n;
    m_record.Right = mask;
    // editUser takes name, password and rights together. The name is passed as both the current
    // and the new one, and the password as the record holds it, because this page changes only the
    // rights.
    const QString name = FixedFieldText(m_record.Name);
    // 0 is a store that failed: the rights stayed as they were.
    const int result =
        CClient::instance()->editUser(name, name, FixedFieldText(m_record.Password), m_record.Right);
    showFancyMessage(result >= 1 ? tr("Modify Right ok!") : tr("Modify Right error!"));
}
