#pragma once
// CWizardDlg: the first-use wizard. The operator adds the devices found on the
// local network automatically (after a countdown) or opens the device manager
// to add them by hand.

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class CWaitingWidget;

class CWizardDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultWaitSeconds = 10;

    // `operatorIni`: the logged-in operator's "Config.ini"; its
    // "Local/wizardwaittime" sets the countdown and "Do not show next time"
    // writes its "Local/showwizard".
    explicit CWizardDlg(const QString& operatorIni, QWidget* parent = nullptr);
    ~CWizardDlg() override;

    // Shows or hides "Do not show next time".
    void setSubWidgetVisible(bool visible);

    CWaitingWidget* waitingWidget() const { return m_waiting.get(); }

signals:
    // 0: open the device manager.
    void sig_action(int action);
    // The countdown ran out: add every device the LAN search found (the
    // owner connects it to the bridge's adding of searched devices).
    void sig_addNearbyDevices();

public slots:
    void onNext();
    void onAddAllNearbyDevice();

private:
    QString m_operatorIni;
    QLabel* m_tip = nullptr;
    QRadioButton* m_autoAdd = nullptr;
    QRadioButton* m_manualAdd = nullptr;
    QCheckBox* m_dontShow = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_next = nullptr;
    std::unique_ptr<CWaitingWidget> m_waiting;
};
