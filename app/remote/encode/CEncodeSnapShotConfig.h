#pragma once
// CEncodeSnapShotConfig: the picture settings of snapshots in the encode
// record (type 39): resolution, quality and the interval between pictures,
// all in the first stream block of channel 0. The resolutions offered are
// those the record's snapshot mask allows that cost no more than the stored
// one; names and costs follow the record's video standard.

#include "CConfigPageBase.h"

class CEncodeSnapShotConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 39;
    static constexpr int kEntries = 19;

    struct SnapshotResolution {
        QString name;   // translated
        uint32_t cost;  // pixels
    };
    // The table of a video standard (0 PAL, else NTSC).
    static QVector<SnapshotResolution> resolutionTable(int videoStandard);

    explicit CEncodeSnapShotConfig(QWidget* parent = nullptr);

protected:
    void prepareForm(const RecordView& record) override;
};
