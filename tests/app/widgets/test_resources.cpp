// Every resource the program names exists: the embedded picture trees, the
// skin folder, the alarm sounds and the translation catalogues beside the
// program. Paths are case-sensitive here, so each is checked exactly.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMovie>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QWidget>

#include "WidgetTestSupport.h"

namespace {

// Compares names with files in both directions. The tables list pictures, sounds and languages
// that must exist, either embedded under ":/" or in the skin, sound and translations folders next
// to the executable; another test scans the source tree for picture paths and looks up each one
// found. Beyond existence, pictures are decoded, the style sheet is applied to widgets, wave
// headers and samples are read byte by byte, and catalogues are asked for translations. A new
// embedded picture therefore needs its file, its .qrc entry and a line in kEmbedded.
const char* const kThemes[] = {"default"};
// Used both as folder names under sound/ and as catalogue suffixes, as in halvex_zh_CN.qm, so the
// mixed case matters.
const char* const kLanguages[] = {"zh_CN", "en_us"};
// Each name must exist once per language: seven sounds in two folders make 14 files.
const char* const kSounds[] = {"loss.wav", "io.wav", "motion.wav", "analyse.wav",
                               "blind.wav", "diskfull.wav", "diskerror.wav"};

// Embedded pictures the windows of the program name.
const char* const kEmbedded[] = {
    ":/resources/images/arrow_left.png", ":/resources/images/stop.png",
    ":/resources/images/ptzcenter.png", ":/resources/images/ptzup.png", ":/resources/images/ptzdown.png",
    ":/resources/images/ptzleft.png", ":/resources/images/ptzright.png", ":/resources/images/ptzleftup.png",
    ":/resources/images/ptzleftdown.png", ":/resources/images/ptzrightup.png",
    ":/resources/images/ptzrightdown.png",
    ":/Resources/editback.png", ":/Resources/arrowLeft.png", ":/Resources/arrowRight.png",
    ":/Resources/narrow.png", ":/Resources/wide.png", ":/fancyactionbar/Resources/menu_stopRecord.png",
};

// Pictures the windows name relative to the skin folder.
const char* const kSkinPictures[] = {
    "/menu/menu_config.png", "/menu/menu_capture.png", "/menu/menu_playbacknormal.png",
    "/menu/menu_modeset.png", "/menu/menu_othernormal.png", "/menu/menu_startRecord.png",
    "/menu/menu_stopRecord.png", "/menu/menu_autoBuildNet.png",
    "/menu/min_menu_config.png", "/menu/min_menu_capture.png", "/menu/min_menu_playbacknormal.png",
    "/menu/min_menu_modeset.png", "/menu/min_menu_othernormal.png", "/menu/min_menu_startRecord.png",
    "/menu/min_menu_stopRecord.png", "/menu/min_menu_autoBuildNet.png",
    "/menu/sys_time.png", "/menu/device_upgrade.png", "/menu/remote_device_IP.png",
    "/menu/remote_configuration.png",
    "/logo/mainlogo.png",
    "/button/realplay_down.png", "/button/realplay_up.png", "/button/power.png", "/button/minimal.png",
    "/button/close.png", "/button/config_close.png", "/button/down.png", "/button/up.png",
    "/button/extend.png", "/button/configIcon.png", "/button/record.png", "/button/unrecord.png",
    "/button/audio.png", "/button/unaudio.png", "/button/ptz.png", "/button/ptz2.png",
    "/button/color.png", "/button/color2.png", "/button/flag.png", "/button/h264ToAVI_OK.png",
    "/button/h264ToAVI_Cancel.png", "/button/image_narrow.png", "/button/image_enlarg.png",
    "/button/iris_narrow.png", "/button/iris_enlarg.png", "/button/focus_narrow.png",
    "/button/focus_enlarg.png", "/button/ptz_btn_normal.png", "/button/ptz_btn_over.png",
    "/button/playback_channel.png", "/button/un_playback_channel.png", "/button/recordSignUnCheck.png",
    "/button/alarmMotionCheck.png", "/button/unalarmMotionCheck.png", "/button/alarmSensorCheck.png",
    "/button/unalarmSensorCheck.png", "/button/alarmtip.gif",
    "/icons/flag.png", "/icons/download.png",
    "/deviceconfig_buttons/General.png", "/deviceconfig_buttons/EncodeConfig.png",
    "/deviceconfig_buttons/AlarmInOut.png", "/deviceconfig_buttons/Network.png",
    "/deviceconfig_buttons/UserManager.png", "/deviceconfig_buttons/SystemConfig.png",
    "/deviceconfig_buttons/DropOut.png", "/deviceconfig_buttons/loading_124_124.gif",
};

// Based on the executable's own folder, so the working directory of the test run does not matter.
// It needs the application object to exist.
QString ProgramDir()
{
    return QCoreApplication::applicationDirPath();
}

// Decodes the picture instead of only finding the file, so a damaged one fails too.
bool LoadsAsPicture(const QString& path)
{
    if (path.endsWith(QLatin1String(".gif"))) {
        QMovie movie(path);
        // A GIF must be an animation, with at least two frames. The jump to frame 0 has to come
        // before currentImage(), because no frame is decoded until then.
        return movie.isValid() && movie.frameCount() > 1 && movie.jumpToFrame(0) && !movie.currentImage().isNull();
    }
    return !QImage(path).isNull();
}

// Every source file of the program.
QStringList ProgramSources()
{
    QStringList files;
    for (const char* folder : {"app", "client"}) {
        // HALVEX_SOURCE_DIR must expand to a string literal, as it is joined with "/" at compile
        // time. A folder that does not exist simply yields no files.
        QDirIterator it(QStringLiteral(HALVEX_SOURCE_DIR "/") + folder,
                        {"*.cpp", "*.h", "*.ui", "*.ss"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

} // namespace

TEST(Resources, EmbeddedPicturesExistAndLoad)
{
    for (const char* path : kEmbedded)
        EXPECT_TRUE(LoadsAsPicture(QString::fromLatin1(path))) << path;
    // The case-distinct trees are not confused.
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/resources/Images/arrow_left.png")));
    // Both trees hold a left arrow, arrow_left.png under resources/images and arrowLeft.png under
    // Resources; the name from one must not be found in the other.
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/resources/arrowLeft.png")));
}

TEST(Resources, SkinFolderHoldsStyleSheetAndPictures)
{
    for (const char* theme : kThemes) {
        const QString skin = ProgramDir() + "/skin/" + theme;
        for (const char* picture : kSkinPictures)
            EXPECT_TRUE(LoadsAsPicture(skin + picture)) << theme << picture;
        QFile sheet(skin + "/style.ss");
        // Fatal, since the size check needs the open file, while the pictures above use EXPECT so
        // that one run reports each one that fails.
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly)) << theme;
        EXPECT_GT(sheet.size(), 100);
    }
}

TEST(Resources, StyleSheetParses)
{
    QFile sheet(DefaultSkinDir() + "/style.ss");
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    // Static because the handler must be a plain function pointer: the lambda can capture nothing,
    // but it can still reach a static local.
    static QStringList warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        // Debug output is ignored; anything more serious counts as a complaint about the sheet.
        if (type != QtDebugMsg)
            warnings << m;
    });
    QWidget w;
    QPushButton button(&w);
    w.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    // The widgets are never shown, so they are polished by hand to make the style sheet take
    // effect while the handler is listening.
    w.ensurePolished();
    button.ensurePolished();
    // Put back before the check, so that later messages go to the usual handler again.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
}

TEST(Resources, EveryPathNamedInTheSourcesExists)
{
    // ":/..." literals, and skin pictures named after the skin folder
    // ("/button/x.png" after skinPath(), or "%1/button/x.png" in style sheets).
    const QRegularExpression embedded(QStringLiteral("\":(/[^\"]+\\.(?:png|gif|jpg|bmp|svg|ico))\""));
    // The path must follow a quote or %1 directly. "%1/button/close.png" gives /button/close.png,
    // while a ":/..." literal does not match because of its colon.
    const QRegularExpression skin(QStringLiteral(
        "(?:\"|%1)(/(?:button|menu|logo|icons|deviceconfig_buttons)/[A-Za-z0-9_./-]+\\.(?:png|gif|jpg|bmp))"));
    int named = 0;
    for (const QString& file : ProgramSources()) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = embedded.globalMatch(text); it.hasNext();) {
            // The colon lies outside the captured group and is put back here to form the resource
            // path.
            const QString path = QLatin1Char(':') + it.next().captured(1);
            EXPECT_TRUE(QFile::exists(path)) << qPrintable(path) << " named in " << qPrintable(file);
            ++named;
        }
        for (auto it = skin.globalMatch(text); it.hasNext();) {
            const QString relative = it.next().captured(1);
            for (const char* theme : kThemes)
                EXPECT_TRUE(QFile::exists(ProgramDir() + "/skin/" + theme + relative))
                    << qPrintable(relative) << " named in " << qPrintable(file);
            // Counts names found in the sources, not themes, so it stands outside the theme loop.
            ++named;
        }
    }
    // Without this, a wrong source folder would give an empty list and the test would pass having
    // checked nothing.
    EXPECT_GT(named, 0);  // the scan sees the UI kit's own pictures at least
}

TEST(Resources, EveryEmbeddedFileIsInTheTree)
{
    // A picture added under resources/qrc but forgotten in its .qrc would be
    // missing at run time.
    const QString root = QStringLiteral(HALVEX_SOURCE_DIR "/resources/qrc");
    QDirIterator it(root, {"*.png", "*.gif"}, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        // Cutting off the root keeps the leading slash: <root>/Resources/wide.png becomes
        // /Resources/wide.png and is looked up as :/Resources/wide.png. The folders under the root
        // must therefore mirror the resource paths.
        const QString relative = it.next().mid(root.size());
        EXPECT_TRUE(QFile::exists(QLatin1Char(':') + relative)) << qPrintable(relative);
        ++count;
    }
    // Ties the tree to the table: a picture added on disk but not in kEmbedded makes the counts
    // differ.
    EXPECT_EQ(count, int(std::size(kEmbedded)));
}

TEST(Resources, AlarmSoundsAreShortRealWaveFiles)
{
    for (const char* language : kLanguages)
        for (const char* name : kSounds) {
            const QString path = ProgramDir() + "/sound/" + language + "/" + name;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
            const QByteArray data = f.readAll();
            // The header fields read below end at byte 43, so a shorter file has to stop the test
            // here.
            ASSERT_GE(data.size(), 44) << qPrintable(path);
            EXPECT_EQ(data.left(4), QByteArray("RIFF"));
            EXPECT_EQ(data.mid(8, 8), QByteArray("WAVEfmt "));
            // Low byte first. The uchar casts keep bytes of 0x80 and above from turning negative:
            // 0x44, 0xAC gives 0xAC44 = 44100.
            auto le16 = [&](int at) { return int(uchar(data[at])) | int(uchar(data[at + 1])) << 8; };
            auto le32 = [&](int at) { return le16(at) | le16(at + 2) << 16; };
            EXPECT_EQ(le16(20), 1) << "PCM";
            const int channels = le16(22), rate = le32(24), bits = le16(34);
            // The data chunk starts at byte 36 only if the format chunk has 16 bytes and nothing
            // stands between them. The fixed offsets 40 and 44 depend on that.
            EXPECT_EQ(data.mid(36, 4), QByteArray("data"));
            const int bytes = le32(40);
            EXPECT_EQ(bytes, data.size() - 44);
            // The divisor is bytes per second. At 8000 Hz, mono, 16 bits it is 16000, so 8000
            // bytes last 0.5 s.
            const double seconds = double(bytes) / (rate * channels * bits / 8);
            EXPECT_GT(seconds, 0.2) << qPrintable(path);
            EXPECT_LT(seconds, 3.0) << qPrintable(path);
            // Not silence.
            int loudest = 0;
            // Walks the samples as 16-bit values. Each is widened to int before abs, so -32768
            // becomes 32768 instead of overflowing, and an odd last byte is left out.
            for (int at = 44; at + 1 < data.size(); at += 2)
                loudest = std::max(loudest, std::abs(int(int16_t(le16(at)))));
            EXPECT_GT(loudest, 10000) << qPrintable(path);
        }
}

TEST(Resources, TranslationCataloguesLoadBesideTheProgram)
{
    const QString dir = ProgramDir() + "/translations";
    for (const char* language : kLanguages) {
        for (const char* catalogue : {"halvex_", "qt_"}) {
            const QString file = dir + "/" + catalogue + language + ".qm";
            // Checked apart from load(), which falls back to shorter names by cutting the suffix
            // at "_" and could succeed with another file.
            EXPECT_TRUE(QFile::exists(file)) << qPrintable(file);
            QTranslator translator;
            EXPECT_TRUE(translator.load(QString::fromLatin1(catalogue) + language, dir)) << qPrintable(file);
        }
    }
    QTranslator ours, qts;
    ASSERT_TRUE(ours.load(QStringLiteral("halvex_zh_CN"), dir));
    // A translator can be asked directly without being installed, so the application's language
    // stays as it is.
    EXPECT_EQ(ours.translate("QDialogButtonBox", "OK"), QString::fromUtf8("确定"));
    ASSERT_TRUE(qts.load(QStringLiteral("qt_zh_CN"), dir));
    EXPECT_FALSE(qts.isEmpty());  // self-contained: Qt's own texts, not a pointer to other files
    // translate() returns a null string for an unknown text, so a non-empty answer proves the
    // entry is there.
    EXPECT_FALSE(qts.translate("QFileDialog", "Open").isEmpty());
}
