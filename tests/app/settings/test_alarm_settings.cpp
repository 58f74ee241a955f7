// The alarm settings page on the real library with simulated devices: the
// type box's entries and their types, a channel's reactions loaded and
// stored, the default sound path never stored, an empty stored entry read as
// the defaults, the alarm indicator cleared with "IO Alarm" off, and both
// pages without their rights.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "CAlarmSettings.h"
#include "CRecordSettings.h"
#include "SettingsPageSite.h"

namespace {

// Reads the channel's record straight from the library, past any reader installed with
// SetSettingsReader, so a test with its own reader still sees what was really stored. `result`
// hands out the call's answer for tests that must tell a stored entry from a failed read.
AlarmSettings Stored(int key, int* result = nullptr)
{
    AlarmSettings settings;
    const int r = Tessel_Client_GetAlarmSettings(key, &settings);
    if (result)
        *result = r;
    return settings;
}

// Selects the type box's entry of `type`.
void ShowType(const CAlarmSettings& page, int type)
{
    QComboBox* box = page.form().comboBoxAlarmType;
    // The lookup goes by the entry's data, not its position: type 4 sits at index 3, so using the
    // type as an index would select the wrong entry. A type without an entry gives -1, which
    // leaves the box with nothing selected.
    box->setCurrentIndex(box->findData(type));
}

class AlarmPage : public SettingsPageSite {
protected:
    void TearDown() override
    {
        // Both hooks are static and outlive the page. Left in place, a later test would call a
        // lambda of this one, possibly with references to locals that are gone.
        CAlarmSettings::SetFileChooser({});
        CAlarmSettings::SetSettingsReader({});
        SettingsPageSite::TearDown();
    }
};

TEST_F(AlarmPage, TheTypeBoxOffersFiveTypesByTheirNumbers)
{
    CAlarmSettings page;
    QComboBox* box = page.form().comboBoxAlarmType;
    ASSERT_EQ(5, box->count());
    const QStringList texts{"Video Loss", "IO Alarm", "Motion Detect", "Video Blind", "Disk Full"};
    // Number 3 has no entry, so from index 3 on the type is the index plus one: index 3 is type 4
    // and index 4 is type 5.
    const QList<int> types{0, 1, 2, 4, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(texts[i], box->itemText(i));
        EXPECT_EQ(types[i], box->itemData(i).toInt());
    }
    // Entry 3 is "Video Blind" (type 4): its edits land in item 4, not 3.
    AddDevices(1);
    page.show();
    box->setCurrentIndex(3);
    page.form().checkBoxMaxWindow->setChecked(true);
    page.form().pushButtonApply->click();
    const AlarmSettings stored = Stored(0);
    // The two checks belong together: the first shows that the edit reached the type's own item,
    // the second that the box index 3 was not used as the item number.
    EXPECT_TRUE(stored.Items[ALARM_BLIND].MaxWindow);
    EXPECT_FALSE(stored.Items[ALARM_VIDEO_ANALYSIS].MaxWindow);
}

TEST_F(AlarmPage, ANeverSavedChannelShowsTheDefaultsAndStoresNoDefaultPath)
{
    AddDevices(2);
    CAlarmSettings page;
    page.show();
    const Ui_CAlarmSettings& ui = page.form();
    ASSERT_EQ(2, ui.listWidget->count());
    EXPECT_EQ(QStringLiteral("Channel2"), ui.listWidget->item(1)->text());
    ShowType(page, ALARM_MOTION);
    EXPECT_FALSE(ui.checkBoxAlarmEnable->isChecked());
    EXPECT_TRUE(ui.checkBoxAlarmSound->isChecked());
    EXPECT_FALSE(ui.checkBoxMaxWindow->isChecked());
    // The fixed ending ties down the language folder and the file name, and the comparison below
    // ties the helper to the same text. Later tests can therefore rely on defaultSoundPath()
    // alone.
    EXPECT_TRUE(ui.lineEditSoundFile->text().endsWith(QStringLiteral("/sound/en_us/motion.wav")))
        << qPrintable(ui.lineEditSoundFile->text());
    EXPECT_EQ(CAlarmSettings::defaultSoundPath(ALARM_MOTION), ui.lineEditSoundFile->text());
    ui.checkBoxAlarmEnable->setChecked(true);
    ClearToast();
    ui.pushButtonApply->click();
    EXPECT_EQ(QStringLiteral("Save Success!"), Toast());
    int result = 0;
    const AlarmSettings stored = Stored(0, &result);
    // An answer of 1 means that an entry exists now. Without this check, a failed read would leave
    // a default record whose empty sound paths pass the loop below.
    ASSERT_EQ(1, result);
    for (int type = 0; type < kAlarmTypeCount; ++type) {
        // The field showed a full default path, yet the stored text is empty for each type. The
        // default is worked out when the channel is shown and does not get fixed in the store.
        EXPECT_TRUE(stored.Items[type].SoundFile.isEmpty()) << type;
        EXPECT_EQ(type == ALARM_MOTION, stored.Items[type].Enable) << type;
    }
}

TEST_F(AlarmPage, AChosenFileStaysAcrossTypesUntilTheChannelChanges)
{
    AddDevices(2);
    CAlarmSettings page;
    page.show();
    const Ui_CAlarmSettings& ui = page.form();
    // An empty string is what a cancelled file dialog returns, so this chooser stands for the user
    // pressing Cancel.
    CAlarmSettings::SetFileChooser([](QWidget*, const QString&, const QString&) { return QString(); });
    ShowType(page, ALARM_MOTION);
    ui.toolButtonBrowse->click();   // cancelled: nothing changes
    EXPECT_EQ(CAlarmSettings::defaultSoundPath(ALARM_MOTION), ui.lineEditSoundFile->text());

    QString caption, filter;
    CAlarmSettings::SetFileChooser([&](QWidget*, const QString& c, const QString& f) {
        caption = c;
        filter = f;
        return QStringLiteral("/tmp/siren.wav");
    });
    ui.toolButtonBrowse->click();
    EXPECT_EQ(QStringLiteral("Open File"), caption);
    EXPECT_EQ(QStringLiteral("Audios (*.mp3 *.wma *.wav)"), filter);
    // Going to another type and back shows that the choice is kept per type in the page, not just
    // in the line edit, which shows the IO default in between. Nothing has been applied yet.
    ShowType(page, ALARM_IO);
    EXPECT_EQ(CAlarmSettings::defaultSoundPath(ALARM_IO), ui.lineEditSoundFile->text());
    ShowType(page, ALARM_MOTION);
    EXPECT_EQ(QStringLiteral("/tmp/siren.wav"), ui.lineEditSoundFile->text());

    // The detour over row 1 is needed: selecting the row that is already current would signal no
    // change, and the channel would not be loaded again.
    ui.listWidget->setCurrentRow(1);
    ui.listWidget->setCurrentRow(0);
    EXPECT_EQ(CAlarmSettings::defaultSoundPath(ALARM_MOTION), ui.lineEditSoundFile->text()) << "not applied: gone";

    // The same choice, this time applied before the channel changes. A path other than the default
    // is stored as it is, so it survives the same detour that dropped it above.
    ui.toolButtonBrowse->click();
    ui.pushButtonApply->click();
    EXPECT_EQ(QStringLiteral("/tmp/siren.wav"), Stored(0).Items[ALARM_MOTION].SoundFile);
    ui.listWidget->setCurrentRow(1);
    ui.listWidget->setCurrentRow(0);
    EXPECT_EQ(QStringLiteral("/tmp/siren.wav"), ui.lineEditSoundFile->text());
}

TEST_F(AlarmPage, AnyAnswerBelowOneShowsTheDefaultsNotThePreviousChannel)
{
    AddDevices(3);
    AlarmSettings loud;
    // Every item is set, so a value left over from channel 0 would show whatever type the page has
    // selected.
    for (AlarmSettingItem& item : loud.Items) {
        item.Enable = true;
        item.MaxWindow = true;
    }
    Tessel_Client_SetAlarmSettings(0, &loud);
    // Window 1 answers -2 (an empty entry) without touching the record;
    // window 2 has no entry at all (-1).
    CAlarmSettings::SetSettingsReader([](int32_t key, AlarmSettings* out) {
        // With -2 the output record stays as the caller passed it, so the page itself has to put
        // the defaults there. The other keys still get the library's real answer.
        return key == 1 ? -2 : Tessel_Client_GetAlarmSettings(key, out);
    });
    CAlarmSettings page;
    page.show();
    // Channel 0 must first be seen with its reactions on. Otherwise the unchecked boxes below
    // would prove nothing.
    EXPECT_TRUE(page.form().checkBoxMaxWindow->isChecked());
    for (int row : {1, 2}) {
        // Returning to row 0 before each case fills the page with the checked values again.
        // Without it, row 2 would follow row 1, whose defaults look the same as a correct result.
        page.form().listWidget->setCurrentRow(0);
        page.form().listWidget->setCurrentRow(row);
        EXPECT_FALSE(page.form().checkBoxMaxWindow->isChecked()) << row;
        EXPECT_FALSE(page.form().checkBoxAlarmEnable->isChecked()) << row;
        // Apply tests the record behind the widgets: boxes that look right could still cover
        // channel 0's values, which would then be stored under this row's key.
        page.form().pushButtonApply->click();
        EXPECT_FALSE(Stored(row).Items[ALARM_IO].MaxWindow) << "window 0's reactions stored under " << row;
    }
}

TEST_F(AlarmPage, ApplyClearsTheAlarmIndicatorOnlyWithIoAlarmOff)
{
    AddDevices(3);
    CAlarmSettings page;
    page.show();
    QSignalSpy tips(CClient::instance(), &CClient::alarmTip);
    QSignalSpy stored(&page, &CAlarmSettings::setAlarmSetting);
    const Ui_CAlarmSettings& ui = page.form();
    // Channel 2 is used because a key wrongly left at 0 would go unnoticed on the first channel.
    ui.listWidget->setCurrentRow(2);
    ShowType(page, ALARM_MOTION);
    ui.checkBoxAlarmEnable->setChecked(true);
    ui.pushButtonApply->click();
    ASSERT_EQ(1, stored.size());
    EXPECT_EQ(2, stored.at(0).at(0).toInt());
    EXPECT_EQ(2, stored.at(0).at(1).value<AlarmSettings>().DeviceID);
    EXPECT_EQ(0, stored.at(0).at(1).value<AlarmSettings>().Channel);
    // Enabling motion does not count here: it is the IO item that decides. One signal is expected,
    // with key 2 first and false as its third argument.
    ASSERT_EQ(1, tips.size()) << "IO Alarm off: the indicator of window 2 goes off";
    EXPECT_EQ(2, tips.at(0).at(0).toInt());
    EXPECT_FALSE(tips.at(0).at(2).toBool());

    ShowType(page, ALARM_IO);
    ui.checkBoxAlarmEnable->setChecked(true);
    // The signal of the first Apply is dropped, so the count below belongs to the second one
    // alone.
    tips.clear();
    ui.pushButtonApply->click();
    EXPECT_EQ(0, tips.size());

    // All Apply: every channel gets the shown reactions, the current channel stays.
    stored.clear();
    ClearToast();
    ui.pushButtonAllApply->click();
    // One signal is sent per channel, here for keys 0, 1 and 2. The reactions are copied from
    // channel 2, but each record must carry its own DeviceID, which the loop checks against the
    // key.
    ASSERT_EQ(3, stored.size());
    for (int key = 0; key < 3; ++key) {
        const AlarmSettings s = Stored(key);
        EXPECT_TRUE(s.Items[ALARM_IO].Enable) << key;
        EXPECT_TRUE(s.Items[ALARM_MOTION].Enable) << key;
        EXPECT_EQ(key, s.DeviceID);
    }
    EXPECT_EQ(2, page.currentChannel());
    EXPECT_EQ(QStringLiteral("Save Success!"), Toast());
}

TEST_F(AlarmPage, WithoutDevicesApplyStoresChannelZeroAndAllApplyNothing)
{
    CAlarmSettings page;
    page.show();
    QSignalSpy stored(&page, &CAlarmSettings::setAlarmSetting);
    // With an empty list there is no channel to go through, so no signal is sent, yet the success
    // toast still appears. Apply differs: with no row selected it falls back to key 0 and stores
    // once.
    page.form().pushButtonAllApply->click();
    EXPECT_EQ(0, stored.size());
    EXPECT_EQ(QStringLiteral("Save Success!"), Toast());
    page.form().pushButtonApply->click();
    ASSERT_EQ(1, stored.size());
    EXPECT_EQ(0, stored.at(0).at(0).toInt());
}

TEST_F(AlarmPage, TheFormsTextsFitTheirPlaces)
{
    CAlarmSettings page;
    page.show();
    EXPECT_EQ(QSize(768, 447), page.size());
    for (QWidget* w : page.findChildren<QWidget*>()) {
        // findChildren also returns nested widgets, so those whose parent is not the page are
        // passed over. Lists and combo boxes are left out of the size check, as are hidden
        // widgets.
        if (w->parentWidget() != &page || qobject_cast<QListWidget*>(w) || qobject_cast<QComboBox*>(w) ||
            !w->isVisible())
            continue;
        EXPECT_GE(w->width(), w->sizeHint().width()) << qPrintable(w->objectName());
        EXPECT_GE(w->height(), w->sizeHint().height()) << qPrintable(w->objectName());
    }
    EXPECT_EQ(QPoint(260, 230), page.form().horizontalLayoutWidget->pos());
    // Being disabled, the field takes no typing, so the user sets the path through the browse
    // button.
    EXPECT_FALSE(page.form().lineEditSoundFile->isEnabled());
}

// An operator without the rights: the right toast and disabled pages.
TEST_F(SettingsPageSite, BothPagesStayDisabledWithoutTheirRights)
{
    // The device is there so that the empty lists below come from the missing rights and not from
    // a site without channels.
    AddDevices(1);
    ASSERT_GE(Tessel_Client_AddUser("viewer", "viewer-pw", 1 << 0), 1);
    // Both account steps are asserted, because after a failed login the pages would be tested with
    // another user's rights.
    ASSERT_EQ(1, CClient::instance()->userLogin(QStringLiteral("viewer"), QStringLiteral("viewer-pw"), 0));
    g_currentUserName = QStringLiteral("viewer");
    CAlarmSettings alarms;
    ClearToast();
    alarms.show();
    EXPECT_EQ(QStringLiteral("No Power -- AlarmLink"), Toast());
    EXPECT_FALSE(alarms.form().pushButtonApply->isEnabled());
    EXPECT_FALSE(alarms.form().listWidget->isEnabled());
    EXPECT_EQ(0, alarms.form().listWidget->count()) << "not filled";

    CRecordSettings record;
    ClearToast();
    record.show();
    EXPECT_EQ(QStringLiteral("No Power -- Record"), Toast());
    // Direct children are enough, since a disabled widget disables what it contains.
    for (QWidget* child : record.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(child->isEnabled()) << qPrintable(child->objectName());
    EXPECT_EQ(0, record.form().listWidget->count());
    EXPECT_TRUE(record.diskBoxes().isEmpty());
}

}  // namespace
