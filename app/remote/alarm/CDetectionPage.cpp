/*
 * Gives detection pages their common "Enable" box, linkage controls and grid layout. The
 * constructor sizes the record buffer by type and notes where the enable byte and the linkage
 * block lie; fillForm reads both, and storeForm writes the linkage block back. The box's signal
 * and fillForm share onEnableCheckStatusChanged to switch the other controls.
 */
#include "CDetectionPage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>

#include "ConfigRecordSizes.h"

CDetectionPage::CDetectionPage(QWidget* parent, int type, int enableAt, int linkageAt, const LinkageNames& names)
    : CConfigPageBase(parent), m_enableAt(enableAt), m_linkageAt(linkageAt)
{
    setConfigBuffer(type, configRecordSize(type));
    m_linkage = new LinkageBlockController(this, names);
    // While this constructor runs, metaObject() is that of CDetectionPage, so a derived page's own
    // context has to come through names.context.
    const char* context = names.context ? names.context : metaObject()->className();
    m_enable = new QCheckBox(QCoreApplication::translate(context, "Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    connect(m_enable, &QCheckBox::stateChanged, this, [this](int state) { onEnableCheckStatusChanged(state); });
}

void CDetectionPage::onEnableCheckStatusChanged(int state)
{
    // Only direct children are visited; widgets nested deeper follow their parent's enabled state.
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child))
            if (w != m_enable && !m_kept.contains(w))
                w->setEnabled(state == Qt::Checked);
}

void CDetectionPage::fillForm(const RecordView& record)
{
    onEnableCheckStatusChanged(record.flag(m_enableAt) ? Qt::Checked : Qt::Unchecked);
    m_linkage->fill(LinkageHead::detection(record), record.sub(m_linkageAt, AlarmLinkage::kBlockBytes));
}

void CDetectionPage::storeForm(RecordView& record)
{
    m_linkage->store(record.sub(m_linkageAt, AlarmLinkage::kBlockBytes));
}

void CDetectionPage::layOutForm(const QVector<QVector<QWidget*>>& head, int channelRow, const OnOffLine& first,
                                const OnOffLine& second, QPoint hSpacer, QPoint vSpacer, QSize form, int spacing,
                                int margins)
{
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(spacing);
    grid->setContentsMargins(margins, margins, margins, margins);
    for (int r = 0; r < head.size(); ++r)
        for (int c = 0; c < head[r].size(); ++c) {
            if (!head[r][c])
                continue;
            // Counts the nulls that follow: {A, null, null, B} puts A in columns 0 to 2 and B in
            // column 3. A leading null leaves its cell empty.
            int span = 1;
            while (c + span < head[r].size() && !head[r][c + span])
                ++span;
            grid->addWidget(head[r][c], r, c, 1, span);
        }
    m_linkage->addChannelRows(grid, channelRow);
    for (const OnOffLine* line : {&first, &second})
        m_linkage->addOnOffRow(grid, line->row, line->name, line->pairs);
    // In both spacer points x() is the grid row and y() the column.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), hSpacer.x(), hSpacer.y());
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), vSpacer.x(), vSpacer.y());
    // The rows' texts in this platform's fonts may need more than the form's size.
    setMinimumSize(minimumSizeHint().expandedTo(form));
}
