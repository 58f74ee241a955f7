// The cloud account frame (offscreen) on the operator's "Config.ini": its
// form, the stored account and password (the password only encoded), the
// login button disabled once an account is stored, and the register mode
// that stores nothing.

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTest>

#include "CMyCloud.h"
#include "GuiSettings.h"
#include "OperatorSettings.h"
#include "TestSupport.h"

namespace {

class CloudFrame : public ::testing::Test {
protected:
    // The name is global, so TearDown clears it again for the next test. The temporary home is a
    // member: it exists before SetUp runs and goes after TearDown.
    void SetUp() override { g_currentUserName = QStringLiteral("admin"); }
    void TearDown() override { g_currentUserName.clear(); }

    static QString Stored(const char* key)
    {
        // A new settings object is opened for each read, so the value comes from the store and not
        // from a frame. A missing key gives an empty string.
        return QSettings(operatorConfigPath(), QSettings::IniFormat).value(QLatin1String(key)).toString();
    }
    static std::vector<QWidget*> RegisterWidgets(const Ui_CMyCloud& ui)
    {
        // These five are hidden in login mode and visible in register mode, so one list serves the
        // checks of both states.
        return {ui.label_3, ui.lineEditCloudRepassword, ui.label_4, ui.lineEditEmail, ui.pushButtonCancel};
    }

    TempHome home;
};

TEST_F(CloudFrame, FormStartsInLoginMode)
{
    CMyCloud frame;
    // isVisible() is false for each child of a window that is not shown. Without show(), the
    // checks for hidden widgets would pass whatever the mode.
    frame.show();
    const Ui_CMyCloud& ui = frame.form();
    EXPECT_EQ(QStringLiteral("CMyCloud"), frame.objectName());
    EXPECT_EQ(QStringLiteral("CMyCloud"), frame.windowTitle());
    EXPECT_EQ(QSize(758, 475), frame.size());
    const std::pair<QWidget*, const char*> texts[] = {
        {ui.label, "Account"},        {ui.label_2, "Password"}, {ui.label_3, "RePassword"},
        {ui.label_4, "Email"},        {ui.pushButtonLogin, "Login"}, {ui.pushButtonRegister, "Register"},
        {ui.pushButtonCancel, "Cancel"},
    };
    for (const auto& [widget, text] : texts) {
        // Labels and buttons have no common base class with a text() method, so the text is read
        // through the Qt property both have.
        const QString shown = widget->property("text").toString();
        EXPECT_EQ(QString::fromLatin1(text), shown);
        EXPECT_GE(widget->width(), widget->fontMetrics().horizontalAdvance(shown)) << text << " is not cut";
    }
    EXPECT_EQ(QLineEdit::Password, ui.lineEditCloudPassword->echoMode());
    EXPECT_EQ(QLineEdit::Password, ui.lineEditCloudRepassword->echoMode());
    for (QWidget* w : RegisterWidgets(ui))
        EXPECT_FALSE(w->isVisible()) << qPrintable(w->objectName());
    EXPECT_TRUE(ui.pushButtonRegister->isVisible());
    EXPECT_TRUE(ui.pushButtonLogin->isEnabled());
    EXPECT_TRUE(ui.lineEditCloudAccount->text().isEmpty());
    EXPECT_TRUE(ui.lineEditCloudPassword->text().isEmpty());
    EXPECT_FALSE(frame.isRegisterMode());
}

TEST_F(CloudFrame, LoginStoresTheAccountAndOnlyTheEncodedPassword)
{
    {
        // The frame lives in its own block and is destroyed before the store is read, so the
        // checks below depend on what was saved.
        CMyCloud frame;
        frame.form().lineEditCloudAccount->setText(QStringLiteral("site-account"));
        frame.form().lineEditCloudPassword->setText(QStringLiteral("cloud secret"));
        QTest::mouseClick(frame.form().pushButtonLogin, Qt::LeftButton);
        EXPECT_FALSE(frame.form().pushButtonLogin->isEnabled());
    }
    EXPECT_EQ(QStringLiteral("site-account"), Stored("Cloud/account"));
    const QString stored = Stored("Cloud/password");
    // Not empty rules out that the password was dropped, and the next check rules out that part of
    // it was kept readable.
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("secret")));
    QFile raw(operatorConfigPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The raw bytes are searched as well, which covers the whole file and not just the one key.
    EXPECT_FALSE(raw.readAll().contains("cloud secret")) << "never in the clear";
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    // Masking with the group and other bits must leave nothing, so access remains with the owner
    // alone.
    EXPECT_EQ(QFile::Permissions(), QFile::permissions(operatorConfigPath()) & others) << "mode 0600";

    // A new frame starts with both fields filled and the login button disabled.
    CMyCloud again;
    EXPECT_EQ(QStringLiteral("site-account"), again.form().lineEditCloudAccount->text());
    // The encoding can be reversed: the new frame gets back exactly the text that was typed,
    // though the file does not contain it.
    EXPECT_EQ(QStringLiteral("cloud secret"), again.form().lineEditCloudPassword->text());
    EXPECT_FALSE(again.form().pushButtonLogin->isEnabled());

    // A stored text that does not decode fills an empty password field.
    QSettings(operatorConfigPath(), QSettings::IniFormat).setValue("Cloud/password", QStringLiteral("cloud secret"));
    EXPECT_TRUE(CMyCloud().form().lineEditCloudPassword->text().isEmpty());
}

TEST_F(CloudFrame, RegisterModeStoresNothingAndCancelReturns)
{
    CMyCloud frame;
    frame.show();
    const Ui_CMyCloud& ui = frame.form();
    QTest::mouseClick(ui.pushButtonRegister, Qt::LeftButton);
    EXPECT_TRUE(frame.isRegisterMode());
    for (QWidget* w : RegisterWidgets(ui))
        EXPECT_TRUE(w->isVisible()) << qPrintable(w->objectName());
    // The register button gives its label to the login button and disappears, so "Register" is not
    // offered twice.
    EXPECT_FALSE(ui.pushButtonRegister->isVisible());
    EXPECT_EQ(QStringLiteral("Register"), ui.pushButtonLogin->text());

    ui.lineEditCloudAccount->setText(QStringLiteral("new-account"));
    ui.lineEditCloudPassword->setText(QStringLiteral("pw"));
    // This is the click that stores the account in login mode. Each test has a new temporary home,
    // so a configuration file found here could only come from this click.
    QTest::mouseClick(ui.pushButtonLogin, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(operatorConfigPath())) << "the button labelled Register stores nothing";
    // A login that stores an account disables the button. Here it must stay usable, as nothing was
    // stored.
    EXPECT_TRUE(ui.pushButtonLogin->isEnabled());

    QTest::mouseClick(ui.pushButtonCancel, Qt::LeftButton);
    EXPECT_FALSE(frame.isRegisterMode());
    for (QWidget* w : RegisterWidgets(ui))
        EXPECT_FALSE(w->isVisible()) << qPrintable(w->objectName());
    EXPECT_TRUE(ui.pushButtonRegister->isVisible());
    EXPECT_EQ(QStringLiteral("Login"), ui.pushButtonLogin->text());
    QTest::mouseClick(ui.pushButtonLogin, Qt::LeftButton);
    // Cancel keeps what was typed: the account entered in register mode is the one that the login
    // after it stores. This also shows that the frame is fully back in login mode.
    EXPECT_EQ(QStringLiteral("new-account"), Stored("Cloud/account"));
}

}  // namespace
