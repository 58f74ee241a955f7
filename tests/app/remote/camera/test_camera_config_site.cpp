// The camera, PTZ and overlay pages on the real library with simulated
// devices: what they save reaches the device and comes back at the next
// opening, and a saved channel title and region mask show in the camera's
// live picture (devsim draws what its display record holds).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>

#include <cstring>

#include "CCameraParamConfig.h"
#include "CEncodeOverlayConfig.h"
#include "COverplayOSDWidget.h"
#include "CPTZConfig.h"
#include "CameraSiteTest.h"
#include "PageHarness.h"
#include "setwerk_records.h"
#include "tovarin.h"

namespace {

// The sink's last picture of `tile` (B, G, R, 0 pixels), null before one.
QImage LastPicture(Tile& tile)
{
    int32_t w = 0, h = 0;
    // With no buffer this call only asks for the size; w and h stay 0 when there is no picture
    // yet.
    Tovarin_SinkLastPicture(tile.handle(), nullptr, 0, &w, &h);
    if (w <= 0 || h <= 0)
        return QImage();
    QImage picture(w, h, QImage::Format_RGB32);
    // RGB32 takes four bytes a pixel with no row padding, so the sink's packed pixels fit as they
    // are. The image keeps the size from the first call, and a failed copy gives a null image
    // rather than a half-filled one.
    if (Tovarin_SinkLastPicture(tile.handle(), picture.bits(), uint32_t(picture.sizeInBytes()), &w, &h) <= 0)
        return QImage();
    return picture;
}

// The share of pixels in `area` (fractions of the picture) darker than `level` on every channel.
double DarkShare(const QImage& p, const QRectF& area, int level = 40)
{
    // The fractions are cut down to whole pixels. On a 640 x 480 picture the area (0.72, 0.42,
    // 0.21, 0.16) becomes x 460, y 201, 134 wide and 76 high.
    const QRect r(int(area.x() * p.width()), int(area.y() * p.height()), int(area.width() * p.width()),
                  int(area.height() * p.height()));
    int dark = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=; the loops
    // visit exactly the width times height pixels that the share is divided by.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = p.pixel(x, y);
            dark += qRed(c) < level && qGreen(c) < level && qBlue(c) < level;
        }
    // The area must cover at least one pixel: an empty one gives 0 / 0, which is neither below nor
    // above any limit a caller compares with.
    return double(dark) / double(r.width() * r.height());
}

// Pixels of `area` that differ by more than `by` on some channel between `a` and `b`.
int Differing(const QImage& a, const QImage& b, const QRectF& area, int by = 60)
{
    // The rectangle is worked out from `a` and used on both pictures, so they must have the same
    // size.
    const QRect r(int(area.x() * a.width()), int(area.y() * a.height()), int(area.width() * a.width()),
                  int(area.height() * a.height()));
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // One channel over the limit is enough, and a pixel counts once however many channels
            // differ. With the default of 60, red 100 against 160 does not count, 100 against 161
            // does.
            n += std::abs(qRed(p) - qRed(q)) > by || std::abs(qGreen(p) - qGreen(q)) > by ||
                 std::abs(qBlue(p) - qBlue(q)) > by;
        }
    return n;
}

// Adds the start of live play to the camera fixture. Tests that compare pictures begin with it;
// those that only check saved records bind the window without a tile.
class CameraSite : public CameraSiteTest {
protected:
    // Shows the host and plays the camera in `tile`: its first live picture,
    // null (with the failure noted) when none came.
    QImage FirstLivePicture(Tile& tile)
    {
        host->show();
        LiveCamera(&tile);
        // LiveCamera has bound the window as well, so the capability record can be awaited without
        // a BindTo. ADD_FAILURE stands in for ASSERT_TRUE, which cannot be used in a function that
        // returns a value.
        if (!WaitForCapabilities()) {
            ADD_FAILURE() << "the camera's capabilities never came";
            return {};
        }
        // A timeout is noted but does not end the test, so callers must still assert that the
        // returned picture is not null.
        if (!WaitUntil([&] { return !LastPicture(tile).isNull(); }, 15000))
            ADD_FAILURE() << "no live picture";
        return LastPicture(tile);
    }
};

TEST_F(CameraSite, PtzProtocolAndAddressAreSavedAndReadBack)
{
    host->show();
    BindTo(kCamera);
    ASSERT_TRUE(WaitForCapabilities());
    CGeneralConfig* dialog = OpenGeneral(kPtzTab);
    ASSERT_NE(nullptr, dialog);
    ASSERT_EQ(5, dialog->tabWidget()->count());
    CPTZConfig* page = dialog->ptzPage();
    // OpenGeneral changes the tab only when the dialog has five of them, so this confirms that the
    // PTZ page really is in front.
    ASSERT_EQ(page, dialog->currentPage());
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    auto* protocol = Child<QComboBox>(page, "comboBoxProtocol");
    ASSERT_EQ(2, protocol->count());
    EXPECT_EQ(QStringLiteral("PELCOD"), protocol->currentText());
    EXPECT_EQ(QStringLiteral("1"), Child<QLineEdit>(page, "lineEditAddress")->text());
    EXPECT_EQ(QStringLiteral("9600"), Child<QComboBox>(page, "comboBoxBaudRate")->currentText());

    protocol->setCurrentText(QStringLiteral("PELCOP"));
    Child<QLineEdit>(page, "lineEditAddress")->setText(QStringLiteral("42"));
    Child<QComboBox>(page, "comboBoxBaudRate")->setCurrentText(QStringLiteral("2400"));
    dialog->okButton()->click();
    ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("PTZ Save Config Success"); }, 10000))
        << Toast().toStdString();
    // Channel -1 names the block kept for the device as a whole; it holds the entries of several
    // channels one after another.
    const QByteArray kept = KeptBlock(kCamera, SETWERK_CMD_PTZ, -1);
    ASSERT_EQ(int(sizeof(PTZ_CONFIG_INFO)), kept.size());
    // Building a QByteArray from a bare pointer stops at the first zero byte, so the name is
    // compared without what follows it in the record.
    EXPECT_EQ(QByteArray("PELCOP"), QByteArray(kept.constData() + CPTZConfig::kChannels));
    EXPECT_EQ(42, Int32At(kept, CPTZConfig::kChannels + CPTZConfig::kAddress));
    EXPECT_EQ(2400, Int32At(kept, CPTZConfig::kChannels + CPTZConfig::kBaudRate));
    // Entries are 60 bytes apart, so this is the address of the second channel. The edit went to
    // the first one, and saving the whole block must not disturb its neighbour.
    EXPECT_EQ(2, Int32At(kept, CPTZConfig::kChannels + 60 + CPTZConfig::kAddress)) << "channel 1 as it was";

    // `page` and `protocol` from the first opening are used again below, so the dialog's pages
    // must live on after OK.
    dialog = OpenGeneral(kPtzTab);
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    EXPECT_EQ(QStringLiteral("PELCOP"), protocol->currentText());
    EXPECT_EQ(QStringLiteral("42"), Child<QLineEdit>(page, "lineEditAddress")->text());
    EXPECT_EQ(QStringLiteral("2400"), Child<QComboBox>(page, "comboBoxBaudRate")->currentText());
    dialog->onCancel();
}

TEST_F(CameraSite, CameraParametersComeFromTheChannelAndGoBackToIt)
{
    host->show();
    BindTo(kCamera);
    ASSERT_TRUE(WaitForCapabilities());
    CGeneralConfig* dialog = OpenGeneral(kCameraTab);
    CCameraParamConfig* page = dialog->cameraPage();
    ASSERT_EQ(page, dialog->currentPage());
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    auto* exposure = Child<QComboBox>(page, "comboBoxExposureMode");
    // Six fixed shutter times follow the entry at index 0, which is why the last is item 6.
    ASSERT_EQ(7, exposure->count());
    EXPECT_EQ(QStringLiteral("HandOper_1/25"), exposure->itemText(1));
    EXPECT_EQ(QStringLiteral("HandOper_1/1000"), exposure->itemText(6));
    // The field shows milliseconds with three decimals while the record holds microseconds: 40000
    // reads as 40.000, and the 33.333 typed below is stored as 33333.
    EXPECT_EQ(QStringLiteral("40.000"), Child<QLineEdit>(page, "lineEditExposureModeTimeUpper")->text());
    EXPECT_EQ(QStringLiteral("30"), Child<QLabel>(page, "label_13")->text());
    // A deep copy taken before any edit, so later changes to the page's record cannot alter what
    // the saved block is compared with.
    const QByteArray read(page->record().data(), page->record().size());

    Child<QLineEdit>(page, "lineEditExposureModeTimeUpper")->setText(QStringLiteral("33.333"));
    Child<QComboBox>(page, "comboBoxDayNightMode")->setCurrentIndex(2);
    Child<QComboBox>(page, "comboBoxMirror")->setCurrentIndex(1);
    dialog->applyButton()->click();
    ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("Camera Save Config Success"); }, 10000))
        << Toast().toStdString();
    // Camera parameters are kept per channel, so the block is looked up under channel 0 and not -1
    // as for PTZ.
    const QByteArray kept = KeptBlock(kCamera, SETWERK_CMD_CAMERA_PARAM, 0);
    ASSERT_EQ(int(sizeof(CAMERA_PARAM_INFO)), kept.size());
    EXPECT_EQ(33333, Int32At(kept, CCameraParamConfig::kExposureTimeMax));
    EXPECT_EQ(2, Int32At(kept, CCameraParamConfig::kDayNightMode));
    EXPECT_EQ(1, Int32At(kept, CCameraParamConfig::kMirror));
    // The 24 bytes are the six shutter times of four bytes each.
    EXPECT_EQ(read.mid(CCameraParamConfig::kShutterTimes, 24), kept.mid(CCameraParamConfig::kShutterTimes, 24))
        << "the exposure mode left alone: the device's list in its own order";

    // A fixed shutter picked: the mode counts in the sorted list, which the device then keeps.
    exposure->setCurrentIndex(1);
    // The toast still shows the success text of the first apply; without clearing it the next wait
    // would end at once.
    ClearToast();
    dialog->applyButton()->click();
    ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("Camera Save Config Success"); }, 10000))
        << Toast().toStdString();
    // A block from the first apply already exists, so finding the file proves nothing; the test
    // waits for the new mode in it.
    ASSERT_TRUE(WaitUntil([&] {
        return Int32At(KeptBlock(kCamera, SETWERK_CMD_CAMERA_PARAM, 0), CCameraParamConfig::kExposureMode) == 1;
    }, 10000));
    const QByteArray sorted = KeptBlock(kCamera, SETWERK_CMD_CAMERA_PARAM, 0);
    EXPECT_EQ(40000, Int32At(sorted, CCameraParamConfig::kShutterTimes)) << "the device keeps the sorted list";
    // Offset 20 is the sixth value. The sorted list runs from the longest time to the shortest,
    // 40000 for 1/25 s to 1000 for 1/1000 s, in step with items 1 to 6 of the combo box.
    EXPECT_EQ(1000, Int32At(sorted, CCameraParamConfig::kShutterTimes + 20));
    dialog->onCancel();
}

TEST_F(CameraSite, ASavedChannelTitleAndRegionMaskShowInTheLivePicture)
{
    Tile tile;
    // Taken before anything is saved, as the reference for each comparison below.
    const QImage before = FirstLivePicture(tile);
    ASSERT_FALSE(before.isNull());

    CGeneralConfig* dialog = OpenGeneral(kOverlayTab);
    CEncodeOverlayConfig* page = dialog->overlayPage();
    ASSERT_EQ(page, dialog->currentPage());
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    // The device's snapshot behind the editors.
    ASSERT_TRUE(WaitUntil([&] { return !page->preview()->pixmap(Qt::ReturnByValue).isNull(); }, 15000))
        << "no snapshot";
    // The snapshot fills the preview exactly, so a share of previewRect is the same share of the
    // camera's picture.
    EXPECT_EQ(page->previewRect().size(), page->preview()->pixmap(Qt::ReturnByValue).size());
    EXPECT_EQ(QString::fromStdString(sim.device(kCamera).name),
              Child<QLineEdit>(page, "lineEditChannelName")->text());

    // The title in the middle of the picture, a mask on the right.
    Child<QLineEdit>(page, "lineEditChannelName")->setText(QStringLiteral("GATE"));
    Child<QCheckBox>(page, "checkBoxEnableChannel")->setChecked(true);
    COverplayOSDWidget* title = page->titleLabel(kChannelTitleLabel);
    const QRect p = page->previewRect();
    // Target minus present position is the distance to drag. In a preview 400 pixels wide the
    // title goes 180 pixels in from its left edge.
    DragBy(title, QPoint(p.x() + p.width() * 45 / 100, p.y() + p.height() * 45 / 100) - title->pos());
    const QRectF titleArea(0.45, 0.45, 0.15, 0.06);
    Child<QCheckBox>(page, "checkBoxReginMaskOverLay")->setChecked(true);
    Child<QToolButton>(page, "toolButtonAddReginMask")->click();
    CRegionalCoverageWidget* mask = page->regionMask(0);
    ASSERT_FALSE(mask->isHidden());
    mask->setGeometry(p.x() + p.width() * 70 / 100, p.y() + p.height() * 40 / 100, p.width() * 25 / 100,
                      p.height() * 20 / 100);
    // The mask covers 0.70 to 0.95 across and 0.40 to 0.60 down. The measured area stays 0.02
    // inside it on every side, so rounding at the mask's edges cannot spoil the share.
    const QRectF maskArea(0.72, 0.42, 0.21, 0.16);
    EXPECT_LT(DarkShare(before, maskArea), 0.05) << "the bars there are not black";

    dialog->applyButton()->click();
    // The leading space belongs to the toast's text and has to match.
    ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral(" Save Config Success"); }, 10000))
        << Toast().toStdString();
    const QByteArray kept = KeptBlock(kCamera, SETWERK_CMD_DISPLAY, -1);
    ASSERT_EQ(int(sizeof(OUTPUT_MODE_CONFIG_INFO)), kept.size()) << "the display part only";
    EXPECT_EQ(1, kept[DISP_MASKS + DISP_MASK_SHOWN]);
    EXPECT_EQ(64, Int32At(kept, DISP_TITLE_BITMAP_WIDTH)) << "4 bytes of title, 16 pixels each";
    EXPECT_EQ(QByteArray("GATE"), QByteArray(kept.constData() + DISP_CHANNEL_NAME));

    QImage after;
    // The change arrives in the stream some time after the save, so pictures are polled. Title and
    // mask went out in one block, so the picture that first shows the mask also serves for the
    // title checks.
    EXPECT_TRUE(WaitUntil([&] {
        after = LastPicture(tile);
        return !after.isNull() && DarkShare(after, maskArea) > 0.95;
    }, 20000)) << "the mask is black in the live picture";
    EXPECT_GT(Differing(before, after, titleArea), 40) << "the title shows where it stands";
    // A strip left of the title acts as the control: with the tighter limit of 40 not one pixel
    // may have changed.
    EXPECT_EQ(0, Differing(before, after, QRectF(0.05, 0.45, 0.3, 0.1), 40)) << "nothing else changed there";
    dialog->onCancel();
}

// The set bits of the columns [left, left + width) of a `width` x `height` bitmap packed highest bit first.
int InkedBits(const QByteArray& bits, int bitmapWidth, int height, int left, int width)
{
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = left; x < left + width; ++x) {
            // Rows follow each other without padding. In a bitmap 64 wide, x 3 of row 1 is bit 67:
            // byte 8, shifted right by 4.
            const int bit = y * bitmapWidth + x;
            n += (uint8_t(bits[bit / 8]) >> (7 - bit % 8)) & 1;
        }
    return n;
}

// The title reaches the device whole whatever font draws it: the label's own
// (the stand-in that scripts/install-deps.sh installs) and a fixed-pitch one
// whose glyphs are anti-aliased wherever the picture allows grey.
TEST_F(CameraSite, TheChannelTitleReachesTheDeviceLegibleUnderEveryFont)
{
    Tile tile;
    // Both rounds of the loop compare with this one picture, taken before the first title was
    // saved.
    const QImage before = FirstLivePicture(tile);
    ASSERT_FALSE(before.isNull());
    const struct {
        const char* family;  // null: the label's own font
        int pixelSize;
    } fonts[] = {{nullptr, 0}, {"DejaVu Sans Mono", 13}};
    for (const auto& f : fonts) {
        const std::string name = f.family ? f.family : "the label's font";
        CGeneralConfig* dialog = OpenGeneral(kOverlayTab);
        CEncodeOverlayConfig* page = dialog->overlayPage();
        ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000)) << name;
        Child<QLineEdit>(page, "lineEditChannelName")->setText(QStringLiteral("GATE"));
        Child<QCheckBox>(page, "checkBoxEnableChannel")->setChecked(true);
        COverplayOSDWidget* title = page->titleLabel(kChannelTitleLabel);
        QLabel* text = title->label();
        if (f.family) {
            QFont font = text->font();
            // In Qt a font's list of families takes precedence over its single family, so setting
            // only the latter could leave the old font in use.
            font.setFamilies({QLatin1String(f.family)});
            font.setFamily(QLatin1String(f.family));
            font.setPixelSize(f.pixelSize);
            text->setFont(font);
            // QFontInfo tells which font was really matched, not which was asked for. A missing
            // family therefore stops the test here instead of passing with a substitute.
            ASSERT_EQ(QLatin1String(f.family), QFontInfo(text->font()).family()) << "installed";
        } else if (!QFontDatabase().hasFamily(QString::fromUtf8("\xE5\xAE\x8B\xE4\xBD\x93"))) {
            EXPECT_EQ(QStringLiteral("WenQuanYi Zen Hei Mono"), QFontInfo(text->font()).family())
                << "where SimSun is missing, the stand-in that scripts/install-deps.sh installs";
        }
        const QRect p = page->previewRect();
        DragBy(title, QPoint(p.x() + p.width() * 45 / 100, p.y() + p.height() * 45 / 100) - title->pos());

        dialog->applyButton()->click();
        ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral(" Save Config Success"); }, 10000))
            << name << ": " << Toast().toStdString();
        const QByteArray kept = KeptBlock(kCamera, SETWERK_CMD_DISPLAY, -1);
        ASSERT_EQ(int(sizeof(OUTPUT_MODE_CONFIG_INFO)), kept.size()) << name;
        const int width = Int32At(kept, DISP_TITLE_BITMAP_WIDTH), height = Int32At(kept, DISP_TITLE_BITMAP_HEIGHT);
        // Four letters of 16 columns each give 64; the loop over the letters below relies on that
        // layout.
        ASSERT_EQ(64, width) << name;
        ASSERT_EQ(24, height) << name;
        // One bit a pixel: 64 x 24 / 8 makes 192 bytes. Each letter then has a cell of 16 x 24 =
        // 384 bits, of which at least 24 must be set.
        const QByteArray bits = kept.mid(DISP_TITLE_BITMAP_BITS, width * height / 8);
        // Each letter in its 16 columns, drawn in whole strokes: a grey
        // (anti-aliased) glyph leaves only a few of its pixels black.
        for (int letter = 0; letter < 4; ++letter)
            EXPECT_GE(InkedBits(bits, width, height, 16 * letter, 16), 2 * 12)
                << name << ": letter " << letter << " of GATE";

        const QRectF titleArea(0.45, 0.45, 0.15, 0.06);
        QImage after;
        EXPECT_TRUE(WaitUntil([&] {
            // The lambda writes each polled picture to `after`; a null one has to be ruled out
            // before its pixels are compared.
            after = LastPicture(tile);
            return !after.isNull() && Differing(before, after, titleArea) > 40;
        }, 20000)) << name << ": the title shows in the live picture";
        dialog->onCancel();
    }
}

}  // namespace
