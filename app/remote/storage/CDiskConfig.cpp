/*
 * Shows a storage record as a flat table and writes nothing back to it. The constructor builds the
 * table, its model and the disabled buttons once; each fill empties the rows and walks the disks
 * and their partitions, adding a row for each partition and summing the sizes for the top row.
 * Column widths are then fitted again, since the new texts may be wider.
 */
#include "CDiskConfig.h"

#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "FormFit.h"

namespace {
// A partition entry's bytes.
constexpr int kPartType = 0;
constexpr int kPartTotal = 8;
constexpr int kPartFree = 12;
constexpr int kPartStatus = 16;
constexpr int kPartStart = 24;
constexpr int kPartEnd = 56;
// A disk entry's bytes.
constexpr int kDiskNumber = 0;
constexpr int kDiskPartitionCount = 4;
// Four partitions of 152 bytes from byte 8 fill the disk entry exactly: 8 + 4 * 152 = 616.
constexpr int kDiskPartitionsAt = 8;
constexpr int kDisksAt = 4;

// A time of the device's clock (year, month, day, -, hour, minute, second, -) as the table shows it.
QString timeText(const RecordView& time)
{
    // An impossible date, such as one of all zeros, makes an invalid QDateTime, whose toString is
    // empty, so the cell stays blank.
    const QDateTime when(QDate(time.i32(0), time.i32(4), time.i32(8)),
                         QTime(time.i32(16), time.i32(20), time.i32(24), 0));
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The item has no owner until appendRow hands it to the model. QStandardItem keeps one value for
// the edit and display roles, so the text set here is the text shown.
QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem;
    item->setData(text, Qt::EditRole);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return item;
}
}  // namespace

CDiskConfig::CDiskConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CDiskConfig"));
    setWindowTitle(QStringLiteral("CDiskConfig"));
    resize(622, 439);
    setConfigBuffer(kType, configRecordSize(kType));

    QGridLayout* grid = addFormGrid(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewDisk"));
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_table->setMinimumSize(300, 200);
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    const struct { const char* name; const char* text; } buttons[] = {
        {"toolButtonRWDisk", QT_TR_NOOP("R/W Disk")},
        {"toolButtonSnapshotDisk", QT_TR_NOOP("Snapshot Disk")},
        {"toolButtonReadOnlyDisk", QT_TR_NOOP("Read Only Disk")},
        {"toolButtonRedundantDisk", QT_TR_NOOP("Redundant Disk")},
        {"toolButtonFormat", QT_TR_NOOP("Format")},
        {"toolButtonRecover", QT_TR_NOOP("Recover")},
        {"toolButtonPartition", QT_TR_NOOP("Partition")},
    };
    int row = 0;
    for (const auto& b : buttons) {
        QToolButton* button = formToolButton(this, b.name, tr(b.text));
        button->setMinimumSize(100, 30);
        button->setEnabled(false);
        grid->addWidget(button, row++, 1);
    }
    // row is 7 after the loop: the table spans the seven button rows and Cancel takes the row
    // below them.
    grid->addWidget(m_table, 0, 0, row, 1);
    QToolButton* cancel = formToolButton(this, "toolButtonCancel", tr("Cancel"));
    cancel->setMinimumSize(80, 35);
    grid->addWidget(cancel, row, 1);
    hideOwnButtons(nullptr, nullptr, cancel);

    m_model = new QStandardItemModel(0, 7, this);
    const char* const headers[] = {QT_TR_NOOP("No."),        QT_TR_NOOP("Type"),      QT_TR_NOOP("Status"),
                                   QT_TR_NOOP("Total Size"), QT_TR_NOOP("Free Size"), QT_TR_NOOP("Record StartTime"),
                                   QT_TR_NOOP("Record EndTime")};
    for (int c = 0; c < 7; ++c)
        m_model->setHorizontalHeaderItem(c, new QStandardItem(tr(headers[c])));
    m_table->setModel(m_model);
    // Needs the model in place, because the header has no columns to size before it.
    fitColumns();
    QHeaderView* header = m_table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(0, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, m_table,
            [this](int column) { m_table->sortByColumn(column, m_table->horizontalHeader()->sortIndicatorOrder()); });
    m_table->setEnabled(false);
}

// 1023 gives "1023MB" and 1024 gives "1.00GB". The parameter is 64 bits wide because the sum over
// all partitions can exceed 32 bits.
QString CDiskConfig::sizeText(qint64 megabytes)
{
    if (megabytes >= 1024)
        return QString::asprintf("%0.2fGB", double(megabytes) / 1024);
    return QStringLiteral("%1MB").arg(megabytes);
}

void CDiskConfig::onSaveConfig()
{
    emit returnToMainPanel();
}

void CDiskConfig::fillForm(const RecordView& record)
{
    qDebug() << "Update StorageInfo";
    // Rows are removed instead of clearing the model, since clear() would drop the header items
    // too.
    m_model->removeRows(0, m_model->rowCount());
    // These two are filled after the loops, when the sums are known. The model owns them once the
    // row is appended, and the pointers hold because no row is removed in between.
    QStandardItem* allTotal = cell(QString());
    QStandardItem* allFree = cell(QString());
    m_model->appendRow({cell(tr("All")), cell(tr("--")), cell(QString()), allTotal, allFree, cell(QString()),
                        cell(QString())});
    // The record holds 8 disks of 4 partitions; larger counts are cut to them.
    qint64 total = 0, free = 0;
    const int disks = record.count(0, kDisks);
    for (int d = 0; d < disks; ++d) {
        const RecordView disk = record.entry(kDisksAt, kDiskBytes, d, kDisks);
        const int partitions = disk.count(kDiskPartitionCount, kPartitions);
        for (int p = 0; p < partitions; ++p) {
            // By this layout disk entry 1 starts at 4 + 616 = 620, and its partition entry 2 at
            // 620 + 8 + 2 * 152 = 932.
            const RecordView part = disk.entry(kDiskPartitionsAt, kPartitionBytes, p, kPartitions);
            // The text uses the disk number the device reports, plus 1, while the roles keep
            // positions in the record, counted from 0. Disk number 0 with p = 1 reads "1-2", and
            // kPartitionRole holds 1.
            QStandardItem* number = cell(QStringLiteral("%1-%2").arg(disk.i32(kDiskNumber) + 1).arg(p + 1));
            number->setData(d, kDiskEntryRole);
            number->setData(p, kPartitionRole);
            QString type;
            switch (part.i32(kPartType)) {
            case 0: type = tr("Read/Wirte"); break;
            case 1: type = tr("Read Only"); break;
            case 3: type = tr("Redundant"); break;
            case 4: type = tr("Snapshot"); break;
            default: type = tr("Unknow"); break;
            }
            const int partTotal = part.i32(kPartTotal);
            const int partFree = part.i32(kPartFree);
            m_model->appendRow({number, cell(type), cell(part.i32(kPartStatus) == 0 ? tr("Normal") : tr("Error")),
                                cell(sizeText(partTotal)), cell(sizeText(partFree)),
                                cell(timeText(part.sub(kPartStart, 32))), cell(timeText(part.sub(kPartEnd, 32)))});
            // The sums take in partitions of every type and status, those shown as Error too.
            total += partTotal;
            free += partFree;
        }
    }
    allTotal->setData(sizeText(total), Qt::EditRole);
    allFree->setData(sizeText(free), Qt::EditRole);
    fitColumns();
}

void CDiskConfig::fitColumns()
{
    // The columns' widths, grown where a header or a cell would be cut in this platform's fonts.
    const int widths[] = {60, 80, 80, 70, 70, 130, 130};
    // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, hence the
    // cast; the virtual call still reaches the table's version. Starting from the fixed widths
    // lets a column shrink back: a hint of 95 over 80 gives 95, and a later hint of 60 gives 80
    // again.
    for (int c = 0; c < 7; ++c)
        m_table->setColumnWidth(c, qMax(widths[c], qMax(m_table->horizontalHeader()->sectionSizeHint(c),
                                                        static_cast<QAbstractItemView*>(m_table)->sizeHintForColumn(c))));
}
