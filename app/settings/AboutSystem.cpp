/*
 * Builds the about page with built-in texts and then lets a text file replace some of them. The
 * constructor runs setupUi, which creates the labels and fills them through retranslateUi, and
 * then readTextFile, which overwrites the labels that the file names for the current language. The
 * order matters, since a label the file does not mention keeps its built-in text. Both steps work
 * on the label pointers held in m_ui.
 */
#include "AboutSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "AppDirs.h"
#include "FancyMessageBox.h"
#include "GuiSettings.h"

namespace {

const char kTextFileName[] = "/AboutSysterm.txt";

QLabel* NewLabel(QWidget* parent, const char* objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

}  // namespace

void Ui_AboutSystem::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("AboutSystem"));
    form->resize(865, 475);
    layoutWidget = new QWidget(form);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(310, 120, 384, 176);
    gridLayout_2 = new QGridLayout(layoutWidget);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(6);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);

    labelCopyright = NewLabel(layoutWidget, "labelCopyright");
    labelCopyrightInfo = NewLabel(layoutWidget, "labelCopyrightInfo");
    labelSystemName = NewLabel(layoutWidget, "labelSystemName");
    labelSystemNameInfo = NewLabel(layoutWidget, "labelSystemNameInfo");
    labelSystemVersion = NewLabel(layoutWidget, "labelSystemVersion");
    labelSystemVersionInfo = NewLabel(layoutWidget, "labelSystemVersionInfo");
    labelManDevNum = NewLabel(layoutWidget, "labelManDevNum");
    labelDevNumInfo = NewLabel(layoutWidget, "labelDevNumInfo");
    for (QLabel* caption : {labelCopyright, labelSystemName, labelSystemVersion, labelManDevNum})
        caption->setMinimumHeight(30);
    labelSystemVersionInfo->setMinimumHeight(30);
    labelSystemVersionInfo->setMinimumWidth(250);

    gridLayout_2->addWidget(labelCopyright, 0, 0);
    gridLayout_2->addWidget(labelCopyrightInfo, 0, 1);
    gridLayout_2->addWidget(labelSystemName, 1, 0);
    gridLayout_2->addWidget(labelSystemNameInfo, 1, 1);
    gridLayout_2->addWidget(labelSystemVersion, 2, 0);
    gridLayout_2->addWidget(labelSystemVersionInfo, 2, 1);
    gridLayout_2->addWidget(labelManDevNum, 3, 0);
    gridLayout_2->addWidget(labelDevNumInfo, 3, 1);

    // The texts go in before the width below is measured, as the size hint follows the text the
    // label holds.
    retranslateUi(form);
    // 100 wide, or as wide as its text needs in this platform's font.
    labelSystemVersion->setFixedWidth(qMax(100, labelSystemVersion->sizeHint().width()));
}

// Sets the built-in texts. Running it again after readTextFile would put these back over the
// values taken from the file.
void Ui_AboutSystem::retranslateUi(QWidget* form)
{
    form->setWindowTitle(AboutSystem::tr("AboutSystem"));
    labelCopyright->setText(AboutSystem::tr("Property in copyright"));
    labelCopyrightInfo->setText(AboutSystem::tr("2026"));
    labelSystemName->setText(AboutSystem::tr("System Name"));
    labelSystemNameInfo->setText(AboutSystem::tr("Network video monitor"));
    labelSystemVersion->setText(AboutSystem::tr("System Version"));
    labelSystemVersionInfo->setText(AboutSystem::tr("V1.0.0"));
    labelManDevNum->setText(AboutSystem::tr("Managed Dev Num"));
    labelDevNumInfo->setText(AboutSystem::tr("36"));
}

AboutSystem::AboutSystem(QWidget* parent)
    : QWidget(parent)
{
    m_ui.setupUi(this);
    readTextFile();
}

QString AboutSystem::textFilePath()
{
    const QString installed = ApplicationHomeDir() + QLatin1String(kTextFileName);
    // The second path is returned without a check, so a file missing in both places shows up as a
    // failed open in readTextFile.
    return QFileInfo::exists(installed) ? installed : ProgramDir() + QLatin1String(kTextFileName);
}

// Goes line by line and remembers the language of the block it is in. With g_language "en", the
// lines language=fr, Version=V2, language=en, Version=V3 leave V3 in the version label, as V2
// falls in a block that is passed over.
void AboutSystem::readTextFile()
{
    const QString language = g_language;
    // Lines before the first "language" line belong to no block.
    bool inBlock = false;
    QString blockLanguage;
    QFile file(textFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showFancyMessage(tr("Open File Is Wrong!"));
        m_ui.labelSystemVersionInfo->setText(tr("Obtain Failed!"));
        return;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        // Version=V2 gives two parts and is used; Version=V2=b gives three and is skipped.
        // Version= still gives two, so it blanks its label. Spaces are not trimmed, so a key with
        // a space before the sign matches nothing.
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        const QString& key = parts.at(0);
        const QString& value = parts.at(1);
        if (key == QLatin1String("language")) {
            inBlock = true;
            blockLanguage = value;
        }
        // A later block of the same language is applied too, so its values replace the earlier
        // ones.
        if (!inBlock || blockLanguage != language)
            continue;
        if (key == QLatin1String("Copyright"))
            m_ui.labelCopyright->setText(value);
        else if (key == QLatin1String("CopyrightNum"))
            m_ui.labelCopyrightInfo->setText(value);
        else if (key == QLatin1String("SysName"))
            m_ui.labelSystemNameInfo->setText(value);
        else if (key == QLatin1String("Version"))
            m_ui.labelSystemVersionInfo->setText(value);
    }
}
