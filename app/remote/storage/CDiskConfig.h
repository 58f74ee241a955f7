#pragma once
// CDiskConfig: the storage information page ("Disk" tab of the disk dialog),
// record type 32, read only. One table row per partition of every disk the
// device reports, under a first row "All" that sums the sizes; the
// disk-management buttons beside it stay disabled. Apply and OK send nothing.

#include "CConfigPageBase.h"

class QStandardItemModel;
class QTableView;

class CDiskConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 32;
    // The record: the disk count, then 8 disks of 616 bytes, each with its
    // number, its partition count and 4 partitions of 152 bytes.
    static constexpr int kDisks = 8;
    static constexpr int kDiskBytes = 616;
    static constexpr int kPartitions = 4;
    static constexpr int kPartitionBytes = 152;
    // Roles of a partition row's first item: its disk entry and partition index.
    static constexpr int kDiskEntryRole = Qt::UserRole + 1;
    static constexpr int kPartitionRole = Qt::UserRole + 2;

    explicit CDiskConfig(QWidget* parent = nullptr);

    QStandardItemModel* model() const { return m_model; }
    // A size in MB as the table shows it: "1.56GB" from 1024 MB up, else "500MB".
    static QString sizeText(qint64 megabytes);

public slots:
    // Sends nothing: the page only asks to go back.
    void onSaveConfig() override;

protected:
    void fillForm(const RecordView& record) override;

private:
    void fitColumns();

    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
};
