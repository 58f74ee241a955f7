// The program started in Chinese ("zh_CN") under a real X server against the
// in-process simulator: the main window (4, 9 and 16 windows), the device
// manager, every tab of the local settings, the playback window and two
// dialogs of the recorder's remote configuration. Each window speaks Chinese wherever the catalogue has a
// translation, shows no text cut and no Chinese character as a box (the font
// that draws Chinese has each character's glyph, and its drawing differs
// from the font's missing-glyph box). The grabs are the README's Chinese
// screenshots.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QXmlStreamReader>

#include <cstdlib>

#include "CConfigPageBase.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceManagerDlg.h"
#include "CFunctionDialog.h"
#include "CLocalSettingsDlg.h"
#include "CPlayBackDlg.h"
#include "CVideoWnd.h"
#include "CutTexts.h"
#include "LiveVideoTestSupport.h"
#include "StartupTestSupport.h"

namespace {

constexpr int kSlowMs = 30000;

bool IsCjk(QChar c)
{
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
}

bool HasCjk(const QString& text)
{
    return std::any_of(text.begin(), text.end(), IsCjk);
}

// The English sources that the Chinese catalogue translates into Chinese.
QSet<QString> TranslatedSources()
{
    QSet<QString> sources;
    QFile file(QStringLiteral(HALVEX_SOURCE_DIR "/resources/translations/halvex_zh_CN.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return sources;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation") && HasCjk(xml.readElementText()))
            sources.insert(source);
    }
    return sources;
}

// One text a window shows, with the widget and font that draw it.
struct ShownText {
    QWidget* widget;
    QString text;
};

bool Seen(QWidget* w)
{
    return w->isVisible() && w->width() > 0 && w->height() > 0 && !w->visibleRegion().isEmpty();
}

QString PlainText(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The texts of the labels, buttons, group boxes, tabs and combo boxes that
// `root`'s tree shows.
QVector<ShownText> ShownTexts(QWidget* root)
{
    QVector<ShownText> texts;
    auto add = [&](QWidget* w, const QString& text) {
        const QString plain = PlainText(text).simplified();
        if (!plain.isEmpty())
            texts.append({w, plain});
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!Seen(w))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            add(w, label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(w, button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            add(w, group->title());
        else if (auto* box = qobject_cast<QComboBox*>(w))
            add(w, box->currentText());
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(w, tabs->tabText(i));
    }
    return texts;
}

// `text` drawn white on black in `font`.
QImage Drawn(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font);
    QImage image(2 * fm.height() + fm.horizontalAdvance(text), 2 * fm.height(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(fm.height(), fm.height() + fm.ascent() / 2, text);
    return image;
}

bool Blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

// The Chinese characters of `text` that `font` draws as boxes: the font Qt
// picks for Chinese lacks the character's glyph, or the character drawn
// looks like the missing-glyph box (or like nothing).
QStringList BoxedCharacters(const QFont& font, const QString& text)
{
    const QRawFont chinese = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    // A private-use character no font draws: its drawing is the missing-glyph box.
    const QImage box = Drawn(font, QString::fromUcs4(U"\U0010FFFD"));
    QStringList boxed;
    for (QChar c : text) {
        if (!IsCjk(c))
            continue;
        const QImage drawn = Drawn(font, QString(c));
        if (!chinese.supportsCharacter(c))
            boxed << QStringLiteral("%1 (not in %2)").arg(c).arg(chinese.familyName());
        else if (Blank(drawn) || drawn == box)
            boxed << QStringLiteral("%1 (drawn as a box)").arg(c);
    }
    return boxed;
}

QString Name(QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

class ChineseScreens : public StartupSite {
protected:
    void SetUp() override
    {
        StartupSite::SetUp();
        translated = TranslatedSources();
        ASSERT_GT(translated.size(), 1000) << "the Chinese catalogue's sources";
        QSettings(home.file(QStringLiteral("Config.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("GUI/language"), QStringLiteral("zh_CN"));
        RememberLogin(kStartupAdminPassword, true, true);
    }

    static QString ShotDir()
    {
        const QString dir = qEnvironmentVariableIsSet("HALVEX_SCREENSHOT_DIR")
                                ? qEnvironmentVariable("HALVEX_SCREENSHOT_DIR") : QDir::currentPath();
        QDir().mkpath(dir);
        return dir;
    }

    // `window` as the operator sees it in Chinese: the screen grabbed as
    // `shot`, then its texts checked. `skip` leaves out widgets that are no
    // text of the form.
    void ExpectChinese(QWidget* window, const QString& what, const QString& shot = QString(),
                       const std::function<bool(QWidget*)>& skip = {})
    {
        SCOPED_TRACE(what.toStdString());
        WaitUntil([] { return false; }, 300);   // drawn on the screen
        if (!shot.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(ShotDir() + QLatin1Char('/') + shot);
        int chinese = 0;
        QStringList english, boxed;
        for (const ShownText& shown : ShownTexts(window)) {
            if (skip && skip(shown.widget))
                continue;
            if (HasCjk(shown.text)) {
                ++chinese;
                for (const QString& c : BoxedCharacters(shown.widget->font(), shown.text))
                    boxed << QStringLiteral("%1 \"%2\": %3").arg(Name(shown.widget), shown.text, c);
            } else if (translated.contains(shown.text)) {
                english << QStringLiteral("%1 \"%2\"").arg(Name(shown.widget), shown.text);
            }
        }
        EXPECT_GT(chinese, 0) << "no Chinese text";
        EXPECT_TRUE(english.isEmpty()) << "English where the catalogue has Chinese:\n  "
                                       << english.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_TRUE(boxed.isEmpty()) << "Chinese drawn as boxes:\n  " << boxed.join(QStringLiteral("\n  ")).toStdString();
        const QStringList cut = CutTexts(window, skip);
        EXPECT_TRUE(cut.isEmpty()) << "texts cut:\n  " << cut.join(QStringLiteral("\n  ")).toStdString();
        const QStringList past = PastWindowEdge(window, skip);
        EXPECT_TRUE(past.isEmpty()) << "past the window's edge:\n  " << past.join(QStringLiteral("\n  ")).toStdString();
    }

    // Opens function `function` of the remote configuration and checks its
    // dialog's shown page; closes it unsaved.
    void ExpectChineseFunction(CDeviceConfigWidget* window, int function, const QString& what, const QString& shot)
    {
        SCOPED_TRACE(what.toStdString());
        window->onFunctionSelected(function);
        auto* dialog = qobject_cast<CFunctionDialog*>(window->functionDialog(function));
        ASSERT_NE(nullptr, dialog);
        ASSERT_TRUE(WaitUntil([&] { return dialog->frame()->isVisible(); }, kSlowMs));
        if (QTabWidget* tabs = dialog->tabWidget())
            if (auto* page = qobject_cast<CConfigPageBase*>(tabs->currentWidget()))
                EXPECT_TRUE(WaitUntil([&] { return !page->isLoading() && page->isRecordLoaded(); }, kSlowMs))
                    << "the page did not load its record";
        ExpectChinese(dialog->frame(), what, shot);
        QWidget* cancel = dialog->cancelButton() ? dialog->cancelButton()
                                                 : dialog->frame()->findChild<QWidget*>(QStringLiteral("btnCancel"));
        ASSERT_NE(nullptr, cancel);
        QMetaObject::invokeMethod(cancel, "click");
        EXPECT_TRUE(WaitUntil([&] { return !dialog->frame()->isVisible(); }, kSlowMs));
    }

    QSet<QString> translated;
};

// The overlay page's title labels are the device's title bitmap.
bool NoFormText(QWidget* w)
{
    return w->objectName() == QLatin1String("channelTitleLabel") || w->objectName() == QLatin1String("timeTitleLabel");
}

// The time bar's strip of row numbers is as tall as the bar's canvas; the
// bar's scroll area clips it below its rows.
bool RowNumberStrip(QWidget* w)
{
    return w->inherits("CTimeWidget");
}

TEST_F(ChineseScreens, EveryWindowSpeaksChineseWholeAndWithoutBoxes)
{
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    CMainFrame::SetMenuRunner([](QMenu* menu) {
        for (QAction* item : menu->actions())
            if (item->data().toInt() == CMainFrame::kMenuRemoteConfig)
                item->trigger();
    });
    QString language;
    const int code = Run(0, [&](CMainFrame* frame) {
        language = g_language;
        CVideoWnd* grid = frame->videoWnd();
        void* tile = grid->getWndHandle(0);
        // For the screenshot only: the texts are checked whether or not it plays yet.
        WaitUntil([&] { return !IsBlank(ScreenshotOf(tile)); }, 40000);
        for (int layout : {9, 16}) {
            grid->SetShowWndNum(layout);
            ExpectChinese(frame, QStringLiteral("the main window of %1 windows").arg(layout), QString(), NoFormText);
        }
        grid->SetShowWndNum(4);
        ExpectChinese(frame, QStringLiteral("the main window"), QStringLiteral("zh_CN_live.png"), NoFormText);

        frame->onAction(0);
        CDeviceManagerDlg* manager = frame->deviceManagerDlg();
        ASSERT_NE(nullptr, manager);
        ASSERT_TRUE(WaitUntil([&] { return manager->fancyWindow()->isVisible(); }, kSlowMs));
        ExpectChinese(manager->fancyWindow(), QStringLiteral("the device manager"),
                      QStringLiteral("zh_CN_device_manager.png"));
        manager->ExitBtn->click();
        EXPECT_TRUE(WaitUntil([&] { return !manager->fancyWindow()->isVisible(); }, kSlowMs));

        frame->onAction(5);
        CLocalSettingsDlg* settings = frame->localSettingsDlg();
        ASSERT_NE(nullptr, settings);
        ASSERT_TRUE(WaitUntil([&] { return settings->fancyWindow()->isVisible(); }, kSlowMs));
        ExpectChinese(settings->fancyWindow(), QStringLiteral("the local settings"),
                      QStringLiteral("zh_CN_local_settings.png"));
        for (int tab = 1; tab < settings->tabWidget->count(); ++tab) {
            settings->setCurrentTab(tab);
            ExpectChinese(settings->fancyWindow(), QStringLiteral("the local settings / ") + settings->tabWidget->tabText(tab));
        }
        settings->ExitBtn->click();
        EXPECT_TRUE(WaitUntil([&] { return !settings->fancyWindow()->isVisible(); }, kSlowMs));

        frame->onAction(3);
        CPlayBackDlg* playback = frame->playbackDlg();
        ASSERT_NE(nullptr, playback);
        ASSERT_TRUE(WaitUntil([&] { return playback->isVisible(); }, kSlowMs));
        ExpectChinese(playback, QStringLiteral("the playback window"), QStringLiteral("zh_CN_playback.png"),
                      RowNumberStrip);
        playback->closeButton()->click();
        EXPECT_TRUE(WaitUntil([&] { return !playback->isVisible(); }, kSlowMs));

        frame->onActiveWnd(tile);
        frame->slot_OnRightMouseBtnMenuSelect(tile);
        CDeviceConfigWidget* remote = frame->deviceConfig();
        ASSERT_NE(nullptr, remote);
        ASSERT_TRUE(WaitUntil([&] { return remote->panel()->isRecordLoaded(); }, kSlowMs));
        ExpectChineseFunction(remote, CDeviceConfigWidget::kGeneralFunction,
                              QStringLiteral("the remote configuration / general"), QStringLiteral("zh_CN_remote_general.png"));
        ExpectChineseFunction(remote, CDeviceConfigWidget::kNetworkFunction,
                              QStringLiteral("the remote configuration / network"), QStringLiteral("zh_CN_remote_network.png"));
    });
    CMainFrame::SetMenuRunner({});
    EXPECT_EQ(0, code);
    EXPECT_EQ(QStringLiteral("zh_CN"), language);
}

}  // namespace
