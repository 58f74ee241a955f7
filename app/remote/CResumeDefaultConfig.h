#pragma once
// CResumeDefaultConfig: the "Resume Default" tab of the general dialog. The
// operator ticks the groups of settings the device is to return to its
// factory defaults; a save sends the choice (type 36), and the device
// restores those groups. A read only tells which optional groups the device
// offers; the ticks stay as the operator left them.

#include "CConfigPageBase.h"

class QCheckBox;

class CResumeDefaultConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 36;

    explicit CResumeDefaultConfig(QWidget* parent = nullptr);

public slots:
    void onStateChangedAllDefault(int state);

protected:
    void fillForm(const RecordView& record) override;

private:
    void onStateChangedGroup(QCheckBox* box, int state);

    QCheckBox* m_all = nullptr;
    QVector<QCheckBox*> m_groups;
};
