// An operator's day through the whole program under a real X server, against
// halvex-devsim run as a separate process with a family-0 recorder, a
// camera of web services (family 1) and a P2P device (family 5): the first
// start on a fresh application directory, the device manager, live view,
// recording by plan with a motion alarm, playback and its AVI conversion,
// every page of the recorder's remote configuration, a device switched off
// and on, and the guarded close with the next start. Each step is named; a
// failure names its step and leaves a grab of the screen beside the
// screenshots the steps take.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "MouseWindow.h"
#include "AccountOnPage.h"
#include "CAccountRightSetting.h"
#include "CAccountSettings.h"
#include "CCaptureDialog.h"
#include "CChannelStatusDlg.h"
#include "CClient.h"
#include "TesselClient.h"
#include "CColorControlDlg.h"
#include "CConfigPageBase.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceManagerDlg.h"
#include "CDSTSettingDlg.h"
#include "CSystemConfig.h"
#include "CFunctionDialog.h"
#include "CLocalSettingsDlg.h"
#include "CLoginDlg.h"
#include "users/CUserManagerAddUser.h"
#include "users/CUserManagerConfig.h"
#include "CMainFrame.h"
#include "CPTZButtons.h"
#include "CPtzCtrlPanel.h"
#include "CPtzPresetWidget.h"
#include "ChannelInfoDialog.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "CWaitingWidget.h"
#include "E2eSite.h"
#include "FancyMessageBox.h"
#include "InstallSettings.h"
#include "LiveVideoTestSupport.h"
#include "ProgramRunner.h"
#include "QSubWidget.h"
#include "QuestionRunner.h"
#include "RecordField.h"
#include "Startup.h"
#include "TestSupport.h"
#include "TileTestSupport.h"
#include "WidgetTestSupport.h"
#include "XStacking.h"
#include "CutTexts.h"

#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QTimeEdit>

extern "C" {
#include <libavformat/avformat.h>
}

#include "CAlarmSettings.h"
#include "CAreaSelect.h"
#include "CMonitorWidget.h"
#include "CPlayBackDlg.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordListDlg.h"
#include "CRecordSettings.h"
#include "CTimeBar.h"
#include "CTimePlot.h"
#include "CVDMotionDetect.h"
#include "CVideoDetectConfig.h"
#include "CVideoWidget.h"
#include "DiskSpace.h"
#include "MotionRegion.h"
#include "NotingPlayer.h"
#include "PlaybackRecordings.h"
#include "Volumes.h"

using e2e::DevsimProcess;
using e2e::SiteDevice;

namespace {

// SetUp stores this as the administrator's initial password, the first login and the closing
// question type it, and the second start compares the remembered one with it. All of these read
// the constant, so a new value needs changing here alone.
constexpr char kAdminPassword[] = "day-admin";
constexpr char kGuardPassword[] = "day-guard";
// Counts from 0, like the device list in SetUp. The simulator's text commands and the serial
// numbers count from 1, so code that builds a command adds one: device 0 is asked about with
// "status 1".
constexpr int kRecorder = 0;  // the family-0 recorder among the simulator's devices
// The usual limit of one wait, in milliseconds; a wait ends sooner when its condition holds. Waits
// that take in a login allow 60000 or 90000 instead. All of them draw on the 140000 that Run gives
// a whole run, so longer limits in the steps may need a longer guard there.
constexpr int kSlowMs = 30000;

// Reads the text of the one message box the program shares. A check on it goes in a fixed order:
// ClearToast, the action, then Toast. Without the clearing, an equal text left by an earlier
// action would pass for the answer to this one.
QString Toast() { return FancyMessageBox::instance()->text(); }
// Shows a text that no check expects, so whatever Toast returns afterwards, other than "-", came
// from a later action.
void ClearToast() { showFancyMessage(QStringLiteral("-")); }

// The environment variable wins over the working directory. The folder is created here because
// saving a picture does not create missing folders.
QString ShotDir()
{
    const QString dir = qEnvironmentVariableIsSet("HALVEX_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("HALVEX_SCREENSHOT_DIR") : QDir::currentPath();
    QDir().mkpath(dir);
    return dir;
}

// The whole screen as it stands, saved as `name` in the screenshot folder.
QString GrabScreen(const QString& name)
{
    // Queued paint events run first, so a change made just before the call is in the picture.
    // Timers of the caller can fire here as well; code that grabs from inside a timer's slot
    // therefore stops the timer or sets its flag before the grab.
    QApplication::processEvents();
    const QString file = ShotDir() + QLatin1Char('/') + name;
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    return file;
}

// A text as a word for a file name: lower case, a run of anything else one "_".
QString FileWord(QString text)
{
    // Outer blanks go first, so they leave no underscore, but other signs at the end do. "live:
    // PTZ presets" becomes "live_ptz_presets", and "Audio (1)" becomes "audio_1_". Letters outside
    // a to z count as separators too.
    text = text.simplified().toLower();
    text.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
    return text;
}

// Runs one step under its name. A failure in it prints the step and the
// grab of the screen taken at its end; false when it failed fatally.
bool Step(const char* name, const std::function<void()>& body)
{
    // The trace lives until this function returns, so a failure reported from any helper the body
    // calls carries the step's name.
    SCOPED_TRACE(std::string("step \"") + name + "\"");
    std::printf("[   step   ] %s\n", name);
    std::fflush(stdout);
    // HasFailure speaks for the whole test and stays true once set. Comparing it before and after
    // the body ties the grab to the step in which the first failure appeared, while the screen
    // still shows it.
    const bool failedBefore = ::testing::Test::HasFailure();
    body();
    if (::testing::Test::HasFailure() && !failedBefore) {
        const QString file = GrabScreen(QStringLiteral("operator_day_failed_%1.png").arg(FileWord(QString::fromLatin1(name))));
        std::printf("[  failed  ] step \"%s\"; the screen: %s\n", name, qPrintable(file));
        std::fflush(stdout);
    }
    // An ASSERT inside the body leaves just the function it stands in. This result is what stops
    // the day: the steps are chained with &&, so a fatal failure ends the chain, while failed
    // EXPECTs let the next step run.
    return !::testing::Test::HasFatalFailure();
}

// Closes `window` as the operator does under a bare X server: a click with
// the mouse on `button` (the window's own title-bar close button unless
// named), then waits until the window is gone.
void CloseByMouse(QWidget* window, QWidget* button = nullptr)
{
    ASSERT_NE(nullptr, window);
    if (!button)
        button = TitleBarClose(window);
    ASSERT_NE(nullptr, button) << qPrintable(window->objectName()) << " has no close button of its own";
    ASSERT_TRUE(ClickWithMouse(button)) << "the close button of " << qPrintable(window->objectName())
                                        << " is hidden or covered";
    // The pointer is read again after the click, so the window must hide when it closes and not be
    // deleted at once. Callers pass windows and frames that their owner keeps for the next
    // opening.
    EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); }, kSlowMs))
        << qPrintable(window->objectName()) << " stayed open";
}

// The toast over `window` as the operator reads it: above it in the X
// stack, and, once fully faded in, on the screen where it stands (its grey
// border there, not the window's pixels).
void ReadToastAbove(QWidget* window, const QString& shot)
{
    FancyMessageBox* box = FancyMessageBox::instance();
    ASSERT_TRUE(box->isVisible()) << "the toast \"" << qPrintable(box->text()) << "\" is gone already";
    EXPECT_TRUE(box->geometry().intersects(window->geometry())) << "the toast does not lie over the window";
    EXPECT_TRUE(StackedAbove(box, window)) << "the toast lies under " << qPrintable(window->objectName());
    // The wait ends as well when the box hides, so a toast that goes too early fails the colour
    // check below instead of holding the step for five seconds. The opacity matters because a
    // half-faded border would mix with the window behind it.
    WaitUntil([&] { return box->opacity() > 0.95 || !box->isVisible(); }, 5000);
    const QRect at = box->geometry();
    // Taken from the screen and not from the box's own widget: a box rendered by itself would look
    // right even when another window covers it.
    const QImage seen = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
    // The left edge at half height, away from the corners. Red and blue may each differ from 127
    // by 12, so values from 115 to 139 pass.
    const QColor border = seen.pixel(0, at.height() / 2);
    EXPECT_NEAR(127, border.red(), 12) << "the screen shows " << qPrintable(border.name()) << " where the toast's border is";
    EXPECT_NEAR(127, border.blue(), 12);
    GrabScreen(shot);
}

// Every text `window` shows is whole (labels, buttons, combo box items,
// cells and column headers, measured in the program's style sheet), and
// all it holds stands within its edges: a page larger than its window is
// cut by it. `scrollsItself` leaves out widgets that scroll their own
// contents past the window's edge.
void ExpectWholeTexts(QWidget* window, const QString& what, const std::function<bool(QWidget*)>& scrollsItself = {})
{
    // Texts are measured against the sizes the widgets have at this moment. A tab just switched or
    // a dialog just opened may still have layout events queued, and these must be handled first.
    QApplication::processEvents();
    // The overlay page's title labels are drawn as the device's title bitmap,
    // eight pixels to a byte, in a font of their own: not a text of the form.
    const QStringList cut = CutTexts(window, [](QWidget* w) {
        return w->objectName() == QLatin1String("channelTitleLabel") || w->objectName() == QLatin1String("timeTitleLabel");
    });
    EXPECT_TRUE(cut.isEmpty()) << qPrintable(what) << " shows texts cut:\n  " << qPrintable(cut.join(QStringLiteral("\n  ")));
    const QStringList past = PastWindowEdge(window, scrollsItself);
    EXPECT_TRUE(past.isEmpty()) << qPrintable(what) << " clips:\n  " << qPrintable(past.join(QStringLiteral("\n  ")));
}

// The button that closes a function dialog's frame unsaved: its Cancel, or
// the Cancel of the form a frame-only dialog holds.
QWidget* CancelOf(CFunctionDialog* dialog)
{
    // With neither button present the result is null. CloseByMouse takes a null button as "use the
    // title bar's close button", so the result can be handed to it unchecked.
    if (dialog->cancelButton())
        return dialog->cancelButton();
    return dialog->frame()->findChild<QWidget*>(QStringLiteral("btnCancel"));
}

// The visible top-level widget of type T, if any.
template <typename T>
T* Shown()
{
    // The widgets come in no fixed order, so with two visible windows of the type either one could
    // be returned. Callers rely on a single one being open at a time.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w))
            if (t->isVisible())
                return t;
    return nullptr;
}

// Answers the next login dialog that shows (the close's password question)
// with `password`; a dialog still shown after that answer is cancelled and
// counted in `stayed`.
void AnswerNextLogin(const QString& password, bool* seen, bool* stayed)
{
    // Lives on the heap because this function returns before the dialog exists: it has to be
    // called before the action that opens the dialog, whose own event loop then drives the timer.
    // The timer deletes itself after its verdict. `seen` and `stayed` point into the caller and
    // must outlive it.
    auto* poll = new QTimer;
    poll->setInterval(20);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, [poll, password, seen, stayed, answered] {
        CLoginDlg* dialog = Shown<CLoginDlg>();
        // The answer and the verdict fall on different ticks. One tick fills in the password and
        // accepts; the next one, 20 ms later, looks whether a login dialog is still there. If so
        // it is cancelled, which frees the caller from a dialog that refused the password; if not,
        // the timer just ends.
        if (*answered) {
            if (dialog) {
                *stayed = true;
                dialog->onCancel();
            }
            poll->deleteLater();
            return;
        }
        if (dialog) {
            *seen = true;
            *answered = true;
            dialog->form().Password->setText(password);
            // The flag is set before this call, so a tick that arrives while the acceptance is
            // still running takes the verdict branch and does not type the password a second time.
            dialog->onAccept();
        }
    });
    poll->start();
}

// Ids below 1 mean "no device" and are refused before the library is asked, so the id of an empty
// window can be passed in directly. A known device counts as online while its login handle is
// above 0.
bool DeviceOnline(int32_t id)
{
    Tessel_DeviceInfo info{};
    return id > 0 && Tessel_Client_GetDeviceInfo(id, &info) == 1 && info.LoginHandle > 0;
}

// The first play window showing the device at `address`; -1 without one.
int WindowOfAddress(const std::string& address)
{
    // Sixteen windows are those of the largest layout the day uses. The search goes by address
    // because windows change hands: after a drag, a removal or a new layout the same device may
    // stand elsewhere, so callers look the window up again instead of keeping a number.
    for (int wnd = 0; wnd < 16; ++wnd) {
        Tessel_DeviceInfo info{};
        const int32_t id = Tessel_Client_GetDeviceIDByWnd(wnd);
        if (id > 0 && Tessel_Client_GetDeviceInfo(id, &info) == 1 && address == info.Adress)
            return wnd;
    }
    return -1;
}

// True when the tile of window `wnd` shows a moving picture: two looks at
// it a moment apart, neither blank, differ.
bool Plays(CVideoWnd* grid, int wnd)
{
    // A device without a window gives -1 and counts as not playing, which lets callers poll
    // Plays(grid, Window(i)) while the device is still being placed.
    if (wnd < 0)
        return false;
    const QImage before = ScreenshotOf(grid->getWndHandle(wnd));
    // A condition that never holds turns the wait into a pause of 500 ms that keeps the event loop
    // running; a plain sleep would stop the painting and make the two pictures equal. Equal or
    // blank pictures give false, so "not playing" covers a paused, a lost and an empty tile alike.
    WaitUntil([] { return false; }, 500);
    const QImage after = ScreenshotOf(grid->getWndHandle(wnd));
    return !IsBlank(before) && !IsBlank(after) && before != after;
}

// What the grid's first windows show: "window: device ID, family, online".
std::string GridDevices()
{
    // Made for failure messages: it shows at a glance whether a device is missing, offline or in
    // another window than expected. Windows without a known device are left out, so an empty text
    // means an empty grid.
    std::string text;
    for (int wnd = 0; wnd < 16; ++wnd) {
        const int32_t id = Tessel_Client_GetDeviceIDByWnd(wnd);
        Tessel_DeviceInfo info{};
        if (id > 0 && Tessel_Client_GetDeviceInfo(id, &info) == 1)
            text += std::to_string(wnd) + ": " + std::to_string(id) + " at " + info.Adress + ", family " +
                    std::to_string(info.DevFac) +
                    (info.LoginHandle > 0 ? ", online; " : ", offline; ");
    }
    return text;
}

// The files of a folder tree with their contents.
QMap<QString, QByteArray> FolderContents(const QString& folder)
{
    // Two maps taken at different times compare unequal as soon as a file appeared, vanished or
    // changed its bytes. A file written again with the same content does not count as a change,
    // and one that cannot be opened is left out.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(it.filePath(), file.readAll());
    }
    return files;
}

// One field a page can change: its widget, how to change it and what it shows after.
struct Change {
    // Good until the dialog closes, since some dialogs make their pages anew when opened again.
    // WalkDialog therefore keeps the widget's object name and finds the field by it later.
    QWidget* widget = nullptr;
    QString shown;  // the value as the widget shows it once changed
};

// Used both right after a change and after the page was read again, so the two texts compare equal
// exactly when the widget shows the same value. Kinds of widget not handled here give an empty
// text; ChangeOneField passes those over.
QString ShownValue(QWidget* w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* box = qobject_cast<QAbstractButton*>(w))
        return box->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return QString::number(spin->value());
    return QString();
}

// isVisibleTo asks whether the widget would show if its page did. Plain isVisible would also be
// false when the page as a whole is hidden, for instance on a tab that is not the current one.
bool Usable(QWidget* w, QWidget* page)
{
    return w && w->isEnabled() && w->isVisibleTo(page);
}

// Changes the first field of the page that an operator can edit and a read
// shows again: a text edit, a number edit, a check box, in that order of
// preference. Fields that are only shown or only stored, read-only edits,
// hidden and disabled widgets are passed over, and so is the port the
// program reaches the device by (the device would be lost). False when there is none.
bool ChangeOneField(CConfigPageBase* page, int devicePort, Change* change)
{
    // The kind is the outer loop, so the whole page is searched for a text edit before a number is
    // considered. A page with a check box first and a name last has its name changed.
    for (RecordField::Kind kind : {RecordField::Kind::Text, RecordField::Kind::LineNumber,
                                   RecordField::Kind::Number, RecordField::Kind::Check}) {
        for (const RecordField& field : page->fields()) {
            if (field.kind() != kind || field.isShownOnly() || field.isStoreOnly())
                continue;
            QWidget* w = field.widgetIn(page);
            if (!Usable(w, page))
                continue;
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                if (edit->isReadOnly() || edit->echoMode() != QLineEdit::Normal)
                    continue;
                const QString before = edit->text();
                // Compared as text and before the kind is looked at, so an edit showing the
                // device's port is left alone wherever the page puts it.
                if (before == QString::number(devicePort))
                    continue;  // the port the program reaches the device by
                QString next;
                auto nextNumber = [devicePort](int value) {
                    // Steps down by one, except from 1 or below, where it steps up: 80 gives 79, 1
                    // gives 2 and 0 gives 1. When the step would land on the device's own port it
                    // goes up instead: with port 34567, 34568 gives 34569. Text that is no number
                    // counts as 0 and becomes 1.
                    const int down = value > 1 ? value - 1 : value + 1;
                    return down == devicePort ? value + 1 : down;
                };
                if (kind == RecordField::Kind::Text) {
                    next = before == QStringLiteral("day") ? QStringLiteral("eve") : QStringLiteral("day");
                } else {
                    next = QString::number(nextNumber(before.toInt()));
                }
                edit->setText(next);
                // Text set by code does not pass through the validator, so the field is asked
                // afterwards whether it accepts the value. A refused or unchanged value is undone
                // and the search goes on with the next field, leaving the page with one change at
                // most.
                if (!edit->hasAcceptableInput() || edit->text() == before) {
                    edit->setText(before);
                    continue;
                }
            } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
                if (spin->isReadOnly() || spin->minimum() == spin->maximum())
                    continue;
                // One step up, or one step down at the top of the range: 10 in a range of 0 to 10
                // becomes 9. The check above has ruled out a range of a single value, in which
                // neither step could change anything.
                spin->setValue(spin->value() < spin->maximum() ? spin->value() + 1 : spin->value() - 1);
            } else if (auto* box = qobject_cast<QAbstractButton*>(w)) {
                if (!box->isCheckable())
                    continue;
                box->setChecked(!box->isChecked());
            } else {
                continue;
            }
            change->widget = w;
            // Read back from the widget and not taken from the value that was set, so the later
            // comparison starts from what the operator would see, in the widget's own way of
            // writing it.
            change->shown = ShownValue(w);
            return true;
        }
    }
    return false;
}

// The steps of the day as member functions, with what they share: the application directory, the
// simulator and the page counters. Run starts the program and hands the main window to a callback,
// in which the test runs the steps one after another. A step finds its devices by index through
// Window and AddedRow and relies on the state earlier steps left behind.
class OperatorDay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings have to be on disk before Run starts the program, because the program is
        // configured through files here and not through calls.
        WriteLoopbackOnlyInstallSettings(home.path());
        // The order of this list gives the indices used throughout: 0 is the recorder, 1 the
        // camera of web services, 2 the P2P device that RecordWindows adds. A device put in front
        // of these would shift all three.
        sim = std::make_unique<DevsimProcess>(home.file(QStringLiteral("devsim")),
                                              std::vector<SiteDevice>{{0, 34567, 1, 1, "admin", "", 2},
                                                                      {1, 8000, 1, 1, "admin", ""},
                                                                      {5, 34567, 1, 1, "admin", ""}});
        QString why;
        ASSERT_TRUE(sim->Start(&why)) << qPrintable(why);
        // The spare address is searched from the beginning although no device answers there yet.
        // ChangeRecorderAddress moves the recorder to it, and the program has to find it again
        // without its settings being changed in the middle of the day.
        e2e::WriteLoopbackSearchTargets(*sim, {sim->SpareAddress(0)});
        QSettings install(InstallSettings::filePath(), QSettings::IniFormat);
        install.setValue(QStringLiteral("Security/InitialAdminPassword"), QString::fromLatin1(kAdminPassword));
        // Forces the value into the file now; QSettings may otherwise hold it back until later.
        install.sync();
        // Reports success without starting anything, so whatever outside program is asked for
        // during the day does not run on the test machine.
        platform::SetProgramRunner([](const QString&, const QStringList&) { return true; });
        // Notes the question and answers 0 at once. A real question box would wait for a click
        // that nobody makes. The former runner is kept for TearDown, as the hook is global to the
        // process.
        previousQuestions = setQuestionRunner([this](const Question& q) {
            questions.append(q.text);
            return 0;
        });
    }
    void TearDown() override
    {
        // These hooks belong to the process and would otherwise reach into the next test. TearDown
        // runs even after a failed SetUp; the simulator object is made before the first ASSERT
        // there, so the Stop below finds it in that case too.
        setQuestionRunner(previousQuestions);
        platform::SetProgramRunner({});
        platform::SetVolumeLister({});
        platform::SetDiskSpaceQuery({});
        CMainFrame::SetMenuRunner({});
        // The application object outlives the fixture, so a style sheet left on it would change
        // how widgets in later tests look and measure.
        qApp->setStyleSheet(QString());
        sim->Stop();
    }

    // Runs the program until the event loop ends. Every 20 ms: `onLogin` for
    // a login dialog shown before the main window (once), then `whenUp` once
    // the main window shows. The program's exit code.
    int Run(const std::function<void(CMainFrame*)>& whenUp, const std::function<void(CLoginDlg*)>& onLogin)
    {
        bool up = false, login = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // A login dialog is handled here once, before the main window is up. Later login
            // dialogs, such as the question on closing, are left to AnswerNextLogin, which may
            // want to give a wrong password.
            if (!up && !login)
                if (CLoginDlg* dialog = Shown<CLoginDlg>()) {
                    // Set before the callback, because accepting the dialog can run events and a
                    // tick in the middle must not answer it again.
                    login = true;
                    onLogin(dialog);
                    return;
                }
            if (!up && g_mainFrame && g_mainFrame->isVisible()) {
                up = true;
                // The callback runs the whole day from inside this timer's slot, with waits that
                // keep the event loop turning. Stopping the timer and setting `up` first keeps the
                // day from being started a second time within itself.
                poll.stop();
                whenUp(g_mainFrame);
            }
        });
        poll.start();
        // One limit for the complete run, start-up and all steps together, and not for a single
        // step. Its exit code 99 lets the test tell a hang from the 98 it uses for a window that
        // would not close.
        QTimer guard;  // a run that hangs ends with 99
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(140000);
        const int code = RunProgram(*static_cast<QApplication*>(QCoreApplication::instance()));
        ForgetDeletedMouseWindow();
        return code;
    }

    // The number is padded with zeros to eleven digits, counting from 1: device 0 gives
    // HXE2E00000000001.
    QString Serial(int device) const { return QStringLiteral("HXE2E%1").arg(device + 1, 11, 10, QLatin1Char('0')); }
    // Where the simulator keeps what a device has stored. WalkDialog compares its content before
    // and after Apply to see that a setting reached the device, independently of what the program
    // says.
    QString StateFolder(int device) const
    {
        return home.file(QStringLiteral("devsim/state/") + Serial(device));
    }
    // The row of a simulated device in a model of the bridge: by its serial or its address.
    int RowOf(QStandardItemModel* model, int device) const
    {
        // Serials are searched for inside a cell's text or its stored value, because models
        // combine them with other text. The address has to match the whole cell: one ending in .1
        // is also contained in one ending in .10. The address is asked for on each call, so the
        // lookup follows a device that moved. Without a match the result is -1.
        const QString address = QString::fromStdString(sim->Address(device));
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QStandardItem* item = model->item(row, column);
                if (item && (item->text().contains(Serial(device)) || item->text() == address ||
                             item->data(CClient::kValueRole).toString().contains(Serial(device))))
                    return row;
            }
        return -1;
    }
    int Window(int device) const { return WindowOfAddress(sim->Address(device)); }
    int AddedRow(int device) const { return RowOf(CClient::instance()->addedDevicesModel(), device); }
    // Accepts the -1 of a missing row and answers with a text that no status equals, so callers
    // can poll it while rows come and go. Column 4 holds the login state, "Logined" once the
    // device is in.
    static QString AddedStatus(int row)
    {
        QStandardItem* item = row < 0 ? nullptr : CClient::instance()->addedDevicesModel()->item(row, 4);
        return item ? item->text() : QStringLiteral("<no row>");
    }

    void FirstStart(CMainFrame* frame);
    void DeviceManager(CMainFrame* frame);
    void Live(CMainFrame* frame);
    // Live: the windows of two devices swapped by a drag between their tiles, and back.
    void SwapByDrag(CMainFrame* frame);
    // Live: through the PTZ panel of `device`'s window, a preset stored where
    // the head was turned, the head turned away, and the preset gone to.
    void PtzPreset(CMainFrame* frame, int device, int preset);
    // Live: the brightness of one window raised through the colour dialog.
    void RaiseColour(CMainFrame* frame);
    void Recording(CMainFrame* frame);
    void Playback(CMainFrame* frame);
    // The windows that record by plan: the recorder's and the P2P device's.
    QList<int> RecordWindows() const { return {Window(kRecorder), Window(2)}; }
    // The recorder's remote configuration, opened from its tile's menu.
    CDeviceConfigWidget* OpenRemoteConfiguration(CMainFrame* frame);
    // The recorder's motion page of the alarm dialog, opened and loaded.
    CVDMotionDetect* OpenMotionPage(CDeviceConfigWidget* window);
    // Draws rows `first`..`last` as the motion region over the snapshot and saves with OK.
    void SaveMotionRegion(CVDMotionDetect* page, int first, int last, const QString& screenshot);
    // Enables or clears the record plans of `wnds`, from ten minutes ago to ten ahead, on the spare disk.
    void SetRecordPlans(CMainFrame* frame, const QList<int>& wnds, bool on);
    void RemoteConfiguration(CMainFrame* frame);
    void ChangeRecorderAddress(CMainFrame* frame);
    // Every device removed in the device manager and added back from the
    // rows they went back to: each at its address, logged in, playing.
    void RemoveAllAddAll(CMainFrame* frame);
    // After the recorder's address change, Auto Build Net adds no second entry of it.
    void AutoBuildNetAfterTheMove(CMainFrame* frame);
    void PowerCycle(CMainFrame* frame);
    void AddDeviceUser(CDeviceConfigWidget* window);
    void DstDialog(CDeviceConfigWidget* window);
    // Channel information of `device` in the manager: `edit` changes the form, then OK.
    void EditChannelInfo(CDeviceManagerDlg* m, int device, const std::function<void(CChannelStatusDlg*)>& edit);
    void WalkDialog(CDeviceConfigWidget* window, QAbstractButton* button, const QString& name);

    // Declared before the simulator on purpose. Members are destroyed in reverse order, so the
    // simulator process goes before the folder it keeps its state in is removed.
    TempHome home;
    std::unique_ptr<DevsimProcess> sim;
    QStringList questions;
    QuestionRunner previousQuestions;
    // Added up over all calls of WalkDialog. Pages that held a record are in the first count;
    // pages whose changed value came back from the device are in the second, and
    // RemoteConfiguration requires at least one of those.
    int walkedPages = 0, changedPages = 0;
};

void OperatorDay::EditChannelInfo(CDeviceManagerDlg* m, int device, const std::function<void(CChannelStatusDlg*)>& edit)
{
    // The row is looked up at the moment of use, since adding, removing and dragging all move
    // rows. The member hides the free function of the same name, hence the leading :: on the call
    // that does the work.
    const int row = AddedRow(device);
    ASSERT_GE(row, 0);
    ::EditChannelInfo(m, row, edit, true, kSlowMs);
}

void OperatorDay::FirstStart(CMainFrame* frame)
{
    // The administrator is logged in already: Run answered the login dialog before the main window
    // came up.
    EXPECT_EQ(QStringLiteral("admin"), CClient::instance()->loggedInUserName());
    // Without devices the start-up wizard counts down and adds every device nearby.
    // It runs modally from the main window's clock, so it is watched by a timer.
    bool wizard = false;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!wizard && Shown<CWaitingWidget>()) {
            wizard = true;
            GrabScreen(QStringLiteral("operator_day_first_start.png"));
        }
    });
    watch.start();
    EXPECT_TRUE(frame->startupWaiting() != nullptr) << "no start-up wizard";
    EXPECT_TRUE(WaitUntil([&] { return wizard; }, kSlowMs)) << "the start-up wizard did not show";
    for (int i = 0; i < sim->DeviceCount(); ++i) {
        SCOPED_TRACE(qPrintable(Serial(i)));
        // Row and status are both looked up inside the condition, because the wizard adds the
        // devices while this waits; a row number taken beforehand would still be -1.
        EXPECT_TRUE(WaitUntil([&] { return AddedStatus(AddedRow(i)) == QStringLiteral("Logined"); }, 60000))
            << qPrintable(AddedStatus(AddedRow(i)));
    }
    EXPECT_TRUE(WaitUntil([] { return Shown<CWaitingWidget>() == nullptr; }, kSlowMs));
    GrabScreen(QStringLiteral("operator_day_main_window.png"));
    ExpectWholeTexts(frame, QStringLiteral("the main window"));
    // An operator with live view and playback only.
    frame->onAction(5);
    CLocalSettingsDlg* dialog = frame->localSettingsDlg();
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(WaitUntil([dialog] { return dialog->fancyWindow()->isVisible(); }, kSlowMs));
    ASSERT_NE(nullptr, dialog->accountPage());
    // The two rights are numbers 0 and 1. They come back the next morning as one value with a bit
    // for each: 1 + 2 = 3.
    EXPECT_EQ(QStringLiteral("Add User ok!"),
              AddAccountWithRights(dialog, QStringLiteral("guard"), QString::fromLatin1(kGuardPassword), {0, 1}));
    CAccountRightSetting* rights = dialog->accountPage()->rightPage();
    ClearToast();
    QTest::mouseClick(rights->form().toolButtonApply, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Modify Right ok!"), Toast());
    GrabScreen(QStringLiteral("operator_day_local_settings.png"));
    ExpectWholeTexts(dialog->fancyWindow(), QStringLiteral("the local settings"));
    if (QTabWidget* tabs = dialog->fancyWindow()->findChild<QTabWidget*>()) {
        // Each tab is brought to the front before it is measured, because a page that was never
        // shown need not have its final layout. The tab that was open is put back, so the walk
        // leaves the dialog as it found it.
        const int shown = tabs->currentIndex();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            dialog->setCurrentTab(tab);
            ExpectWholeTexts(dialog->fancyWindow(), QStringLiteral("the local settings / ") + tabs->tabText(tab));
        }
        dialog->setCurrentTab(shown);
    }
    CloseByMouse(dialog->fancyWindow(), dialog->ExitBtn);
}

void OperatorDay::DeviceManager(CMainFrame* frame)
{
    frame->onAction(0);
    CDeviceManagerDlg* m = frame->deviceManagerDlg();
    ASSERT_NE(nullptr, m);
    QStandardItemModel* lan = CClient::instance()->lanSearchModel();
    QStandardItemModel* added = CClient::instance()->addedDevicesModel();
    // Sets the current cell as well as the selected row, so the choice holds whichever of the two
    // a button's handler reads.
    auto select = [](QTableView* table, int row) {
        table->setCurrentIndex(table->model()->index(row, 0));
        table->selectRow(row);
    };
    // The camera the wizard added is removed, found again by a search and added by hand.
    constexpr int kCamera = 1;
    ASSERT_GE(AddedRow(kCamera), 0);
    // A click on a disabled button does nothing and reports nothing, so each click in this dialog
    // first waits until its button is enabled.
    ASSERT_TRUE(WaitUntil([&] { return m->RemoveBtn->isEnabled(); }, kSlowMs));
    select(m->ExistingDevices, AddedRow(kCamera));
    ClearToast();
    m->RemoveBtn->click();
    // Both conditions count: the missing row shows the removal, the enabled button that the dialog
    // is ready for the next action.
    ASSERT_TRUE(WaitUntil([&] { return AddedRow(kCamera) < 0 && m->RemoveBtn->isEnabled(); }, kSlowMs));
    EXPECT_EQ(QStringLiteral("Remove Device Success!"), Toast());
    ASSERT_TRUE(WaitUntil([&] { return m->ReSearchBtn->isEnabled(); }, kSlowMs));
    m->ReSearchBtn->click();
    // Looked up anew on each use, as the search fills the table while the test waits. The
    // selection below asks again once the search has ended, when the rows no longer shift.
    auto lanRow = [&] { return RowOf(lan, kCamera); };
    ASSERT_TRUE(WaitUntil([&] { return lanRow() >= 0; }, kSlowMs)) << "the search found " << lan->rowCount() << " rows";
    ASSERT_TRUE(WaitUntil([&] { return m->ReSearchBtn->isEnabled(); }, kSlowMs));
    select(m->UsableDevices, lanRow());
    m->AddBtn->click();
    EXPECT_TRUE(WaitUntil([&] { return AddedStatus(AddedRow(kCamera)) == QStringLiteral("Logined"); }, 60000))
        << qPrintable(AddedStatus(AddedRow(kCamera)));
    // An exact count: the camera must be back, and it must not stand in the list twice.
    EXPECT_EQ(sim->DeviceCount(), added->rowCount());
    // The recorder's channel information: a name of the operator's own.
    EditChannelInfo(m, kRecorder, [](CChannelStatusDlg* status) {
        ExpectWholeTexts(status, QStringLiteral("the channel information"));
        status->form().m_devName->setText(QStringLiteral("Front gate"));
    });
    // The name is read from column 1 of the device list and not from the form just closed, so this
    // shows that the edit reached the shared model. The next start looks for the same name there.
    EXPECT_TRUE(WaitUntil([&] {
        const int r = AddedRow(kRecorder);
        return r >= 0 && CClient::instance()->addedDevicesModel()->item(r, 1)->text() == QStringLiteral("Front gate");
    }, kSlowMs));
    GrabScreen(QStringLiteral("operator_day_device_manager.png"));
    ExpectWholeTexts(m->fancyWindow(), QStringLiteral("the device manager"));
    CloseByMouse(m->fancyWindow(), m->ExitBtn);
}

void OperatorDay::Live(CMainFrame* frame)
{
    // Every added device shows its moving picture in a window of the grid.
    CVideoWnd* grid = frame->videoWnd();
    // Used once for the first layout and again after each change of it. The window number is asked
    // for inside each condition, so a device may move to another window while the grid is rebuilt.
    // Failures do not stop the loop, so all devices that fail are reported.
    auto everyDevicePlays = [&] {
        for (int i = 0; i < sim->DeviceCount(); ++i) {
            SCOPED_TRACE(qPrintable(Serial(i)));
            EXPECT_TRUE(WaitUntil([&] { return DeviceOnline(Tessel_Client_GetDeviceIDByWnd(Window(i))); }, kSlowMs))
                << "no window shows device " << i + 1 << " (family " << sim->Device(i).family << ") online ("
                << GridDevices() << ")";
            EXPECT_TRUE(WaitUntil([&] { return Plays(grid, Window(i)); }, kSlowMs))
                << "the window of device " << i + 1 << " shows no moving picture";
        }
    };
    everyDevicePlays();
    frame->activateWindow();
    GrabScreen(QStringLiteral("operator_day_live.png"));
    // The layout menu: 9, 16, then 4 windows again; the pictures go on.
    int chosen = 0;
    // Stands in for the popup menu, which would otherwise wait for the mouse. It searches the
    // submenus too and triggers the first entry whose data equals `chosen`. Entries without data
    // are passed over, since their data would read as 0.
    CMainFrame::SetMenuRunner([&chosen](QMenu* menu) {
        std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
            for (QAction* a : m->actions()) {
                if (a->menu()) {
                    if (QAction* inner = find(a->menu()))
                        return inner;
                } else if (a->data().isValid() && a->data().toInt() == chosen) {
                    return a;
                }
            }
            return nullptr;
        };
        if (QAction* item = find(menu))
            item->trigger();
    });
    for (int layout : {9, 16, 4}) {
        SCOPED_TRACE(layout);
        // The runner holds a reference to this variable and reads it when the menu opens, so it
        // has to be set before the action below. For the same reason the runner is taken out
        // before this function returns.
        chosen = layout;
        frame->onAction(4);
        everyDevicePlays();
        if (layout == 16)
            GrabScreen(QStringLiteral("operator_day_live_16.png"));
    }
    CMainFrame::SetMenuRunner({});

    // A snapshot of the recorder's window, kept.
    const QString pictures = CCaptureDialog::captureFolder();
    ASSERT_FALSE(pictures.isEmpty());
    // Noted before the snapshot is taken. The folder may hold pictures already, so the check at
    // the end asks for more files than before and not for a certain name.
    const QStringList before = QDir(pictures).entryList(QDir::Files);
    // The grid and the main window are both told which window is active; the snapshot is then
    // taken of that one.
    grid->SetActiveWnd(grid->getWndHandle(Window(kRecorder)), true);
    frame->onActiveWnd(grid->getWndHandle(Window(kRecorder)));
    bool asked = false;
    QTimer answer;
    answer.setInterval(20);
    // The timer is armed before the action, because the dialog may run an event loop of its own
    // and not return until it is answered. It stops before the grab and the text check, which run
    // queued events and could otherwise bring the slot in a second time.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (CCaptureDialog* dialog = Shown<CCaptureDialog>()) {
            asked = true;
            answer.stop();
            GrabScreen(QStringLiteral("operator_day_snapshot.png"));
            ExpectWholeTexts(dialog, QStringLiteral("the snapshot dialog"));
            EXPECT_NE(nullptr, TitleBarClose(dialog)) << "the snapshot dialog has no close button of its own";
            EXPECT_TRUE(ClickWithMouse(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonSave"))));
        }
    });
    answer.start();
    ClearToast();
    frame->onAction(2);
    EXPECT_TRUE(WaitUntil([&] { return asked; }, kSlowMs)) << "no snapshot dialog (toast \"" << qPrintable(Toast()) << "\")";
    EXPECT_TRUE(WaitUntil([&] { return QDir(pictures).entryList(QDir::Files).size() > before.size(); }, kSlowMs))
        << "no snapshot kept in " << qPrintable(pictures);
}

constexpr int kWebCamera = 1;  // the camera of web services (family 1) among the simulator's devices

// A PTZ head as the simulator's "ptz DEV" shows its first channel; not
// known until the head was first used.
struct PtzHead {
    bool known = false;
    // Compared as one text, so a change in any of the five values counts as movement. It is empty
    // for a head never used, which makes the first reported position a change as well.
    QString position;   // "pan P tilt T zoom Z focus F iris I"
    QList<int> presets;  // the device's preset slots
    bool moving = false;
    QString text;  // the whole answer
};

PtzHead HeadOf(const DevsimProcess& sim, int device)
{
    PtzHead head;
    head.text = QString::fromLatin1(sim.Command(QStringLiteral("ptz %1").arg(device + 1)));
    for (const QString& line : head.text.split(QLatin1Char('\n'))) {
        // Example: "channel 1: pan 5 tilt 3 zoom 0 focus 0 iris 0, presets 1 2, tour 0" gives the
        // position "pan 5 tilt 3 zoom 0 focus 0 iris 0" and the presets 1 and 2. The first line of
        // this form is used and the rest ignored. When the comma, the presets or the tour are
        // missing, the head stays unknown.
        const int colon = line.indexOf(QLatin1String(": pan "));
        if (!line.startsWith(QLatin1String("channel ")) || colon < 0)
            continue;
        const int end = line.indexOf(QLatin1Char(','), colon);
        const int presets = line.indexOf(QLatin1String(", presets"));
        const int tour = line.indexOf(QLatin1String(", tour"), presets);
        if (end < 0 || presets < 0 || tour < 0)
            break;
        head.known = true;
        head.position = line.mid(colon + 2, end - colon - 2);
        head.moving = line.contains(QLatin1String(", moving "));
        const int from = presets + int(std::strlen(", presets"));
        // The part between ", presets" and ", tour" starts with a blank, which would give an empty
        // first piece and so a slot 0. Skipping empty pieces avoids that and makes a list without
        // presets come out empty.
        for (const QString& slot : line.mid(from, tour - from).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            head.presets.append(slot.toInt());
        break;
    }
    return head;
}

void OperatorDay::SwapByDrag(CMainFrame* frame)
{
    CVideoWnd* grid = frame->videoWnd();
    // The drag is made between tiles on the screen, so the main window has to lie on top of
    // whatever earlier steps left open.
    frame->activateWindow();
    frame->raise();
    auto swap = [&](int a, int b) {
        // The windows are looked up by device at each call, so the same call made twice goes there
        // and back. With the recorder in window 0 and the camera in window 1, the first call drags
        // 0 onto 1 and the second 1 onto 0.
        const int from = Window(a), to = Window(b);
        ASSERT_GE(from, 0) << GridDevices();
        ASSERT_GE(to, 0) << GridDevices();
        ASSERT_TRUE(DragTile(grid->tileAt(from)->surface(), grid->tileAt(to)->surface()))
            << "the tile of window " << from << " was not dragged";
        EXPECT_TRUE(WaitUntil([&] { return Window(a) == to && Window(b) == from; }, kSlowMs))
            << "after the drag from window " << from << " onto " << to << ": " << GridDevices();
        for (int device : {a, b}) {
            EXPECT_TRUE(WaitUntil([&] { return Plays(grid, Window(device)); }, kSlowMs))
                << "device " << device + 1 << " shows no moving picture in window " << Window(device);
            // Exactly one stream, counted at the device. Two would mean that the stream of the old
            // window was left running after the swap, which the moving picture alone would not
            // show.
            EXPECT_TRUE(WaitUntil([&] { return e2e::StatusNumber(*sim, device, "live streams") == 1; }, kSlowMs))
                << "device " << device + 1 << " sends " << e2e::StatusNumber(*sim, device, "live streams")
                << " live streams";
        }
        // The device list shows each device in the row of its new window.
        EXPECT_EQ(to, AddedRow(a));
        EXPECT_EQ(from, AddedRow(b));
    };
    swap(kRecorder, kWebCamera);
    GrabScreen(QStringLiteral("operator_day_live_swapped.png"));
    swap(kRecorder, kWebCamera);  // and back
}

void OperatorDay::PtzPreset(CMainFrame* frame, int device, int preset)
{
    SCOPED_TRACE(qPrintable(QStringLiteral("device %1 (family %2)").arg(device + 1).arg(sim->Device(device).family)));
    CVideoWnd* grid = frame->videoWnd();
    const int wnd = Window(device);
    ASSERT_GE(wnd, 0) << GridDevices();
    frame->onActiveWnd(grid->getWndHandle(wnd));
    ClearToast();
    frame->onClickedPtzSettings(grid->getWndHandle(wnd));
    CPtzCtrlPanel* panel = frame->ptzPanel();
    // One panel serves all windows, so being visible is not enough: it must also be bound to this
    // window, or the buttons would turn another device's head.
    ASSERT_TRUE(WaitUntil([&] { return panel->isVisible() && panel->boundWnd() == wnd; }, kSlowMs))
        << "no PTZ panel for window " << wnd << " (toast \"" << qPrintable(Toast()) << "\")";
    // Held until the head has moved, let go until it stands (a head never
    // used yet is not shown).
    auto hold = [&](int button) {
        // The movement is read from the simulator and not from the program, so it proves that the
        // command arrived. The button is released before the result is checked; otherwise a failed
        // check could leave the head turning into the steps that follow.
        CCommandButton* b = panel->pad()->button(button);
        const QString from = HeadOf(*sim, device).position;
        QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        const bool moved = WaitUntil([&] { return HeadOf(*sim, device).position != from; }, kSlowMs);
        QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        EXPECT_TRUE(moved) << "the pad's button " << button << " did not turn the head";
        EXPECT_TRUE(WaitUntil([&] { return !HeadOf(*sim, device).moving; }, kSlowMs)) << "the head did not stop";
    };
    hold(6);  // up and right
    // Taken while the head stands still. This position is what the preset should store, and the
    // list of slots is what a new preset is measured against.
    const PtzHead before = HeadOf(*sim, device);
    CPtzPresetWidget* page = panel->presetPage();
    // The selector counts from 0 and the presets from 1: preset 2 is entry 1.
    page->presetSelector()->setCurrentIndex(preset - 1);
    page->addButton()->click();
    PtzHead stored;
    // Success is a longer list of slots, so the preset asked for must be free beforehand; storing
    // over a used one would not lengthen it. The number itself is checked just for family 0. The
    // answer is kept in `stored` for the failure text.
    ASSERT_TRUE(WaitUntil([&] { return (stored = HeadOf(*sim, device)).presets.size() > before.presets.size(); }, kSlowMs))
        << "the device stored no preset (toast \"" << qPrintable(Toast()) << "\"): " << qPrintable(stored.text);
    if (sim->Device(device).family == 0) {
        EXPECT_TRUE(stored.presets.contains(preset)) << qPrintable(stored.text);  // the device protocol numbers as the panel does
    }
    bool listed = false;
    for (int row = 0; row < page->model()->rowCount(); ++row)
        listed = listed || page->model()->item(row, 0)->text() == QString::number(preset);
    EXPECT_TRUE(listed) << "the panel does not list preset " << preset;
    hold(5);  // down and left
    // The head must really have left the stored place. Were it still there, the check after the
    // jump would pass without the preset having done anything.
    ASSERT_NE(before.position, HeadOf(*sim, device).position);
    // Chosen again, because storing may have changed the selection.
    page->presetSelector()->setCurrentIndex(preset - 1);
    page->goButton()->click();
    EXPECT_TRUE(WaitUntil([&] { return HeadOf(*sim, device).position == before.position; }, kSlowMs))
        << "the head is not back at preset " << preset << " (" << qPrintable(before.position) << "): "
        << qPrintable(HeadOf(*sim, device).text);
    GrabScreen(QStringLiteral("operator_day_ptz_%1.png").arg(device + 1));
    ExpectWholeTexts(panel, QStringLiteral("the PTZ panel"));
    CloseByMouse(panel);
}

void OperatorDay::RaiseColour(CMainFrame* frame)
{
    CVideoWnd* grid = frame->videoWnd();
    const int wnd = Window(kRecorder);
    ASSERT_GE(wnd, 0) << GridDevices();
    void* handle = grid->getWndHandle(wnd);
    frame->onActiveWnd(handle);
    ClearToast();
    frame->onClickedColorSettings(handle);
    CColorControlDlg* dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = Shown<CColorControlDlg>()) != nullptr; }, kSlowMs))
        << "no colour dialog (toast \"" << qPrintable(Toast()) << "\")";
    EXPECT_EQ(wnd, dialog->wnd());
    EXPECT_EQ(CColorControlDlg::kNeutral, dialog->slider(0)->value());
    ASSERT_TRUE(WaitUntil([&] { return Plays(grid, wnd); }, kSlowMs));
    // Measured with the dialog shown: where it covers the tile, it does so throughout.
    const double before = TileLuminance(handle);
    dialog->slider(0)->setValue(dialog->slider(0)->maximum());
    double after = before;
    EXPECT_TRUE(WaitUntil([&] { return (after = TileLuminance(handle)) > before + 40; }, kSlowMs))
        << "mean luminance " << before << " -> " << after;
    // Asks the library besides the screen: the tile shows that the picture got brighter, this
    // shows that the slider's full value is what the player holds for this window.
    int values[CColorControlDlg::kValues] = {};
    Tessel_Client_GetColorInfo(wnd, values);
    EXPECT_EQ(dialog->slider(0)->maximum(), values[0]) << "the player's brightness";
    GrabScreen(QStringLiteral("operator_day_colour.png"));
    ExpectWholeTexts(dialog, QStringLiteral("the colour dialog"));
    // Back to neutral, so the steps after this one see the picture in its normal colours.
    dialog->slider(0)->setValue(CColorControlDlg::kNeutral);
    CloseByMouse(dialog);
}

CDeviceConfigWidget* OperatorDay::OpenRemoteConfiguration(CMainFrame* frame)
{
    // Triggers the entry in place of a popup that would wait for the mouse, and returns at once
    // because the menu need not be looked at any further. Entries that open a submenu are not
    // considered.
    CMainFrame::SetMenuRunner([](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (!action->menu() && action->data().isValid() && action->data().toInt() == CMainFrame::kMenuRemoteConfig) {
                action->trigger();
                return;
            }
    });
    const int wnd = Window(kRecorder);
    CVideoWnd* grid = frame->videoWnd();
    CDeviceConfigWidget* window = nullptr;
    if (wnd >= 0) {
        frame->onActiveWnd(grid->getWndHandle(wnd));
        frame->slot_OnRightMouseBtnMenuSelect(grid->getWndHandle(wnd));
        window = frame->deviceConfig();
    }
    // Reached whether or not a window was found, so the next menu of the program does not meet
    // this runner. A missing window, a missing dialog and a record that did not load all end in
    // null, which callers have to check before use.
    CMainFrame::SetMenuRunner({});
    if (window && !WaitUntil([&] { return window->panel()->isRecordLoaded(); }, kSlowMs))
        return nullptr;
    return window;
}

CVDMotionDetect* OperatorDay::OpenMotionPage(CDeviceConfigWidget* window)
{
    window->onFunctionSelected(CDeviceConfigWidget::kAlarmFunction);
    auto* dialog = qobject_cast<CVideoDetectConfig*>(window->functionDialog(CDeviceConfigWidget::kAlarmFunction));
    if (!dialog || !dialog->motionPage() || !WaitUntil([&] { return dialog->isVisible(); }, kSlowMs))
        return nullptr;
    CVDMotionDetect* page = dialog->motionPage();
    dialog->tabWidget()->setCurrentWidget(page);
    // Both questions are needed: a page that has stopped loading may have failed, and a page that
    // was loaded at an earlier opening may be loading again. Null covers each way this can fail.
    return WaitUntil([&] { return !page->isLoading() && page->isRecordLoaded(); }, kSlowMs) ? page : nullptr;
}

void OperatorDay::SaveMotionRegion(CVDMotionDetect* page, int first, int last, const QString& screenshot)
{
    auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
    ASSERT_NE(nullptr, enable);
    // Ticked before the region button is looked at, since the next check requires that button to
    // be enabled.
    enable->setChecked(true);
    auto* setting = page->findChild<QToolButton*>(QStringLiteral("toolButtonRegionSetting"));
    ASSERT_TRUE(setting && setting->isEnabled()) << "the region editor's button";
    setting->click();
    CAreaSelect* editor = page->areaSelect();
    // The editor shows up once the recorder's snapshot has come in, so this wait includes a round
    // trip to the device.
    ASSERT_TRUE(WaitUntil([&] { return editor->isVisible(); }, kSlowMs)) << "the snapshot for the region editor";
    EXPECT_FALSE(editor->grid()->picture().isNull()) << "the editor shows the recorder's picture";
    motion_region::MarkRows(editor, first, last);
    if (!screenshot.isEmpty())
        GrabScreen(screenshot);
    editor->findChild<QToolButton*>(QStringLiteral("toolButtonOK"))->click();
    // A row is kept as one bit for each column, and a row marked right across has them all set:
    // with 8 columns (1 << 8) - 1 = 255. Reading it after OK shows that the editor kept the
    // drawing.
    EXPECT_EQ((1u << editor->grid()->columns()) - 1, editor->rowMask(first)) << "the drawn region";
    CVideoDetectConfig* dialog = nullptr;
    // The page does not sit directly in the dialog, as the tab widget puts layers of its own
    // between them. Climbing the parents finds the dialog whose OK button saves this page.
    for (QWidget* w = page; w && !dialog; w = w->parentWidget())
        dialog = qobject_cast<CVideoDetectConfig*>(w);
    ASSERT_NE(nullptr, dialog);
    ClearToast();
    dialog->okButton()->click();
    // The dialog hides when the save went through; one that stays open has refused, and the toast
    // in the message tells why.
    EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }, kSlowMs)) << "toast \"" << qPrintable(Toast()) << "\"";
}

void OperatorDay::SetRecordPlans(CMainFrame* frame, const QList<int>& wnds, bool on)
{
    frame->onAction(5);
    CLocalSettingsDlg* dialog = frame->localSettingsDlg();
    ASSERT_TRUE(WaitUntil([dialog] { return dialog->fancyWindow()->isVisible(); }, kSlowMs));
    dialog->setCurrentTab(CLocalSettingsDlg::kRecordTab);
    CRecordSettings* page = dialog->recordPage();
    ASSERT_TRUE(WaitUntil([&] { return page->isVisible(); }, kSlowMs));
    const Ui_CRecordSettings& ui = page->form();
    const int now = QTime::currentTime().msecsSinceStartOfDay() / 1000;
    // Moves the present time by some seconds and keeps it within the day, because QTime wraps
    // around at midnight and the plan would then end before it starts. At 00:05 ten minutes back
    // gives 300 - 600 = -300, held at 00:00:00; at 23:55 ten minutes ahead gives 86700, held at
    // 23:59:59.
    auto around = [now](int seconds) { return QTime(0, 0).addSecs(qBound(0, now + seconds, 86399)); };
    for (int wnd : wnds) {
        // The rows of the list are the windows, so the window number is used as the row.
        ASSERT_LT(wnd, ui.listWidget->count()) << "the record page lists window " << wnd;
        ui.listWidget->setCurrentRow(wnd);
        // A click toggles the box, so it is made only when the state differs from the one wanted.
        // The call works the same for a plan that is set already.
        if (ui.m_ckbEnable->isChecked() != on)
            ui.m_ckbEnable->click();
        if (on) {
            ui.m_teStart->setTime(around(-600));
            ui.m_teEnd->setTime(around(600));
        }
    }
    const QString spare = home.file(QStringLiteral("spare")) + QLatin1Char('/');
    // The boxes are keyed by the volume's path as the lister gives it, closing slash included.
    // Recording must have installed its lister and used the same text, or this disk is not on
    // offer.
    ASSERT_TRUE(page->diskBoxes().contains(spare)) << qPrintable(QStringList(page->diskBoxes().keys()).join(", "));
    page->diskBoxes().value(spare)->setChecked(true);
    ClearToast();
    ui.m_btnApply->click();
    EXPECT_EQ(QStringLiteral("Save Sucess!"), Toast());
    for (int wnd : wnds) {
        RecordPlanSection plan{};
        // Read back from the library after Apply: the recording follows these plans, not the state
        // of the page.
        EXPECT_EQ(1, Tessel_Client_GetRecordPlan(wnd, &plan));
        EXPECT_EQ(on ? 1 : 0, plan.Enabled) << "window " << wnd;
    }
    QTest::mouseClick(dialog->ExitBtn, Qt::LeftButton);
}

void OperatorDay::Recording(CMainFrame* frame)
{
    // The record disk is a folder of the test home, offered beside the
    // system volume with room to spare; the alarm sound is noted, not played.
    const QString system = home.file(QStringLiteral("system")) + QLatin1Char('/');
    const QString spare = home.file(QStringLiteral("spare")) + QLatin1Char('/');
    QDir().mkpath(system);
    QDir().mkpath(spare);
    platform::SetVolumeLister([system, spare] {
        return QList<platform::MountedVolume>{{system, true}, {spare, false}};
    });
    // Whatever disk is asked about reports 1 TiB in all (2^40 bytes) and half of it free (2^39),
    // so the recording does not depend on how full the test machine is.
    platform::SetDiskSpaceQuery([](const std::string&, platform::DiskSpace* out) {
        out->totalBytes = 1ull << 40;
        out->freeBytes = 1ull << 39;
        return true;
    });
    NotingPlayer player;
    setSoundPlayer(&player);
    // The player is a local object while the program holds a plain pointer to it. This guard takes
    // the pointer back on every way out, failed ASSERTs included, and being declared after the
    // player it is destroyed before it.
    struct SoundBack {
        ~SoundBack() { setSoundPlayer(nullptr); }
    } soundBack;

    const QList<int> wnds = RecordWindows();
    ASSERT_GE(wnds[0], 0) << GridDevices();
    ASSERT_GE(wnds[1], 0) << GridDevices();
    CVideoWnd* grid = frame->videoWnd();
    // The tile's record button serves as the sign of a running recording. A tile of another kind,
    // or none at all, counts as not recording.
    auto recordOn = [grid](int wnd) {
        auto* tile = qobject_cast<CMonitorWidget*>(grid->tileAt(wnd));
        return tile && tile->recordButton()->isChecked();
    };

    // A plan covering now on both windows: their tiles' record buttons turn on.
    ASSERT_NO_FATAL_FAILURE(SetRecordPlans(frame, wnds, true));
    for (int wnd : wnds)
        EXPECT_TRUE(WaitUntil([&] { return recordOn(wnd); }, kSlowMs)) << "window " << wnd << " records by its plan";
    // Started once both windows have been waited for. The alarm part that follows runs while the
    // recording goes on, and the wait further down adds just what is still missing to fifteen
    // seconds. Playback needs at least ten seconds of each window and five seconds of frames in
    // the AVI.
    QElapsedTimer recorded;
    recorded.start();

    // The recorder's window reacts to motion with the sound and by filling the grid.
    frame->onAction(5);
    CLocalSettingsDlg* dialog = frame->localSettingsDlg();
    ASSERT_TRUE(WaitUntil([dialog] { return dialog->fancyWindow()->isVisible(); }, kSlowMs));
    dialog->setCurrentTab(CLocalSettingsDlg::kAlarmTab);
    const Ui_CAlarmSettings& alarm = dialog->alarmPage()->form();
    ASSERT_TRUE(WaitUntil([&] { return alarm.listWidget->count() > wnds[0]; }, kSlowMs));
    alarm.listWidget->setCurrentRow(wnds[0]);
    // Found by the value stored with the entry and not by its position or label, so the order of
    // the alarm types in the box does not matter.
    alarm.comboBoxAlarmType->setCurrentIndex(alarm.comboBoxAlarmType->findData(int(ALARM_MOTION)));
    alarm.checkBoxAlarmEnable->setChecked(true);
    alarm.checkBoxAlarmSound->setChecked(true);
    alarm.checkBoxMaxWindow->setChecked(true);
    ClearToast();
    ExpectWholeTexts(dialog->fancyWindow(), QStringLiteral("the alarm settings"));
    alarm.pushButtonApply->click();
    EXPECT_EQ(QStringLiteral("Save Success!"), Toast());
    CloseByMouse(dialog->fancyWindow(), dialog->ExitBtn);

    // A motion region over the band the recorder's moving box runs along.
    CDeviceConfigWidget* window = OpenRemoteConfiguration(frame);
    ASSERT_NE(nullptr, window) << "the tile menu opened no loaded remote configuration";
    CVDMotionDetect* motion = OpenMotionPage(window);
    ASSERT_NE(nullptr, motion) << "the motion page did not load (toast \"" << qPrintable(Toast()) << "\")";
    ASSERT_NO_FATAL_FAILURE(SaveMotionRegion(motion, 13, 16, QStringLiteral("operator_day_motion_region.png")));
    CVideoWidget* tile = grid->tileAt(wnds[0]);
    // Asks for the label's own state within its tile, so the answer does not depend on whether the
    // tile itself is on view.
    EXPECT_TRUE(WaitUntil([&] { return tile->alarmLabel()->isVisibleTo(tile); }, kSlowMs))
        << "the recorder's tile shows no motion alarm";
    EXPECT_TRUE(WaitUntil([&] { return !player.played.isEmpty(); }, kSlowMs)) << "no alarm sound";
    // value(0) of an empty list gives an empty text instead of failing, so a missing sound is
    // reported here and the step continues. The path must also name a file that exists, as no real
    // player would complain about it.
    EXPECT_TRUE(QFile::exists(player.played.value(0)) && player.played.value(0).endsWith(QStringLiteral("/motion.wav")))
        << "the alarm sound " << qPrintable(player.played.value(0));
    // Filling the grid is seen from both sides: the alarming window is still there and the other
    // recording window has gone from view.
    EXPECT_TRUE(WaitUntil([&] { return tile->isVisible() && !grid->tileAt(wnds[1])->isVisible(); }, kSlowMs))
        << "the alarming window does not fill the grid";
    EXPECT_TRUE(WaitUntil([&] { return Plays(grid, wnds[0]); }, kSlowMs)) << "the maximised window shows no moving picture";
    GrabScreen(QStringLiteral("operator_day_motion_alarm.png"));

    // A region over the still middle of the picture: the alarm ends.
    motion = OpenMotionPage(window);
    ASSERT_NE(nullptr, motion);
    ASSERT_NO_FATAL_FAILURE(SaveMotionRegion(motion, 5, 9, QString()));
    EXPECT_TRUE(WaitUntil([&] { return !tile->alarmLabel()->isVisibleTo(tile); }, kSlowMs))
        << "the motion alarm did not end";
    // Leaves the remote configuration, which the next steps open again for themselves from the
    // tile's menu.
    if (QAbstractButton* dropOut = window->panel()->buttonPanel()->button(CDeviceConfigWidget::kDropOutFunction))
        dropOut->click();
    // A double click gives the grid back its windows.
    grid->slot_dbWndClick(grid->getWndHandle(wnds[0]));
    EXPECT_TRUE(WaitUntil([&] { return grid->tileAt(wnds[1])->isVisible(); }, kSlowMs));

    // Fifteen seconds recorded, the plans end; both recordings are in the
    // day's index (from their opening), completed by their close.
    WaitUntil([&] { return recorded.elapsed() >= 15000; }, 20000);
    ASSERT_NO_FATAL_FAILURE(SetRecordPlans(frame, wnds, false));
    for (int wnd : wnds)
        EXPECT_TRUE(WaitUntil([&] { return !recordOn(wnd); }, kSlowMs)) << "window " << wnd << " records on";
    auto closedToday = [] {
        const QDate today = QDate::currentDate();
        Tessel_RecordInfo* records = nullptr;
        // The day goes in as one number of the digits yyyymmdd. The library hands back an array
        // that the caller has to free with delete[], which is done when it holds entries.
        const int n = Tessel_Client_QureyRecordByDate(today.year() * 10000 + today.month() * 100 + today.day(), &records);
        int closed = 0;
        for (int i = 0; i < n; ++i)
            closed += records[i].FileSize > 0 ? 1 : 0;
        // Two recordings at least, one for each window, and none without a size. An open recording
        // is in the index already but has no size until it is closed, so this waits for the
        // closing and not just for the entries.
        const bool all = n >= 2 && closed == n;
        if (n > 0)
            delete[] records;
        return all;
    };
    EXPECT_TRUE(WaitUntil(closedToday, kSlowMs))
        << CClient::instance()->countRecordByDate(QDate::currentDate()) << " recordings today";
}

void OperatorDay::Playback(CMainFrame* frame)
{
    const QList<int> wnds = RecordWindows();
    const QDate today = QDate::currentDate();
    QList<RecordTimeMark> spans;
    CClient::instance()->queryRecordsOfDay(today, &spans);
    // A window may have more than one span today, for instance after a lost connection; the
    // longest of each is used. Both begin at zero length, so a window without a recording fails
    // the ten-second checks below. Times are seconds since midnight.
    RecordTimeMark span[2] = {};
    for (const RecordTimeMark& s : spans)
        for (int i = 0; i < 2; ++i)
            if (s.channel == wnds[i] && s.end - s.start > span[i].end - span[i].start)
                span[i] = s;
    ASSERT_GE(span[0].end - span[0].start, 10) << "the recorder's recording";
    ASSERT_GE(span[1].end - span[1].start, 10) << "the P2P device's recording";

    frame->onAction(3);
    CPlayBackDlg* dlg = frame->playbackDlg();
    ASSERT_NE(nullptr, dlg);
    ASSERT_TRUE(WaitUntil([&] { return dlg->isVisible(); }, kSlowMs));

    // The calendar marks today; the day before shows nothing, today the spans of both windows.
    CCalendar* calendar = dlg->calendar();
    EXPECT_TRUE(playback_test::IsMarked(*calendar, today)) << "the calendar does not mark today";
    // Going to an empty day first shows that the rows are cleared on a change of day, and that
    // today's rows are then really read again.
    calendar->calendar()->setSelectedDate(today.addDays(-1));
    EXPECT_TRUE(dlg->recordRows().isEmpty()) << "the day before has spans";
    calendar->calendar()->setSelectedDate(today);
    EXPECT_EQ(today, dlg->currentDate());
    // The playback window has rows of its own, and a window of the live grid need not keep its
    // number there. The row found here is used further down for the time bar as well as for the
    // playback tile.
    int rows[2] = {-1, -1};
    for (int i = 0; i < 2; ++i)
        for (int row = 0; row < CPlayBackDlg::kRows; ++row)
            if (dlg->channelOf(row) == wnds[i])
                rows[i] = row;
    ASSERT_GE(rows[0], 0) << "no row shows window " << wnds[0];
    ASSERT_GE(rows[1], 0) << "no row shows window " << wnds[1];
    CTimeBar* bar = dlg->timeBar();
    for (int i = 0; i < 2; ++i) {
        bool shown = false;
        // Start and end must both match to the second. Other segments in the row are allowed, as
        // the row may show more than the longest span.
        for (const auto& segment : bar->segments(rows[i], CPlayBackDlg::kGeneralRecord))
            shown = shown || (segment.start == span[i].start && segment.end == span[i].end);
        EXPECT_TRUE(shown) << "row " << rows[i] << " lacks window " << wnds[i] << "'s span";
    }
    // The motion alarm stands as a mark of three seconds inside the
    // recorder's span; the box hides the marks and shows them again.
    EXPECT_TRUE(dlg->motionBox()->isChecked()) << "motion marks are on from the start";
    // Asks the bar anew at each call, so the same expression serves for the state before, with the
    // box cleared and with it ticked again.
    auto motionMarks = [&] { return bar->segments(rows[0], CPlayBackDlg::kMotionAlarm); };
    ASSERT_FALSE(motionMarks().isEmpty()) << "no motion mark";
    const auto mark = motionMarks().first();
    EXPECT_EQ(3, mark.end - mark.start);
    EXPECT_TRUE(mark.start >= span[0].start && mark.start <= span[0].end);
    EXPECT_TRUE(bar->segments(rows[1], CPlayBackDlg::kMotionAlarm).isEmpty()) << "a motion mark on the other window";
    dlg->motionBox()->setChecked(false);
    EXPECT_TRUE(motionMarks().isEmpty());
    dlg->motionBox()->setChecked(true);
    EXPECT_FALSE(motionMarks().isEmpty());

    // A release inside both spans plays both windows.
    const int inside = int(std::max(span[0].start, span[1].start)) + 2;
    // At the largest zoom a second takes up the most room, so a click placed by whole pixels falls
    // on the intended time. The zoom changes the scale and has to be set before any pixel is
    // worked out.
    dlg->zoomSlider()->setValue(CTimeBar::kMaxZoom);
    // Scrolls the view to begin two minutes before the wanted moment, so the point to click is in
    // sight: for 36003 the left edge stands at 35883.
    bar->horizontalScrollBar()->setValue(int(bar->plot()->pixelOf(inside - 120)));
    QApplication::processEvents();
    // A position on the canvas, which holds the whole day, so the scrolling is not subtracted. Ten
    // pixels below the axis puts it among the rows.
    const QPoint at(int(bar->plot()->pixelOf(inside)), CTimeBar::kAxisHeight + 10);
    QTest::mousePress(bar->canvas(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(bar->canvas(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(WaitUntil([&] {
        return Tessel_Client_GetWndPlayState(rows[0]) == 2 && Tessel_Client_GetWndPlayState(rows[1]) == 2;
    }, kSlowMs)) << "the windows do not play";
    CVideoWnd* tiles = dlg->videoWnd();
    EXPECT_TRUE(WaitUntil([&] { return Plays(tiles, rows[0]) && Plays(tiles, rows[1]); }, kSlowMs))
        << "the playback windows show no moving picture";
    GrabScreen(QStringLiteral("operator_day_playback.png"));
    // Its lower panels stand whole in it, whatever the screen's size (the
    // time bar scrolls its day itself).
    ExpectWholeTexts(dlg, QStringLiteral("the playback window"),
                     [](QWidget* w) { return qobject_cast<CTimeBar*>(w->parentWidget()); });

    // Fast: twice the speed, the cursor moves on; Pause holds the pictures.
    dlg->fastButton()->click();
    EXPECT_TRUE(WaitUntil([&] { return dlg->fastButton()->toolTip() == QStringLiteral("Fast1"); }, kSlowMs))
        << qPrintable(dlg->fastButton()->toolTip());
    // The cursor is compared with its own value after the speed change. It shows that the time
    // moves on, while the button's text shows the faster speed.
    const int cursor = bar->cursorTime();
    EXPECT_TRUE(WaitUntil([&] { return bar->cursorTime() > cursor; }, kSlowMs)) << "the cursor stands";
    dlg->pauseButton()->click();
    EXPECT_TRUE(dlg->isPaused());
    // Polled, because pictures already decoded may still appear just after the click. Plays takes
    // two looks half a second apart, so a held picture gives false.
    EXPECT_TRUE(WaitUntil([&] { return !Plays(tiles, rows[0]) && !Plays(tiles, rows[1]); }, kSlowMs))
        << "the pictures move on while paused";

    // The day's record list: the recorder's recording converted to AVI.
    const QString avi = home.file(QStringLiteral("avi/recorder.avi"));
    QDir().mkpath(QFileInfo(avi).path());
    // Answers the question for a file name with a path in the test's folder, in place of a file
    // dialog that would wait for the operator. It is taken out again after the list has been used.
    CPlaybackRecordList::setSaveFileAsker([avi](QWidget*, const QString&, const QString&, const QString&) { return avi; });
    dlg->backupButton()->click();
    CPlaybackRecordListDlg* list = dlg->recordListDlg();
    ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }, kSlowMs));
    list->channelBox()->setCurrentIndex(wnds[0]);
    CPlaybackRecordList* records = list->recordList();
    int row = -1;
    // The list knows a recording by its start in seconds since the epoch, the day's spans by
    // seconds since midnight. The start is turned into local time and compared within today's
    // date. The list fills while this waits, so each look goes through all the rows present.
    EXPECT_TRUE(WaitUntil([&] {
        for (int r = 0; r < records->model()->rowCount(); ++r) {
            const QDateTime begin = QDateTime::fromSecsSinceEpoch(
                records->model()->index(r, 0).data(CPlaybackRecordList::kBeginRole).toLongLong());
            if (begin.date() == today && begin.time().msecsSinceStartOfDay() / 1000 == span[0].start)
                row = r;
        }
        return row >= 0;
    }, kSlowMs)) << "the list lacks the recorder's recording (" << records->model()->rowCount() << " rows)";
    if (row >= 0) {
        records->rowButton(row, CPlaybackRecordList::kToAvi)->click();
        auto state = [&] {
            return records->model()->index(row, CPlaybackRecordList::kChannelColumn).data(CPlaybackRecordList::kStateRole).toInt();
        };
        // Waits for either outcome, so a failed conversion is reported at once and not after the
        // full time. The line below then tells the two apart.
        EXPECT_TRUE(WaitUntil([&] { return state() >= CPlaybackRecordList::kDone || state() == CPlaybackRecordList::kFailed; },
                              kSlowMs));
        EXPECT_EQ(CPlaybackRecordList::kDone, state()) << "the conversion";
    }
    GrabScreen(QStringLiteral("operator_day_record_list.png"));
    ExpectWholeTexts(list, QStringLiteral("the record list"));
    CPlaybackRecordList::setSaveFileAsker(nullptr);
    CloseByMouse(list);

    // The AVI as a player reads it: a video stream with its frames.
    AVFormatContext* context = nullptr;
    // The context must be null going in, which makes the library allocate it. When the opening
    // fails the library has released it again, so this ASSERT can return without closing anything.
    ASSERT_EQ(0, avformat_open_input(&context, QFile::encodeName(avi).constData(), nullptr, nullptr)) << qPrintable(avi);
    EXPECT_GE(avformat_find_stream_info(context, nullptr), 0);
    const int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    EXPECT_GE(video, 0) << "no video stream";
    int frames = 0;
    if (video >= 0) {
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(context, packet) >= 0) {
            // Adds 1 for a packet of the video stream and 0 for any other, so sound does not
            // count. The packet's data must be released after each read, or it would pile up over
            // the whole file.
            frames += packet->stream_index == video;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&context);
    // Five seconds at 25 frames each, 125 in all. That is half of the ten seconds the recording is
    // known to have and leaves room for a slower start.
    EXPECT_GE(frames, 5 * 25) << "video frames in the AVI";

    // Closed, the live grid plays again.
    CloseByMouse(dlg, dlg->closeButton());
    for (int wnd : wnds)
        EXPECT_TRUE(WaitUntil([&] { return Plays(frame->videoWnd(), wnd); }, kSlowMs)) << "live window " << wnd;
}

// Opens one function of the panel and goes through its tabs. On each page with a record it checks
// the texts, changes one field, applies it, sees the device's stored state change, then closes and
// reopens the dialog and compares the field with the value set. A page that cannot be changed is
// named in the output and passed over; a failure on one page lets the next one run.
void OperatorDay::WalkDialog(CDeviceConfigWidget* window, QAbstractButton* button, const QString& name)
{
    // The dialog object hides itself at once: the operator sees its frame.
    auto shownDialog = [window]() -> CFunctionDialog* {
        // Takes any function dialog on view, so just one may be open at a time. That is why this
        // function waits at its end until the dialog has gone.
        for (CFunctionDialog* d : window->findChildren<CFunctionDialog*>())
            if (d->isVisible() || d->frame()->isVisible())
                return d;
        return nullptr;
    };
    button->click();
    CFunctionDialog* dialog = nullptr;
    if (!WaitUntil([&] { return (dialog = shownDialog()) != nullptr; }, kSlowMs)) {
        ADD_FAILURE() << "the function \"" << qPrintable(name) << "\" opened no dialog";
        return;
    }
    QTabWidget* tabs = dialog->tabWidget();
    // Counted once at the beginning and used as the bound of the loop. A dialog without tabs gives
    // 0 and is simply opened and closed again.
    const int count = tabs ? tabs->count() : 0;
    std::printf("[ function ] %s: %d tab(s)\n", qPrintable(name), count);
    bool grabbed = false;
    for (int tab = 0; tab < count; ++tab) {
        // Looked up anew for each tab: a change on the previous one has closed and reopened the
        // dialog, and it may also have gone when the device logged in again. In that case the
        // button opens it once more.
        dialog = shownDialog();
        if (!dialog) {
            button->click();
            if (!WaitUntil([&] { return (dialog = shownDialog()) != nullptr; }, kSlowMs))
                break;
        }
        tabs = dialog->tabWidget();
        if (!tabs || tab >= tabs->count())
            break;
        const QString tabName = tabs->tabText(tab);
        SCOPED_TRACE(qPrintable(name + QStringLiteral(" / ") + tabName));
        tabs->setCurrentIndex(tab);
        // Guarded, since the page can be deleted while the waits below run events. Each condition
        // therefore asks for the page itself before it asks the page anything.
        QPointer<CConfigPageBase> page = qobject_cast<CConfigPageBase*>(tabs->widget(tab));
        // The record is waited for before the texts are measured, because the values read from the
        // device are among the texts to fit.
        if (page)
            WaitUntil([&] { return page && !page->isLoading(); }, kSlowMs);
        ExpectWholeTexts(dialog->frame(), name + QStringLiteral(" / ") + tabName);
        if (!page) {
            std::printf("[  skipped ]   %s: not a record page\n", qPrintable(tabName));
            continue;
        }
        ++walkedPages;
        const bool loaded = WaitUntil([&] { return page && !page->isLoading(); }, kSlowMs) && page->isRecordLoaded();
        // No record and no fields means that the page just shows the results of queries, so there
        // is nothing to load. A page with fields and no record falls through to the failure below.
        if (!loaded && page && page->fields().isEmpty() && !page->isLoading()) {
            std::printf("[  skipped ]   %s: a page of queries, no record of its own\n", qPrintable(tabName));
            continue;
        }
        if (!loaded) {
            ADD_FAILURE() << "the page \"" << qPrintable(tabName) << "\" did not load its record (type "
                          << page->configType() << "; toast \"" << qPrintable(Toast()) << "\")";
            continue;
        }
        if (!grabbed) {
            GrabScreen(QStringLiteral("operator_day_remote_%1.png").arg(FileWord(name)));
            grabbed = true;
        }
        if (page->isReadOnly()) {
            std::printf("[  skipped ]   %s: read-only\n", qPrintable(tabName));
            continue;
        }
        Change change;
        // The port the program uses for this device is passed on so that ChangeOneField leaves it
        // alone; with another port set, the device would be out of reach for the rest of the day.
        Tessel_DeviceInfo info{};
        Tessel_Client_GetDeviceInfo(int32_t(window->boundDevice()), &info);
        if (!ChangeOneField(page, info.Port, &change)) {
            std::printf("[  skipped ]   %s: no field an operator can change\n", qPrintable(tabName));
            continue;
        }
        const QString fieldName = change.widget->objectName();
        std::printf("[  change  ]   %s: %s -> %s\n", qPrintable(tabName), qPrintable(fieldName), qPrintable(change.shown));
        const int32_t device = int32_t(window->boundDevice());
        // Must be taken before Apply, since the device may store the value as soon as it arrives.
        const QMap<QString, QByteArray> before = FolderContents(StateFolder(kRecorder));
        ClearToast();
        dialog->onApply();
        const bool kept = WaitUntil([&] { return FolderContents(StateFolder(kRecorder)) != before; }, kSlowMs);
        EXPECT_TRUE(kept) << "the device kept nothing of \"" << qPrintable(tabName) << "\" after Apply ("
                          << qPrintable(fieldName) << " -> " << qPrintable(change.shown) << "; toast \""
                          << qPrintable(Toast()) << "\")";
        if (!kept)
            continue;
        // Closed and opened again (once the device is back, should the
        // change have made it log in anew), the page shows the new value
        // read from the device.
        CloseByMouse(dialog->frame(), CancelOf(dialog));
        EXPECT_TRUE(WaitUntil([&] { return DeviceOnline(device); }, 60000)) << "the device did not come back";
        EXPECT_TRUE(WaitUntil([&] { return shownDialog() == nullptr; }, kSlowMs));
        button->click();
        if (!WaitUntil([&] { return (dialog = shownDialog()) != nullptr; }, kSlowMs)) {
            ADD_FAILURE() << "the dialog did not open again";
            return;
        }
        tabs = dialog->tabWidget();
        // A page that was deleted reads as null here and gives -1, as does one that has left the
        // tab widget. The search by the tab's text then finds its successor.
        const int again = tabs->indexOf(page);
        if (again < 0) {
            // A dialog that makes its pages again: the same tab by name.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == tabName)
                    page = qobject_cast<CConfigPageBase*>(tabs->widget(i));
        }
        if (!page) {
            ADD_FAILURE() << "the page is gone after opening again";
            continue;
        }
        tabs->setCurrentWidget(page);
        if (!WaitUntil([&] { return page && !page->isLoading() && page->isRecordLoaded(); }, kSlowMs)) {
            ADD_FAILURE() << "opened again, the page did not load its record (toast \"" << qPrintable(Toast()) << "\")";
            continue;
        }
        // Found by its name, because the widget noted in `change` may have gone with the old page.
        QWidget* widget = page->findChild<QWidget*>(fieldName);
        if (!widget) {
            ADD_FAILURE() << "opened again, the page has no " << qPrintable(fieldName);
            continue;
        }
        EXPECT_EQ(change.shown, ShownValue(widget)) << "the field " << qPrintable(fieldName) << " read back";
        if (change.shown == ShownValue(widget)) {
            ++changedPages;
            std::printf("[  changed ]   %s: %s -> %s, kept and read back\n", qPrintable(tabName),
                        qPrintable(fieldName), qPrintable(change.shown));
        }
    }
    dialog = shownDialog();
    if (dialog)
        CloseByMouse(dialog->frame(), CancelOf(dialog));
    // The next function starts by looking for any visible dialog and would otherwise take this one
    // for its own.
    WaitUntil([&] { return shownDialog() == nullptr; }, kSlowMs);
}

// A device account added in the user manager, then the recorder's channel
// information switched to it: the device logs in with the new account.
void OperatorDay::AddDeviceUser(CDeviceConfigWidget* window)
{
    SCOPED_TRACE("a device user");
    CUserManagerConfig* users = nullptr;
    window->onFunctionSelected(CDeviceConfigWidget::kUserFunction);
    // The window may hold user managers that are not on view, so the visible one is picked; the
    // list is searched again on each look because the dialog may be made on demand.
    WaitUntil([&] {
        for (CUserManagerConfig* m : window->findChildren<CUserManagerConfig*>())
            if (m->isVisible())
                users = m;
        return users != nullptr;
    }, kSlowMs);
    ASSERT_NE(nullptr, users) << "the device's user manager did not open";
    auto names = [users] {
        QStringList list;
        for (int r = 0; r < users->usersModel()->rowCount(); ++r)
            if (QStandardItem* item = users->usersModel()->item(r, 1))
                list << item->text();
        return list;
    };
    ASSERT_TRUE(WaitUntil([&] { return names().contains(QStringLiteral("admin")); }, kSlowMs)) << "the users list";
    ExpectWholeTexts(users->frame(), QStringLiteral("the device's user manager"));
    users->frame()->findChild<QToolButton*>(QStringLiteral("btnAddUser"))->click();
    CUserManagerAddUser* add = users->addUserDialog();
    ASSERT_TRUE(WaitUntil([&] { return add->isVisible(); }, kSlowMs));
    add->findChild<QLineEdit*>(QStringLiteral("userNameEdit"))->setText(QStringLiteral("night"));
    add->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("night-pw"));
    add->findChild<QLineEdit*>(QStringLiteral("confirmEdit"))->setText(QStringLiteral("night-pw"));
    // All rights are given because the steps that follow work on the recorder through this
    // account, the change of its address among them.
    for (int r = 0; r < add->rightsModel()->rowCount(); ++r)
        add->rightsModel()->item(r, 0)->setCheckState(Qt::Checked);
    GrabScreen(QStringLiteral("operator_day_device_user.png"));
    ExpectWholeTexts(add, QStringLiteral("the device user's dialog"));
    ClearToast();
    add->okButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return names().contains(QStringLiteral("night")); }, kSlowMs))
        << "the users list after adding: " << qPrintable(names().join(", ")) << "; toast \"" << qPrintable(Toast())
        << "\"";
    CloseByMouse(users->frame(), users->frame()->findChild<QWidget*>(QStringLiteral("btnCancel")));

    // The recorder's channel information takes the new account.
    CMainFrame* frame = g_mainFrame;
    frame->onAction(0);
    CDeviceManagerDlg* m = frame->deviceManagerDlg();
    // Read before the edit. The old session may still be logged in when the form is accepted, and
    // a login counted after this point is what shows that the device was really entered anew.
    const int loginsBefore = e2e::StatusNumber(*sim, kRecorder, "logins");
    EditChannelInfo(m, kRecorder, [](CChannelStatusDlg* status) {
        status->form().m_userName->setText(QStringLiteral("night"));
        status->form().m_passWord->setText(QStringLiteral("night-pw"));
    });
    const int32_t id = Tessel_Client_GetDeviceIDByWnd(Window(kRecorder));
    // Three things have to hold together: the new name is stored, a session exists, and the device
    // itself has counted another login. The first two alone could be true while the old session is
    // still in place.
    EXPECT_TRUE(WaitUntil([&] {
        Tessel_DeviceInfo info{};
        return Tessel_Client_GetDeviceInfo(id, &info) == 1 && std::string(info.UserName) == "night" &&
               info.LoginHandle > 0 && e2e::StatusNumber(*sim, kRecorder, "logins") > loginsBefore;
    }, 60000)) << "the recorder did not log in with the new account (" << qPrintable(AddedStatus(AddedRow(kRecorder)))
               << ")";
    m->ExitBtn->click();
}

void OperatorDay::RemoteConfiguration(CMainFrame* frame)
{
    CDeviceConfigWidget* window = OpenRemoteConfiguration(frame);
    ASSERT_NE(nullptr, window) << "the tile menu opened no loaded remote configuration";
    GrabScreen(QStringLiteral("operator_day_remote_configuration.png"));
    ExpectWholeTexts(window, QStringLiteral("the remote configuration"));
    CButtonPanel* panel = window->panel()->buttonPanel();
    QAbstractButton* dropOut = panel->button(CDeviceConfigWidget::kDropOutFunction);
    // Drop Out is left out of the walk and clicked at the very end, after the steps that still
    // need the window. Buttons hidden or disabled for this device are named in the output, so the
    // log accounts for each function.
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
        const QString name = button->text().isEmpty() ? button->toolTip() : button->text();
        if (button == dropOut)
            continue;
        if (!button->isVisibleTo(panel) || !button->isEnabled()) {
            std::printf("[  skipped ] function %s: %s\n", qPrintable(name),
                        button->isVisibleTo(panel) ? "disabled for this device" : "hidden for this device");
            continue;
        }
        SCOPED_TRACE(qPrintable(QStringLiteral("function \"%1\"").arg(name)));
        WalkDialog(window, button, name);
        // WalkDialog reports most of its trouble as ordinary failures and the walk goes on; a
        // fatal one from a helper it calls ends it here.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    std::printf("[  remote  ] %d pages walked, %d changed, kept and read back\n", walkedPages, changedPages);
    EXPECT_GT(changedPages, 0);
    // Comes after the walk, so the pages are read and written under the first account, and the
    // login with the new one does not fall in the middle of a page.
    AddDeviceUser(window);
    DstDialog(window);
    if (dropOut)
        dropOut->click();
}

// The daylight-saving dialog of the General page, as the operator opens it
// (DST ticked, "Setting"): its texts whole in both of its modes, closed by
// its own close button. The page is left as it was, unsaved.
void OperatorDay::DstDialog(CDeviceConfigWidget* window)
{
    SCOPED_TRACE("the DST dialog");
    QAbstractButton* general = window->panel()->buttonPanel()->button(CDeviceConfigWidget::kGeneralFunction);
    ASSERT_NE(nullptr, general);
    general->click();
    CSystemConfig* page = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (CSystemConfig* p : window->findChildren<CSystemConfig*>())
            if (p->isVisible() && !p->isLoading() && p->isRecordLoaded())
                page = p;
        return page != nullptr;
    }, kSlowMs)) << "the General page did not load";
    auto* dst = page->findChild<QCheckBox*>(QStringLiteral("checkBoxDST"));
    ASSERT_NE(nullptr, dst);
    const bool was = dst->isChecked();
    dst->setChecked(true);
    bool seen = false, closed = false;
    // Has to be armed before the button is clicked. The click does not return while the modal
    // dialog is open, so both the checks and the closing happen in this callback, and the two
    // flags can be read as soon as the click is over.
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<CDSTSettingDlg*>(modal);
        if (!dialog)
            return;
        seen = true;
        QTest::qWaitForWindowExposed(dialog);
        for (const char* mode : {"radioButtonWeek", "radioButtonDate"}) {
            if (auto* radio = dialog->findChild<QAbstractButton*>(QLatin1String(mode)))
                radio->click();
            ExpectWholeTexts(dialog, QStringLiteral("the DST dialog (%1)").arg(QLatin1String(mode)));
        }
        GrabScreen(QStringLiteral("operator_day_dst.png"));
        closed = ClickWithMouse(TitleBarClose(dialog));
    }, kSlowMs);
    page->findChild<QAbstractButton*>(QStringLiteral("toolButtonDSTSetting"))->click();
    EXPECT_TRUE(seen) << "no DST dialog";
    EXPECT_TRUE(closed) << "the DST dialog's close button";
    // Puts the tick back as it was, and the dialogs are then closed through Cancel, so the device
    // keeps its setting.
    dst->setChecked(was);
    for (CFunctionDialog* d : window->findChildren<CFunctionDialog*>())
        if (d->frame()->isVisible())
            CloseByMouse(d->frame(), CancelOf(d));
}

// The recorder's address changed through the tile menu's "Modify DeviceIP"
// (the network dialog with its TCP/IP page alone) to another loopback
// address of the test's block: the recorder moves there, the program follows
// it and finds it there again, it logs in and plays in its window.
void OperatorDay::ChangeRecorderAddress(CMainFrame* frame)
{
    const int wnd = Window(kRecorder);
    ASSERT_GE(wnd, 0);
    // The id stays with the device while its address changes. It is used to follow the recorder
    // through the move, during which a search by address finds nothing.
    const int32_t id = Tessel_Client_GetDeviceIDByWnd(wnd);
    ASSERT_TRUE(WaitUntil([&] { return DeviceOnline(id); }, 60000));
    // The address SetUp added to the search targets; any other would not be searched and the
    // recorder could not be found again.
    const std::string moved = sim->SpareAddress(0);
    CMainFrame::SetMenuRunner([](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (action->data().isValid() && action->data().toInt() == CMainFrame::kMenuModifyIp) {
                action->trigger();
                return;
            }
    });
    CVideoWnd* grid = frame->videoWnd();
    frame->onActiveWnd(grid->getWndHandle(wnd));
    frame->slot_OnRightMouseBtnMenuSelect(grid->getWndHandle(wnd));
    CMainFrame::SetMenuRunner({});
    CDeviceConfigWidget* window = frame->deviceConfig();
    ASSERT_NE(nullptr, window) << "the tile menu opened no address change";
    CFunctionDialog* dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (CFunctionDialog* d : window->findChildren<CFunctionDialog*>())
            if (d->frame()->isVisible())
                dialog = d;
        return dialog != nullptr;
    }, kSlowMs)) << "no network dialog";
    QTabWidget* tabs = dialog->tabWidget();
    ASSERT_TRUE(tabs && tabs->count() == 1) << "the TCP/IP page alone";
    EXPECT_EQ(QStringLiteral("TCP/IP"), tabs->tabText(0));
    QPointer<CConfigPageBase> page = qobject_cast<CConfigPageBase*>(tabs->widget(0));
    ASSERT_TRUE(page);
    ASSERT_TRUE(WaitUntil([&] { return page && !page->isLoading() && page->isRecordLoaded(); }, kSlowMs))
        << "the TCP/IP page did not load (toast \"" << qPrintable(Toast()) << "\")";
    auto* address = page->findChild<QLineEdit*>(QStringLiteral("lineEditIP"));
    ASSERT_NE(nullptr, address);
    EXPECT_EQ(QString::fromStdString(sim->Address(kRecorder)), address->text());
    address->setText(QString::fromStdString(moved));
    GrabScreen(QStringLiteral("operator_day_modify_ip.png"));
    ExpectWholeTexts(dialog->frame(), QStringLiteral("the address change"));
    ClearToast();
    dialog->onApply();
    // The recorder takes the address and drops the link: the page shows that as success.
    EXPECT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("TCP/IP Save Config Success"); }, 60000))
        << "toast \"" << qPrintable(Toast()) << "\"";
    // Comes straight after the toast was seen, as it fades by itself and the check needs it still
    // on the screen.
    ReadToastAbove(dialog->frame(), QStringLiteral("operator_day_toast_over_network.png"));
    EXPECT_TRUE(WaitUntil([&] {
        // The device is asked where it listens. The colon after the address keeps a longer address
        // that starts with the same digits from matching.
        return sim->Command(QStringLiteral("status %1").arg(kRecorder + 1)).contains(QByteArray::fromStdString("tcp " + moved + ":"));
    }, kSlowMs)) << "the recorder did not move: " << sim->Command(QStringLiteral("status %1").arg(kRecorder + 1)).constData();
    // The move closes the dialogs read from the old address (the window stays
    // bound to the recorder); one the library has not closed yet is closed by mouse.
    if (!WaitUntil([&] { return !dialog->frame()->isVisible(); }, 3000))
        CloseByMouse(dialog->frame(), CancelOf(dialog));
    // From here on the test knows the device by its new address too. Window, AddedRow and the
    // checks in later steps compare with it, so this has to come before the first of them.
    sim->SetAddress(kRecorder, moved);

    // Found again at the new address: the device list, the login, the picture.
    EXPECT_TRUE(WaitUntil([&] {
        Tessel_DeviceInfo info{};
        return Tessel_Client_GetDeviceInfo(id, &info) == 1 && moved == info.Adress && info.LoginHandle > 0;
    }, 90000)) << "the recorder was not found at " << moved << " (" << GridDevices() << ")";
    // The same window as before the move: the program changed the address of the existing entry
    // and did not add the recorder again in a free one.
    EXPECT_EQ(wnd, Window(kRecorder)) << "the recorder stays in its window";
    EXPECT_TRUE(WaitUntil([&] { return Plays(grid, Window(kRecorder)); }, 60000)) << "no picture from the new address";
    frame->onAction(0);
    CDeviceManagerDlg* m = frame->deviceManagerDlg();
    ASSERT_NE(nullptr, m);
    ASSERT_TRUE(WaitUntil([&] { return m->ReSearchBtn->isEnabled(); }, kSlowMs));
    m->ReSearchBtn->click();
    // The button is disabled during a search, so its being enabled again marks the end of it. The
    // result read below is then from this search.
    ASSERT_TRUE(WaitUntil([&] { return m->ReSearchBtn->isEnabled(); }, kSlowMs));
    Tessel_LanDeviceInfo lan{};
    Tessel_Client_GetLanDeviceInfo(Serial(kRecorder) + QStringLiteral("_02:48:56:e2:00:01"), &lan);
    EXPECT_EQ(moved, lan.Adress) << "the search found the recorder elsewhere";
    const int row = AddedRow(kRecorder);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(WaitUntil([&] {
        // Column 3 shows the address and the port with a colon between them, so the text is
        // compared up to and including the colon.
        QStandardItem* shown = CClient::instance()->addedDevicesModel()->item(AddedRow(kRecorder), 3);
        return shown && shown->text().startsWith(QString::fromStdString(moved) + QLatin1Char(':'));
    }, kSlowMs)) << "the device list shows the old address";
    EXPECT_TRUE(WaitUntil([&] { return AddedStatus(AddedRow(kRecorder)) == QStringLiteral("Logined"); }, 60000))
        << qPrintable(AddedStatus(AddedRow(kRecorder)));
    // Above the main window, which an alarm reaction may have raised meanwhile.
    m->fancyWindow()->raise();
    GrabScreen(QStringLiteral("operator_day_address_changed.png"));
    m->ExitBtn->click();
}

void OperatorDay::RemoveAllAddAll(CMainFrame* frame)
{
    frame->onAction(0);
    CDeviceManagerDlg* m = frame->deviceManagerDlg();
    ASSERT_NE(nullptr, m);
    QStandardItemModel* added = CClient::instance()->addedDevicesModel();
    // All devices must be in the list before the removal; otherwise the counts further down could
    // match without anything having been brought back.
    ASSERT_EQ(sim->DeviceCount(), added->rowCount());
    ASSERT_TRUE(WaitUntil([&] { return m->RemoveAll->isEnabled(); }, kSlowMs));
    m->RemoveAll->click();
    ASSERT_TRUE(WaitUntil([&] { return added->rowCount() == 0 && m->RemoveAll->isEnabled(); }, kSlowMs));
    for (int i = 0; i < sim->DeviceCount(); ++i)
        EXPECT_GE(RowOf(CClient::instance()->lanSearchModel(), i), 0) << "device " << i + 1 << " is not offered again";
    m->AddAllBtn->click();
    // Asked without waiting: the entries are expected as soon as the click returns, while logins
    // and pictures follow later and are waited for one by one.
    ASSERT_EQ(sim->DeviceCount(), added->rowCount()) << GridDevices();
    CVideoWnd* grid = frame->videoWnd();
    for (int i = 0; i < sim->DeviceCount(); ++i) {
        SCOPED_TRACE(qPrintable(Serial(i)));
        Tessel_DeviceInfo info{};
        // The window is checked before its device is asked for. The condition also fills `info`,
        // which the address and port checks then use.
        ASSERT_TRUE(WaitUntil([&] {
            return Window(i) >= 0 && Tessel_Client_GetDeviceInfo(Tessel_Client_GetDeviceIDByWnd(Window(i)), &info) == 1;
        }, kSlowMs)) << "device " << i + 1 << " came back nowhere (" << GridDevices() << ")";
        EXPECT_EQ(sim->Address(i), info.Adress);
        EXPECT_EQ(sim->Device(i).port, info.Port);
        EXPECT_TRUE(WaitUntil([&] { return DeviceOnline(Tessel_Client_GetDeviceIDByWnd(Window(i))); }, 60000))
            << GridDevices();
        EXPECT_TRUE(WaitUntil([&] { return Plays(grid, Window(i)); }, 60000))
            << "the window of device " << i + 1 << " shows no moving picture";
    }
    m->ExitBtn->click();
}

void OperatorDay::AutoBuildNetAfterTheMove(CMainFrame* frame)
{
    const int32_t id = Tessel_Client_GetDeviceIDByWnd(Window(kRecorder));
    ASSERT_GE(id, 1);
    Tessel_DeviceInfo recorder{};
    ASSERT_EQ(1, Tessel_Client_GetDeviceInfo(id, &recorder));
    CClient* client = CClient::instance();
    client->searchDevice(3000);
    // The search finds the recorder where it is now, under its serial and MAC.
    const QString identifier = QString::fromLatin1(recorder.Clound) + '_' + QString::fromLatin1(recorder.MAC);
    Tessel_LanDeviceInfo lan{};
    // The entry from before the move may still be there, so finding one is not enough; the wait
    // goes on until it carries the new address.
    ASSERT_TRUE(WaitUntil([&] {
        return Tessel_Client_GetLanDeviceInfo(identifier, &lan) == 1 && sim->Address(kRecorder) == lan.Adress;
    }, kSlowMs)) << identifier.toStdString();
    frame->onAddAllNearbyDevice();
    int count = 0;
    Tessel_DeviceInfo all[kMaxDevices];
    Tessel_Client_GetDeviceList(1, all, &count);
    EXPECT_EQ(sim->DeviceCount(), count) << GridDevices();
    int entries = 0;
    // Counted by MAC, since a second entry would differ from the first in its address. Together
    // with the total above this rules out both a double of the recorder and one in place of
    // another device.
    for (int i = 0; i < count; ++i)
        entries += QByteArray(all[i].MAC) == QByteArray(recorder.MAC) ? 1 : 0;
    EXPECT_EQ(1, entries) << "the moved recorder was added a second time";
    EXPECT_TRUE(WaitUntil([&] { return Plays(frame->videoWnd(), Window(kRecorder)); }, 60000));
}

void OperatorDay::PowerCycle(CMainFrame* frame)
{
    const int wnd = Window(kRecorder);
    ASSERT_GE(wnd, 0);
    // Kept over the whole cycle, so the same entry is watched going offline and coming back.
    const int32_t id = Tessel_Client_GetDeviceIDByWnd(wnd);
    ASSERT_TRUE(WaitUntil([&] { return DeviceOnline(id); }, kSlowMs));
    ASSERT_TRUE(sim->Command(QStringLiteral("power %1 off").arg(kRecorder + 1)).endsWith("ok\n"));
    // The loss has to show in three places: the library's login, the picture in the tile and the
    // status in the device list. Each is waited for by itself, as they need not change at the same
    // moment.
    EXPECT_TRUE(WaitUntil([&] { return !DeviceOnline(id); }, 60000)) << "the loss was not seen";
    EXPECT_TRUE(WaitUntil([&] { return !Plays(frame->videoWnd(), wnd); }, 60000)) << "the tile plays on";
    EXPECT_TRUE(WaitUntil([&] { return AddedStatus(AddedRow(kRecorder)) != QStringLiteral("Logined"); }, 60000));
    GrabScreen(QStringLiteral("operator_day_device_lost.png"));
    // Switched on only after the loss was looked for everywhere; otherwise the checks for the
    // return could be met by a session that had never ended.
    ASSERT_TRUE(sim->Command(QStringLiteral("power %1 on").arg(kRecorder + 1)).endsWith("ok\n"));
    EXPECT_TRUE(WaitUntil([&] { return DeviceOnline(id); }, 90000)) << "the device did not come back";
    EXPECT_TRUE(WaitUntil([&] { return Plays(frame->videoWnd(), Window(kRecorder)); }, 60000))
        << "the tile does not play again";
    EXPECT_TRUE(WaitUntil([&] { return AddedStatus(AddedRow(kRecorder)) == QStringLiteral("Logined"); }, 60000));
}

TEST_F(OperatorDay, FromTheFirstStartToTheNextMorning)
{
    // The day needs real stacking, a real mouse and grabs of the screen, which Qt's other
    // platforms do not give in this form.
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";

    int code = Run(
        [&](CMainFrame* frame) {
            // The order matters. Remove All comes before the device manager step, whose name for
            // the recorder has to last until the next start; playback uses what recording made;
            // Auto Build Net needs the recorder moved. Each && lets the following step run unless
            // the one before it failed fatally.
            Step("first start: the administrator and an operator", [&] { FirstStart(frame); }) &&
                Step("device manager: Remove All, then Add All: every device back and showing video",
                     [&] { RemoveAllAddAll(frame); }) &&
                Step("device manager: search, add three families, channel information", [&] { DeviceManager(frame); }) &&
                Step("live: every device in its window", [&] { Live(frame); }) &&
                Step("live: two windows swapped by drag", [&] { SwapByDrag(frame); }) &&
                Step("live: PTZ presets on the recorder and the web-service camera", [&] {
                    PtzPreset(frame, kRecorder, 2);
                    PtzPreset(frame, kWebCamera, 2);
                }) &&
                Step("live: colour raised on one window", [&] { RaiseColour(frame); }) &&
                Step("recording: plans on two windows, an alarm reaction, a motion region", [&] { Recording(frame); }) &&
                Step("playback: the day, both spans, play, fast, pause, AVI", [&] { Playback(frame); }) &&
                Step("remote configuration: every page of the recorder", [&] { RemoteConfiguration(frame); }) &&
                Step("remote configuration: the recorder's address changed and found again",
                     [&] { ChangeRecorderAddress(frame); }) &&
                Step("Auto Build Net after the address change: no second entry",
                     [&] { AutoBuildNetAfterTheMove(frame); }) &&
                Step("a device switched off and on", [&] { PowerCycle(frame); }) &&
                Step("closing: a wrong password, then the right one", [&] {
                    bool asked = false, stayed = false;
                    // The answer is armed before the close is asked for, because onClose shows its
                    // question and waits for it. The wrong password is answered on one tick and a
                    // dialog that stays is cancelled on the next, which lets onClose return.
                    AnswerNextLogin(QStringLiteral("wrong"), &asked, &stayed);
                    frame->onClose();
                    EXPECT_TRUE(asked);
                    EXPECT_TRUE(frame->isVisible()) << "a wrong password closed the program";
                    // Both flags are used again for the second question and must not carry over
                    // the first one's results.
                    asked = false;
                    stayed = false;
                    AnswerNextLogin(QString::fromLatin1(kAdminPassword), &asked, &stayed);
                    frame->onClose();
                    EXPECT_TRUE(asked);
                    EXPECT_FALSE(stayed) << "the right password was refused";
                });
            // Still open means that a step broke off or the right password did not close the
            // program. Ending the loop with 98 saves the wait for the guard and names the reason.
            if (g_mainFrame && g_mainFrame->isVisible())
                QCoreApplication::exit(98);
        },
        [](CLoginDlg* login) {
            login->form().UserName->setText(QStringLiteral("admin"));
            login->form().Password->setText(QString::fromLatin1(kAdminPassword));
            // Asks the program to remember this login; the second start checks that user and
            // password are offered without being typed.
            login->form().isSaveBtn->setChecked(true);
            login->onAccept();
        });
    // A day that broke off has not prepared what the next start should find, so the second run is
    // not begun.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(98, code) << "the right password did not close the program";
    EXPECT_NE(99, code);

    // The next morning: the remembered login, every device, the edited name
    // and the operator added yesterday.
    bool remembered = false;
    // The second start uses the same application directory, and the simulator has kept running,
    // with the recorder still at its new address. The program can therefore know about yesterday
    // only from what it saved.
    code = Run(
        [&](CMainFrame* frame) {
            Step("the next start: what was remembered", [&] {
                EXPECT_EQ(QStringLiteral("admin"), CClient::instance()->loggedInUserName());
                for (int i = 0; i < sim->DeviceCount(); ++i) {
                    SCOPED_TRACE(qPrintable(Serial(i)));
                    EXPECT_TRUE(WaitUntil([&] { return DeviceOnline(Tessel_Client_GetDeviceIDByWnd(Window(i))); }, 60000))
                        << GridDevices();
                }
                EXPECT_GE(AddedRow(kRecorder), 0);
                // Exactly one row may carry the name. It was given before the address change, so
                // this also shows that the entry went through the move with its name kept.
                EXPECT_TRUE(CClient::instance()->addedDevicesModel()->findItems(QStringLiteral("Front gate"),
                                                                                 Qt::MatchContains, 1).size() == 1)
                    << "the channel information kept its name";
                Tessel_UserInfo guard{};
                ASSERT_EQ(1, Tessel_Client_GetUserInfoByName("guard", &guard)) << "the operator added yesterday";
                EXPECT_EQ(1, Tessel_Client_CheckUserPassword("guard", kGuardPassword));
                // One bit for each right given on the first day: right 0 is 1 and right 1 is 2,
                // together 3. A larger number would mean a right the operator was not given.
                EXPECT_EQ(3, guard.Right) << "live view and playback, as given";
            });
            // Ends the run directly, without the password question, which the first day has
            // already covered.
            QCoreApplication::exit(0);
        },
        [&](CLoginDlg* login) {
            // Looked at before the dialog is accepted, with nothing typed in. If no login dialog
            // appears, this callback does not run and `remembered` stays false, so the check at
            // the end fails in that case too.
            remembered = login->form().UserName->text() == QStringLiteral("admin") &&
                         login->form().Password->text() == QString::fromLatin1(kAdminPassword);
            login->onAccept();
        });
    EXPECT_TRUE(remembered) << "the login dialog offered the remembered user and password";
    EXPECT_EQ(0, code);
}

}  // namespace
