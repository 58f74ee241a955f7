#pragma once
// CDetectionPage: what the motion, blind and video-loss pages share. Each
// edits a detection record of the bound channel: the 20-byte head, an
// "Enable" byte, fields of its own and the alarm linkage block. The base
// makes the "Enable" box and the linkage controls, fills and stores the
// block, and lets the box govern every other control of the page.

#include <QPoint>
#include <QSize>

#include <initializer_list>

#include "CConfigPageBase.h"
#include "LinkageBlock.h"

class QCheckBox;

class CDetectionPage : public CConfigPageBase {
    Q_OBJECT
public:
    LinkageBlockController* linkage() const { return m_linkage; }
    QCheckBox* enableBox() const { return m_enable; }

public slots:
    // Every child of the page but "Enable" (and the windows kept out with
    // keepEnabled) is enabled when the box is checked (2), else disabled.
    virtual void onEnableCheckStatusChanged(int state);

protected:
    // `enableAt` and `linkageAt`: the record offsets of the "Enable" byte and
    // the block; the texts are translated in `names.context` (the page's class).
    CDetectionPage(QWidget* parent, int type, int enableAt, int linkageAt, const LinkageNames& names);

    // The "Enable" switch follows the record's byte, then the block fills the linkage controls.
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;
    // One line of on/off pairs: its grid row, layout name and pairs.
    struct OnOffLine {
        int row;
        const char* name;
        std::initializer_list<LinkageBlockController::OnOff> pairs;
    };
    // Lays the form out in the grid `gridLayout` (`spacing`, `margins` on
    // every side): the `head` rows from row 0 (a null entry widens the widget
    // before it by a column), the channel rows from `channelRow`, the two
    // on/off lines, an expanding horizontal and vertical spacer at the given
    // cells; the form is at least `form` or what its texts need.
    void layOutForm(const QVector<QVector<QWidget*>>& head, int channelRow, const OnOffLine& first,
                    const OnOffLine& second, QPoint hSpacer, QPoint vSpacer, QSize form, int spacing = 10,
                    int margins = 20);
    // A child that the "Enable" box leaves as it is.
    void keepEnabled(QWidget* child) { m_kept.append(child); }

    LinkageBlockController* m_linkage;

private:
    QCheckBox* m_enable;
    int m_enableAt, m_linkageAt;
    QVector<QWidget*> m_kept;
};
