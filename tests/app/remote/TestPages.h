/*
 * Supplies two small pages over CConfigPageBase that tests can drive in place of a real one. One
 * builds its widgets in code and gives the base a record size plus a table that ties widget object
 * names to byte offsets; its overrides count the updates and form fills passing through and keep
 * one text for the test to look at. The other has no widgets and takes its type and size from the
 * caller, as RemoteSiteTest::ReadNow does to get at a record's raw bytes.
 */
#pragma once
// Pages built on the page framework for the tests: a general-settings page of
// type 35 with a field of every common kind at the record's real offsets,
// and a bare page of any type.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include "CConfigPageBase.h"
#include "ConfigRecordSizes.h"

class TestGeneralPage : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 35;

    explicit TestGeneralPage(QWidget* parent = nullptr) : CConfigPageBase(parent)
    {
        auto* form = new QFormLayout(this);
        // The object name serves as row label and as the key in the field table below, so a rename
        // must be made in both places.
        auto combo = [&](const char* name, const QStringList& items) {
            auto* c = new QComboBox(this);
            c->setObjectName(QLatin1String(name));
            c->addItems(items);
            form->addRow(QLatin1String(name), c);
            return c;
        };
        auto* zone = new QSpinBox(this);
        zone->setObjectName(QStringLiteral("spinBoxTimeZone"));
        // A QSpinBox starts with the range 0 to 99 and clamps what is set, so without this a zone
        // of -300 would end up as 0.
        zone->setRange(-1000, 1000);
        form->addRow(QStringLiteral("zone"), zone);
        combo("comboBoxDiskFull", {"Stop Record", "Overwrite"});
        auto* standby = new QSlider(Qt::Horizontal, this);
        standby->setObjectName(QStringLiteral("sliderStandby"));
        standby->setRange(0, 60);
        form->addRow(QStringLiteral("standby"), standby);
        auto* standard = combo("comboBoxVideoStandard", {"PAL", "NTSC"});
        // addItems leaves the items without data, and this combo is bound by comboData, so each
        // item needs its value set here.
        standard->setItemData(0, 0);
        standard->setItemData(1, 1);
        combo("comboBoxDateFormat", {"YYMMDD", "MMDDYY", "DDMMYY"});
        combo("comboBoxDateSeparator", {".", "-", "/"});
        combo("comboBoxTimeFormat", {"24H", "12H"});
        auto* dst = new QCheckBox(this);
        dst->setObjectName(QStringLiteral("checkBoxDst"));
        form->addRow(QStringLiteral("dst"), dst);
        auto* name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("lineEditName"));
        form->addRow(QStringLiteral("name"), name);
        auto* year = new QLineEdit(this);
        year->setObjectName(QStringLiteral("lineEditYear"));
        form->addRow(QStringLiteral("year"), year);

        // The size must reach past every field below; the last one starts at 8756.
        setConfigBuffer(kType, configRecordSize(kType));
        setFields({
            RecordField::number("spinBoxTimeZone", 220),
            RecordField::comboIndex("comboBoxDiskFull", 8656),
            RecordField::number("sliderStandby", 8732),
            RecordField::comboData("comboBoxVideoStandard", 8736),
            RecordField::comboIndex("comboBoxDateFormat", 8744),
            RecordField::comboIndex("comboBoxDateSeparator", 8748),
            RecordField::comboIndex("comboBoxTimeFormat", 8752),
            RecordField::check("checkBoxDst", 8756, 4),
            RecordField::text("lineEditName", 2, 64, TextWrite::TermKeepTail),
            RecordField::lineNumber("lineEditYear", 8620, NumberParse::Unsigned),
        });
    }

    int answersApplied = 0;
    int updateCalls = 0;
    QString languageSeen;

public slots:
    void onUpdateConfig(int type, long device, int channel) override
    {
        // Only updates of the page's own type are counted, but the base gets each call whatever
        // its type.
        if (type == kType)
            ++updateCalls;
        CConfigPageBase::onUpdateConfig(type, device, channel);
    }

protected:
    void fillForm(const RecordView& record) override
    {
        ++answersApplied;
        // A special step: the language names, counted and bounded by the record.
        const int count = record.count(228, 128);
        // A count of zero empties the text, so no name from an earlier answer is left standing.
        languageSeen = count > 0 ? record.text(232, 64) : QString();
    }
};

class BarePage : public CConfigPageBase {
    Q_OBJECT
public:
    BarePage(int type, int size, QWidget* parent = nullptr) : CConfigPageBase(parent)
    {
        setConfigBuffer(type, size);
    }
    int saves = 0;

protected:
    // Leaves the record as it is and only counts, so a test decides the bytes itself.
    void storeForm(RecordView&) override { ++saves; }
};
