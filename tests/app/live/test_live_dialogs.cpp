// The snapshot and colour dialogs on the real library with simulated
// devices: a snapshot the library wrote for a playing window, the picture's
// facts and its scaled size, the format rules, the guarded removal of a
// dropped snapshot, and the colour dialog's calls into the decoder.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <vector>

#include "CCaptureDialog.h"
#include "CColorControlDlg.h"
#include "CTitleBar.h"
#include "DialogSite.h"
#include "tovarin.h"

namespace {

// Looks for a label first and then for a line edit. An unknown name gives a text such as "<no
// labelSize>", so a renamed field fails the comparison with a readable message instead of a null
// pointer.
QString Text(QWidget* dialog, const char* name)
{
    if (auto* label = dialog->findChild<QLabel*>(QLatin1String(name)))
        return label->text();
    if (auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name)))
        return edit->text();
    return QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Writes a picture of one colour and creates its folder first. The format is passed separately, so
// the content does not depend on the suffix, and the returned path lets the call stand inside
// another one.
QString WriteImage(const QString& path, int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    EXPECT_TRUE(image.save(path, format)) << path.toStdString();
    return path;
}

// A live window whose video plays into a headless handle.
constexpr uintptr_t kHandle = 0x4100;

class LiveDialogs : public DialogSite {
protected:
    // Device 0 logged in and playing in window 0.
    int32_t PlayingWindow()
    {
        // The whole site is added, but only the first device is waited for; the site needs at
        // least one device, or front() has nothing to return.
        const int32_t id = AddAll().front();
        EXPECT_TRUE(WaitForLogin(id));
        // The handle's sink counts on over tests: new pictures count.
        const int before = Tovarin_SinkFrameCount(kHandle);
        // The two calls report success differently: 0 for creating the window, 1 for starting the
        // preview.
        EXPECT_EQ(Tessel_Client_CreatePlayWindow(0, kHandle, 0), 0);
        EXPECT_EQ(Tessel_Client_StartPreview(0, 0), 1);
        // At least three new pictures are needed: with a count of 10 before, the wait ends at 13.
        EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(kHandle) > before + 2; }, 15000)) << "no picture";
        // Pictures alone do not show that colours can be read. The values stay zero until the
        // window's decoder answers, and a colour dialog loaded before that would show 1 instead of
        // 64.
        EXPECT_TRUE(WaitUntil([] {
            int v[4] = {};
            Tessel_Client_GetColorInfo(0, v);
            return v[0] != 0;
        })) << "the window's decoder";
        return id;
    }
    QString Toast() { return FancyMessageBox::instance()->text(); }
    // The message box is one shared object that keeps its last text, so a test clears it before
    // the step whose toast it checks.
    void ClearToast() { FancyMessageBox::instance()->setText(QString()); }
};

// ---- Snapshot dialog ------------------------------------------------------------------------

TEST_F(LiveDialogs, ASnapshotOfAPlayingWindowFillsTheDialogWithItsFacts)
{
    StartSite({0});
    const int32_t id = PlayingWindow();
    // The log is connected before the snapshot is requested, so the signal cannot arrive
    // unnoticed. Of its arguments, 0 is the device ID, 2 the window for the dialog and 3 the file.
    GuiSignalLog captured(client, &CClient::capturePicture);
    ASSERT_NE(client->capturePictureByWnd(0, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return captured.count() == 1; }, 15000)) << "no snapshot reported";
    const QString file = captured.calls[0][3].toString();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(captured.calls[0][0].toInt(), id);

    CCaptureDialog dialog;
    EXPECT_GE(dialog.width(), 731);
    EXPECT_EQ(dialog.height(), 460 + CTitleBar::kHeight);  // the form under its own title bar
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Capture Infomation"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    dialog.setCaptureInfo(captured.calls[0][0].toInt(), 0, captured.calls[0][2].toInt(), file);
    ASSERT_TRUE(dialog.loaded());
    Tessel_DeviceInfo info{};
    ASSERT_EQ(Tessel_Client_GetDeviceInfo(id, &info), 1);
    // Windows count from 0 in the calls and from 1 on the form, so window 0 reads "Channel1:".
    EXPECT_EQ(Text(&dialog, "labelCaptureWnd"), QStringLiteral("Channel1:"));
    EXPECT_EQ(Text(&dialog, "labelDeviceName"), QString::fromLocal8Bit(info.DevName));
    // Despite its name, this label shows the device's Clound text and no channel number.
    EXPECT_EQ(Text(&dialog, "labelChannel"), QString::fromLocal8Bit(info.Clound));
    EXPECT_EQ(Text(&dialog, "labelFormat"), QStringLiteral("BMP"));
    EXPECT_EQ(Text(&dialog, "labelSize"), QStringLiteral("%1*%2").arg(devsim::kMainWidth).arg(devsim::kMainHeight));
    EXPECT_EQ(Text(&dialog, "lineEditSavePath"), QFileInfo(file).path());
    // For the file, canonicalPath() is its folder; for the folder, canonicalFilePath() is the
    // folder itself. Both resolve links, so a temporary directory reached through a link still
    // compares equal.
    EXPECT_EQ(QFileInfo(file).canonicalPath(), QFileInfo(CCaptureDialog::captureFolder()).canonicalFilePath());
    EXPECT_EQ(dialog.findChild<QGroupBox*>(QStringLiteral("groupBoxPic"))->title(), QFileInfo(file).fileName());
    // Parsing proves the form of the text, not that the time is the right one.
    EXPECT_TRUE(QDateTime::fromString(Text(&dialog, "labelDateTime"), QStringLiteral("yyyy-MM-dd,hh:mm:ss")).isValid());

    // Shown, the 704 x 576 picture in the 471-wide label is drawn 471 x 385.
    dialog.show();
    auto* picture = dialog.findChild<QLabel*>(QStringLiteral("Picture"));
    ASSERT_TRUE(WaitUntil([&] { return !picture->pixmap(Qt::ReturnByValue).isNull(); }));
    // The width sets the scale: 576 * 471 / 704 is about 385.4, which gives 385 whole pixels. The
    // label takes the same size as the picture.
    EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).size(), QSize(471, 385));
    EXPECT_EQ(picture->size(), QSize(471, 385));
    auto* time = dialog.findChild<QLabel*>(QStringLiteral("labelDateTime"));
    EXPECT_GE(time->width(), time->sizeHint().width()) << "the time is never cut";
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("lineEditSavePath"));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(LiveDialogs, TheSnapshotDialogNamesWindowsFormatsAndFilesItCannotLoad)
{
    StartSite({0});
    // The login is not waited for, because the dialog here needs only the device's entry and a
    // file on disk.
    const int32_t id = AddAll().front();
    CCaptureDialog dialog;
    const QString pictures = home.file(QStringLiteral("Pictures"));
    dialog.setCaptureInfo(id, 0, 15, WriteImage(pictures + "/x.bmp", 704, 576, "BMP"));
    EXPECT_EQ(Text(&dialog, "labelCaptureWnd"), QStringLiteral("Channel16:"));
    EXPECT_EQ(dialog.findChild<QGroupBox*>(QStringLiteral("groupBoxPic"))->title(), QStringLiteral("x.bmp"));
    EXPECT_EQ(Text(&dialog, "lineEditSavePath"), pictures);
    EXPECT_EQ(Text(&dialog, "labelFormat"), QStringLiteral("BMP"));

    // The format follows the whole path, in this order and case-sensitively.
    struct Case {
        const char* path;
        const char* format;
        const char* expected;
    };
    // The rows depend on each other because one dialog serves them all. d.PNG keeps the "PNG" that
    // c.png set, and f.PNG, also without a match, keeps the "JPG" of e.jpeg, so reordering the
    // rows changes the expected texts. The first row contains both "bmp" and "png" and shows that
    // "bmp" is tried first.
    const Case cases[] = {
        {"/bmp/a.png", "PNG", "BMP"},       // the folder holds "bmp"
        {"/other/b.jpg", "JPG", "JPG"},
        {"/other/c.png", "PNG", "PNG"},
        {"/other/d.PNG", "PNG", "PNG"},     // no rule matches: the label keeps its text
        {"/other/e.jpeg", "JPG", "JPG"},
        {"/another/f.PNG", "PNG", "JPG"},
    };
    for (const Case& c : cases) {
        dialog.setCaptureInfo(id, 0, 0, WriteImage(home.path() + QLatin1String(c.path), 64, 48, c.format));
        EXPECT_TRUE(dialog.loaded()) << c.path;
        EXPECT_EQ(Text(&dialog, "labelFormat"), QLatin1String(c.expected)) << c.path;
        EXPECT_EQ(Text(&dialog, "labelSize"), QStringLiteral("64*48")) << c.path;
    }

    // A file that does not load keeps nothing of the last picture.
    dialog.show();
    const QString broken = pictures + "/broken.bmp";
    {
        // The file object closes at the end of the block, so the text is on disk before the dialog
        // tries to read it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    dialog.setCaptureInfo(id, 0, 0, broken);
    EXPECT_FALSE(dialog.loaded());
    EXPECT_EQ(dialog.findChild<QGroupBox*>(QStringLiteral("groupBoxPic"))->title(), QStringLiteral("broken.bmp"));
    // The title still names the broken file, but each fact that would come from a loaded picture
    // falls back to the placeholder.
    for (const char* field : {"labelDateTime", "labelFormat", "labelSize"})
        EXPECT_EQ(Text(&dialog, field), CCaptureDialog::kNoValue) << field;
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("Picture"))->pixmap(Qt::ReturnByValue).isNull());

    // A device that does not exist leaves its name and serial empty.
    dialog.setCaptureInfo(9999, 0, 0, pictures + "/x.bmp");
    EXPECT_EQ(Text(&dialog, "labelDeviceName"), QString());
    EXPECT_EQ(Text(&dialog, "labelChannel"), QString());
}

TEST_F(LiveDialogs, SaveAcceptsAndCancelOrClosingRejects)
{
    CCaptureDialog dialog;
    const QString file = WriteImage(home.file(QStringLiteral("Pictures/s.bmp")), 32, 32, "BMP");
    dialog.setCaptureInfo(1, 0, 0, file);
    const char* buttons[] = {"toolButtonSave", "toolButtonCancel"};
    const int results[] = {QDialog::Accepted, QDialog::Rejected};
    for (int i = 0; i < 2; ++i) {
        // exec() blocks in its own event loop, so the click has to be queued beforehand and fires
        // inside that loop. The lambda can take i by reference because exec() returns before the
        // loop moves on.
        QTimer::singleShot(50, &dialog, [&] { dialog.findChild<QToolButton*>(QLatin1String(buttons[i]))->click(); });
        EXPECT_EQ(dialog.exec(), results[i]) << buttons[i];
    }
    QTimer::singleShot(50, &dialog, [&] { dialog.close(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(QFile::exists(file)) << "the dialog itself removes nothing";
}

TEST_F(LiveDialogs, ADroppedSnapshotIsRemovedOnlyInsideTheCaptureFolderWithTheImageSuffix)
{
    const QString folder = home.file(QStringLiteral("Pictures"));
    const QString outsideFolder = home.file(QStringLiteral("elsewhere"));
    const QString inside = WriteImage(folder + "/a.bmp", 8, 8, "BMP");
    const QString outside = WriteImage(outsideFolder + "/b.bmp", 8, 8, "BMP");
    const QString png = WriteImage(folder + "/c.png", 8, 8, "PNG");
    const QString link = folder + "/link.bmp";
    // The link lies in the capture folder and has the right suffix; only following it shows that
    // its target is elsewhere.
    ASSERT_TRUE(QFile::link(outside, link));
    // The folder has to exist for the paths that lead through it to resolve.
    QDir().mkpath(folder + "/sub");

    // This path begins with the capture folder's own name, but "sub/../.." climbs to the home
    // directory and then enters "elsewhere". Comparing the beginning of the text would accept it;
    // only the resolved path shows that it leaves the folder.
    EXPECT_FALSE(CCaptureDialog::removeDroppedSnapshot(folder + "/sub/../../elsewhere/b.bmp", folder));
    EXPECT_FALSE(CCaptureDialog::removeDroppedSnapshot(outside, folder));
    EXPECT_FALSE(CCaptureDialog::removeDroppedSnapshot(png, folder));
    EXPECT_FALSE(CCaptureDialog::removeDroppedSnapshot(link, folder));
    // An empty folder name permits nothing, not even the file that is removed at the end of this
    // test.
    EXPECT_FALSE(CCaptureDialog::removeDroppedSnapshot(inside, QString()));
    EXPECT_FALSE(CCaptureDialog::removeDroppedSnapshot(folder + "/missing.bmp", folder));
    EXPECT_TRUE(QFile::exists(outside) && QFile::exists(png) && QFile::exists(inside));
    // The link is asked for directly, since exists() follows a link and would report on its
    // target.
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // Going through ".." is no reason to refuse: this path resolves to a.bmp inside the folder and
    // is accepted.
    EXPECT_TRUE(CCaptureDialog::removeDroppedSnapshot(folder + "/sub/../a.bmp", folder));
    EXPECT_FALSE(QFile::exists(inside));
}

// ---- Colour dialog --------------------------------------------------------------------------

struct ColorCall {
    int wnd;
    std::array<int, 4> values;
    // The library's answer: 1 when the window took the values, 0 when it refused them.
    int result;
};

// The library's colour calls, each passed on to the library and noted.
struct ColorLog {
    std::vector<ColorCall> sets;
    int reads = 0;
    // The returned functions point back to this log, so it must outlive the dialog that uses them;
    // the tests declare the log first for that reason. Calls other than the two replaced here stay
    // the library's own.
    CColorControlDlg::LibraryCalls calls()
    {
        CColorControlDlg::LibraryCalls real = CColorControlDlg::DefaultLibraryCalls();
        CColorControlDlg::LibraryCalls noted = real;
        noted.setColor = [this, real](int wnd, const int* v) {
            // The library is called first, so that its answer can be noted with the values and
            // handed on unchanged to the dialog.
            const int result = real.setColor(wnd, v);
            sets.push_back({wnd, {v[0], v[1], v[2], v[3]}, result});
            return result;
        };
        noted.getColor = [this, real](int wnd, int* v) {
            ++reads;
            return real.getColor(wnd, v);
        };
        return noted;
    }
};

std::array<int, 4> Sliders(const CColorControlDlg& dialog)
{
    return {dialog.slider(0)->value(), dialog.slider(1)->value(), dialog.slider(2)->value(),
            dialog.slider(3)->value()};
}

TEST_F(LiveDialogs, TheColourFormKeepsItsNamesRangesAndLayout)
{
    CColorControlDlg dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CColorControlDlg"));
    EXPECT_EQ(dialog.size(), QSize(354, 208 + CTitleBar::kHeight));  // the form under its own title bar
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("CColorControlDlg"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    // Both lists follow the slider index, which is also the order of the four values in the colour
    // calls: index 0 is m_chromaSlider and index 3 is m_hueSlider.
    const char* sliders[] = {"m_chromaSlider", "m_contrastSlider", "m_saturationSlider", "m_hueSlider"};
    const char* values[] = {"m_chromaValue", "m_contrastValue", "m_saturationValue", "m_hueValue"};
    for (int i = 0; i < 4; ++i) {
        auto* slider = dialog.findChild<QSlider*>(QLatin1String(sliders[i]));
        // The lookup by name and the accessor must give the very same slider, not just two that
        // look alike.
        ASSERT_EQ(slider, dialog.slider(i)) << sliders[i];
        EXPECT_EQ(slider->minimum(), 1);
        EXPECT_EQ(slider->maximum(), 128);
        EXPECT_EQ(Text(&dialog, values[i]), QStringLiteral("64"));
    }
    EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxbApplyAll"))->text(),
              QStringLiteral("Apply to All Channel"));
    EXPECT_EQ(dialog.findChild<QToolButton*>(QStringLiteral("m_btnDefalut"))->text(), QStringLiteral("Reset"));
    EXPECT_EQ(dialog.findChild<QToolButton*>(QStringLiteral("m_btnSetDefalut"))->text(), QStringLiteral("SetDefault"));
    dialog.show();
    auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxbApplyAll"));
    EXPECT_GE(box->width(), box->sizeHint().width()) << "the text is never cut";
    for (const char* name : {"m_brightness", "m_hue", "m_contrast", "m_saturation"}) {
        auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
        EXPECT_GE(label->width(), label->sizeHint().width()) << name;
    }
}

TEST_F(LiveDialogs, SliderStepsGoToTheEditedWindowAndASaveToEveryWindowOnce)
{
    StartSite({0, 0, 0});
    PlayingWindow();
    ColorLog log;
    CColorControlDlg dialog(nullptr, log.calls());
    dialog.setWnd(0);
    // All three devices count, although only window 0 plays.
    EXPECT_EQ(dialog.deviceCount(), 3);
    dialog.loadColor();
    EXPECT_EQ(Sliders(dialog), (std::array<int, 4>{64, 64, 64, 64})) << "a fresh decoder is neutral";
    EXPECT_TRUE(log.sets.empty()) << "loading sends nothing";

    // Six hue steps: six updates of window 0 with the others' values, no toast.
    ClearToast();
    // The steps start at 65 because a slider emits no change for the value it already has; setting
    // 64 again would send nothing.
    for (int hue = 65; hue <= 70; ++hue)
        dialog.slider(3)->setValue(hue);
    ASSERT_EQ(log.sets.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(log.sets[size_t(i)].wnd, 0);
        EXPECT_EQ(log.sets[size_t(i)].values, (std::array<int, 4>{64, 64, 64, 65 + i}));
        EXPECT_EQ(log.sets[size_t(i)].result, 1) << "the window plays";
    }
    EXPECT_EQ(Toast(), QString());

    // Reset with every channel: 64s once to windows 0, 1 and 2, nothing on the way.
    log.sets.clear();
    dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxbApplyAll"))->setChecked(true);
    dialog.findChild<QToolButton*>(QStringLiteral("m_btnDefalut"))->click();
    // The hue slider moves from 70 back to 64 during the reset. If that move sent its own update,
    // there would be four calls here, not three.
    ASSERT_EQ(log.sets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log.sets[size_t(i)].wnd, i);
        EXPECT_EQ(log.sets[size_t(i)].values, (std::array<int, 4>{64, 64, 64, 64}));
    }
    // Windows 1 and 2 play nothing, so this toast does not mean that each window accepted the
    // values.
    EXPECT_EQ(Toast(), QStringLiteral("Save Success!")) << "window 0 took them";
    EXPECT_EQ(Sliders(dialog), (std::array<int, 4>{64, 64, 64, 64}));

    // The values reached the decoder: read back through the library.
    dialog.slider(0)->setValue(10);
    dialog.slider(1)->setValue(20);
    dialog.slider(2)->setValue(30);
    dialog.slider(3)->setValue(40);
    // The next dialog loads its sliders from the library, so all four values must be readable
    // first; otherwise it could pick up a mixture of old and new ones.
    ASSERT_TRUE(WaitUntil([] {
        int v[4] = {};
        Tessel_Client_GetColorInfo(0, v);
        return v[0] == 10 && v[1] == 20 && v[2] == 30 && v[3] == 40;
    }, 10000));
    CColorControlDlg fresh(nullptr, log.calls());
    log.sets.clear();
    fresh.setWnd(0);
    fresh.loadColor();
    EXPECT_EQ(Sliders(fresh), (std::array<int, 4>{10, 20, 30, 40}));
    EXPECT_TRUE(log.sets.empty());
    // A window without open video reads as zeros, which the sliders show as 1.
    fresh.setWnd(2);
    // The sliders move from 10, 20, 30 and 40 to 1 here, and still nothing is sent: loading must
    // not write back what it reads.
    fresh.loadColor();
    EXPECT_EQ(Sliders(fresh), (std::array<int, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(log.sets.empty());
}

TEST_F(LiveDialogs, ASaveTellsWhetherAWindowTookTheValues)
{
    StartSite({0, 0});
    PlayingWindow();
    ColorLog log;
    CColorControlDlg dialog(nullptr, log.calls());
    dialog.setWnd(0);
    dialog.loadColor();
    dialog.slider(0)->setValue(90);
    // Moving the slider to 90 has already sent an update, which is dropped so that the button's
    // own call can be counted alone.
    log.sets.clear();
    ClearToast();
    // SetDefault without a change sends the current values once.
    dialog.findChild<QToolButton*>(QStringLiteral("m_btnSetDefalut"))->click();
    ASSERT_EQ(log.sets.size(), 1u);
    EXPECT_EQ(log.sets[0].values, (std::array<int, 4>{90, 64, 64, 64}));
    EXPECT_EQ(Toast(), QStringLiteral("Save Success!"));

    // Window 1 plays nothing: the library refuses, and the toast says so.
    dialog.setWnd(1);
    ClearToast();
    dialog.findChild<QToolButton*>(QStringLiteral("m_btnSetDefalut"))->click();
    // The log was not cleared and the colours were not loaded again, so the second entry is the
    // one for window 1.
    ASSERT_EQ(log.sets.size(), 2u);
    EXPECT_EQ(log.sets[1].result, 0);
    EXPECT_EQ(Toast(), QStringLiteral("Save Failed!"));
}

TEST_F(LiveDialogs, WithoutDevicesASaveToEveryWindowSendsNothing)
{
    ColorLog log;
    CColorControlDlg dialog(nullptr, log.calls());
    dialog.setWnd(0);
    EXPECT_EQ(dialog.deviceCount(), 0);
    // With no devices there is no window to send to. Nothing was accepted, and that counts as a
    // failed save, not as an empty success.
    dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxbApplyAll"))->setChecked(true);
    ClearToast();
    dialog.findChild<QToolButton*>(QStringLiteral("m_btnSetDefalut"))->click();
    EXPECT_TRUE(log.sets.empty());
    EXPECT_EQ(Toast(), QStringLiteral("Save Failed!"));
}

}  // namespace
