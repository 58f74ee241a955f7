#pragma once
// AboutSystem: the about page of the local settings dialog. It shows the
// copyright holder and year, the system's name, its version and the number
// of devices it manages. The first three come from "AboutSysterm.txt", the
// block of the program's language (g_language): an installation brands the
// page with its own file in the application directory; without one the file
// shipped beside the program is read. The file is read once, when the page
// is built; the device count is fixed.
//
// The file: lines "key=value" (exactly one '='; keys compare exactly). A line
// "language=<code>" starts the block of that code; within the block of the
// program's language "Copyright" sets the copyright caption, "CopyrightNum"
// its value, "SysName" the name and "Version" the version. Other lines are
// skipped without a message.

#include <QLabel>
#include <QGridLayout>
#include <QWidget>

// The form of the page (object name "AboutSystem").
class Ui_AboutSystem {
public:
    QWidget* layoutWidget = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QLabel* labelCopyright = nullptr;
    QLabel* labelCopyrightInfo = nullptr;
    QLabel* labelSystemName = nullptr;
    QLabel* labelSystemNameInfo = nullptr;
    QLabel* labelSystemVersion = nullptr;
    QLabel* labelSystemVersionInfo = nullptr;
    QLabel* labelManDevNum = nullptr;
    QLabel* labelDevNumInfo = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

class AboutSystem : public QWidget {
    Q_OBJECT
public:
    explicit AboutSystem(QWidget* parent = nullptr);

    const Ui_AboutSystem& form() const { return m_ui; }

    // The file the page reads: the application directory's
    // "AboutSysterm.txt" when there is one, else the one beside the program.
    static QString textFilePath();

private:
    void readTextFile();

    Ui_AboutSystem m_ui;
};
