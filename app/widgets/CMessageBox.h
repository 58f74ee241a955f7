#pragma once
// A modal frameless message box drawn like the other overlay dialogs: a dark
// half-transparent veil over the parent (or the screen) with a light rounded
// panel in its middle holding icon, text and buttons.
//
// exec() returns the standard-button value of a clicked standard button, the
// index (0, 1, 2, ...) of a clicked button added by text, and for Escape the
// box's escape value (-1 unless set).

#include <QDialog>
#include <QDialogButtonBox>
#include <QList>

class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;

class CMessageBox : public QDialog {
    Q_OBJECT
public:
    // Icon kinds as QMessageBox::Icon: 0 none, 1 information, 2 warning,
    // 3 critical, 4 question.
    CMessageBox(int iconKind, const QString& title, const QString& text,
                QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::NoButton,
                QWidget* parent = nullptr);
    explicit CMessageBox(QWidget* parent = nullptr);

    QPushButton* addButton(const QString& text, QDialogButtonBox::ButtonRole role);
    void addButton(QAbstractButton* button, QDialogButtonBox::ButtonRole role);
    void removeButton(QAbstractButton* button);
    QList<QAbstractButton*> customButtons() const { return m_customButtons; }
    QAbstractButton* clickedButton() const { return m_clickedButton; }

    void setText(const QString& text);
    QString text() const;
    void setIcon(int iconKind);
    void setIconPixmap(const QPixmap& pixmap);
    void setStandardButtons(QDialogButtonBox::StandardButtons buttons);

    // The result of Escape; -1 by default.
    void setEscapeValue(int value) { m_escapeValue = value; }
    int escapeValue() const { return m_escapeValue; }

    QFrame* panel() const { return m_panel; }

    // Builds a box with up to three buttons (an empty first text becomes
    // "OK"), runs it modally and returns the clicked button's number, or
    // `escapeButtonNumber` for Escape when it names one of the buttons, else -1.
    static int execMessageBox(QWidget* parent, int iconKind, const QString& title, const QString& text,
                              const QString& button0Text = QString(), const QString& button1Text = QString(),
                              const QString& button2Text = QString(), int defaultButtonNumber = 0,
                              int escapeButtonNumber = -1);
    static int question(QWidget* parent, const QString& title, const QString& text,
                        const QString& button0Text = QString(), const QString& button1Text = QString(),
                        const QString& button2Text = QString(), int defaultButtonNumber = 0,
                        int escapeButtonNumber = -1);
    static int warning(QWidget* parent, const QString& title, const QString& text,
                       const QString& button0Text = QString(), const QString& button1Text = QString(),
                       const QString& button2Text = QString(), int defaultButtonNumber = 0,
                       int escapeButtonNumber = -1);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void _q_buttonClicked(QAbstractButton* button);

private:
    void init(const QString& title, const QString& text);
    void coverParent(QWidget* parent);

    QFrame* m_panel = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_iconLabel = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QList<QAbstractButton*> m_customButtons;
    QAbstractButton* m_clickedButton = nullptr;
    int m_escapeValue = -1;
};
