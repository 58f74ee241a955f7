/*
 * Offers automatic or manual adding of devices and carries out the choice in onNext(). The
 * automatic path hides the wizard and runs the countdown dialog modally; its time-out passes
 * through onAddAllNearbyDevice() to sig_addNearbyDevices(). The manual path emits sig_action(0).
 * An empty ini path means the default wait and no saved choice.
 */
#include "CWizardDlg.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>

#include "AppDirs.h"

#include "CWaitingWidget.h"

namespace {
const char kWaitTimeKey[] = "Local/wizardwaittime";
const char kShowWizardKey[] = "Local/showwizard";
}  // namespace

CWizardDlg::CWizardDlg(const QString& operatorIni, QWidget* parent)
    : QDialog(parent), m_operatorIni(operatorIni)
{
    setObjectName(QStringLiteral("CWizardDlg"));
    setWindowTitle(tr("Wizard"));
    resize(403, 179);

    m_tip = new QLabel(tr("Select a way to add some devices."), this);
    m_tip->setObjectName(QStringLiteral("labelTip"));
    m_tip->setGeometry(10, 10, 391, 20);
    m_tip->setAlignment(Qt::AlignCenter);

    // Both radio buttons have this dialog as parent, so Qt makes them exclusive: checking one
    // clears the other.
    m_autoAdd = new QRadioButton(tr("Add devices automatically"), this);
    m_autoAdd->setObjectName(QStringLiteral("radioButtonAutoAdd"));
    m_autoAdd->setGeometry(30, 50, 181, 16);
    m_autoAdd->setChecked(true);

    m_manualAdd = new QRadioButton(tr("Add devices manually"), this);
    m_manualAdd->setObjectName(QStringLiteral("radioButtonManualAdd"));
    m_manualAdd->setGeometry(30, 90, 171, 16);

    m_dontShow = new QCheckBox(tr("Do not show next time"), this);
    m_dontShow->setObjectName(QStringLiteral("checkBoxDontShow"));
    m_dontShow->setGeometry(30, 140, 171, 16);

    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    m_cancel->setGeometry(210, 140, 75, 23);

    m_next = new QPushButton(tr("Next"), this);
    m_next->setObjectName(QStringLiteral("pushButtonNext"));
    m_next->setGeometry(310, 140, 75, 23);
    m_next->setDefault(true);

    // Read once, at construction. A missing key gives 10; text that is not a number gives 0, which
    // ends the countdown on its first tick.
    int seconds = kDefaultWaitSeconds;
    if (!m_operatorIni.isEmpty())
        seconds = QSettings(m_operatorIni, QSettings::IniFormat).value(kWaitTimeKey, kDefaultWaitSeconds).toInt();
    m_waiting = std::make_unique<CWaitingWidget>(
        seconds, tr("Please wait for the program to automatically add nearby devices"));
    connect(m_waiting.get(), &CWaitingWidget::sig_timeout, this, &CWizardDlg::onAddAllNearbyDevice);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_next, &QPushButton::clicked, this, &CWizardDlg::onNext);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

// Defined here because the unique_ptr needs the complete CWaitingWidget to delete it, and the
// header only declares that class.
CWizardDlg::~CWizardDlg() = default;

void CWizardDlg::setSubWidgetVisible(bool visible)
{
    m_dontShow->setVisible(visible);
}

void CWizardDlg::onNext()
{
    // An unticked box writes nothing, so a value saved earlier stays.
    if (m_dontShow->isChecked() && !m_operatorIni.isEmpty()) {
        EnsurePrivateFile(m_operatorIni);
        QSettings ini(m_operatorIni, QSettings::IniFormat);
        ini.setValue(kShowWizardKey, false);
        // sync() writes at once, so that status() below reports the result of this write.
        ini.sync();
        if (ini.status() != QSettings::NoError)
            qWarning("CWizardDlg: \"%s\" cannot be written", qPrintable(m_operatorIni));
    }
    if (m_autoAdd->isChecked()) {
        hide();
        // The countdown starts first because exec() blocks until the dialog is hidden, by time-out
        // or Cancel; the ticks arrive in exec()'s event loop.
        m_waiting->startCountdown();
        m_waiting->exec();
    } else if (m_manualAdd->isChecked()) {
        emit sig_action(0);
        hide();
    }
}

void CWizardDlg::onAddAllNearbyDevice()
{
    emit sig_addNearbyDevices();
}
