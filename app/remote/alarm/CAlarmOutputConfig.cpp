/*
 * Shows the alarm outputs as a grid of radio buttons, one column per output and one row per mode,
 * and writes changed modes back to the record. fillForm sets m_shown from the device's output
 * count, and storeForm and checkAll then work on that many columns. The constructor fills the
 * button, head and state lists in a fixed order that the index arithmetic elsewhere depends on.
 */
#include "CAlarmOutputConfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>

#include "ConfigRecordSizes.h"

CAlarmOutputConfig::CAlarmOutputConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setConfigBuffer(kType, configRecordSize(kType));
    setWindowTitle(QStringLiteral("CAlarmOutputConfig"));
    resize(500, 304);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(40, 40, 40, 40);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(15);
    auto label = [this, grid](const char* name, const QString& text, int row, int column) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        grid->addWidget(l, row, column);
        return l;
    };
    label("labelAlarmMode", tr("AlarmMode"), 0, 0);
    m_heads.append(label("labelAll", tr("All"), 0, 1));
    for (int g = 1; g <= kShownOutputs; ++g) {
        const QByteArray name = g == 1 ? QByteArray("label") : "label_" + QByteArray::number(g);
        m_heads.append(label(name.constData(), QString::number(g), 0, g + 1));
    }
    label("labelAuto", tr("Auto"), 1, 0);
    label("labelManual", tr("Manual"), 2, 0);
    label("labelClosed", tr("Closed"), 3, 0);
    label("labelStatus", tr("Status"), 4, 0);
    for (int g = 0; g <= kShownOutputs; ++g) {
        // All radio buttons have the page as parent, so without a group for each column Qt would
        // treat them as one exclusive set and allow a single choice on the whole page.
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        for (int r = 0; r < 3; ++r) {
            auto* button = new QRadioButton(this);
            button->setObjectName(QStringLiteral("radioButton%1_%2").arg(g).arg(r + 1));
            group->addButton(button);
            grid->addWidget(button, r + 1, g + 1);
            // The append order makes modeButton work: column 2, Closed is at 3 * 2 + 2 = 8 and is
            // named radioButton2_3.
            m_modes.append(button);
        }
        // The "All" column has no state box, so the box of output g is at g - 1 in m_status, while
        // its head is at g in m_heads.
        if (g > 0) {
            auto* box = new QCheckBox(this);
            box->setObjectName(QStringLiteral("checkBox%1").arg(g));
            box->setEnabled(false);  // the output's state, not the operator's to change
            grid->addWidget(box, 4, g + 1);
            m_status.append(box);
        }
    }
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 11);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 7);
    setMinimumSize(minimumSizeHint().expandedTo(QSize(500, 304)));
    // clicked comes from the user's action and not from setChecked, so setting buttons in code
    // does not start another change of all columns.
    connect(modeButton(0, Auto), &QRadioButton::clicked, this, &CAlarmOutputConfig::onbtnRadio1);
    connect(modeButton(0, Manual), &QRadioButton::clicked, this, &CAlarmOutputConfig::onbtnRadio2);
    connect(modeButton(0, Closed), &QRadioButton::clicked, this, &CAlarmOutputConfig::onbtnRadio3);
}

void CAlarmOutputConfig::fillForm(const RecordView& record)
{
    const int count = record.i32(kOutputCount);
    m_shown = 0;
    if (count < 1)
        return;  // nothing shown or changed; a save then writes nothing
    // std::min takes references; int() passes a temporary, so the class constant needs no
    // definition of its own before C++17. A count of 12 shows 8 columns, a count of 3 shows 3 and
    // hides the rest.
    m_shown = std::min(count, int(kShownOutputs));
    for (int g = 1; g <= kShownOutputs; ++g) {
        const bool shown = g <= m_shown;
        for (int r = 0; r < 3; ++r)
            modeButton(g, r)->setVisible(shown);
        m_status[g - 1]->setVisible(shown);
        m_heads[g]->setVisible(shown);
    }
    for (int k = 0; k < m_shown; ++k) {
        // Output 3 is k = 2, so its entry starts at 16 + 2 * 8 = 32, with the mode at 32 and the
        // state at 36.
        const RecordView entry = record.entry(kEntries, kEntryBytes, k, kEntryCapacity);
        const int mode = entry.i32(0);
        if (mode >= Auto && mode <= Closed)  // another mode leaves the column as it was
            modeButton(k + 1, mode)->setChecked(true);
        m_status[k]->setChecked(entry.i32(4) != 0);
    }
}

void CAlarmOutputConfig::storeForm(RecordView& record)
{
    for (int k = 0; k < m_shown; ++k) {
        // An output whose mode the operator left goes back as read.
        if (showsAsFilled(modeButton(k + 1, Auto)) && showsAsFilled(modeButton(k + 1, Manual)) &&
            showsAsFilled(modeButton(k + 1, Closed)))
            continue;
        RecordView entry = record.entry(kEntries, kEntryBytes, k, kEntryCapacity);
        // Auto also stands when no button of the column is checked.
        int mode = Auto;
        if (modeButton(k + 1, Manual)->isChecked())
            mode = Manual;
        else if (modeButton(k + 1, Closed)->isChecked())
            mode = Closed;
        entry.setI32(0, mode);
        entry.setI32(4, 0);  // the state is the device's: a save sends 0
    }
}

// Checking a button clears the other two of its column through the exclusive group. Columns past
// m_shown are left alone.
void CAlarmOutputConfig::checkAll(int mode)
{
    for (int k = 0; k < m_shown; ++k)
        modeButton(k + 1, mode)->setChecked(true);
}

void CAlarmOutputConfig::onbtnRadio1() { checkAll(Auto); }
void CAlarmOutputConfig::onbtnRadio2() { checkAll(Manual); }
void CAlarmOutputConfig::onbtnRadio3() { checkAll(Closed); }
